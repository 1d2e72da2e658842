// A C++ function cannot be named main, so the entry point has its own name
// here and morvel.def exports it as main, undecorated.
#include "plugin/entry.h"

extern "C" AEffect* VSTCALLBACK morvelMain(audioMasterCallback audioMaster) {
  return createEffectInstance(audioMaster);
}
