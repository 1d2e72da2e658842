/*
 * Turns one atom from the host into a TransportUpdate. The TimeUris constructor maps the URIs to
 * integer ids up front, so that readPosition only has to compare numbers. readPosition checks the
 * atom's type, size and object type in that order, looks up six properties, and passes each
 * through numberOf, which accepts four numeric types and reports an absent property as an empty
 * Value.
 */
#include "lv2/time_position.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <cstdint>
#include <cstring>

namespace {

LV2_URID mapped(const LV2_URID_Map& map, const char* uri) { return map.map(map.handle, uri); }

template <typename T>
double bodyAs(const LV2_Atom& atom) {
  // The body is raw bytes whose type is known only from the atom's header, so it is copied into a
  // T instead of being read through a cast pointer. The caller must have checked that the body
  // holds sizeof(T) bytes.
  T value;
  std::memcpy(&value, LV2_ATOM_BODY_CONST(&atom), sizeof value);
  return double(value);
}

TransportUpdate::Value numberOf(const LV2_Atom* atom, const TimeUris& uris) {
  if (!atom) return {};
  if (atom->type == uris.atomFloat && atom->size >= sizeof(float)) return {bodyAs<float>(*atom), true};
  if (atom->type == uris.atomDouble && atom->size >= sizeof(double)) return {bodyAs<double>(*atom), true};
  if (atom->type == uris.atomInt && atom->size >= sizeof(std::int32_t)) return {bodyAs<std::int32_t>(*atom), true};
  if (atom->type == uris.atomLong && atom->size >= sizeof(std::int64_t)) return {bodyAs<std::int64_t>(*atom), true};
  return {};
}

}  // namespace

TimeUris::TimeUris(const LV2_URID_Map& map)
    : atomFloat(mapped(map, LV2_ATOM__Float)),
      atomDouble(mapped(map, LV2_ATOM__Double)),
      atomInt(mapped(map, LV2_ATOM__Int)),
      atomLong(mapped(map, LV2_ATOM__Long)),
      atomObject(mapped(map, LV2_ATOM__Object)),
      atomBlank(mapped(map, LV2_ATOM__Blank)),
      position(mapped(map, LV2_TIME__Position)),
      beatsPerMinute(mapped(map, LV2_TIME__beatsPerMinute)),
      speed(mapped(map, LV2_TIME__speed)),
      bar(mapped(map, LV2_TIME__bar)),
      barBeat(mapped(map, LV2_TIME__barBeat)),
      beatsPerBar(mapped(map, LV2_TIME__beatsPerBar)),
      beat(mapped(map, LV2_TIME__beat)) {}

bool readPosition(const LV2_Atom& atom, const TimeUris& uris, TransportUpdate& update) {
  if (atom.type != uris.atomObject && atom.type != uris.atomBlank) return false;
  // The object type read next lies inside this body header, so a shorter atom has to be turned
  // away first.
  if (atom.size < sizeof(LV2_Atom_Object_Body)) return false;
  const auto& object = reinterpret_cast<const LV2_Atom_Object&>(atom);
  if (object.body.otype != uris.position) return false;
  const LV2_Atom *bpm = nullptr, *speed = nullptr, *bar = nullptr, *barBeat = nullptr, *beatsPerBar = nullptr,
                 *beat = nullptr;
  // The pointers must start null: the lookup fills in the ones whose key it finds and leaves the
  // rest, which numberOf then turns into empty Values. The closing 0 ends the variable argument
  // list.
  lv2_atom_object_get(&object, uris.beatsPerMinute, &bpm, uris.speed, &speed, uris.bar, &bar, uris.barBeat, &barBeat,
                      uris.beatsPerBar, &beatsPerBar, uris.beat, &beat, 0);
  // The whole update is replaced, so a property missing from this event does not keep its earlier
  // value. When the function returns false, update is left untouched.
  update = {numberOf(bpm, uris),     numberOf(speed, uris),       numberOf(bar, uris),
            numberOf(barBeat, uris), numberOf(beatsPerBar, uris), numberOf(beat, uris)};
  return true;
}
