// The exact floors of each case, built from the engine's own stage steps in
// plain loops over a whole block: the recursion of the filter and of the
// stages behind it, with every sample's coefficients worked out beforehand;
// and the passes before it alone (trigger, LFO with its sines, cutoff
// target, glide and the coefficients), which a static cutoff leaves with one
// sine and one set of coefficients per block. Each case's program is
// program 0 of the factory bank source with the case's settings.
#include <benchmark/benchmark.h>

#include <cstring>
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

// Also the bound on block size: both floors read a whole block at position 0 before they test for
// the wrap, so a block must not exceed this length.
constexpr int kLength = 1 << 16;
constexpr float kFilterInputOffset = 0.0001f;

AutoFilterProgram caseProgram(const EffectCase& c) {
  AutoFilterProgram program;
  std::ifstream source(MORVEL_FACTORY_SOURCE);
  const std::vector<BankEntry> bank = parseBankSource(source);
  // The factory values fill each parameter first and the case's settings then overwrite some of
  // them; in the other order the factory values would undo the case. An empty bank throws at
  // bank.at(0).
  for (int index = 0; index < kNumParams; ++index) program.*kParameters[index].field = bank.at(0).values.at(index);
  for (const auto& [index, value] : c.settings) program.*kParameters[index].field = value;
  return program;
}

// Passes the engine's request to clear the filter state straight back to the same engine. The
// pointer has to be set before the first process call, since clearFilterState dereferences it
// unchecked.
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
      // A block of one sample lets glidedCutoff() be read after every sample, so glided ends up
      // with one cutoff per input sample, at the same index.
      engine.process(program, BlockBuffers{&x, &out0, &out1, 1}, true, kBenchSampleRate, owner);
      glided.push_back(engine.glidedCutoff());
    }
    kind = engine.filterSection().kind();
  }

  AutoFilterProgram program;
  std::vector<float> input, glided;
  FilterKind kind = FilterKind::kResonator;
};

// Every sample's coefficients, in the layout the recursion reads.
template <FilterKind kind>
auto coefficientsOf(const Recording& r, const ParameterSnapshot& v) {
  if constexpr (kind == FilterKind::kLadder) {
    std::vector<LadderCoefficients<double>> all;
    for (float c : r.glided) all.push_back(LadderFilter::coefficients(double(c), LadderFilter::Tuning(v.resonance)));
    return all;
  } else if constexpr (kind == FilterKind::kFuse) {
    std::vector<FuseCoefficients<double>> all;
    for (float c : r.glided) all.push_back(FuseFilter::coefficients(double(c), FuseFilter::Tuning(v.resonance)));
    return all;
  } else {
    std::vector<ResonatorCoefficients<double>> all;
    for (float c : r.glided) {
      // The frequency is narrowed to float before the cotangent is taken, just as coefficientLanes
      // passes its frequencies through a float array. The result widens to double again for the
      // recursion.
      const double k = resonatorCotangent(float(ResonatorFilter::frequency(double(c))));
      all.push_back(ResonatorFilter::coefficients(k, ResonatorFilter::Tuning(v.resonance)));
    }
    return all;
  }
}

// The filter kind and the three optional stages are template arguments, so the sample loop holds
// no branch for a stage that is off. Coefficients and tunings are built before the state loop,
// which keeps them out of the measured time. Filter and stage states carry on from block to block,
// also across the wrap of the input.
template <FilterKind kind, bool reducing, bool equalising, bool smoothing>
void recursionFloor(benchmark::State& state, const Recording& r, int block) {
  const ParameterSnapshot v(r.program);
  const auto coefficients = coefficientsOf<kind>(r, v);
  const LadderFilter::Tuning ladderTuning(v.resonance);
  const FuseFilter::Tuning fuseTuning(v.resonance);
  const Reducer::Tuning reducerTuning(v.red, v.redAmount);
  const Equaliser::Tuning equaliserTuning(v.eqFreq);
  const Smoothing::Tuning smoothingTuning(v.interpol);
  BasicLadderFilter<double> ladder;
  BasicFuseFilter<double> fuse;
  BasicResonatorFilter<double> resonator;
  BasicReducer<double> reducer;
  BasicEqualiser<double> equaliser;
  BasicSmoothing<double> smoother;
  OutputStage output;
  std::vector<float> out0(block), out1(block);
  int position = 0;
  for (auto _ : state) {
    for (int i = 0; i < block; ++i) {
      const float x = r.input[position + i];
      // The offset is added in double and the sum rounded to float once. Only the filter sees it:
      // the output stage below mixes with the plain x.
      const auto u = static_cast<float>(double(x) + double(kFilterInputOffset));
      const auto& c = coefficients[position + i];
      double signal;
      if constexpr (kind == FilterKind::kLadder)
        signal = ladder.recur(u, c, ladderTuning);
      else if constexpr (kind == FilterKind::kFuse)
        signal = fuse.recur(u, c, fuseTuning);
      else
        signal = resonator.recur(u, c);
      if constexpr (reducing) signal = reducer.step(signal, reducerTuning);
      if constexpr (equalising) signal = equaliser.step(signal, equaliserTuning);
      if constexpr (smoothing) signal = smoother.step(signal, smoothingTuning);
      out0[i] = output.replacing(x, clipWet(signal), v.mix);
      out1[i] = 0;
    }
    // Makes the samples in out0 count as used, so the compiler cannot drop the loop that computes
    // them.
    benchmark::DoNotOptimize(out0.data());
    benchmark::ClobberMemory();
    position += block;
    // Wraps as soon as another whole block would not fit. With blocks of 512, position reaches
    // 65536 after 128 blocks and returns to 0; a block size that does not divide the length leaves
    // the tail unread.
    if (position + block > kLength) position = 0;
  }
  reportPerFrame(state, block);
}

// Every sample's coefficients from its cutoff, as many lanes at a time as the
// engine takes on this machine; the arrays are padded to whole groups.
template <FilterKind kind, typename Lanes>
void coefficientLanes(const float* glided, float* f, float* k, int count, const ParameterSnapshot& v,
                      unsigned char* out) {
  constexpr int N = Lanes::kWidth;
  // Turns a sample index into a byte offset by group: with N = 4, sample 8 starts group 2 and
  // lands at 2 * sizeof c. The memcpy is there because out is a plain byte buffer.
  auto store = [&](int i, const auto& c) { std::memcpy(out + i / N * sizeof c, &c, sizeof c); };
  // The last group is processed whole even when count ends inside it: a count of 1 with four lanes
  // still reads and writes four. The caller's arrays need that much room past count.
  for (int i = 0; i < count; i += N) {
    const auto c = Lanes::loadFloats(glided + i);
    if constexpr (kind == FilterKind::kLadder)
      store(i, LadderFilter::coefficients(c, LadderFilter::Tuning(v.resonance)));
    else if constexpr (kind == FilterKind::kFuse)
      store(i, FuseFilter::coefficients(c, FuseFilter::Tuning(v.resonance)));
    else
      Lanes::storeFloats(f + i, ResonatorFilter::frequency(c));
  }
  // The resonator takes three passes, because its cotangents are worked out over the whole array
  // at once: the loop above must have filled f before k can be computed, and k before the
  // coefficients. The other kinds leave f and k untouched.
  if constexpr (kind == FilterKind::kResonator) {
    resonatorCotangents(f, k, count);
    for (int i = 0; i < count; i += N)
      store(i, ResonatorFilter::coefficients(Lanes::loadFloats(k + i), ResonatorFilter::Tuning(v.resonance)));
  }
}

// Keeps the four-lane instantiation in a function of its own, so that MORVEL_WIDE_LANES applies to
// it alone. It is called only where haveWideLanes() holds.
template <FilterKind kind>
MORVEL_WIDE_LANES void wideCoefficientLanes(const float* glided, float* f, float* k, int count,
                                            const ParameterSnapshot& v, unsigned char* out) {
  coefficientLanes<kind, lanes::Four>(glided, f, k, count, v, out);
}

// The modulation, the sines of a sine LFO and the coefficients, for every
// sample while the cutoff sweeps, once per block while it stands still.
template <FilterKind kind>
void coefficientFloor(benchmark::State& state, const Recording& r, int block) {
  const ParameterSnapshot v(r.program);
  const bool sine = Lfo::isSine(v.lfoType), sweeping = v.lfoFreq > 0;
  const double increment = Lfo::increment(v.lfoType, v.lfoFreq);
  LevelTrigger trigger;
  Lfo lfo;
  Glide glide;
  float cutoff = v.cutoff;
  const int padded = block + lanes::kWidest;
  std::vector<float> phases(block), values(block), glided(padded), f(padded), k(padded);
  // Room for four doubles per sample, counted over the padded length so that the last, partly used
  // group fits too.
  std::vector<unsigned char> coefficients(sizeof(double) * 4 * padded);
  int position = 0;
  for (auto _ : state) {
    for (int i = 0; i < block; ++i) {
      trigger.step(r.input[position + i], v.detectVol, v.detectRel, kBenchSampleRate, lfo.lfoPhase);
      // Taken after the trigger's step and before the advance, so it is the phase this sample's
      // sine belongs to, with any change the trigger made to it.
      phases[i] = lfo.lfoPhase;
      lfo.advance(v.lfoType, increment);
      values[i] = lfo.lfoValue;
    }
    // For a sine, replaces the values stored by the loop above. With the cutoff at rest one sine
    // is still computed, though the loop below then reads none of the values.
    if (sine) lfoSines(phases.data(), values.data(), sweeping ? block : 1);
    for (int i = 0; i < block; ++i) {
      if (sweeping) cutoff = cutoffTarget(values[i], v.minFreq, v.maxFreq);
      // The glide steps on every sample even when its target stands still; only the coefficient
      // work shrinks, to the one group that holds glided[0].
      glide.step(cutoff);
      glided[i] = glide.glidedCutoff;
    }
    const int distinct = sweeping ? block : 1;
    if (haveWideLanes())
      wideCoefficientLanes<kind>(glided.data(), f.data(), k.data(), distinct, v, coefficients.data());
    else
      coefficientLanes<kind, lanes::Two>(glided.data(), f.data(), k.data(), distinct, v, coefficients.data());
    benchmark::DoNotOptimize(coefficients.data());
    benchmark::ClobberMemory();
    position += block;
    if (position + block > kLength) position = 0;
  }
  reportPerFrame(state, block);
}

bool isOn(float value) { return value == 1.0f; }

template <FilterKind kind>
void registerFloors(const std::string& name, const Recording* r, int block) {
  const ParameterSnapshot v(r->program);
  using Floor = void (*)(benchmark::State&, const Recording&, int);
  // Ordered as a three-bit number: reducing counts 4, equalising 2, smoothing 1. A program with
  // redOn and intOn set gives 4 + 1 = 5, the entry <true, false, true>. Reordering the entries
  // means changing the index below as well.
  static constexpr Floor kRecursions[] = {
      recursionFloor<kind, false, false, false>, recursionFloor<kind, false, false, true>,
      recursionFloor<kind, false, true, false>,  recursionFloor<kind, false, true, true>,
      recursionFloor<kind, true, false, false>,  recursionFloor<kind, true, false, true>,
      recursionFloor<kind, true, true, false>,   recursionFloor<kind, true, true, true>};
  const Floor recursion = kRecursions[isOn(v.redOn) * 4 + isOn(v.eqOn) * 2 + isOn(v.intOn)];
  // The lambda copies the pointer, not the recording, and runs long after this function has
  // returned, so the Recording must live until the benchmarks are done.
  benchmark::RegisterBenchmark(benchmarkName(kRecursionColumn, name, block).c_str(),
                               [=](benchmark::State& state) { recursion(state, *r, block); });
  benchmark::RegisterBenchmark(benchmarkName(kCoefficientColumn, name, block).c_str(),
                               [=](benchmark::State& state) { coefficientFloor<kind>(state, *r, block); });
}

}  // namespace

void registerFloorBenchmarks() {
  // Static, since the registered benchmarks use the recordings after this function returns.
  // Holding them by unique_ptr keeps their addresses valid while the vector grows.
  static std::vector<std::unique_ptr<Recording>> recordings;
  for (const EffectCase& c : effectCases()) {
    recordings.push_back(std::make_unique<Recording>(c));
    const Recording* r = recordings.back().get();
    for (int block : kBlockSizes) {
      // Turns the kind the engine reported at run time into the template argument. One recording
      // serves all block sizes of its case.
      switch (r->kind) {
        case FilterKind::kLadder:
          registerFloors<FilterKind::kLadder>(c.name, r, block);
          break;
        case FilterKind::kFuse:
          registerFloors<FilterKind::kFuse>(c.name, r, block);
          break;
        case FilterKind::kResonator:
          registerFloors<FilterKind::kResonator>(c.name, r, block);
          break;
      }
    }
  }
}
