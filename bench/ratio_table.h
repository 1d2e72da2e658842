// Collects each run's nanoseconds per sample while the console reporter
// prints as usual, then prints chain beside floor with their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Every benchmark reports its cost per sample in this counter.
inline constexpr char kPerSampleCounter[] = "per_sample";

class RatioTable : public benchmark::ConsoleReporter {
 public:
  explicit RatioTable(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  // The table of case, chain and floor ns/sample and chain/floor.
  void printTable() const;

 private:
  struct Mean {
    double sum = 0;
    int count = 0;
    double value() const { return count ? sum / count : 0; }
  };
  std::map<std::string, Mean> chain, floor;
  std::vector<std::string> order;
};
