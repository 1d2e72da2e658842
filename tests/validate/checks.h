// The validator's checks. Each builds its own instances from the loaded
// library, draws its randomness from a stream of its own (so a check run
// alone sees what it sees in a full run) and fills its report.
#pragma once

#include <cstdint>
#include <string>

#include "host/plugin_library.h"
#include "report.h"
#include "rt_probe.h"

struct Context {
  PluginEntry entry;
  std::string pluginPath;
  std::uint64_t seed;
  bool quick;          // the short runs of the test suite
  double soakSeconds;  // CPU seconds of the soak
  bool requireInterposer;
  bool requireDisplay;  // fail, not skip, the window orders without an X server
  const RtProbe& probe;
};

using CheckFunction = void (*)(const Context& context, CheckReport& report);

struct CheckInfo {
  const char* name;
  const char* summary;
  CheckFunction run;
};

void checkCallOrder(const Context& context, CheckReport& report);
void checkEditor(const Context& context, CheckReport& report);
void checkStrings(const Context& context, CheckReport& report);
void checkAudio(const Context& context, CheckReport& report);
void checkThreads(const Context& context, CheckReport& report);
void checkRealtime(const Context& context, CheckReport& report);
void checkSoak(const Context& context, CheckReport& report);
void checkBank(const Context& context, CheckReport& report);
void checkHosts(const Context& context, CheckReport& report);

inline constexpr CheckInfo kChecks[] = {
    {"calls", "call-order abuse, unknown opcodes, bad indices, null pointers", checkCallOrder},
    {"editor", "open and close in odd orders; a host that destroys its window first or names none", checkEditor},
    {"strings", "names, labels, displays and program names against guard bytes", checkStrings},
    {"audio", "block sizes, sample rates, modes, buffer layouts, inputs, parameter sweep", checkAudio},
    {"threads", "parameter writes and program switches from other threads during processing", checkThreads},
    {"realtime", "no allocation, lock or system call inside process (needs the interposer)", checkRealtime},
    {"soak", "a long random run of everything above", checkSoak},
    {"bank", "nothing, the factory bank, a FIFO, a folder, a device, a huge file at the bank path", checkBank},
    {"hosts", "an LFO stopped after a hostile rate, a Mix not finite, aliased outputs, FTZ/DAZ host flags",
     checkHosts},
};
