// Runs every benchmark, repetitions interleaved at random so that the
// effects share the machine's moods alike, then prints the table of medians.
// Arguments go to Google Benchmark (--benchmark_filter=... and the like);
// the defaults below apply unless given.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/effect_bench.h"
#include "bench/loaded_effect.h"
#include "bench/ratio_table.h"

namespace {

const char* const kDefaults[] = {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
                                 "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"};

std::vector<char*> withDefaults(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  for (const char* option : kDefaults) {
    const std::string key = std::string(option).substr(0, std::string(option).find('='));
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind(key, 0) == 0;
    if (!given) arguments.push_back(const_cast<char*>(option));
  }
  return arguments;
}

// Empty when the peer loads; otherwise the line that says why its columns
// are empty.
std::string peerNote() {
  std::string error;
  if (LoadedEffect::load(peerPath(), 48000, 512, error)) return "";
  return "peer skipped: LSP Surge Filter Mono does not load from " + peerPath() + " (" + error +
         "); install Debian's lsp-plugins-vst or set MORVEL_BENCH_PEER";
}

}  // namespace

void registerChainBenchmarks();

int main(int argc, char** argv) {
  std::vector<char*> arguments = withDefaults(argc, argv);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  const std::string note = peerNote();
  if (!note.empty()) std::printf("%s\n", note.c_str());
  registerEffectBenchmarks(note.empty());
  registerChainBenchmarks();
  // A reporter of our own does not see the colour flag: colour only on a
  // terminal, as the library's own reporter does by default.
  const bool terminal = isatty(STDOUT_FILENO);
  RatioTable table(terminal ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&table);
  table.printTable(note);
  benchmark::Shutdown();
  return 0;
}
