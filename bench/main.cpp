// Runs every benchmark with the usual console output, then prints the
// chain/floor table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/ratio_table.h"

void registerChainBenchmarks();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerChainBenchmarks();
  // A reporter of our own does not see the colour flag: colour only on a
  // terminal, as the library's own reporter does by default.
  const bool terminal = isatty(STDOUT_FILENO);
  RatioTable table(terminal ? benchmark::ConsoleReporter::OO_ColorTabular
                            : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&table);
  table.printTable();
  benchmark::Shutdown();
  return 0;
}
