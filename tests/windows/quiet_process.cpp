// Part of every Windows test program. Effects a test builds in its own
// process show their start-up messages through the program's imports;
// recorded instead, they wait for no one. They find no product key either,
// whatever other tests register meanwhile: like a Linux test program, which
// has no bank beside it, they start with the default programs.
#include "tests/windows/startup_recorder.h"

namespace {
const StartupRecorder ownImports(GetModuleHandleA(nullptr), ProductKey::kHidden);
}
