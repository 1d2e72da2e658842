// morvel-validate: loads the plug-in through the project's host library and
// runs it the way careless and hostile hosts do, printing a report per check.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>

#include "checks.h"
#include "options.h"

namespace {

// The device value is shifted up 20 bits and mixed with the clock, so two runs differ even where
// the device repeats itself. The remainder keeps the seed to at most twelve digits.
std::uint64_t freshSeed() {
  std::random_device device;
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return ((static_cast<std::uint64_t>(device()) << 20) ^ now) % 1000000000000ull;
}

// With no checks named, every check is selected. Names must match exactly.
bool selected(const Options& options, const char* name) {
  if (options.checks.empty()) return true;
  for (const std::string& chosen : options.checks)
    if (chosen == name) return true;
  return false;
}

void listChecks() {
  for (const CheckInfo& check : kChecks) std::printf("%-10s %s\n", check.name, check.summary);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  // Exit status 2 means the run could not start, 1 that at least one check failed.
  if (!parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "morvel-validate: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    printUsage(argv[0]);
    return 0;
  }
  if (options.list) {
    listChecks();
    return 0;
  }
  // Declared ahead of the context, so it outlives the entry point the checks call through.
  PluginLibrary library;
  if (options.pluginPath.empty() || !library.open(options.pluginPath) || !library.entry()) {
    std::fprintf(stderr, "morvel-validate: cannot load the plug-in '%s': %s\n", options.pluginPath.c_str(),
                 library.isOpen() ? "no VST entry point" : library.error().c_str());
    return 2;
  }
  // The flag decides, not the value, so an explicit --seed 0 is kept.
  if (!options.seedGiven) options.seed = freshSeed();
  const RtProbe probe;
  const Context context{library.entry(), options.pluginPath, options.seed, options.quick, options.soakSeconds,
                        options.requireInterposer, options.requireDisplay, probe};

  std::cout << "morvel-validate\nplugin: " << options.pluginPath << "\nseed: " << options.seed
            << " (repeat with --seed " << options.seed << ")\n"
            << "real-time interposer: " << (probe.available() ? "loaded" : "not loaded") << "\n"
            << std::flush;
  int failed = 0, run = 0;
  // Checks run in table order, whatever order --check gave, and a name given twice still runs
  // once.
  for (const CheckInfo& check : kChecks) {
    if (!selected(options, check.name)) continue;
    CheckReport report(check.name);
    const auto start = std::chrono::steady_clock::now();
    check.run(context, report);
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.print(std::cout);
    std::cout << "    time: " << static_cast<int>(elapsed * 1000) << " ms\n" << std::flush;
    ++run;
    // A check that reports itself as not run counts in run but not in failed, so the last line can
    // say PASS although something was skipped.
    if (report.status() == CheckReport::Status::kFail) ++failed;
  }
  std::cout << (failed ? "FAIL" : "PASS") << ": " << failed << " of " << run << " checks failed; seed "
            << options.seed << "\n";
  return failed ? 1 : 0;
}
