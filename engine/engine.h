// The audio engine: the state of every stage and the chain that runs them in
// order on input channel 0, a block at a time. The parameters are read once
// per block; each chunk of the block then goes through three passes: the
// modulation (trigger, LFO, cutoff target, glide), the filter's coefficients
// for every sample at once, and the recursion of the filter and the stages
// behind it, sample after sample.
#pragma once

#include <cstdint>

#include "engine/filters.h"
#include "engine/modulation.h"
#include "engine/output_stage.h"
#include "engine/parameter_snapshot.h"
#include "engine/stages.h"
#include "params/program.h"

// Owner of the filter state: a change of filter type clears it through this
// hook before the new filter runs.
class FilterStateOwner {
 public:
  virtual void clearFilterState() = 0;

 protected:
  ~FilterStateOwner() = default;
};

struct BlockBuffers {
  const float* input;  // channel 0
  float* output0;
  float* output1;
  std::int32_t count;
};

class AudioEngine {
 public:
  // Runs the chain over one block with the program's values as they stand
  // at its start; while the LFO runs, the Cutoff it reached is written back
  // at the end.
  void process(AutoFilterProgram& program, const BlockBuffers& buffers, bool replacing, float sampleRate,
               FilterStateOwner& owner);

  void clearFilterState() { filters.clearState(); }

  // Read by tests and the benchmarks.
  const FilterSection& filterSection() const { return filters; }
  const Lfo& lfo() const { return oscillator; }
  const LevelTrigger& levelTrigger() const { return trigger; }
  const Reducer& sampleReducer() const { return reducer; }
  float glidedCutoff() const { return glide.glidedCutoff; }
  float wetSignal() const { return wet; }

  static constexpr int kChunk = 64;

 private:
  struct Block;
  struct Chunk;
  template <FilterKind kind, bool withReducer, bool withEqualiser, bool withSmoothing, bool replacing>
  void recur(const Block& block, const Chunk& chunk, const BlockBuffers& buffers, int offset);
  using Recursion = void (AudioEngine::*)(const Block&, const Chunk&, const BlockBuffers&, int);
  static Recursion recursionFor(FilterKind kind, const ParameterSnapshot& values, bool replacing);

  void modulate(const Block& block, const float* input, Chunk& chunk);
  void sines(const float* phases, float* values, int count);
  void coefficients(const Block& block, Chunk& chunk);
  const FuseFilter::Tuning& fuseTuning(float resonance);

  LevelTrigger trigger;
  Lfo oscillator;
  Glide glide;
  FilterSection filters;
  Reducer reducer;
  Equaliser equaliser;
  Smoothing smoothing;
  float wet = 0;
  OutputStage output;

  // Results kept for reuse while their inputs stay the same, bit for bit.
  struct SineMemo {
    float phase = 0, value = 0;
    bool valid = false;
  } lastSine;
  struct CoefficientMemo {
    float cutoff = 0, resonance = 0;
    FilterKind kind = FilterKind::kResonator;
    double values[4] = {};
    bool valid = false;
  } lastCoefficients;
  struct FuseTuningMemo {
    float resonance = 0;
    FuseFilter::Tuning tuning{0};
    bool valid = false;
  } lastFuseTuning;
};
