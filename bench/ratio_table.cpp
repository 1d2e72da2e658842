#include "bench/ratio_table.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr char kChainPrefix[] = "chain/";
constexpr char kFloorPrefix[] = "floor/";

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void RatioTable::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    const auto counter = run.counters.find(kPerSampleCounter);
    if (run.run_type != Run::RT_Iteration || counter == run.counters.end()) continue;
    const std::string name = run.run_name.function_name;
    const bool isChain = startsWith(name, kChainPrefix);
    if (!isChain && !startsWith(name, kFloorPrefix)) continue;
    const std::string key = name.substr(sizeof kChainPrefix - 1);
    if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
    Mean& mean = (isChain ? chain : floor)[key];
    mean.sum += counter->second.value * 1e9;  // the counter is seconds per sample
    ++mean.count;
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioTable::printTable() const {
  std::printf("\n%-40s %12s %12s %12s\n", "case (ns per sample)", "chain", "floor", "chain/floor");
  for (const std::string& key : order) {
    const auto c = chain.find(key), f = floor.find(key);
    const bool both = c != chain.end() && f != floor.end();
    std::printf("%-40s %12.2f %12.2f ", key.c_str(), c != chain.end() ? c->second.value() : 0.0,
                f != floor.end() ? f->second.value() : 0.0);
    if (both && f->second.value() > 0)
      std::printf("%12.2f\n", c->second.value() / f->second.value());
    else
      std::printf("%12s\n", "-");
  }
}
