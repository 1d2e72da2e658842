// The audio engine: the state of every stage and the chain that runs them in
// order on input channel 0, a block at a time. The parameters are read once
// per block. Each chunk of the block first takes the trigger and the LFO's
// phase over all its samples, then runs a pipeline of three passes over its
// groups of lanes: ahead, the LFO's value, the cutoff target, the glide and
// the filter's coefficients; then the filter's recursion, sample after
// sample; behind it, the stages that follow the filter and the output.
#pragma once

#include <cstdint>

#include "engine/chain.h"
#include "engine/chunk.h"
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
  float* output1;  // silent where replacing; none (null) for a format without it
  std::int32_t count;
};

class AudioEngine {
 public:
  // Runs the chain over one block with the program's values as they stand
  // at its start; while the LFO runs, the Cutoff it reached is written back
  // at the end.
  // The level trigger listens to `detection` where given (a stereo link's
  // louder channel), else to the input.
  void process(AutoFilterProgram& program, const BlockBuffers& buffers, bool replacing, float sampleRate,
               FilterStateOwner& owner, const float* detection = nullptr);

  // One engine's part of a block run together with another's.
  struct Job {
    AutoFilterProgram& program;
    const BlockBuffers& buffers;
    FilterStateOwner& owner;
    const float* detection;
  };
  // Two engines' blocks (a stereo plug-in's channels) in one pass, with the
  // same results, bit for bit, as a process call on each: chunk by chunk,
  // the two filters' recursions interleaved, since each is a chain of
  // dependent operations that leaves the processor room for the other.
  static void processPair(AudioEngine& first, const Job& firstJob, AudioEngine& second, const Job& secondJob,
                          bool replacing, float sampleRate);

  // The louder of two channels at each sample, max(|a|, |b|) (the first
  // where they are equal or one is a NaN): a linked pair's detection signal.
  static void louderOf(const float* a, const float* b, std::int32_t count, float* louder);

  // The LFO's waveform read this many phase units ahead of its phase (a
  // stereo link's second channel); 0, as it starts, reads the phase itself.
  void setLfoPhaseOffset(float offset) { lfoPhaseOffset = offset; }
  // The LFO driven from outside (tempo sync): from the next block on, the
  // phase starts where the last setLfoPhase put it, advances by `increment`
  // per sample whatever Lfo-Freq says, and the trigger no longer restarts
  // it. freeLfo hands it back to Lfo-Freq and the trigger.
  void driveLfo(double increment) {
    lfoDriven = true;
    drivenIncrement = increment;
  }
  void setLfoPhase(float phase) { oscillator.lfoPhase = phase; }
  void freeLfo() { lfoDriven = false; }
  // The trigger, LFO and glide take another engine's state: a stereo link's
  // second channel, from then on fed as the first, moves as it does.
  void followModulationOf(const AudioEngine& leader) {
    trigger = leader.trigger;
    followSweepOf(leader);
  }
  // The LFO and glide alone.
  void followSweepOf(const AudioEngine& leader) {
    oscillator = leader.oscillator;
    glide = leader.glide;
  }

  void clearFilterState() { filters.clearState(); }

  // The record's Cutoff as a host reads it back, from any thread: one that
  // is not finite is replaced by the last finite one the engine ran with or
  // the LFO wrote, as the next block would replace it.
  float finiteCutoffOf(AutoFilterProgram& program) const;

  // Read by tests and the benchmarks.
  const FilterSection& filterSection() const { return filters; }
  const Lfo& lfo() const { return oscillator; }
  const LevelTrigger& levelTrigger() const { return trigger; }
  const Reducer& sampleReducer() const { return std::get<Reducer>(stages); }
  float glidedCutoff() const { return glide.glidedCutoff; }
  float wetSignal() const { return wet; }

  static constexpr int kChunk = ::kChunk;

 private:
  struct Block;
  struct Chunk;
  class BlockRun;
  template <typename Lanes, FilterType kind>
  void prepare(const Block& block, Chunk& chunk);
  template <FilterType kind, StageSet recursing, bool fused>
  class Recursion;
  template <FilterType kind, bool fused, bool shared>
  class PairRecursion;
  template <typename Lanes, typename Link>
  class LaneForm;
  template <typename Lanes>
  class Behind;
  template <typename Lanes, FilterType kind>
  class Ahead;

  template <typename Lanes, FilterType kind, StageSet recursing>
  void runChunk(const Block& block, Chunk& chunk);
  template <typename Lanes, FilterType kind, StageSet recursing, bool aheadInLoop>
  void runPipeline(const Block& block, Chunk& chunk);
  template <FilterType kind, StageSet recursing>
  MORVEL_WIDE_LANES void runChunkWide(const Block& block, Chunk& chunk);
  using ChunkRun = void (AudioEngine::*)(const Block&, Chunk&);
  static ChunkRun chunkRunFor(FilterType kind, const ParameterSnapshot& values, bool wide);
  template <typename Lanes, FilterType kind, StageSet recursing>
  static void runChunkPair(BlockRun& first, BlockRun& second, bool shared);
  template <FilterType kind, StageSet recursing>
  MORVEL_WIDE_LANES static void runChunkPairWide(BlockRun& first, BlockRun& second, bool shared);
  using ChunkPairRun = void (*)(BlockRun&, BlockRun&, bool);
  static ChunkPairRun chunkPairRunFor(FilterType kind, const ParameterSnapshot& values, bool wide);
  // The runs of each kind for a filter type and set of stages in the
  // recursion, in either build.
  template <FilterType kind, StageSet recursing>
  struct ChunkRuns;
  template <FilterType kind, StageSet recursing>
  struct ChunkPairRuns;

  Block startBlock(const Job& job, bool replacing, float sampleRate, float& storedCutoff);
  void modulate(const Block& block, Chunk& chunk);
  void fire(const Block& block, Chunk& chunk);
  void sweep(const Block& block, Chunk& chunk);
  void readLfo(const Block& block, Chunk& chunk, const Chunk& moved);
  float sine(float phase);
  void standingCoefficients(const Block& block, Chunk& chunk);
  const FuseFilter::Tuning& fuseTuning(float resonance);

  FiniteParameters finite;
  LevelTrigger trigger;
  Lfo oscillator;
  Glide glide;
  FilterSection filters;
  StagesBehindFilter<float> stages;
  float wet = 0;
  OutputStage output;

  float lfoPhaseOffset = 0;
  bool lfoDriven = false;
  double drivenIncrement = 0;

  // Results kept for reuse while their inputs stay the same, bit for bit.
  struct SineMemo {
    float phase = 0, value = 0;
    bool valid = false;
  } lastSine;
  struct CoefficientMemo {
    float cutoff = 0, resonance = 0;
    FilterType kind = kResonatorFilter;
    double values[4] = {};
    bool valid = false;
  } lastCoefficients;
  struct FuseTuningMemo {
    float resonance = 0;
    FuseFilter::Tuning tuning{0};
    bool valid = false;
  } lastFuseTuning;
};
