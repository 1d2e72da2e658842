// A plug-in loaded by a test must never wait for a person. On Windows its
// start-up message boxes are recorded instead of shown; elsewhere it writes
// them to stderr, and the guard has nothing to do.
#pragma once

#include "host/plugin_library.h"

#ifdef _WIN32
#include "tests/windows/startup_recorder.h"

class StartupGuard {
 public:
  explicit StartupGuard(const PluginLibrary& library) : recorder(static_cast<HMODULE>(library.nativeHandle())) {}
  bool watching() const { return recorder.watching(); }

 private:
  StartupRecorder recorder;
};
#else
class StartupGuard {
 public:
  explicit StartupGuard(const PluginLibrary&) {}
  bool watching() const { return true; }
};
#endif
