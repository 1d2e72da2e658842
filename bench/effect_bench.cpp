// The built plug-in and the peer, each loaded through host/ as a host loads
// it, processing noise in replacing mode; and the cost of constructing one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_case.h"
#include "bench/effect_bench.h"
#include "bench/loaded_effect.h"
#include "bench/ratio_table.h"

namespace {

constexpr int kWarmUpBlocks = 64;
constexpr int kInstancesPerRound = 50;

// A variable that is set but empty counts as unset and gives the fallback.
std::string pathFrom(const char* variable, const char* fallback) {
  const char* chosen = std::getenv(variable);
  return chosen && *chosen ? chosen : fallback;
}

// A null effectCase leaves the effect at the parameters it loads with, as for the peer, whose
// indices would mean something else.
void processBenchmark(benchmark::State& state, const std::string& path, const EffectCase* effectCase, int block) {
  std::string error;
  const auto effect = LoadedEffect::load(path, kBenchSampleRate, block, error);
  if (!effect) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (effectCase)
    for (const auto& [index, value] : effectCase->settings) effect->setParameter(index, value);
  BlockFeed feed(block);
  // Runs after the settings and before the timed loop, so that neither loading nor the first
  // blocks after a parameter change are measured.
  for (int i = 0; i < kWarmUpBlocks; ++i) feed.processWith(*effect);
  for (auto _ : state) {
    feed.processWith(*effect);
    benchmark::ClobberMemory();
  }
  reportPerFrame(state, block);
}

// Each round constructs a number of instances through the entry point,
// timing the entry calls only, and closes them untimed.
void constructionBenchmark(benchmark::State& state, const std::string& path) {
  std::string error;
  // This instance owns the library that entry() comes from, so it has to stay alive through the
  // loop.
  const auto loaded = LoadedEffect::load(path, kBenchSampleRate, kBlockSizes[0], error);
  if (!loaded) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<AEffect*> made(kInstancesPerRound);
  // Reports seconds per instance, not per round, so the result does not grow with
  // kInstancesPerRound. It takes effect through UseManualTime() at registration.
  for (auto _ : state) state.SetIterationTime(secondsToConstruct(loaded->entry(), made));
}

}  // namespace

std::string morvelPath() { return pathFrom("MORVEL_PLUGIN", MORVEL_BENCH_PLUGIN); }
std::string peerPath() { return pathFrom("MORVEL_BENCH_PEER", "/usr/lib/vst/lsp-plugins/surge-filter-mono.so"); }

void registerEffectBenchmarks(bool withPeer) {
  const std::string morvel = morvelPath(), peer = peerPath();
  // The benchmarks run after this function returns; &c stays valid because it points into the
  // static list, not at a copy.
  for (const EffectCase& c : effectCases())
    for (int block : kBlockSizes)
      benchmark::RegisterBenchmark(benchmarkName(kMorvelColumn, c.name, block).c_str(), processBenchmark, morvel,
                                   &c, block);
  // The peer has no cases: one run per block size, under an empty case name, serves every row of
  // the table with that block size.
  if (withPeer)
    for (int block : kBlockSizes)
      benchmark::RegisterBenchmark(benchmarkName(kPeerColumn, "", block).c_str(), processBenchmark, peer, nullptr,
                                   block);
  // Block 0 leaves the block size out of the name; the table looks it up in the same way.
  benchmark::RegisterBenchmark(benchmarkName(kConstructionColumn, "morvel", 0).c_str(), constructionBenchmark,
                               morvel)
      ->UseManualTime();
  if (withPeer)
    benchmark::RegisterBenchmark(benchmarkName(kConstructionColumn, "peer", 0).c_str(), constructionBenchmark, peer)
        ->UseManualTime();
}
