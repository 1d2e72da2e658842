// Collects the median of every benchmark's repetitions while the console
// reporter prints as usual, then prints one table: each case's cost per
// frame beside the peer's and beside its chain alone, and the cost of
// constructing an instance.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The columns; a benchmark's name is column/case/block.
inline constexpr char kMorvelColumn[] = "morvel";
inline constexpr char kPeerColumn[] = "peer";
inline constexpr char kChainColumn[] = "chain";
inline constexpr char kConstructionColumn[] = "construction";

std::string benchmarkName(const std::string& column, const std::string& caseName, int block);

// Every processing benchmark reports its cost per frame in this counter.
void reportPerFrame(benchmark::State& state, int block);

class RatioTable : public benchmark::ConsoleReporter {
 public:
  explicit RatioTable(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  // peerNote explains a missing peer column; empty when the peer ran.
  void printTable(const std::string& peerNote) const;

 private:
  double median(const std::string& name) const;  // ns per frame or per instance; 0 if not run
  std::map<std::string, double> medians;
};
