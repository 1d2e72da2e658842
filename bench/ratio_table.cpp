/*
 * Collects the median of each benchmark as Google Benchmark reports it and prints them side by
 * side as a table of costs and ratios. benchmarkName builds the key both when a benchmark is
 * registered and when the table looks it up, so the two must pass the same column, case and block.
 * ReportRuns fills the medians map during the run, and printTable reads it afterwards. A name
 * without a result yields 0, which is printed as a dash.
 */
#include "bench/ratio_table.h"

#include <cstdio>
#include <thread>

#include "bench/bench_case.h"

namespace {

constexpr char kPerFrameCounter[] = "per_frame";

std::string figure(double value) {
  if (value <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string ratio(double numerator, double denominator) {
  return numerator > 0 && denominator > 0 ? figure(numerator / denominator) : "-";
}

}  // namespace

std::string benchmarkName(const std::string& column, const std::string& caseName, int block) {
  std::string name = column;
  name.append("/").append(caseName);
  if (block > 0) name.append("/").append(std::to_string(block));
  return name;
}

void reportPerFrame(benchmark::State& state, int block) {
  // Iterations times block is the number of frames; as an inverted rate it becomes seconds per
  // frame.
  state.counters[kPerFrameCounter] = benchmark::Counter(
      double(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RatioTable::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Medians exist only when a benchmark is repeated; single runs, other aggregates and failed
    // runs are passed over.
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred) continue;
    const auto counter = run.counters.find(kPerFrameCounter);
    // Per-frame counters are seconds; construction reports its time per instance.
    medians[run.run_name.function_name] =
        counter != run.counters.end() ? counter->second.value * 1e9 : run.GetAdjustedRealTime();
  }
  ConsoleReporter::ReportRuns(runs);
}

double RatioTable::median(const std::string& name) const {
  const auto found = medians.find(name);
  return found == medians.end() ? 0 : found->second;
}

void RatioTable::printTable(const std::string& peerNote) const {
  std::printf("\nns per frame, medians; %u cores; one thread.\n", std::thread::hardware_concurrency());
  if (!peerNote.empty()) std::printf("%s\n", peerNote.c_str());
  std::printf("%-22s %6s %8s %8s %7s %8s %7s\n", "case", "block", "morvel", "peer", "/peer", "chain", "/chain");
  for (const EffectCase& c : effectCases())
    for (int block : kBlockSizes) {
      const double morvel = median(benchmarkName(kMorvelColumn, c.name, block));
      // The peer is looked up with an empty case name, so every case at one block size is compared
      // with the same figure.
      const double peer = median(benchmarkName(kPeerColumn, "", block));
      const double chain = median(benchmarkName(kChainColumn, c.name, block));
      std::printf("%-22s %6d %8s %8s %7s %8s %7s\n", c.name.c_str(), block, figure(morvel).c_str(), figure(peer).c_str(),
                  ratio(morvel, peer).c_str(), figure(chain).c_str(), ratio(morvel, chain).c_str());
    }
  // The stored times are taken as nanoseconds, hence the division by 1000.
  std::printf("construction, us per instance: morvel %s, peer %s\n",
              figure(median(benchmarkName(kConstructionColumn, "morvel", 0)) / 1000).c_str(),
              figure(median(benchmarkName(kConstructionColumn, "peer", 0)) / 1000).c_str());
}
