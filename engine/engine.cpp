#include "engine/engine.h"

#include <cstring>
#include <utility>

#include "common/relaxed.h"
#include "engine/elementary.h"
#include "engine/lanes.h"

namespace {

constexpr float kFilterInputOffset = 0.0001f;

bool isOn(float value) { return value == 1.0f; }

bool allSameBits(const float* values, int count, float value) {
  for (int i = 0; i < count; ++i)
    if (!sameBits(values[i], value)) return false;
  return true;
}

}  // namespace

// What the block's parameter values give, worked out once.
struct AudioEngine::Block {
  Block(const ParameterSnapshot& v, float rate, FilterKind filterKind, const FuseFilter::Tuning* fuseTuning)
      : values(v),
        sampleRate(rate),
        kind(filterKind),
        sine(Lfo::isSine(v.lfoType)),
        sweeping(v.lfoFreq > 0),
        phaseIncrement(Lfo::increment(v.lfoType, v.lfoFreq)),
        ladder(v.resonance),
        resonator(v.resonance),
        fuse(fuseTuning),
        reducer(v.red, v.redAmount),
        equaliser(v.eqFreq),
        smoothing(v.interpol) {}

  ParameterSnapshot values;
  float sampleRate;
  FilterKind kind;
  bool sine, sweeping;
  double phaseIncrement;
  LadderFilter::Tuning ladder;
  ResonatorFilter::Tuning resonator;
  const FuseFilter::Tuning* fuse;  // only for the fuse
  Reducer::Tuning reducer;
  Equaliser::Tuning equaliser;
  Smoothing::Tuning smoothing;
};

// One chunk's values between the passes. The glided cutoffs have a spare
// slot so that the coefficient pass can run whole groups of lanes.
struct AudioEngine::Chunk {
  int count = 0;
  float cutoff = 0;  // the Cutoff, as the LFO leaves it
  bool standing = false;  // every glided cutoff is the Cutoff
  float glided[kChunk + lanes::kWidest];
  // Each filter's coefficients for every sample, or one set for the whole
  // chunk (stride 0) when its cutoff stands still.
  double coefficients[4][kChunk + lanes::kWidest];
  int stride = 1;
};

const FuseFilter::Tuning& AudioEngine::fuseTuning(float resonance) {
  if (!lastFuseTuning.valid || !sameBits(lastFuseTuning.resonance, resonance))
    lastFuseTuning = {resonance, FuseFilter::Tuning(resonance), true};
  return lastFuseTuning.tuning;
}

void AudioEngine::process(AutoFilterProgram& program, const BlockBuffers& buffers, bool replacing, float sampleRate,
                          FilterStateOwner& owner) {
  if (buffers.count <= 0) return;
  const ParameterSnapshot values(program);
  if (filters.selectType(values.filter)) owner.clearFilterState();
  const FilterKind kind = filters.kind();
  const Block block(values, sampleRate, kind, kind == FilterKind::kFuse ? &fuseTuning(values.resonance) : nullptr);
  // Lfo-Freq stays in or out of range for the whole block, so a phase and
  // value it brings back into range at the first sample stay there.
  oscillator.returnToRangeFor(values.lfoFreq);
  const Recursion recursion = recursionFor(kind, values, replacing);

  Chunk chunk;
  chunk.cutoff = values.cutoff;
  for (int offset = 0; offset < buffers.count; offset += kChunk) {
    chunk.count = buffers.count - offset < kChunk ? buffers.count - offset : kChunk;
    modulate(block, buffers.input + offset, chunk);
    coefficients(block, chunk);
    (this->*recursion)(block, chunk, buffers, offset);
  }
  if (block.sweeping) relaxedStore(program.cutoff, chunk.cutoff);
}

// The trigger, the LFO's phase and the glide, each over the whole chunk, and
// the sine of every phase in one go between them.
void AudioEngine::modulate(const Block& block, const float* input, Chunk& chunk) {
  const ParameterSnapshot& v = block.values;
  const int count = chunk.count;
  int firings[kChunk];
  const int fired = trigger.run(input, count, v.detectVol, v.detectRel, block.sampleRate, firings);
  float phases[kChunk], advancedPhases[kChunk], lfoValues[kChunk];
  oscillator.run(v.lfoType, block.phaseIncrement, count, firings, fired, phases, advancedPhases, lfoValues);
  if (block.sine) {
    sines(phases, lfoValues, count);
    oscillator.lfoValue = lfoValues[count - 1];
  }

  // A glide that stands on a Cutoff the LFO does not move stays there.
  chunk.standing = !block.sweeping && sameBits(glide.glidedCutoff, chunk.cutoff);
  if (chunk.standing) {
    for (int i = 0; i < count; ++i) chunk.glided[i] = chunk.cutoff;
    return;
  }
  float targets[kChunk];
  if (block.sweeping) {
    for (int i = 0; i < count; ++i) targets[i] = cutoffTarget(lfoValues[i], v.minFreq, v.maxFreq);
    chunk.cutoff = targets[count - 1];
  } else {
    for (int i = 0; i < count; ++i) targets[i] = chunk.cutoff;
  }
  glide.run(targets, count, chunk.glided);
}

// The sine of every phase; the last chunk's when a still LFO left every
// phase where it was.
void AudioEngine::sines(const float* phases, float* values, int count) {
  if (lastSine.valid && sameBits(phases[0], lastSine.phase) && allSameBits(phases, count, lastSine.phase)) {
    for (int i = 0; i < count; ++i) values[i] = lastSine.value;
    return;
  }
  lfoSines(phases, values, count);
  lastSine = {phases[count - 1], values[count - 1], true};
}

namespace {

using ChunkCoefficients = double[4][AudioEngine::kChunk + lanes::kWidest];

template <typename Lanes, typename Doubles>
void storeLanes(ChunkCoefficients& target, int i, const LadderCoefficients<Doubles>& c) {
  Lanes::store(&target[0][i], c.g);
  Lanes::store(&target[1][i], c.a);
  Lanes::store(&target[2][i], c.k);
}

template <typename Lanes, typename Doubles>
void storeLanes(ChunkCoefficients& target, int i, const FuseCoefficients<Doubles>& c) {
  Lanes::store(&target[0][i], c.f);
  Lanes::store(&target[1][i], c.q);
}

template <typename Lanes, typename Doubles>
void storeLanes(ChunkCoefficients& target, int i, const ResonatorCoefficients<Doubles>& c) {
  Lanes::store(&target[0][i], c.a0);
  Lanes::store(&target[1][i], c.a1);
  Lanes::store(&target[2][i], c.b1);
  Lanes::store(&target[3][i], c.b2);
}

// Every sample's coefficients from its cutoff, a group of lanes at a time;
// the arguments are padded to a whole number of groups.
struct CoefficientPass {
  FilterKind kind;
  const LadderFilter::Tuning& ladder;
  const FuseFilter::Tuning* fuse;
  const ResonatorFilter::Tuning& resonator;

  template <typename Lanes>
  void run(const float* glided, int count, ChunkCoefficients& out) const {
    constexpr int N = Lanes::kWidth;
    switch (kind) {
      case FilterKind::kLadder:
        for (int i = 0; i < count; i += N)
          storeLanes<Lanes>(out, i, LadderFilter::coefficients(Lanes::loadFloats(glided + i), ladder));
        break;
      case FilterKind::kFuse:
        for (int i = 0; i < count; i += N)
          storeLanes<Lanes>(out, i, FuseFilter::coefficients(Lanes::loadFloats(glided + i), *fuse));
        break;
      case FilterKind::kResonator: {
        float f[AudioEngine::kChunk + lanes::kWidest] = {}, k[AudioEngine::kChunk + lanes::kWidest];
        for (int i = 0; i < count; i += N)
          Lanes::storeFloats(f + i, ResonatorFilter::frequency(Lanes::loadFloats(glided + i)));
        resonatorCotangents(f, k, count);
        for (int i = count; i % N; ++i) k[i] = k[count - 1];
        for (int i = 0; i < count; i += N)
          storeLanes<Lanes>(out, i, ResonatorFilter::coefficients(Lanes::loadFloats(k + i), resonator));
        break;
      }
    }
  }
};

MORVEL_WIDE_LANES void runWide(const CoefficientPass& pass, const float* glided, int count, ChunkCoefficients& out) {
  pass.run<lanes::Four>(glided, count, out);
}

}  // namespace

// Every sample's coefficients; one set for the chunk when its cutoff stands
// where the last chunk left it.
void AudioEngine::coefficients(const Block& block, Chunk& chunk) {
  const int count = chunk.count;
  const float resonance = block.values.resonance;
  CoefficientMemo& memo = lastCoefficients;
  if (memo.valid && memo.kind == block.kind && sameBits(memo.resonance, resonance) &&
      sameBits(chunk.glided[0], memo.cutoff) &&
      (chunk.standing || allSameBits(chunk.glided, count, memo.cutoff))) {
    chunk.stride = 0;
    for (int j = 0; j < 4; ++j) chunk.coefficients[j][0] = memo.values[j];
    return;
  }
  chunk.stride = 1;
  float* const glided = chunk.glided;
  for (int i = count; i % lanes::kWidest; ++i) glided[i] = glided[count - 1];
  const CoefficientPass pass{block.kind, block.ladder, block.fuse, block.resonator};
  if (haveWideLanes())
    runWide(pass, glided, count, chunk.coefficients);
  else
    pass.run<lanes::Two>(glided, count, chunk.coefficients);
  memo.valid = true;
  memo.kind = block.kind;
  memo.resonance = resonance;
  memo.cutoff = glided[count - 1];
  for (int j = 0; j < 4; ++j) memo.values[j] = chunk.coefficients[j][count - 1];
}

namespace {

template <FilterKind kind>
auto& filterOf(FilterSection& section) {
  if constexpr (kind == FilterKind::kLadder)
    return section.ladder;
  else if constexpr (kind == FilterKind::kFuse)
    return section.fuse;
  else
    return section.resonator;
}

}  // namespace

// The filter's recursion and the stages behind it, sample after sample, on
// copies of their state that the compiler may keep in registers (the output
// buffers could otherwise alias it), their floats held as doubles.
template <FilterKind kind, bool withReducer, bool withEqualiser, bool withSmoothing, bool replacing>
void AudioEngine::recur(const Block& block, const Chunk& chunk, const BlockBuffers& buffers, int offset) {
  const float* input = buffers.input + offset;
  float* output0 = buffers.output0 + offset;
  float* output1 = buffers.output1 + offset;
  const auto& c = chunk.coefficients;
  const float mix = block.values.mix;
  auto filter = filterOf<kind>(filters).template as<double>();
  auto reducerState = reducer.as<double>();
  auto equaliserState = equaliser.as<double>();
  auto smoothingState = smoothing.as<double>();
  OutputStage outputState = output;
  double wetSignal = wet;
  for (int i = 0; i < chunk.count; ++i) {
    const float x = input[i];
    const auto u = static_cast<float>(double(x) + double(kFilterInputOffset));
    const int j = i * chunk.stride;
    double signal;
    if constexpr (kind == FilterKind::kLadder)
      signal = filter.recur(u, {c[0][j], c[1][j], c[2][j]}, block.ladder);
    else if constexpr (kind == FilterKind::kFuse)
      signal = filter.recur(u, {c[0][j], c[1][j]}, *block.fuse);
    else
      signal = filter.recur(u, {c[0][j], c[1][j], c[2][j], c[3][j]});
    if constexpr (withReducer) signal = reducerState.step(signal, block.reducer);
    if constexpr (withEqualiser) signal = equaliserState.step(signal, block.equaliser);
    if constexpr (withSmoothing) signal = smoothingState.step(signal, block.smoothing);
    wetSignal = clipWet(signal);
    if constexpr (replacing) {
      output0[i] = outputState.replacing(x, wetSignal, mix);
      output1[i] = 0;
    } else {
      output0[i] = OutputStage::accumulating(x, wetSignal, mix, output0[i]);
    }
  }
  filterOf<kind>(filters) = filter.template as<float>();
  reducer = reducerState.as<float>();
  equaliser = equaliserState.as<float>();
  smoothing = smoothingState.as<float>();
  output = outputState;
  wet = float(wetSignal);
}

namespace {

// The recursion for every combination, indexed by filter, the three stage
// switches and the output mode.
constexpr int kCombinations = 3 * 16;

constexpr FilterKind kindAt(int index) { return static_cast<FilterKind>(index / 16); }
constexpr bool bitAt(int index, int bit) { return (index >> bit) & 1; }

}  // namespace

AudioEngine::Recursion AudioEngine::recursionFor(FilterKind kind, const ParameterSnapshot& values, bool replacing) {
  const int index = static_cast<int>(kind) * 16 + isOn(values.redOn) * 8 + isOn(values.eqOn) * 4 +
                    isOn(values.intOn) * 2 + replacing;
  return []<int... i>(std::integer_sequence<int, i...>, int at) {
    static constexpr Recursion kEntries[] = {
        &AudioEngine::recur<kindAt(i), bitAt(i, 3), bitAt(i, 2), bitAt(i, 1), bitAt(i, 0)>...};
    return kEntries[at];
  }(std::make_integer_sequence<int, kCombinations>{}, index);
}
