// Runs every benchmark with the usual console output, then prints the
// chain/floor table.
#include <benchmark/benchmark.h>

#include "bench/ratio_table.h"

void registerChainBenchmarks();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerChainBenchmarks();
  RatioTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  table.printTable();
  benchmark::Shutdown();
  return 0;
}
