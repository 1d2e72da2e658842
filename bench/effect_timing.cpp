// morvel-timing: the benchmark's cases timed without Google Benchmark, for
// builds that have none (the Windows DLLs under wine): the plug-in loaded
// through host/, noise at 48 kHz in replacing mode, ns per frame as the
// median of repetitions taken in turn over all cases, and the time to
// construct an instance. Measures and asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_case.h"
#include "bench/loaded_effect.h"

namespace {

constexpr int kRepetitions = 9;
constexpr int kFramesPerRepetition = 1 << 17;
constexpr int kInstances = 50;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Run {
  std::string name;
  int block;
  std::unique_ptr<LoadedEffect> effect;
  BlockFeed feed;
  std::vector<double> nsPerFrame;
};

void measure(Run& run) {
  const int blocks = kFramesPerRepetition / run.block;
  for (int i = 0; i < blocks / 8; ++i) run.feed.processWith(*run.effect);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < blocks; ++i) run.feed.processWith(*run.effect);
  run.nsPerFrame.push_back(seconds(start) * 1e9 / (double(blocks) * run.block));
}

double constructionMicroseconds(const LoadedEffect& loaded) {
  std::vector<double> rounds;
  std::vector<AEffect*> made(kInstances);
  for (int round = 0; round < kRepetitions; ++round) rounds.push_back(secondsToConstruct(loaded.entry(), made) * 1e6);
  return median(rounds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::string(argv[1]) == "--help")) {
    std::printf("usage: morvel-timing [PLUGIN]\n  times the benchmark's cases on PLUGIN (default: this build's)\n");
    return argc == 2 ? 0 : 2;
  }
  const std::string path = argc == 2 ? argv[1] : MORVEL_TIMING_PLUGIN;
  std::vector<Run> runs;
  for (const EffectCase& c : effectCases())
    for (int block : kBlockSizes) {
      std::string error;
      std::unique_ptr<LoadedEffect> effect = LoadedEffect::load(path, kBenchSampleRate, block, error);
      if (!effect) {
        std::fprintf(stderr, "morvel-timing: %s\n", error.c_str());
        return 1;
      }
      for (const auto& [index, value] : c.settings) effect->setParameter(index, value);
      runs.push_back({c.name, block, std::move(effect), BlockFeed(block), {}});
    }
  for (int repetition = 0; repetition < kRepetitions; ++repetition)
    for (Run& run : runs) measure(run);

  std::printf("%s\nns per frame, medians of %d; one thread.\n%-22s %6s %8s\n", path.c_str(), kRepetitions, "case",
              "block", "morvel");
  for (const Run& run : runs) std::printf("%-22s %6d %8.2f\n", run.name.c_str(), run.block, median(run.nsPerFrame));
  std::printf("construction, us per instance: %.2f\n", constructionMicroseconds(*runs.front().effect));
  return 0;
}
