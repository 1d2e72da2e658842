#include "engine/engine.h"

#include <cstring>
#include <utility>

#include "common/relaxed.h"
#include "engine/elementary.h"
#include "engine/elementary_lanes.h"
#include "engine/lanes.h"

namespace {

template <typename T>
bool sameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// What the block's parameter values give, worked out once.
struct AudioEngine::Block {
  Block(const ParameterSnapshot& v, float rate, FilterType filterKind, const FuseFilter::Tuning* fuseTuning,
        bool replacingOutput, const double* drivenIncrement)
      : values(v),
        sampleRate(rate),
        kind(filterKind),
        sine(Lfo::isSine(v.lfoType)),
        sweeping(drivenIncrement || v.lfoFreq > 0),
        phaseIncrement(drivenIncrement ? *drivenIncrement : Lfo::increment(v.lfoType, v.lfoFreq)),
        ladder(v.resonance),
        resonator(v.resonance),
        fuse(fuseTuning),
        tunings(ChainBehindFilter::tunings(v)),
        recursing(ChainBehindFilter::inRecursion(ChainBehindFilter::stagesOn(v))),
        behind(ChainBehindFilter::stagesOn(v) & ~recursing),
        replacing(replacingOutput) {}

  ParameterSnapshot values;
  float sampleRate;
  FilterType kind;
  bool sine, sweeping;
  double phaseIncrement;
  LadderFilter::Tuning ladder;
  ResonatorFilter::Tuning resonator;
  const FuseFilter::Tuning* fuse;  // only for the fuse
  ChainBehindFilter::Tunings tunings;
  // The stages behind the filter that are on: those that run beside the
  // filter in its recursion, and those behind it in lanes.
  StageSet recursing, behind;
  bool replacing;
};

// One chunk's values between the passes, each array with room for whole
// groups of lanes.
struct AudioEngine::Chunk {
  int count = 0;
  const float* levels = nullptr;  // what the trigger listens to
  float cutoff = 0;  // the Cutoff, as the LFO leaves it
  // Every glided cutoff is the Cutoff, so one set of coefficients (stride
  // 0) serves the chunk.
  bool standing = false;
  int stride = 1;
  float input[kChunkSpace];
  float phases[kChunkSpace];     // the sine's arguments
  float lfoValues[kChunkSpace];  // the other waveforms' values
  float glided[kChunkSpace];
  double coefficients[4][kChunkSpace];
  float signal[kChunkSpace];  // the filter's output
  float smoothingInputs[3 + kChunkSpace];  // after the three before the chunk
  float wetSignals[kChunkSpace];
  std::int32_t draws[kChunkSpace];
  float outputBefore[kChunkSpace];  // what accumulating output adds onto
  float output[kChunkSpace];
};

const FuseFilter::Tuning& AudioEngine::fuseTuning(float resonance) {
  if (!lastFuseTuning.valid || !sameBits(lastFuseTuning.resonance, resonance))
    lastFuseTuning = {resonance, FuseFilter::Tuning(resonance), true};
  return lastFuseTuning.tuning;
}

// One engine's block from its start to its end: the values it runs with,
// worked out once, and the chunk it works on, in and out of the buffers.
class AudioEngine::BlockRun {
 public:
  BlockRun(AudioEngine& engine, const Job& job, bool replacing, float sampleRate)
      : engine(engine),
        job(job),
        block(engine.startBlock(job, replacing, sampleRate, storedCutoff)),
        run(chunkRunFor(block.kind, block.values, haveWideLanes())) {
    chunk.cutoff = block.values.cutoff;
  }

  // The chunk at `offset`: its input, then (unless another run's are
  // taken) the trigger and the LFO over it.
  void load(int offset, bool modulating = true) {
    const BlockBuffers& buffers = job.buffers;
    const int count = buffers.count - offset < kChunk ? buffers.count - offset : kChunk;
    chunk.count = count;
    std::memcpy(chunk.input, buffers.input + offset, sizeof(float) * count);
    padToLanes(chunk.input, count);
    chunk.levels = job.detection ? job.detection + offset : chunk.input;
    if (!block.replacing) {
      std::memcpy(chunk.outputBefore, buffers.output0 + offset, sizeof(float) * count);
      padToLanes(chunk.outputBefore, count);
    }
    if (modulating) engine.modulate(block, chunk);
  }

  // Whether this run's modulation, from the trigger to the filter's
  // coefficients, gives what the other's does, bit for bit: both listen to
  // the same detection signal, with the same values and the same state, and
  // neither reads its LFO ahead.
  bool modulatesAs(const BlockRun& other) const {
    const AudioEngine& e = engine;
    const AudioEngine& o = other.engine;
    return job.detection && job.detection == other.job.detection && e.lfoPhaseOffset == 0 &&
           o.lfoPhaseOffset == 0 && sameBytes(block.values, other.block.values) &&
           sameBytes(block.phaseIncrement, other.block.phaseIncrement) && block.sweeping == other.block.sweeping &&
           sameBytes(e.trigger, o.trigger) && sameBytes(e.oscillator, o.oscillator) && sameBytes(e.glide, o.glide);
  }

  // The coefficients and the modulation's state the other run reached.
  void takeModulation(const BlockRun& other) {
    // A standing chunk's one set of coefficients serves every sample.
    const int space = other.chunk.stride ? chunk.count + lanes::kWidest : 1;
    for (int j = 0; j < 4; ++j)
      std::memcpy(chunk.coefficients[j], other.chunk.coefficients[j], sizeof(double) * space);
    chunk.cutoff = other.chunk.cutoff;
    chunk.standing = other.chunk.standing;
    chunk.stride = other.chunk.stride;
    engine.followModulationOf(other.engine);
  }

  void runChunk() { (engine.*run)(block, chunk); }

  void store(int offset) {
    // The silent channel first: a host may hand one buffer for both.
    if (block.replacing) std::memset(job.buffers.output1 + offset, 0, sizeof(float) * chunk.count);
    std::memcpy(job.buffers.output0 + offset, chunk.output, sizeof(float) * chunk.count);
  }

  void finish() {
    engine.finite.writeBackCutoff(job.program.cutoff, block.sweeping, engine.oscillator.lfoValue, chunk.cutoff,
                                  storedCutoff);
  }

  AudioEngine& engine;
  const Job& job;
  float storedCutoff = 0;  // the record's Cutoff as the block found it
  const Block block;
  const ChunkRun run;
  Chunk chunk;
};

AudioEngine::Block AudioEngine::startBlock(const Job& job, bool replacing, float sampleRate, float& storedCutoff) {
  ParameterSnapshot values(job.program);
  storedCutoff = values.cutoff;
  finite.replaceNonFinite(values);
  if (filters.selectType(values.filter)) job.owner.clearFilterState();
  const FilterType kind = filters.type;
  // Lfo-Freq stays in or out of range for the whole block, so a phase and
  // value it brings back into range at the first sample stay there.
  oscillator.returnToRangeFor(values.lfoFreq);
  return Block(values, sampleRate, kind, kind == kFuseFilter ? &fuseTuning(values.resonance) : nullptr,
               replacing, lfoDriven ? &drivenIncrement : nullptr);
}

void AudioEngine::process(AutoFilterProgram& program, const BlockBuffers& buffers, bool replacing, float sampleRate,
                          FilterStateOwner& owner, const float* detection) {
  if (buffers.count <= 0) return;
  const Job job{program, buffers, owner, detection};
  BlockRun one(*this, job, replacing, sampleRate);
  for (int offset = 0; offset < buffers.count; offset += kChunk) {
    one.load(offset);
    one.runChunk();
    one.store(offset);
  }
  one.finish();
}

// Chunks of the same kind run as a pair; two that differ (one channel's
// filter switched before the other's could be) one after the other.
void AudioEngine::processPair(AudioEngine& first, const Job& firstJob, AudioEngine& second, const Job& secondJob,
                              bool replacing, float sampleRate) {
  const std::int32_t count = firstJob.buffers.count;
  if (count <= 0 || secondJob.buffers.count != count) {
    first.process(firstJob.program, firstJob.buffers, replacing, sampleRate, firstJob.owner, firstJob.detection);
    second.process(secondJob.program, secondJob.buffers, replacing, sampleRate, secondJob.owner, secondJob.detection);
    return;
  }
  BlockRun a(first, firstJob, replacing, sampleRate), b(second, secondJob, replacing, sampleRate);
  const ChunkPairRun pair = a.run == b.run ? chunkPairRunFor(a.block.kind, a.block.values, haveWideLanes()) : nullptr;
  // A linked pair's second channel moves as the first: its modulation is
  // the first's, worked out once.
  const bool shared = pair && a.modulatesAs(b);
  for (int offset = 0; offset < count; offset += kChunk) {
    a.load(offset);
    b.load(offset, !shared);
    if (pair) {
      pair(a, b, shared);
    } else {
      a.runChunk();
      b.runChunk();
    }
    a.store(offset);
    b.store(offset);
  }
  a.finish();
  b.finish();
}

float AudioEngine::finiteCutoffOf(AutoFilterProgram& program) const {
  const float stored = relaxedLoad(program.cutoff);
  if (allFinite(stored)) return stored;
  const float held = finite.heldCutoff();
  relaxedReplace(program.cutoff, stored, held);
  return held;
}

// The trigger and the LFO's phase over the whole chunk. A glide that stands
// on a Cutoff the LFO does not move stays there, and so do the filter's
// coefficients; without a sweep only the last sine is kept.
void AudioEngine::modulate(const Block& block, Chunk& chunk) {
  const ParameterSnapshot& v = block.values;
  const int count = chunk.count;
  int firings[kChunk];
  const int fired = trigger.run(chunk.levels, count, v.detectVol, v.detectRel, block.sampleRate, firings);
  float advancedPhases[kChunk];
  oscillator.run(v.lfoType, block.phaseIncrement, count, firings, lfoDriven ? 0 : fired, chunk.phases,
                 advancedPhases, chunk.lfoValues, lfoPhaseOffset);
  padToLanes(block.sine ? chunk.phases : chunk.lfoValues, count);
  if (block.sine && !block.sweeping) oscillator.lfoValue = sine(chunk.phases[count - 1]);

  chunk.standing = !block.sweeping && sameBits(glide.glidedCutoff, chunk.cutoff);
  chunk.stride = chunk.standing ? 0 : 1;
  if (chunk.standing) {
    for (int i = 0; i < count + lanes::kWidest; ++i) chunk.glided[i] = chunk.cutoff;
    standingCoefficients(block, chunk);
  }
}

float AudioEngine::sine(float phase) {
  if (!lastSine.valid || !sameBits(lastSine.phase, phase)) lastSine = {phase, lfoSine(phase), true};
  return lastSine.value;
}

namespace {

using ChunkCoefficients = double[4][kChunkSpace];

template <typename Lanes, typename Real>
void storeLanes(ChunkCoefficients& target, int i, const LadderCoefficients<Real>& c) {
  Lanes::store(&target[0][i], c.g);
  Lanes::store(&target[1][i], c.a);
  Lanes::store(&target[2][i], c.k);
}

template <typename Lanes, typename Real>
void storeLanes(ChunkCoefficients& target, int i, const FuseCoefficients<Real>& c) {
  Lanes::store(&target[0][i], c.f);
  Lanes::store(&target[1][i], c.q);
}

template <typename Lanes, typename Real>
void storeLanes(ChunkCoefficients& target, int i, const ResonatorCoefficients<Real>& c) {
  Lanes::store(&target[0][i], c.a0);
  Lanes::store(&target[1][i], c.a1);
  Lanes::store(&target[2][i], c.b1);
  Lanes::store(&target[3][i], c.b2);
}

// One double taken as a lane of its own, for the formulas written for lanes.
struct OneLane {
  using Doubles = double;
  static void store(double* d, double v) { *d = v; }
};

template <FilterType kind>
using FilterAt = std::tuple_element_t<kind, FilterImplementations::States<double>>;

// The tuning each filter takes from the block's Resonance; a filter type
// without one here fails the build.
template <typename Block>
const LadderTuning& tuningIn(const Block& block, const LadderTuning*) {
  return block.ladder;
}
template <typename Block>
const FuseTuning& tuningIn(const Block& block, const FuseTuning*) {
  return *block.fuse;
}
template <typename Block>
const ResonatorTuning& tuningIn(const Block& block, const ResonatorTuning*) {
  return block.resonator;
}
template <typename Filter, typename Block>
const auto& tuningOf(const Block& block) {
  return tuningIn(block, static_cast<const typename Filter::Tuning*>(nullptr));
}

// The filter's coefficients for a group of samples, from their glided
// cutoffs, or from the cotangents of their frequency coefficients where the
// filter takes those.
template <FilterType kind, typename Lanes, typename Doubles, typename Block>
void storeCoefficients(ChunkCoefficients& target, int i, Doubles argument, const Block& block) {
  using Filter = FilterAt<kind>;
  storeLanes<Lanes>(target, i, Filter::coefficients(argument, tuningOf<Filter>(block)));
}

// One set of a filter's coefficients from the chunk's columns.
template <typename Coefficients, std::size_t... k>
Coefficients coefficientsAt(const ChunkCoefficients& c, int j, std::index_sequence<k...>) {
  return {c[k][j]...};
}

template <typename Filter>
typename Filter::template Coefficients<double> coefficientsAt(const ChunkCoefficients& c, int j) {
  using Coefficients = typename Filter::template Coefficients<double>;
  return coefficientsAt<Coefficients>(c, j, std::make_index_sequence<Coefficients::kCount>{});
}

template <FilterType kind, typename Block>
void standingCoefficientsFor(ChunkCoefficients& values, float cutoff, const Block& block) {
  using Filter = FilterAt<kind>;
  if constexpr (Filter::kFromCotangent) {
    const float f = static_cast<float>(Filter::frequency(double(cutoff)));
    storeCoefficients<kind, OneLane>(values, 0, double(resonatorCotangent(f)), block);
  } else {
    storeCoefficients<kind, OneLane>(values, 0, double(cutoff), block);
  }
}

template <typename Block, int... t>
void standingCoefficientsOf(FilterType kind, ChunkCoefficients& values, float cutoff, const Block& block,
                            std::integer_sequence<int, t...>) {
  ((kind == t ? (standingCoefficientsFor<FilterType(t)>(values, cutoff, block), true) : false) || ...);
}

}  // namespace

// One set of coefficients for a chunk whose cutoff stands still, kept for the
// chunks after it.
void AudioEngine::standingCoefficients(const Block& block, Chunk& chunk) {
  CoefficientMemo& memo = lastCoefficients;
  const float resonance = block.values.resonance;
  if (!memo.valid || memo.kind != block.kind || !sameBits(memo.resonance, resonance) ||
      !sameBits(memo.cutoff, chunk.cutoff)) {
    double values[4][kChunkSpace] = {};
    standingCoefficientsOf(block.kind, values, chunk.cutoff, block, std::make_integer_sequence<int, kNumFilterTypes>{});
    memo = {chunk.cutoff, resonance, block.kind, {values[0][0], values[1][0], values[2][0], values[3][0]}, true};
  }
  for (int j = 0; j < 4; ++j) chunk.coefficients[j][0] = memo.values[j];
}

// The lane work ahead of the recursion, over the whole chunk in passes of
// their own, each with a short chain of dependent operations per group so
// that many groups overlap: the LFO's values and the cutoff targets while
// the LFO sweeps, the glide, then the filter's coefficients for every
// sample.
template <typename Lanes, FilterType kind>
void AudioEngine::prepare(const Block& block, Chunk& chunk) {
  if (chunk.standing) return;
  constexpr int N = Lanes::kWidth;
  const int count = chunk.count;
  float targets[kChunkSpace];
  if (block.sweeping) {
    float* values = chunk.lfoValues;
    if (block.sine) {
      for (int i = 0; i < count; i += N)
        Lanes::storeFloats(values + i, lfoSinesInLanes<Lanes>(Lanes::loadFloats(chunk.phases + i)));
      oscillator.lfoValue = values[count - 1];
    }
    const ParameterSnapshot& v = block.values;
    for (int i = 0; i < count; i += N)
      Lanes::storeFloats(targets + i, cutoffTarget(Lanes::loadFloats(values + i), v.minFreq, v.maxFreq));
    chunk.cutoff = targets[count - 1];
  } else {
    for (int i = 0; i < count; ++i) targets[i] = chunk.cutoff;
  }
  glide.run(targets, count, chunk.glided);
  padToLanes(chunk.glided, count);
  if constexpr (FilterAt<kind>::kFromCotangent) {
    float f[kChunkSpace], k[kChunkSpace];
    for (int i = 0; i < count; i += N)
      Lanes::storeFloats(f + i, FilterAt<kind>::frequency(Lanes::loadFloats(chunk.glided + i)));
    for (int i = 0; i < count; i += N)
      Lanes::storeFloats(k + i, resonatorCotangentsInLanes<Lanes>(Lanes::loadFloats(f + i)));
    for (int i = 0; i < count; i += N)
      storeCoefficients<kind, Lanes>(chunk.coefficients, i, Lanes::loadFloats(k + i), block);
  } else {
    for (int i = 0; i < count; i += N)
      storeCoefficients<kind, Lanes>(chunk.coefficients, i, Lanes::loadFloats(chunk.glided + i), block);
  }
}

// The filter's recursion, sample after sample, on a copy of its state that
// the compiler may keep in registers, its floats held as doubles. A stage
// behind the filter that feeds back has a recursion of its own, which runs
// beside the filter's in the same loop, and with it the stages before it
// (the set `recursing`). The exact products of the recursions fuse with
// their sums where the build is fused.
template <FilterType kind, StageSet recursing, bool fused>
class AudioEngine::Recursion {
 public:
  Recursion(AudioEngine& engine, const Block& block, Chunk& chunk)
      : engine(engine),
        block(block),
        chunk(chunk),
        count(chunk.count),
        stride(chunk.stride),
        filter(engine.filters.filter<kind>().template as<double>()),
        stages(ChainBehindFilter::as<double>(engine.stages)) {}

  void samples(int from, int to) {
    for (int i = from; i < to; ++i) sample(i);
  }

  template <int kCount>
  void samples(int from) {
#pragma GCC unroll 4
    for (int i = from; i < from + kCount; ++i) sample(i);
  }

  void sample(int i) {
    const auto& c = chunk.coefficients;
    const float u = filterInput(chunk.input[i]);
    const int j = i * stride;
    const double filtered = recur(u, coefficientsAt<FilterAt<kind>>(c, j));
    chunk.signal[i] = static_cast<float>(ChainBehindFilter::run<fused>(kRecursing, stages, filtered, block.tunings));
  }

  void finish() {
    padToLanes(chunk.signal, chunk.count);
    engine.filters.filter<kind>() = filter.template as<float>();
    engine.stages = ChainBehindFilter::as<float>(stages);
  }

 private:
  // The filter's recursion, with the block's tuning where it takes one.
  double recur(double u, const typename FilterAt<kind>::template Coefficients<double>& coefficients) {
    if constexpr (requires { filter.template recur<fused>(u, coefficients); })
      return filter.template recur<fused>(u, coefficients);
    else
      return filter.template recur<fused>(u, coefficients, tuningOf<FilterAt<kind>>(block));
  }

  static constexpr std::integral_constant<StageSet, recursing> kRecursing{};

  AudioEngine& engine;
  const Block& block;
  Chunk& chunk;
  const int count, stride;
  FilterAt<kind> filter;
  StagesBehindFilter<double> stages;
};

// A stage's form over a group of lanes, its state outside the recursion's
// registers: none for one that feeds back, which the recursion runs.
template <typename Lanes, typename Link>
class AudioEngine::LaneForm {
  static_assert(Link::kFeedsBack, "a stage that does not feed back needs a form over lanes");

 public:
  LaneForm(AudioEngine&, const Block&, Chunk&, bool) {}
  bool follows() const { return true; }
  void finish() {}
};

// The reducer's captures fall at places known ahead, and what they capture
// is the filter's output as the chunk stored it: first in the chain, no
// stage before it changes that.
template <typename Lanes>
class AudioEngine::LaneForm<Lanes, ReducerLink> {
  static_assert(ChainBehindFilter::placeOf<ReducerLink> == 0, "the reducer captures the filter's own output");
  using Doubles = typename Lanes::Doubles;

 public:
  LaneForm(AudioEngine& engine, const Block& block, Chunk& chunk, bool on)
      : reducer(std::get<Reducer>(engine.stages)),
        tuning(std::get<ReducerTuning>(block.tunings)),
        chunk(chunk),
        inLanes(!on || reducer.capturesFollow(tuning)),
        captures(on && inLanes ? reducer.captures(tuning) : Reducer::Captures{}) {}

  bool follows() const { return inLanes; }

  Doubles group(Doubles signal, int i, int lanes) {
    float held[Lanes::kWidth];
    captures.hold(chunk.signal, i, lanes, held);
    return Reducer::mix(Lanes::fromFloats(held), signal, tuning);
  }

  void finish() { reducer.moveTo(captures, chunk.count); }

 private:
  Reducer& reducer;
  const ReducerTuning& tuning;
  Chunk& chunk;
  bool inLanes;
  Reducer::Captures captures;
};

// The smoothing's three inputs before each lane come from the groups before
// it, kept in registers; its inputs are kept for the history it ends with.
template <typename Lanes>
class AudioEngine::LaneForm<Lanes, SmoothingLink> {
  using Doubles = typename Lanes::Doubles;

 public:
  LaneForm(AudioEngine& engine, const Block& block, Chunk& chunk, bool)
      : smoothing(std::get<Smoothing>(engine.stages)),
        tuning(std::get<SmoothingTuning>(block.tunings)),
        chunk(chunk),
        delays(Lanes::Delays::from(smoothing.smoothHist3, smoothing.smoothHist2, smoothing.smoothHist1)) {
    chunk.smoothingInputs[0] = smoothing.smoothHist3;
    chunk.smoothingInputs[1] = smoothing.smoothHist2;
    chunk.smoothingInputs[2] = smoothing.smoothHist1;
  }

  bool follows() const { return true; }

  Doubles group(Doubles signal, int i, int) {
    Lanes::storeFloats(chunk.smoothingInputs + 3 + i, signal);
    Doubles before1, before2, before3;
    delays.next(signal, before1, before2, before3);
    return Smoothing::smooth(before1, before2, before3, signal, tuning);
  }

  void finish() {
    const int count = chunk.count;
    smoothing.smoothHist1 = chunk.smoothingInputs[count + 2];
    smoothing.smoothHist2 = chunk.smoothingInputs[count + 1];
    smoothing.smoothHist3 = chunk.smoothingInputs[count];
  }

 private:
  Smoothing& smoothing;
  const SmoothingTuning& tuning;
  Chunk& chunk;
  typename Lanes::Delays delays;
};

// The stages behind the filter that do not feed back into themselves and
// the output, one group of lanes at a time. A chunk where a stage would
// restart (an output that overflows), or whose reducer count runs out of
// its range, runs sample after sample at its end instead.
template <typename Lanes>
class AudioEngine::Behind {
  using Doubles = typename Lanes::Doubles;
  using Forms = ChainBehindFilter::Each<LaneForm, Lanes>;

 public:
  Behind(AudioEngine& engine, const Block& block, Chunk& chunk)
      : engine(engine),
        block(block),
        chunk(chunk),
        noise(engine.output.noise),
        forms(formsFor(engine, block, chunk, std::make_integer_sequence<int, ChainBehindFilter::kCount>{})),
        inLanes(std::apply([](const auto&... form) { return (form.follows() && ...); }, forms)) {}

  void group(int i) {
    constexpr int N = Lanes::kWidth;
    const int count = chunk.count, lanes = count - i < N ? count - i : N;
    std::int32_t draws[N] = {};
    if (block.replacing) {
      noise.nextGroup(lanes, draws);
#pragma GCC unroll 4
      for (int k = 0; k < N; ++k) chunk.draws[i + k] = draws[k];
    }
    if (!inLanes) return;
    int overflows = 0;
    const Doubles signal = stagesInLanes(Lanes::loadFloats(chunk.signal + i), i, lanes, overflows);
    stopped |= overflows & lanesWithin<Lanes>(count - i);
    const Doubles wetSignal = clipWet(signal);
    Lanes::storeFloats(chunk.wetSignals + i, wetSignal);
    const Doubles x = Lanes::loadFloats(chunk.input + i);
    const float mix = block.values.mix;
    if (block.replacing)
      storeSaturated<Lanes>(chunk.output + i, OutputStage::replacingMix(x, wetSignal, mix, Lanes::fromInts(draws)));
    else
      storeSaturated<Lanes>(chunk.output + i,
                            OutputStage::accumulatingMix(x, wetSignal, mix, Lanes::loadFloats(chunk.outputBefore + i)));
  }

  void finish() {
    engine.output.noise = noise;
    if (!inLanes || stopped) return runSerially();
    ChainBehindFilter::forEachPlace([&]<int... s>(std::integer_sequence<int, s...>) {
      ((block.behind >> s & 1 ? std::get<s>(forms).finish() : void()), ...);
    });
    engine.wet = chunk.wetSignals[chunk.count - 1];
  }

 private:
  template <int... s>
  static Forms formsFor(AudioEngine& engine, const Block& block, Chunk& chunk, std::integer_sequence<int, s...>) {
    return Forms{std::tuple_element_t<s, Forms>(engine, block, chunk, bool(block.behind >> s & 1))...};
  }

  // The group through each stage behind the filter that is on, in chain
  // order, noting the lanes that overflow.
  Doubles stagesInLanes(Doubles signal, int i, int lanes, int& overflows) {
    ChainBehindFilter::forEachPlace([&]<int... s>(std::integer_sequence<int, s...>) {
      (stageInLanes<s>(signal, i, lanes, overflows), ...);
    });
    return signal;
  }

  template <int s>
  void stageInLanes(Doubles& signal, int i, int lanes, int& overflows) {
    if constexpr (!ChainBehindFilter::At<s>::kFeedsBack) {
      if (!(block.behind >> s & 1)) return;
      signal = std::get<s>(forms).group(signal, i, lanes);
      overflows |= Lanes::laneBits(notFinite(signal));
    }
  }

  // The same, one sample after another, where the stages restart as they
  // need; the noise drawn for the lanes serves again.
  void runSerially() {
    const float mix = block.values.mix;
    double wetSignal = engine.wet;
    for (int i = 0; i < chunk.count; ++i) {
      wetSignal = clipWet(ChainBehindFilter::run(block.behind, engine.stages, chunk.signal[i], block.tunings));
      const float x = chunk.input[i];
      chunk.output[i] =
          saturatingFloat(block.replacing ? OutputStage::replacingMix<double>(x, wetSignal, mix, chunk.draws[i])
                                          : OutputStage::accumulatingMix<double>(x, wetSignal, mix, chunk.outputBefore[i]));
    }
    engine.wet = static_cast<float>(wetSignal);
  }

  AudioEngine& engine;
  const Block& block;
  Chunk& chunk;
  NoiseSource noise;
  Forms forms;
  bool inLanes;
  int stopped = 0;
};

// A chunk: the lane work ahead of the recursion, then the recursion as a
// software pipeline over its groups of lanes: while it works through one
// group, the stages behind the filter run for the group two before it,
// placed between two of the recursion's samples so that the next sample is
// never far behind in the instruction stream.
template <typename Lanes, FilterType kind, StageSet recursing>
void AudioEngine::runChunk(const Block& block, Chunk& chunk) {
  constexpr int N = Lanes::kWidth, kBehind = 2;
  prepare<Lanes, kind>(block, chunk);
  const int count = chunk.count, groups = (count + N - 1) / N;
  Recursion<kind, recursing, Lanes::kFused> recursion(*this, block, chunk);
  Behind<Lanes> behind(*this, block, chunk);
  for (int g = 0; g < groups; ++g) {
    const int i = g * N;
    if (i + N <= count) {
      recursion.template samples<N / 2>(i);
      if (g >= kBehind) behind.group((g - kBehind) * N);
      recursion.template samples<N / 2>(i + N / 2);
    } else {
      recursion.samples(i, count);
      if (g >= kBehind) behind.group((g - kBehind) * N);
    }
  }
  recursion.finish();
  for (int g = groups > kBehind ? groups - kBehind : 0; g < groups; ++g) behind.group(g * N);
  behind.finish();
}

template <FilterType kind, StageSet recursing>
MORVEL_WIDE_LANES void AudioEngine::runChunkWide(const Block& block, Chunk& chunk) {
  runChunk<lanes::Four, kind, recursing>(block, chunk);
}

// Two chunks of the same kind and length as one pipeline: each group's
// samples of the two recursions in turn, then the stages behind each; a
// shared modulation prepared once.
template <typename Lanes, FilterType kind, StageSet recursing>
void AudioEngine::runChunkPair(BlockRun& first, BlockRun& second, bool shared) {
  constexpr int N = Lanes::kWidth, kBehind = 2;
  first.engine.prepare<Lanes, kind>(first.block, first.chunk);
  if (shared)
    second.takeModulation(first);
  else
    second.engine.prepare<Lanes, kind>(second.block, second.chunk);
  const int count = first.chunk.count, groups = (count + N - 1) / N;
  using Chain = Recursion<kind, recursing, Lanes::kFused>;
  Chain one(first.engine, first.block, first.chunk), two(second.engine, second.block, second.chunk);
  Behind<Lanes> oneBehind(first.engine, first.block, first.chunk), twoBehind(second.engine, second.block, second.chunk);
  for (int g = 0; g < groups; ++g) {
    const int i = g * N;
    if (i + N <= count) {
      one.template samples<N / 2>(i);
      two.template samples<N / 2>(i);
      if (g >= kBehind) oneBehind.group((g - kBehind) * N);
      one.template samples<N / 2>(i + N / 2);
      if (g >= kBehind) twoBehind.group((g - kBehind) * N);
      two.template samples<N / 2>(i + N / 2);
    } else {
      one.samples(i, count);
      two.samples(i, count);
      if (g >= kBehind) oneBehind.group((g - kBehind) * N);
      if (g >= kBehind) twoBehind.group((g - kBehind) * N);
    }
  }
  one.finish();
  two.finish();
  for (int g = groups > kBehind ? groups - kBehind : 0; g < groups; ++g) {
    oneBehind.group(g * N);
    twoBehind.group(g * N);
  }
  oneBehind.finish();
  twoBehind.finish();
}

template <FilterType kind, StageSet recursing>
MORVEL_WIDE_LANES void AudioEngine::runChunkPairWide(BlockRun& first, BlockRun& second, bool shared) {
  runChunkPair<lanes::Four, kind, recursing>(first, second, shared);
}

namespace {

// The pipeline for every filter with every set of stages its recursion can
// run, in either build.
using Chain = ChainBehindFilter;
constexpr int kCombinations = kNumFilterTypes * Chain::kRecursionSetCount;

constexpr FilterType kindAt(int index) { return static_cast<FilterType>(index / Chain::kRecursionSetCount); }
constexpr StageSet recursingAt(int index) { return Chain::kRecursionSets[index % Chain::kRecursionSetCount]; }

int combinationOf(FilterType kind, const ParameterSnapshot& values) {
  const StageSet recursing = Chain::inRecursion(Chain::stagesOn(values));
  return static_cast<int>(kind) * Chain::kRecursionSetCount + Chain::recursionSetIndex(recursing);
}

}  // namespace

AudioEngine::ChunkRun AudioEngine::chunkRunFor(FilterType kind, const ParameterSnapshot& values, bool wide) {
  return []<int... i>(std::integer_sequence<int, i...>, int at, bool wideBuild) {
    static constexpr ChunkRun kBaseline[] = {&AudioEngine::runChunk<lanes::Two, kindAt(i), recursingAt(i)>...};
    static constexpr ChunkRun kWide[] = {&AudioEngine::runChunkWide<kindAt(i), recursingAt(i)>...};
    return wideBuild ? kWide[at] : kBaseline[at];
  }(std::make_integer_sequence<int, kCombinations>{}, combinationOf(kind, values), wide);
}

AudioEngine::ChunkPairRun AudioEngine::chunkPairRunFor(FilterType kind, const ParameterSnapshot& values, bool wide) {
  return []<int... i>(std::integer_sequence<int, i...>, int at, bool wideBuild) {
    static constexpr ChunkPairRun kBaseline[] = {&AudioEngine::runChunkPair<lanes::Two, kindAt(i), recursingAt(i)>...};
    static constexpr ChunkPairRun kWide[] = {&AudioEngine::runChunkPairWide<kindAt(i), recursingAt(i)>...};
    return wideBuild ? kWide[at] : kBaseline[at];
  }(std::make_integer_sequence<int, kCombinations>{}, combinationOf(kind, values), wide);
}
