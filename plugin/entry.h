#pragma once

#include "vst/aeffect.h"

// What the exported entry symbols call: the version query, the effect's
// construction, and the descriptor or null.
AEffect* createEffectInstance(audioMasterCallback audioMaster);
