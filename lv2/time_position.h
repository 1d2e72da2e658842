// The host's time:Position events read into TransportUpdate. Hosts differ in
// the atom type of each property: any numeric atom serves.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include "lv2/tempo_sync.h"

struct TimeUris {
  explicit TimeUris(const LV2_URID_Map& map);

  LV2_URID atomFloat, atomDouble, atomInt, atomLong, atomObject, atomBlank;
  LV2_URID position, beatsPerMinute, speed, bar, barBeat, beatsPerBar, beat;
};

// True, with what it carried, when the atom is a time:Position object.
bool readPosition(const LV2_Atom& atom, const TimeUris& uris, TransportUpdate& update);
