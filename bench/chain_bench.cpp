// The whole effect in replacing mode, per case, and beside it a floor kernel
// that makes only the library calls the chain makes (the sine of the LFO,
// the resonator's tangent, the fuse's power) on the arguments the chain
// passes them. The chain's cost over the floor is the engine's own work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_case.h"
#include "bench/ratio_table.h"
#include "plugin/autofilter.h"

namespace {

// Long enough that the input and the recorded arguments do not repeat
// within a measurement's first pass; short enough to stay in cache.
constexpr int kSignalLength = 1 << 15;
constexpr float kResonanceValue = 0.5f;
constexpr float kCutoffValue = 0.5f;

VstIntPtr VSTCALLBACK benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// A chord of three saws at about -6 dB, so the trigger, filters and stages
// see a busy signal.
std::vector<float> inputSignal() {
  std::vector<float> samples(kSignalLength);
  for (int i = 0; i < kSignalLength; ++i) {
    double sum = 0;
    for (double period : {401.0, 317.0, 251.0}) sum += std::fmod(i / period, 1.0) * 2 - 1;
    samples[i] = static_cast<float>(sum / 6);
  }
  return samples;
}

float filterValue(FilterKind filter) {
  switch (filter) {
    case FilterKind::kResonator:
      return 0.0f;
    case FilterKind::kFuse:
      return 0.5f;
    case FilterKind::kLadder:
      break;
  }
  return 1.0f;
}

void configure(AutoFilter& effect, const BenchCase& c) {
  effect.setParameter(kFilter, filterValue(c.filter));
  effect.setParameter(kResonance, kResonanceValue);
  effect.setParameter(kLfoFreq, c.sweep ? 0.25f : 0.0f);
  effect.setParameter(kCutoff, kCutoffValue);
  effect.setParameter(kMix, 0.7f);
  const float on = c.stages ? 1.0f : 0.0f;
  effect.setParameter(kRedOn, on);
  effect.setParameter(kRed, 0.25f);
  effect.setParameter(kRedAmount, 0.5f);
  effect.setParameter(kEqOn, on);
  effect.setParameter(kEqFreq, 0.5f);
  effect.setParameter(kIntOn, on);
  effect.setParameter(kInterpol, 0.5f);
}

// Walks through the input block by block, wrapping at its end.
class BlockFeed {
 public:
  explicit BlockFeed(int block) : block(block), input(inputSignal()), out0(block), out1(block) {}

  void processWith(AutoFilter& effect) {
    float* inputs[2] = {input.data() + position, input.data() + position};
    float* outputs[2] = {out0.data(), out1.data()};
    effect.processReplacing(inputs, outputs, block);
    position += block;
    if (position + block > kSignalLength) position = 0;
  }

 private:
  int block;
  int position = 0;
  std::vector<float> input, out0, out1;
};

void reportPerSample(benchmark::State& state, int block) {
  state.SetItemsProcessed(state.iterations() * block);
  state.counters[kPerSampleCounter] = benchmark::Counter(
      double(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void chainBenchmark(benchmark::State& state, BenchCase c) {
  AutoFilter effect(benchHost);
  configure(effect, c);
  BlockFeed feed(c.block);
  for (auto _ : state) {
    feed.processWith(effect);
    benchmark::ClobberMemory();
  }
  reportPerSample(state, c.block);
}

// The arguments of each sample's library calls, as the chain passes them.
struct CallArguments {
  std::vector<double> sinePhase;
  std::vector<double> tangentArgument;
  double powerBase;
};

CallArguments recordArguments(const BenchCase& c) {
  AutoFilter effect(benchHost);
  configure(effect, c);
  const std::vector<float> input = inputSignal();
  CallArguments recorded;
  float discard[2];
  for (int i = 0; i < kSignalLength; ++i) {
    recorded.sinePhase.push_back(effect.audioEngine().lfo().lfoPhase);
    float* inputs[2] = {const_cast<float*>(&input[i]), const_cast<float*>(&input[i])};
    float* outputs[2] = {&discard[0], &discard[1]};
    effect.processReplacing(inputs, outputs, 1);
    const double f =
        static_cast<float>(double(effect.audioEngine().glidedCutoff()) * double(0.17f) + double(0.008f));
    recorded.tangentArgument.push_back(f * ResonatorFilter::kQuarterWave);
  }
  recorded.powerBase = static_cast<float>(double(kResonanceValue) * double(0.95f));
  return recorded;
}

void floorBenchmark(benchmark::State& state, BenchCase c) {
  const CallArguments arguments = recordArguments(c);
  const bool tangent = c.filter == FilterKind::kResonator;
  const bool power = c.filter == FilterKind::kFuse;
  int position = 0;
  for (auto _ : state) {
    double sum = 0;
    for (int i = position; i < position + c.block; ++i) {
      // The sine LFO takes its sine at every sample, also while Lfo-Freq is
      // 0 and the phase stands still.
      sum += std::sin(arguments.sinePhase[i]);
      if (tangent) sum += std::tan(arguments.tangentArgument[i]);
      if (power) {
        double base = arguments.powerBase;
        benchmark::DoNotOptimize(base);  // read afresh each sample, as the chain does
        sum += std::pow(base, 0.25);
      }
    }
    benchmark::DoNotOptimize(sum);
    position += c.block;
    if (position + c.block > kSignalLength) position = 0;
  }
  reportPerSample(state, c.block);
}

}  // namespace

void registerChainBenchmarks() {
  for (FilterKind filter : {FilterKind::kResonator, FilterKind::kFuse, FilterKind::kLadder})
    for (bool stages : {false, true})
      for (bool sweep : {true, false})
        for (int block : {32, 512}) {
          const BenchCase c{filter, stages, sweep, block};
          benchmark::RegisterBenchmark(("chain/" + c.name()).c_str(), chainBenchmark, c);
          benchmark::RegisterBenchmark(("floor/" + c.name()).c_str(), floorBenchmark, c);
        }
}
