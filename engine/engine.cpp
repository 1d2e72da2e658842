#include "engine/engine.h"

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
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
  int fired = 0;  // the trigger's firings over the chunk, and where
  int firings[kChunk];
  float cutoff = 0;  // the Cutoff, as the LFO leaves it
  // Every glided cutoff is the Cutoff, so one set of coefficients (stride
  // 0) serves the chunk.
  bool standing = false;
  int stride = 1;
  float input[kChunkSpace];
  float phases[kChunkSpace];     // the sine's arguments
  float nextPhases[kChunk];      // the phase after each sample's advance
  float lfoValues[kChunkSpace];  // the other waveforms' values
  float glided[kChunkSpace];
  double coefficients[4][kChunkSpace];
  float signal[kChunkSpace];  // the filter's output
  float smoothingInputs[3 + kChunkSpace];  // after the three before the chunk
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

  // Whether this run's trigger and LFO phase move as the other's, bit for
  // bit: both listen to the same detection signal, with the same values of
  // their parameters and the same state of both. The other reads its LFO at
  // the phase itself. (The Cutoff, which each channel's LFO writes back,
  // plays no part.)
  bool triggersAs(const BlockRun& other) const {
    const AudioEngine& e = engine;
    const AudioEngine& o = other.engine;
    const ParameterSnapshot &v = block.values, &w = other.block.values;
    return job.detection && job.detection == other.job.detection && o.lfoPhaseOffset == 0 &&
           sameBits(v.detectVol, w.detectVol) && sameBits(v.detectRel, w.detectRel) &&
           sameBits(v.lfoType, w.lfoType) && sameBits(v.lfoFreq, w.lfoFreq) &&
           sameBytes(block.phaseIncrement, other.block.phaseIncrement) && sameBits(block.sampleRate, other.block.sampleRate) &&
           e.lfoDriven == o.lfoDriven && sameBytes(e.trigger, o.trigger) &&
           sameBits(e.oscillator.lfoPhase, o.oscillator.lfoPhase);
  }

  // Whether the whole modulation, from the trigger to the filter's
  // coefficients, gives what the other's does.
  bool modulatesAs(const BlockRun& other) const { return triggersAs(other) && sweepsAs(other); }

  // Whether the modulation from the LFO's phase on gives what the other's
  // does through a chunk where both triggers fire alike: neither reads its
  // LFO ahead, and every value, the LFO, the glide and the Cutoff it stands
  // on are the same.
  bool sweepsAs(const BlockRun& other) const {
    const AudioEngine& e = engine;
    const AudioEngine& o = other.engine;
    return e.lfoPhaseOffset == 0 && o.lfoPhaseOffset == 0 && sameBytes(block.values, other.block.values) &&
           sameBytes(block.phaseIncrement, other.block.phaseIncrement) && sameBits(block.sampleRate, other.block.sampleRate) &&
           e.lfoDriven == o.lfoDriven && sameBytes(e.oscillator, o.oscillator) && sameBytes(e.glide, o.glide) &&
           sameBits(chunk.cutoff, other.chunk.cutoff);
  }

  // Whether this chunk's trigger fired where the other's did (or a driven
  // LFO, which the trigger does not restart, takes no firing).
  bool firesAs(const BlockRun& other) const {
    if (engine.lfoDriven) return true;
    return chunk.fired == other.chunk.fired &&
           std::memcmp(chunk.firings, other.chunk.firings, sizeof(int) * chunk.fired) == 0;
  }

  // The trigger and the LFO's phase where the other run left them, and the
  // LFO read at this engine's offset over the phases it went through.
  void takeTrigger(const BlockRun& other) {
    engine.trigger = other.engine.trigger;
    engine.oscillator.lfoPhase = other.engine.oscillator.lfoPhase;
    engine.readLfo(block, chunk, other.chunk);
  }

  // The state the other run's LFO and glide reached (the trigger stays
  // this run's own); the recursion takes the other's coefficients.
  void takeModulation(const BlockRun& other) {
    chunk.cutoff = other.chunk.cutoff;
    chunk.standing = other.chunk.standing;
    chunk.stride = other.chunk.stride;
    engine.followSweepOf(other.engine);
  }

  void runChunk() { (engine.*run)(block, chunk); }

  void store(int offset) {
    // The silent channel first: a host may hand one buffer for both.
    if (block.replacing && job.buffers.output1)
      std::memset(job.buffers.output1 + offset, 0, sizeof(float) * chunk.count);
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
  // the first's, worked out once; with its LFO read ahead, its trigger and
  // LFO phase still are.
  const bool shared = pair && b.modulatesAs(a), sameTrigger = !shared && b.triggersAs(a);
  for (int offset = 0; offset < count; offset += kChunk) {
    // Two triggers of their own that fire alike (often neither fires) leave
    // two LFOs that stood alike moving alike: the chunk's sweep is worked
    // out once for both too.
    const bool alike = pair && !shared && !sameTrigger && b.sweepsAs(a);
    a.load(offset);
    b.load(offset, false);
    if (shared) {
      b.engine.trigger = a.engine.trigger;
    } else if (sameTrigger) {
      b.takeTrigger(a);
    } else {
      b.engine.fire(b.block, b.chunk);
    }
    const bool sharing = shared || (alike && b.firesAs(a));
    if (!shared && !sameTrigger && !sharing) b.engine.sweep(b.block, b.chunk);
    if (pair) {
      pair(a, b, sharing);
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

// (|a| < |b|) ? |b| : |a| is MAXPS with |b| first, which takes its second
// operand unless the first is greater.
void AudioEngine::louderOf(const float* a, const float* b, std::int32_t count, float* louder) {
  const __m128 sign = _mm_set1_ps(-0.0f);
  std::int32_t i = 0;
  for (; i + 4 <= count; i += 4)
    _mm_storeu_ps(louder + i, _mm_max_ps(_mm_andnot_ps(sign, _mm_loadu_ps(b + i)), _mm_andnot_ps(sign, _mm_loadu_ps(a + i))));
  for (; i < count; ++i) {
    const float x = magnitude(a[i]), y = magnitude(b[i]);
    louder[i] = x < y ? y : x;
  }
}

float AudioEngine::finiteCutoffOf(AutoFilterProgram& program) const {
  const float stored = relaxedLoad(program.cutoff);
  if (allFinite(stored)) return stored;
  const float held = finite.heldCutoff();
  relaxedReplace(program.cutoff, stored, held);
  return held;
}

// The trigger and the LFO's phase over the whole chunk, then the LFO read
// from them.
void AudioEngine::modulate(const Block& block, Chunk& chunk) {
  fire(block, chunk);
  sweep(block, chunk);
}

void AudioEngine::fire(const Block& block, Chunk& chunk) {
  const ParameterSnapshot& v = block.values;
  chunk.fired = trigger.run(chunk.levels, chunk.count, v.detectVol, v.detectRel, block.sampleRate, chunk.firings);
}

void AudioEngine::sweep(const Block& block, Chunk& chunk) {
  oscillator.run(block.phaseIncrement, chunk.count, chunk.firings, lfoDriven ? 0 : chunk.fired, chunk.phases,
                 block.sine ? nullptr : chunk.nextPhases);
  readLfo(block, chunk, chunk);
}

// The LFO at this engine's offset over the phases `moved` went through. A
// glide that stands on a Cutoff the LFO does not move stays there, and so
// do the filter's coefficients; without a sweep only the last sine is kept.
void AudioEngine::readLfo(const Block& block, Chunk& chunk, const Chunk& moved) {
  const int count = chunk.count;
  oscillator.read(block.values.lfoType, count, moved.phases, moved.nextPhases, chunk.phases, chunk.lfoValues,
                  lfoPhaseOffset);
  padToLanes(block.sine ? chunk.phases : chunk.lfoValues, count);
  if (block.sine && !block.sweeping) oscillator.lfoValue = sine(chunk.phases[count - 1]);

  chunk.standing = !block.sweeping && sameBits(glide.glidedCutoff, chunk.cutoff);
  chunk.stride = chunk.standing ? 0 : 1;
  if (chunk.standing) standingCoefficients(block, chunk);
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

// The same from cotangents in the range where the filter's roundings may
// take r32Normal (normal).
template <FilterType kind, typename Lanes, bool normal, typename Block>
void storeCoefficientsFrom(ChunkCoefficients& target, const float* cotangents, int count, const Block& block) {
  using Filter = FilterAt<kind>;
  for (int i = 0; i < count; i += Lanes::kWidth) {
    const auto k = Lanes::loadFloats(cotangents + i);
    storeLanes<Lanes>(target, i, Filter::template coefficients<decltype(k), normal>(k, tuningOf<Filter>(block)));
  }
}

// The recursions whose chain is long enough to hide the work ahead of them
// in their own loop (Ahead): the fuse's and the ladder's alone. The
// resonator's short chain leaves too few idle slots, and a stage that runs
// in the recursion (the equaliser) too few more; they keep the passes
// before the loop, which measured faster there.
template <FilterType kind, StageSet recursing>
constexpr bool kAheadInLoop = kind != kResonatorFilter && recursing == 0;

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
    const ParameterSnapshot& v = block.values;
    float* values = chunk.lfoValues;
    if (block.sine) {
      // The sine's values go straight on to the targets; the LFO keeps the last.
      typename Lanes::Doubles sines{};
      for (int i = 0; i < count; i += N) {
        sines = lfoSinesInLanes<Lanes>(Lanes::loadFloats(chunk.phases + i));
        Lanes::storeFloats(targets + i, unroundedCutoffTarget(sines, v.minFreq, v.maxFreq));
      }
      float lastGroup[N];
      Lanes::storeFloats(lastGroup, sines);
      oscillator.lfoValue = lastGroup[(count - 1) % N];
    } else {
      for (int i = 0; i < count; i += N)
        Lanes::storeFloats(targets + i, unroundedCutoffTarget(Lanes::loadFloats(values + i), v.minFreq, v.maxFreq));
    }
    chunk.cutoff = targets[count - 1];
  } else {
    for (int i = 0; i < count; ++i) targets[i] = chunk.cutoff;
  }
  glide.run(targets, count, chunk.glided);
  padToLanes(chunk.glided, count);
  if constexpr (FilterAt<kind>::kFromCotangent) {
    using Filter = FilterAt<kind>;
    float f[kChunkSpace], k[kChunkSpace];
    for (int i = 0; i < count; i += N)
      Lanes::storeFloats(f + i, Filter::unroundedFrequency(Lanes::loadFloats(chunk.glided + i)));
    int opened = 0;
    for (int i = 0; i < count; i += N)
      Lanes::storeFloats(k + i, resonatorCotangentsToRound<Lanes>(Lanes::loadFloats(f + i), opened));
    // No lane left open: every frequency lay in the cotangent's domain.
    if (opened == 0 && Filter::normalFor(tuningOf<Filter>(block)))
      storeCoefficientsFrom<kind, Lanes, true>(chunk.coefficients, k, count, block);
    else
      storeCoefficientsFrom<kind, Lanes, false>(chunk.coefficients, k, count, block);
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
  // The coefficients are the chunk's own or, for a linked pair's second
  // channel, the first's.
  Recursion(AudioEngine& engine, const Block& block, Chunk& chunk, const ChunkCoefficients& coefficients)
      : engine(engine),
        block(block),
        chunk(chunk),
        coefficients(coefficients),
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

  // This recursion's samples and another's in turn.
  template <int kCount>
  void samplesWith(Recursion& other, int from) {
#pragma GCC unroll 4
    for (int i = from; i < from + kCount; ++i) {
      sample(i);
      other.sample(i);
    }
  }
  void samplesWith(Recursion& other, int from, int to) {
    for (int i = from; i < to; ++i) {
      sample(i);
      other.sample(i);
    }
  }

  void sample(int i) {
    const float u = filterInput(chunk.input[i]);
    const double filtered = recur(u, ::coefficientsAt<FilterAt<kind>>(coefficients, i * stride));
    chunk.signal[i] = static_cast<float>(ChainBehindFilter::run<fused>(kRecursing, stages, filtered, block.tunings));
  }

  void finish() {
    padToLanes(chunk.signal, chunk.count);
    engine.filters.filter<kind>() = filter.template as<float>();
    engine.stages = ChainBehindFilter::as<float>(stages);
  }

 private:
  using Coefficients = typename FilterAt<kind>::template Coefficients<double>;

  // The filter's recursion, with the block's tuning where it takes one.
  double recur(double u, const Coefficients& coefficients) {
    if constexpr (requires { filter.template recur<fused>(u, coefficients); })
      return filter.template recur<fused>(u, coefficients);
    else
      return filter.template recur<fused>(u, coefficients, tuningOf<FilterAt<kind>>(block));
  }

  static constexpr std::integral_constant<StageSet, recursing> kRecursing{};

  AudioEngine& engine;
  const Block& block;
  Chunk& chunk;
  const ChunkCoefficients& coefficients;
  const int count, stride;
  FilterAt<kind> filter;
  StagesBehindFilter<double> stages;
};

namespace {

// Two filter states of doubles as one whose every value holds both as two
// lanes, the first's in the low lane, and back.
template <typename Paired, typename Single>
Paired interleaved(const Single& a, const Single& b) {
  constexpr int n = sizeof(Single) / sizeof(double);
  static_assert(sizeof(Paired) == 2 * sizeof(Single));
  const auto x = std::bit_cast<std::array<double, n>>(a), y = std::bit_cast<std::array<double, n>>(b);
  std::array<double, 2 * n> both;
  for (int k = 0; k < n; ++k) {
    both[2 * k] = x[k];
    both[2 * k + 1] = y[k];
  }
  return std::bit_cast<Paired>(both);
}

template <typename Single, typename Paired>
Single laneOf(const Paired& paired, int lane) {
  constexpr int n = sizeof(Single) / sizeof(double);
  const auto both = std::bit_cast<std::array<double, 2 * n>>(paired);
  std::array<double, n> one;
  for (int k = 0; k < n; ++k) one[k] = both[2 * k + lane];
  return std::bit_cast<Single>(one);
}

}  // namespace

// Two channels' filter recursions, with no stage in them, as the two lanes
// of one register each: every operation of one channel's own recursion, on
// each lane, so the same bits, with half the instructions of two
// recursions side by side. `shared`: both lanes take the first channel's
// coefficients (a linked pair's).
template <FilterType kind, bool fused, bool shared>
class AudioEngine::PairRecursion {
  using Pair = lanes::Two::Doubles;
  using Filter = std::tuple_element_t<kind, FilterImplementations::States<Pair>>;
  using Single = FilterAt<kind>;
  using Coefficients = typename Filter::template Coefficients<Pair>;

 public:
  PairRecursion(BlockRun& first, BlockRun& second)
      : one(first.chunk),
        two(second.chunk),
        oneEngine(first.engine),
        twoEngine(second.engine),
        twoCoefficients((shared ? first : second).chunk.coefficients),
        filter(interleaved<Filter>(oneEngine.filters.filter<kind>().template as<double>(),
                                   twoEngine.filters.filter<kind>().template as<double>())) {}

  template <int kCount>
  void samples(int from) {
#pragma GCC unroll 4
    for (int i = from; i < from + kCount; ++i) sample(i);
  }
  void samples(int from, int to) {
    for (int i = from; i < to; ++i) sample(i);
  }

  void finish() {
    padToLanes(one.signal, one.count);
    padToLanes(two.signal, two.count);
    oneEngine.filters.filter<kind>() = laneOf<Single>(filter, 0).template as<float>();
    twoEngine.filters.filter<kind>() = laneOf<Single>(filter, 1).template as<float>();
  }

 private:
  // The filter's input as filterInput gives it: the float sum x + offset is
  // the double sum rounded to float (double holds more than twice a float's
  // digits, so rounding twice gives the same). The output is stored from
  // the floats the recursion rounded to.
  void sample(int i) {
    const __m128 x = _mm_setr_ps(one.input[i], two.input[i], 0, 0);
    const Pair u = _mm_cvtps_pd(_mm_add_ps(x, _mm_set1_ps(kFilterInputOffset)));
    const __m128 y = _mm_cvtpd_ps(filter.template recur<fused>(u, coefficientsAt(i)));
    _mm_store_ss(one.signal + i, y);
    _mm_store_ss(two.signal + i, _mm_shuffle_ps(y, y, 1));
  }

  template <std::size_t... k>
  Coefficients coefficientsAt(int i, std::index_sequence<k...>) const {
    const int a = i * one.stride, b = i * two.stride;
    if constexpr (shared)
      return {Pair{one.coefficients[k][a], one.coefficients[k][a]}...};
    else
      return {Pair{one.coefficients[k][a], twoCoefficients[k][b]}...};
  }
  Coefficients coefficientsAt(int i) const {
    return coefficientsAt(i, std::make_index_sequence<Coefficients::kCount>{});
  }

  Chunk &one, &two;
  AudioEngine &oneEngine, &twoEngine;
  const ChunkCoefficients& twoCoefficients;
  Filter filter;
};

// Two recursions of one channel each, their samples in turn.
template <typename Chain>
struct Alternating {
  Chain &one, &two;
  template <int kCount>
  void samples(int from) {
    one.template samplesWith<kCount>(two, from);
  }
  void samples(int from, int to) { one.samplesWith(two, from, to); }
  void finish() {
    one.finish();
    two.finish();
  }
};

// The pair's pipeline over a chunk's groups: each group's samples of both
// recursions, the stages behind each channel two groups behind them.
template <typename Lanes, typename Recursions, typename Behind>
void pairGroups(Recursions& recursions, Behind& oneBehind, Behind& twoBehind, int count) {
  constexpr int N = Lanes::kWidth, kBehind = 2;
  const int groups = (count + N - 1) / N;
  for (int g = 0; g < groups; ++g) {
    const int i = g * N;
    if (i + N <= count) {
      recursions.template samples<N / 2>(i);
      if (g >= kBehind) oneBehind.wholeGroup((g - kBehind) * N);
      recursions.template samples<N / 2>(i + N / 2);
      if (g >= kBehind) twoBehind.wholeGroup((g - kBehind) * N);
    } else {
      recursions.samples(i, count);
      if (g >= kBehind) oneBehind.wholeGroup((g - kBehind) * N);
      if (g >= kBehind) twoBehind.wholeGroup((g - kBehind) * N);
    }
  }
  recursions.finish();
  for (int g = groups > kBehind ? groups - kBehind : 0; g < groups; ++g) {
    oneBehind.group(g * N);
    twoBehind.group(g * N);
  }
}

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

  Doubles group(Doubles signal, int i, int lanes) { return Reducer::mix(heldIn(i, lanes), signal, tuning); }

  void finish() { reducer.moveTo(captures, chunk.count); }

 private:
  Reducer& reducer;
  const ReducerTuning& tuning;
  Chunk& chunk;
  Doubles heldIn(int i, int lanes) {
    float held[Lanes::kWidth];
    if (captures.noneWithin(i, lanes))
      for (float& h : held) h = captures.value;
    else
      captures.hold(chunk.signal, i, lanes, held);
    return Lanes::fromFloats(held);
  }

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

  // A group of lanes from i on, which may reach past the chunk's end, or
  // one that lies within it (every group of the pipeline two behind the
  // recursion), where no test of the lanes within is left.
  void group(int i) {
    constexpr int N = Lanes::kWidth;
    groupOf(i, chunk.count - i < N ? chunk.count - i : N);
  }
  void wholeGroup(int i) { groupOf(i, Lanes::kWidth); }

  // This run's dither is the one `source` draws for each group just before
  // it: two engines whose noise sources stand at the same state draw the
  // same.
  void ditherAs(const Behind& source) { ditherSource = &source; }

  void finish() {
    engine.output.noise = ditherSource ? ditherSource->noise : noise;
    if (!inLanes || stopped) return runSerially();
    ChainBehindFilter::forEachPlace([&]<int... s>(std::integer_sequence<int, s...>) {
      ((block.behind >> s & 1 ? std::get<s>(forms).finish() : void()), ...);
    });
    engine.wet = static_cast<float>(lastWet[(chunk.count - 1) % Lanes::kWidth]);
  }

 private:
  void groupOf(int i, int lanes) {
    const Doubles dither = block.replacing ? ditherFor(i, lanes) : Doubles{};
    if (!inLanes) return;
    const Doubles signal = stagesInLanes(Lanes::loadFloats(chunk.signal + i), i, lanes);
    // Each stage here hands a lane that is not finite on as not finite (its
    // output adds its input in), so the last one's output shows every
    // stage's overflow.
    stopped |= Lanes::laneBits(notFinite(signal)) & lanesWithin<Lanes>(lanes);
    const Doubles wetSignal = clipWet(signal);
    lastWet = wetSignal;  // the chunk's last group is the last one run
    const Doubles x = Lanes::loadFloats(chunk.input + i);
    if (block.replacing)
      storeSaturated<Lanes>(chunk.output + i, OutputStage::replacingMix(x, wetSignal, weights, dither));
    else
      storeSaturated<Lanes>(chunk.output + i, OutputStage::accumulatingMix(x, wetSignal, weights,
                                                                           Lanes::loadFloats(chunk.outputBefore + i)));
  }

  Doubles ditherFor(int i, int lanes) {
    if (ditherSource) return ditherSource->lastDither;
    lastDither = OutputStage::ditherOf<Doubles>(drawsFor(i, lanes));
    return lastDither;
  }

  // The dither's draws for a group, kept for the sample-by-sample fallback.
  Doubles drawsFor(int i, int lanes) {
    constexpr int N = Lanes::kWidth;
    if (lanes == N) {
      const auto draws = __m128i(noise.nextFour<N>());
      Lanes::storeInts(chunk.draws + i, draws);
      return Lanes::fromInts(draws);
    }
    std::int32_t draws[N] = {};
    noise.nextGroup(lanes, draws);
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) chunk.draws[i + k] = draws[k];
    return Lanes::fromInts(draws);
  }

  template <int... s>
  static Forms formsFor(AudioEngine& engine, const Block& block, Chunk& chunk, std::integer_sequence<int, s...>) {
    return Forms{std::tuple_element_t<s, Forms>(engine, block, chunk, bool(block.behind >> s & 1))...};
  }

  // The group through each stage behind the filter that is on, in chain
  // order.
  Doubles stagesInLanes(Doubles signal, int i, int lanes) {
    ChainBehindFilter::forEachPlace([&]<int... s>(std::integer_sequence<int, s...>) {
      (stageInLanes<s>(signal, i, lanes), ...);
    });
    return signal;
  }

  template <int s>
  void stageInLanes(Doubles& signal, int i, int lanes) {
    if constexpr (!ChainBehindFilter::At<s>::kFeedsBack) {
      if (block.behind >> s & 1) signal = std::get<s>(forms).group(signal, i, lanes);
    }
  }

  // The same, one sample after another, where the stages restart as they
  // need; the noise drawn for the lanes serves again.
  void runSerially() {
    const std::int32_t* draws = ditherSource ? ditherSource->chunk.draws : chunk.draws;
    double wetSignal = engine.wet;
    for (int i = 0; i < chunk.count; ++i) {
      wetSignal = clipWet(ChainBehindFilter::run(block.behind, engine.stages, chunk.signal[i], block.tunings));
      const float x = chunk.input[i];
      chunk.output[i] =
          saturatingFloat(block.replacing ? OutputStage::replacingMix<double>(x, wetSignal, weights,
                                                                              OutputStage::ditherOf<double>(draws[i]))
                                          : OutputStage::accumulatingMix<double>(x, wetSignal, weights, chunk.outputBefore[i]));
    }
    engine.wet = static_cast<float>(wetSignal);
  }

  AudioEngine& engine;
  const Block& block;
  Chunk& chunk;
  const OutputStage::Weights weights{block.values.mix};
  NoiseSource noise;
  const Behind* ditherSource = nullptr;
  Doubles lastDither{}, lastWet{};
  Forms forms;
  bool inLanes;
  int stopped = 0;
};

// The lane work ahead of the recursion one group at a time, for a chunk whose
// cutoff moves: the cutoff targets from the LFO, the glide, then the
// filter's coefficients. Run inside the recursion's loop, groups ahead of
// it, it fills the slots a filter's long chain leaves idle, where passes
// before the loop would have nothing to run beside. The glide lands on
// every target of a group at once where each step lands, as its own run
// over the chunk does; a group with a step that does not land goes sample
// by sample.
template <typename Lanes, FilterType kind>
class AudioEngine::Ahead {
  using Doubles = typename Lanes::Doubles;
  static constexpr int N = Lanes::kWidth;

 public:
  Ahead(AudioEngine& engine, const Block& block, Chunk& chunk)
      : engine(engine), block(block), chunk(chunk), glide(engine.glide) {}

  // The two halves of a group's work, the second a group behind the first,
  // so that neither holds a long chain of its own in the window.
  void targetsOf(int i) { Lanes::store(targets + i, r32(targetsAt(i))); }
  void coefficientsOf(int i) {
    storeCoefficients<kind, Lanes>(chunk.coefficients, i, glided(Lanes::load(targets + i), i), block);
  }

  void finish() {
    const int last = chunk.count - 1;
    if (block.sweeping) chunk.cutoff = static_cast<float>(targets[last]);
    if (block.sweeping && block.sine) engine.oscillator.lfoValue = static_cast<float>(sines[last % N]);
    engine.glide = glide;
  }

 private:
  Doubles targetsAt(int i) {
    const ParameterSnapshot& v = block.values;
    if (!block.sweeping) return -Doubles{} + chunk.cutoff;  // -0 + x is x, -0 too
    if (!block.sine) return unroundedCutoffTarget(Lanes::loadFloats(chunk.lfoValues + i), v.minFreq, v.maxFreq);
    sines = lfoSinesInLanes<Lanes>(Lanes::loadFloats(chunk.phases + i));
    return unroundedCutoffTarget(sines, v.minFreq, v.maxFreq);
  }

  Doubles glided(Doubles targets, int i) {
    const int left = chunk.count - i, within = lanesWithin<Lanes>(left);
    const int lands = Lanes::laneBits(Glide::landInLanes(Lanes::shiftedIn(glide.glidedCutoff, targets), targets));
    if ((lands & within) == within) {
      glide.glidedCutoff = static_cast<float>(left >= N ? targets[N - 1] : this->targets[i + left - 1]);
      return targets;
    }
    float* glided = chunk.glided + i;
    const int end = left < N ? left : N;
    for (int k = 0; k < end; ++k) {
      glide.step(static_cast<float>(this->targets[i + k]));
      glided[k] = glide.glidedCutoff;
    }
    for (int k = end; k < N; ++k) glided[k] = glide.glidedCutoff;
    return Lanes::loadFloats(glided);
  }

  AudioEngine& engine;
  const Block& block;
  Chunk& chunk;
  Glide glide;
  Doubles sines{};
  double targets[kChunkSpace];
};

// A chunk: the recursion as a software pipeline over its groups of lanes:
// while it works through one group, the stages behind the filter run for
// the group two before it and, for a recursion whose chain hides it while
// the cutoff moves (aheadInLoop), the work ahead for the groups after it (the
// targets three ahead, the glide and coefficients two ahead), each placed
// between two of the recursion's samples so that the next sample is never
// far behind in the instruction stream. Otherwise the work ahead runs in
// passes first. The two are apart, so each loop is as short as it can be.
template <typename Lanes, FilterType kind, StageSet recursing>
void AudioEngine::runChunk(const Block& block, Chunk& chunk) {
  if (kAheadInLoop<kind, recursing> && !chunk.standing)
    runPipeline<Lanes, kind, recursing, kAheadInLoop<kind, recursing>>(block, chunk);
  else
    runPipeline<Lanes, kind, recursing, false>(block, chunk);
}

template <typename Lanes, FilterType kind, StageSet recursing, bool aheadInLoop>
void AudioEngine::runPipeline(const Block& block, Chunk& chunk) {
  constexpr int N = Lanes::kWidth, kBehind = 2, kAhead = 2;
  const int count = chunk.count, groups = (count + N - 1) / N;
  Ahead<Lanes, kind> ahead(*this, block, chunk);
  if constexpr (aheadInLoop) {
    for (int g = 0; g <= kAhead && g < groups; ++g) ahead.targetsOf(g * N);
    for (int g = 0; g < kAhead && g < groups; ++g) ahead.coefficientsOf(g * N);
  } else {
    prepare<Lanes, kind>(block, chunk);
  }
  Recursion<kind, recursing, Lanes::kFused> recursion(*this, block, chunk, chunk.coefficients);
  Behind<Lanes> behind(*this, block, chunk);
  for (int g = 0; g < groups; ++g) {
    const int i = g * N;
    if (i + N <= count) {
      recursion.template samples<N / 2>(i);
      if (g >= kBehind) behind.wholeGroup((g - kBehind) * N);
      if (aheadInLoop && g + kAhead + 1 < groups) ahead.targetsOf((g + kAhead + 1) * N);
      recursion.template samples<N / 2>(i + N / 2);
      if (aheadInLoop && g + kAhead < groups) ahead.coefficientsOf((g + kAhead) * N);
    } else {
      recursion.samples(i, count);
      if (g >= kBehind) behind.wholeGroup((g - kBehind) * N);
    }
  }
  recursion.finish();
  if (aheadInLoop) ahead.finish();
  for (int g = groups > kBehind ? groups - kBehind : 0; g < groups; ++g) behind.group(g * N);
  behind.finish();
}

template <FilterType kind, StageSet recursing>
MORVEL_WIDE_LANES void AudioEngine::runChunkWide(const Block& block, Chunk& chunk) {
  runChunk<lanes::Four, kind, recursing>(block, chunk);
}

// Two chunks of the same kind and length as one pipeline: each group's
// samples of the two recursions in turn, then the stages behind each; a
// shared modulation prepared once, and the dither of two noise sources at
// the same state (as a stereo plug-in's channels are) drawn once.
template <typename Lanes, FilterType kind, StageSet recursing>
void AudioEngine::runChunkPair(BlockRun& first, BlockRun& second, bool shared) {
  first.engine.prepare<Lanes, kind>(first.block, first.chunk);
  if (shared)
    second.takeModulation(first);
  else
    second.engine.prepare<Lanes, kind>(second.block, second.chunk);
  const int count = first.chunk.count;
  Behind<Lanes> oneBehind(first.engine, first.block, first.chunk), twoBehind(second.engine, second.block, second.chunk);
  if (sameBytes(first.engine.output.noise, second.engine.output.noise)) twoBehind.ditherAs(oneBehind);
  if constexpr (kind == kResonatorFilter && recursing == 0) {
    if (shared) {
      PairRecursion<kind, Lanes::kFused, true> both(first, second);
      pairGroups<Lanes>(both, oneBehind, twoBehind, count);
    } else {
      PairRecursion<kind, Lanes::kFused, false> both(first, second);
      pairGroups<Lanes>(both, oneBehind, twoBehind, count);
    }
  } else {
    using Chain = Recursion<kind, recursing, Lanes::kFused>;
    Chain one(first.engine, first.block, first.chunk, first.chunk.coefficients),
        two(second.engine, second.block, second.chunk, (shared ? first : second).chunk.coefficients);
    Alternating<Chain> both{one, two};
    pairGroups<Lanes>(both, oneBehind, twoBehind, count);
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

// The run a table of Runs<kind, recursing> holds for the values, from its
// baseline or its wide build.
template <template <FilterType, StageSet> class Runs>
auto runFor(FilterType kind, const ParameterSnapshot& values, bool wide) {
  return []<int... i>(std::integer_sequence<int, i...>, int at, bool wideBuild) {
    using Run = std::remove_const_t<decltype(Runs<kindAt(0), recursingAt(0)>::kWide)>;
    static constexpr Run kBaseline[] = {Runs<kindAt(i), recursingAt(i)>::kBaseline...};
    static constexpr Run kWide[] = {Runs<kindAt(i), recursingAt(i)>::kWide...};
    return wideBuild ? kWide[at] : kBaseline[at];
  }(std::make_integer_sequence<int, kCombinations>{}, combinationOf(kind, values), wide);
}

}  // namespace

template <FilterType kind, StageSet recursing>
struct AudioEngine::ChunkRuns {
  static constexpr ChunkRun kBaseline = &AudioEngine::runChunk<lanes::Two, kind, recursing>;
  static constexpr ChunkRun kWide = &AudioEngine::runChunkWide<kind, recursing>;
};

template <FilterType kind, StageSet recursing>
struct AudioEngine::ChunkPairRuns {
  static constexpr ChunkPairRun kBaseline = &AudioEngine::runChunkPair<lanes::Two, kind, recursing>;
  static constexpr ChunkPairRun kWide = &AudioEngine::runChunkPairWide<kind, recursing>;
};

AudioEngine::ChunkRun AudioEngine::chunkRunFor(FilterType kind, const ParameterSnapshot& values, bool wide) {
  return runFor<ChunkRuns>(kind, values, wide);
}

AudioEngine::ChunkPairRun AudioEngine::chunkPairRunFor(FilterType kind, const ParameterSnapshot& values, bool wide) {
  return runFor<ChunkPairRuns>(kind, values, wide);
}
