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
        reducer(v.red, v.redAmount),
        equaliser(v.eqFreq),
        smoothing(v.interpol),
        reducing(isOn(v.redOn) && !isOn(v.eqOn)),
        smoothed(isOn(v.intOn)),
        replacing(replacingOutput) {}

  ParameterSnapshot values;
  float sampleRate;
  FilterType kind;
  bool sine, sweeping;
  double phaseIncrement;
  LadderFilter::Tuning ladder;
  ResonatorFilter::Tuning resonator;
  const FuseFilter::Tuning* fuse;  // only for the fuse
  Reducer::Tuning reducer;
  Equaliser::Tuning equaliser;
  Smoothing::Tuning smoothing;
  // The stages that run behind the filter in lanes: the reducer only where
  // the equaliser does not follow it (that one runs beside the filter).
  bool reducing, smoothed;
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
// the compiler may keep in registers, its floats held as doubles. The
// equaliser has a recursion of its own, which runs beside the filter's in
// the same loop, and with it the reducer before it. The exact products of
// both recursions fuse with their sums where the build is fused.
template <FilterType kind, bool withReducer, bool withEqualiser, bool fused>
class AudioEngine::Recursion {
 public:
  Recursion(AudioEngine& engine, const Block& block, Chunk& chunk)
      : engine(engine),
        block(block),
        chunk(chunk),
        count(chunk.count),
        stride(chunk.stride),
        filter(engine.filters.filter<kind>().template as<double>()),
        reducer(engine.reducer.as<double>()),
        equaliser(engine.equaliser.as<double>()) {}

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
    double signal = recur(u, coefficientsAt<FilterAt<kind>>(c, j));
    if constexpr (withReducer) signal = reducer.step(signal, block.reducer);
    if constexpr (withEqualiser) signal = equaliser.template step<fused>(signal, block.equaliser);
    chunk.signal[i] = static_cast<float>(signal);
  }

  void finish() {
    padToLanes(chunk.signal, chunk.count);
    engine.filters.filter<kind>() = filter.template as<float>();
    engine.reducer = reducer.template as<float>();
    engine.equaliser = equaliser.template as<float>();
  }

 private:
  // The filter's recursion, with the block's tuning where it takes one.
  double recur(double u, const typename FilterAt<kind>::template Coefficients<double>& coefficients) {
    if constexpr (requires { filter.template recur<fused>(u, coefficients); })
      return filter.template recur<fused>(u, coefficients);
    else
      return filter.template recur<fused>(u, coefficients, tuningOf<FilterAt<kind>>(block));
  }

  AudioEngine& engine;
  const Block& block;
  Chunk& chunk;
  const int count, stride;
  FilterAt<kind> filter;
  BasicReducer<double> reducer;
  BasicEqualiser<double> equaliser;
};

// The stages behind the filter that do not feed back into themselves and
// the output, one group of lanes at a time. A chunk where a stage would
// restart (an output that overflows), or whose reducer count runs out of
// its range, runs sample after sample at its end instead.
template <typename Lanes>
class AudioEngine::Behind {
  using Doubles = typename Lanes::Doubles;

 public:
  Behind(AudioEngine& engine, const Block& block, Chunk& chunk)
      : engine(engine),
        block(block),
        chunk(chunk),
        noise(engine.output.noise),
        inLanes(!block.reducing || engine.reducer.capturesFollow(block.reducer)),
        captures(block.reducing && inLanes ? engine.reducer.captures(block.reducer) : Reducer::Captures{}),
        delays(Lanes::Delays::from(engine.smoothing.smoothHist3, engine.smoothing.smoothHist2,
                                   engine.smoothing.smoothHist1)) {
    chunk.smoothingInputs[0] = engine.smoothing.smoothHist3;
    chunk.smoothingInputs[1] = engine.smoothing.smoothHist2;
    chunk.smoothingInputs[2] = engine.smoothing.smoothHist1;
  }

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
    auto signal = Lanes::loadFloats(chunk.signal + i);
    int overflows = 0;
    if (block.reducing) {
      float held[N];
      captures.hold(chunk.signal, i, lanes, held);
      signal = Reducer::mix(Lanes::fromFloats(held), signal, block.reducer);
      overflows |= Lanes::laneBits(notFinite(signal));
    }
    if (block.smoothed) {
      Lanes::storeFloats(chunk.smoothingInputs + 3 + i, signal);
      Doubles before1, before2, before3;
      delays.next(signal, before1, before2, before3);
      signal = Smoothing::smooth(before1, before2, before3, signal, block.smoothing);
      overflows |= Lanes::laneBits(notFinite(signal));
    }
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
    const int count = chunk.count;
    if (block.reducing) engine.reducer.moveTo(captures, count);
    if (block.smoothed) {
      engine.smoothing.smoothHist1 = chunk.smoothingInputs[count + 2];
      engine.smoothing.smoothHist2 = chunk.smoothingInputs[count + 1];
      engine.smoothing.smoothHist3 = chunk.smoothingInputs[count];
    }
    engine.wet = chunk.wetSignals[count - 1];
  }

 private:
  // The same, one sample after another, where the stages restart as they
  // need; the noise drawn for the lanes serves again.
  void runSerially() {
    const float mix = block.values.mix;
    double wetSignal = engine.wet;
    for (int i = 0; i < chunk.count; ++i) {
      double signal = chunk.signal[i];
      if (block.reducing) signal = engine.reducer.step(signal, block.reducer);
      if (block.smoothed) signal = engine.smoothing.step(signal, block.smoothing);
      wetSignal = clipWet(signal);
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
  bool inLanes;
  int stopped = 0;
  Reducer::Captures captures;
  typename Lanes::Delays delays;
};

// A chunk: the lane work ahead of the recursion, then the recursion as a
// software pipeline over its groups of lanes: while it works through one
// group, the stages behind the filter run for the group two before it,
// placed between two of the recursion's samples so that the next sample is
// never far behind in the instruction stream.
template <typename Lanes, FilterType kind, bool withReducer, bool withEqualiser>
void AudioEngine::runChunk(const Block& block, Chunk& chunk) {
  constexpr int N = Lanes::kWidth, kBehind = 2;
  prepare<Lanes, kind>(block, chunk);
  const int count = chunk.count, groups = (count + N - 1) / N;
  Recursion<kind, withReducer, withEqualiser, Lanes::kFused> recursion(*this, block, chunk);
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

template <FilterType kind, bool withReducer, bool withEqualiser>
MORVEL_WIDE_LANES void AudioEngine::runChunkWide(const Block& block, Chunk& chunk) {
  runChunk<lanes::Four, kind, withReducer, withEqualiser>(block, chunk);
}

// Two chunks of the same kind and length as one pipeline: each group's
// samples of the two recursions in turn, then the stages behind each; a
// shared modulation prepared once.
template <typename Lanes, FilterType kind, bool withReducer, bool withEqualiser>
void AudioEngine::runChunkPair(BlockRun& first, BlockRun& second, bool shared) {
  constexpr int N = Lanes::kWidth, kBehind = 2;
  first.engine.prepare<Lanes, kind>(first.block, first.chunk);
  if (shared)
    second.takeModulation(first);
  else
    second.engine.prepare<Lanes, kind>(second.block, second.chunk);
  const int count = first.chunk.count, groups = (count + N - 1) / N;
  using Chain = Recursion<kind, withReducer, withEqualiser, Lanes::kFused>;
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

template <FilterType kind, bool withReducer, bool withEqualiser>
MORVEL_WIDE_LANES void AudioEngine::runChunkPairWide(BlockRun& first, BlockRun& second, bool shared) {
  runChunkPair<lanes::Four, kind, withReducer, withEqualiser>(first, second, shared);
}

namespace {

// The pipeline for every filter, with or without the equaliser and the
// reducer before it, in either build.
constexpr int kCombinations = kNumFilterTypes * 4;

constexpr FilterType kindAt(int index) { return static_cast<FilterType>(index / 4); }
constexpr bool bitAt(int index, int bit) { return (index >> bit) & 1; }

}  // namespace

namespace {

int combinationOf(FilterType kind, const ParameterSnapshot& values) {
  const bool withEqualiser = isOn(values.eqOn);
  return static_cast<int>(kind) * 4 + (withEqualiser && isOn(values.redOn)) * 2 + withEqualiser;
}

}  // namespace

AudioEngine::ChunkRun AudioEngine::chunkRunFor(FilterType kind, const ParameterSnapshot& values, bool wide) {
  return []<int... i>(std::integer_sequence<int, i...>, int at, bool wideBuild) {
    static constexpr ChunkRun kBaseline[] = {
        &AudioEngine::runChunk<lanes::Two, kindAt(i), bitAt(i, 1), bitAt(i, 0)>...};
    static constexpr ChunkRun kWide[] = {&AudioEngine::runChunkWide<kindAt(i), bitAt(i, 1), bitAt(i, 0)>...};
    return wideBuild ? kWide[at] : kBaseline[at];
  }(std::make_integer_sequence<int, kCombinations>{}, combinationOf(kind, values), wide);
}

AudioEngine::ChunkPairRun AudioEngine::chunkPairRunFor(FilterType kind, const ParameterSnapshot& values, bool wide) {
  return []<int... i>(std::integer_sequence<int, i...>, int at, bool wideBuild) {
    static constexpr ChunkPairRun kBaseline[] = {
        &AudioEngine::runChunkPair<lanes::Two, kindAt(i), bitAt(i, 1), bitAt(i, 0)>...};
    static constexpr ChunkPairRun kWide[] = {&AudioEngine::runChunkPairWide<kindAt(i), bitAt(i, 1), bitAt(i, 0)>...};
    return wideBuild ? kWide[at] : kBaseline[at];
  }(std::make_integer_sequence<int, kCombinations>{}, combinationOf(kind, values), wide);
}
