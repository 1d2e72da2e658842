// The chain of each case: the loop of its recursion with nothing else, over
// every sample's coefficients worked out beforehand: the filter, and the
// stages behind it that the engine's own loop runs beside it (every stage on
// up to the last that feeds back into itself, as the chain's list picks
// them). Nothing the engine runs outside that loop is in it, so it is the
// least time the engine's recursion loop can take: the cost of the
// dependency chain from one sample to the next. It is built as the
// engine builds its recursion, the wide build where the machine has it. Each
// case's program is program 0 of the factory bank source with the case's
// settings.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/bench_case.h"
#include "bench/ratio_table.h"
#include "engine/chain.h"
#include "engine/elementary.h"
#include "engine/filters.h"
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

template <FilterType kind>
using FilterAt = std::tuple_element_t<kind, FilterImplementations::States<double>>;
template <FilterType kind>
using CoefficientsOf = typename FilterAt<kind>::template Coefficients<double>;

// Every sample's coefficients, in the form the recursion takes: from the
// glided cutoff, or from the cotangent of its frequency coefficient where
// the filter takes that.
template <FilterType kind>
std::vector<CoefficientsOf<kind>> coefficientsOf(const Recording& r, const ParameterSnapshot& v) {
  using Filter = FilterAt<kind>;
  const typename Filter::Tuning tuning(v.resonance);
  std::vector<CoefficientsOf<kind>> all;
  for (float c : r.glided) {
    if constexpr (Filter::kFromCotangent)
      all.push_back(Filter::coefficients(double(resonatorCotangent(float(Filter::frequency(double(c))))), tuning));
    else
      all.push_back(Filter::coefficients(double(c), tuning));
  }
  return all;
}

// The recursions' state and what they take from the parameters: the filter
// of the case's type, and the stages behind it that the engine runs in the
// same loop (the set `recursing`).
template <FilterType kind, StageSet recursing>
struct Chain {
  explicit Chain(const ParameterSnapshot& v) : tuning(v.resonance), tunings(ChainBehindFilter::tunings(v)) {}

  // The filter's recursion, with its tuning where it takes one.
  template <bool fused>
  double recur(double u, const CoefficientsOf<kind>& c) {
    if constexpr (requires { filter.template recur<fused>(u, c); })
      return filter.template recur<fused>(u, c);
    else
      return filter.template recur<fused>(u, c, tuning);
  }

  template <bool fused>
  double step(float x, const CoefficientsOf<kind>& c) {
    const double filtered = recur<fused>(filterInput(x), c);
    return ChainBehindFilter::run<fused>(std::integral_constant<StageSet, recursing>{}, stages, filtered, tunings);
  }

  const typename FilterAt<kind>::Tuning tuning;
  const ChainBehindFilter::Tunings tunings;
  FilterAt<kind> filter;
  StagesBehindFilter<double> stages;
};

template <bool fused, typename Chain, typename Coefficients>
inline void recursionLoop(Chain& chain, const float* input, const Coefficients* c, float* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<float>(chain.template step<fused>(input[i], c[i]));
}

template <typename Chain, typename Coefficients>
MORVEL_WIDE_LANES void wideRecursionLoop(Chain& chain, const float* input, const Coefficients* c, float* out,
                                         int count) {
  recursionLoop<lanes::Four::kFused>(chain, input, c, out, count);
}

template <FilterType kind, StageSet recursing>
void chainBenchmark(benchmark::State& state, const Recording& r, int block) {
  const ParameterSnapshot v(r.program);
  const auto coefficients = coefficientsOf<kind>(r, v);
  Chain<kind, recursing> chain(v);
  const bool wide = haveWideLanes();
  std::vector<float> out(block);
  int position = 0;
  for (auto _ : state) {
    const float* input = r.input.data() + position;
    const auto* c = coefficients.data() + position;
    if (wide)
      wideRecursionLoop(chain, input, c, out.data(), block);
    else
      recursionLoop<lanes::Two::kFused>(chain, input, c, out.data(), block);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    position += block;
    if (position + block > kLength) position = 0;
  }
  reportPerFrame(state, block);
}

template <FilterType kind, StageSet recursing>
void registerChain(const std::string& name, const Recording* r, int block) {
  benchmark::RegisterBenchmark(benchmarkName(kChainColumn, name, block).c_str(),
                               [=](benchmark::State& state) { chainBenchmark<kind, recursing>(state, *r, block); });
}

// One chain per filter type and set of stages the recursion can take, as
// the engine has one chunk run for each.
constexpr int kSets = ChainBehindFilter::kRecursionSetCount;
using Registration = void (*)(const std::string&, const Recording*, int);
template <int... i>
constexpr auto registrations(std::integer_sequence<int, i...>) {
  return std::array<Registration, sizeof...(i)>{
      &registerChain<FilterType(i / kSets), ChainBehindFilter::kRecursionSets[i % kSets]>...};
}
constexpr auto kRegistrations = registrations(std::make_integer_sequence<int, kNumFilterTypes * kSets>{});

Registration registrationFor(const Recording& r) {
  const StageSet recursing = ChainBehindFilter::inRecursion(ChainBehindFilter::stagesOn(ParameterSnapshot(r.program)));
  return kRegistrations[r.kind * kSets + ChainBehindFilter::recursionSetIndex(recursing)];
}

}  // namespace

void registerChainBenchmarks() {
  static std::vector<std::unique_ptr<Recording>> recordings;
  for (const EffectCase& c : effectCases()) {
    recordings.push_back(std::make_unique<Recording>(c));
    const Recording* r = recordings.back().get();
    for (int block : kBlockSizes) registrationFor(*r)(c.name, r, block);
  }
}
