#include "bench/ratio_table.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr char kChainPrefix[] = "chain/";
constexpr char kFloorPrefix[] = "floor/";

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string formatted(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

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
  auto cell = [](const std::map<std::string, Mean>& column, const std::string& key) {
    const auto found = column.find(key);
    return found == column.end() ? std::string("-") : formatted(found->second.value());
  };
  std::printf("\n%-40s %12s %12s %12s\n", "case (ns per sample)", "chain", "floor", "chain/floor");
  for (const std::string& key : order) {
    const auto c = chain.find(key), f = floor.find(key);
    const bool both = c != chain.end() && f != floor.end() && f->second.value() > 0;
    std::printf("%-40s %12s %12s %12s\n", key.c_str(), cell(chain, key).c_str(), cell(floor, key).c_str(),
                both ? formatted(c->second.value() / f->second.value()).c_str() : "-");
  }
}
