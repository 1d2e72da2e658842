// The chain of each case: the loop of its recursion with nothing else, over
// every sample's coefficients worked out beforehand: the filter's, and where
// the equaliser is on, the reducer and equaliser that run beside it in the
// engine's own loop. Nothing that does not feed back into itself is in it,
// so it is the least time the engine's recursion loop can take: the cost of
// the dependency chain from one sample to the next. It is built as the
// engine builds its recursion, the wide build where the machine has it. Each
// case's program is program 0 of the factory bank source with the case's
// settings.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_case.h"
#include "bench/ratio_table.h"
#include "engine/elementary.h"
#include "engine/engine.h"
#include "engine/lanes.h"
#include "engine/parameter_snapshot.h"
#include "params/parameters.h"
#include "bank/bank_source.h"

namespace {

constexpr int kLength = 1 << 16;

AutoFilterProgram caseProgram(const EffectCase& c) {
  AutoFilterProgram program;
  std::ifstream source(MORVEL_FACTORY_SOURCE);
  const std::vector<BankEntry> bank = parseBankSource(source);
  for (int index = 0; index < kNumParams; ++index) program.*kParameters[index].field = bank.at(0).values.at(index);
  for (const auto& [index, value] : c.settings) program.*kParameters[index].field = value;
  return program;
}

struct NoOwner : FilterStateOwner {
  AudioEngine* engine = nullptr;
  void clearFilterState() override { engine->clearFilterState(); }
};

// The case run through the engine once, a sample at a time, for the
// cutoff each sample's coefficients take.
struct Recording {
  explicit Recording(const EffectCase& c) : program(caseProgram(c)), input(benchNoise(kLength)) {
    AudioEngine engine;
    NoOwner owner;
    owner.engine = &engine;
    float out0 = 0, out1 = 0;
    for (float& x : input) {
      engine.process(program, BlockBuffers{&x, &out0, &out1, 1}, true, kBenchSampleRate, owner);
      glided.push_back(engine.glidedCutoff());
    }
    kind = engine.filterSection().type;
  }

  AutoFilterProgram program;
  std::vector<float> input, glided;
  FilterType kind = kResonatorFilter;
};

// Every sample's coefficients, in the form the recursion takes.
template <FilterType kind>
auto coefficientsOf(const Recording& r, const ParameterSnapshot& v) {
  if constexpr (kind == kLadderFilter) {
    std::vector<LadderCoefficients<double>> all;
    for (float c : r.glided) all.push_back(LadderFilter::coefficients(double(c), LadderFilter::Tuning(v.resonance)));
    return all;
  } else if constexpr (kind == kFuseFilter) {
    std::vector<FuseCoefficients<double>> all;
    for (float c : r.glided) all.push_back(FuseFilter::coefficients(double(c), FuseFilter::Tuning(v.resonance)));
    return all;
  } else {
    std::vector<ResonatorCoefficients<double>> all;
    for (float c : r.glided) {
      const double k = resonatorCotangent(float(ResonatorFilter::frequency(double(c))));
      all.push_back(ResonatorFilter::coefficients(k, ResonatorFilter::Tuning(v.resonance)));
    }
    return all;
  }
}

// The recursions' state and what they take from the parameters.
template <FilterType kind>
struct Chain {
  explicit Chain(const ParameterSnapshot& v)
      : ladderTuning(v.resonance), fuseTuning(v.resonance), reducerTuning(v.red, v.redAmount), equaliserTuning(v.eqFreq) {}

  const LadderFilter::Tuning ladderTuning;
  const FuseFilter::Tuning fuseTuning;
  const Reducer::Tuning reducerTuning;
  const Equaliser::Tuning equaliserTuning;
  BasicLadderFilter<double> ladder;
  BasicFuseFilter<double> fuse;
  BasicResonatorFilter<double> resonator;
  BasicReducer<double> reducer;
  BasicEqualiser<double> equaliser;
};

template <FilterType kind, bool withEqualiser, bool fused, typename Coefficients>
inline void recursionLoop(Chain<kind>& chain, const float* input, const Coefficients* c, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    const float u = filterInput(input[i]);
    double signal;
    if constexpr (kind == kLadderFilter)
      signal = chain.ladder.template recur<fused>(u, c[i], chain.ladderTuning);
    else if constexpr (kind == kFuseFilter)
      signal = chain.fuse.template recur<fused>(u, c[i], chain.fuseTuning);
    else
      signal = chain.resonator.template recur<fused>(u, c[i]);
    if constexpr (withEqualiser) {
      signal = chain.reducer.step(signal, chain.reducerTuning);
      signal = chain.equaliser.template step<fused>(signal, chain.equaliserTuning);
    }
    out[i] = static_cast<float>(signal);
  }
}

template <FilterType kind, bool withEqualiser, typename Coefficients>
MORVEL_WIDE_LANES void wideRecursionLoop(Chain<kind>& chain, const float* input, const Coefficients* c, float* out,
                                         int count) {
  recursionLoop<kind, withEqualiser, lanes::Four::kFused>(chain, input, c, out, count);
}

template <FilterType kind, bool withEqualiser>
void chainBenchmark(benchmark::State& state, const Recording& r, int block) {
  const ParameterSnapshot v(r.program);
  const auto coefficients = coefficientsOf<kind>(r, v);
  Chain<kind> chain(v);
  const bool wide = haveWideLanes();
  std::vector<float> out(block);
  int position = 0;
  for (auto _ : state) {
    const float* input = r.input.data() + position;
    const auto* c = coefficients.data() + position;
    if (wide)
      wideRecursionLoop<kind, withEqualiser>(chain, input, c, out.data(), block);
    else
      recursionLoop<kind, withEqualiser, lanes::Two::kFused>(chain, input, c, out.data(), block);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    position += block;
    if (position + block > kLength) position = 0;
  }
  reportPerFrame(state, block);
}

template <FilterType kind>
void registerChain(const std::string& name, const Recording* r, int block) {
  const bool withEqualiser = ParameterSnapshot(r->program).eqOn == 1.0f;
  const auto run = withEqualiser ? chainBenchmark<kind, true> : chainBenchmark<kind, false>;
  benchmark::RegisterBenchmark(benchmarkName(kChainColumn, name, block).c_str(),
                               [=](benchmark::State& state) { run(state, *r, block); });
}

}  // namespace

void registerChainBenchmarks() {
  static std::vector<std::unique_ptr<Recording>> recordings;
  for (const EffectCase& c : effectCases()) {
    recordings.push_back(std::make_unique<Recording>(c));
    const Recording* r = recordings.back().get();
    for (int block : kBlockSizes) {
      switch (r->kind) {
        case kLadderFilter:
          registerChain<kLadderFilter>(c.name, r, block);
          break;
        case kFuseFilter:
          registerChain<kFuseFilter>(c.name, r, block);
          break;
        case kResonatorFilter:
          registerChain<kResonatorFilter>(c.name, r, block);
          break;
        case kNumFilterTypes:
          break;
      }
    }
  }
}
