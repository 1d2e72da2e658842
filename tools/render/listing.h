// --list: the parameters and programs as a host sees them.
#pragma once

#include <cstdio>

#include "tools/render/effect_rack.h"

// Parameter names, display texts and read-back values of the selected
// program, then every program's name.
void printListing(EffectRack& rack, std::FILE* out);
