/*
 * Reads the interposer's counters through the probe's function pointers and turns them into text.
 * total sums the counts, counted keeps the functions with a non-zero count, and describeCounts
 * joins that list. Without the interposer the results are zero and empty.
 */
#include "rt_probe.h"

#include "report.h"

unsigned long long RtProbe::total() const {
  unsigned long long sum = 0;
  if (!available()) return 0;
  const int functions = functionsFn();
  for (int i = 0; i < functions; ++i) sum += countFn(i);
  return sum;
}

std::vector<std::pair<std::string, unsigned long long>> RtProbe::counted() const {
  std::vector<std::pair<std::string, unsigned long long>> result;
  if (!available()) return result;
  const int functions = functionsFn();
  for (int i = 0; i < functions; ++i)
    if (countFn(i) != 0) result.emplace_back(nameFn(i), countFn(i));
  return result;
}

std::string describeCounts(const std::vector<std::pair<std::string, unsigned long long>>& counts) {
  std::string text;
  for (const auto& [name, count] : counts) {
    if (!text.empty()) text += ", ";
    text += format("%s x%llu", name.c_str(), count);
  }
  return text;
}
