// Part of every Windows test program. Effects a test builds in its own
// process show their start-up messages through the program's imports;
// recorded instead, they wait for no one.
#include "tests/windows/startup_recorder.h"

namespace {
const StartupRecorder ownImports(GetModuleHandleA(nullptr));
}
