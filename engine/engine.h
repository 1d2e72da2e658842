// The audio engine: the state of every stage and the per-sample chain that
// runs them in order on input channel 0.
#pragma once

#include <cstdint>

#include "engine/filters.h"
#include "engine/modulation.h"
#include "engine/output_stage.h"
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
  // Runs the chain over one block; the program record is read at every
  // sample, and while the LFO runs its Cutoff is written at every sample.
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

 private:
  float wetFromFilter(const AutoFilterProgram& program, float filterOut);
  float filterSample(const AutoFilterProgram& program, float x, FilterStateOwner& owner);
  void modulate(AutoFilterProgram& program, float x, float sampleRate);

  LevelTrigger trigger;
  Lfo oscillator;
  Glide glide;
  FilterSection filters;
  Reducer reducer;
  Equaliser equaliser;
  Smoothing smoothing;
  float wet = 0;
  OutputStage output;
};
