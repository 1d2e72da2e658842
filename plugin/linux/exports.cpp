// Linux hosts look for VSTPluginMain first, then main. A C++ function cannot
// be named main, so the second symbol gets its name from an assembler label.
#include "plugin/entry.h"

#define MORVEL_EXPORT extern "C" __attribute__((visibility("default")))

MORVEL_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) { return createEffectInstance(audioMaster); }

MORVEL_EXPORT AEffect* morvelMainEntry(audioMasterCallback audioMaster) __asm__("main");
AEffect* morvelMainEntry(audioMasterCallback audioMaster) { return createEffectInstance(audioMaster); }
