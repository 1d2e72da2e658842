// The chain in its plain form: every step of every stage once per sample, in
// chain order, with each parameter read from the program record at the
// sample that uses it. It is built from the stages' own per-sample steps,
// checks included, and is what the block-structured engine must equal bit
// for bit, sample for sample, wherever the parameters change only between
// blocks.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "params/program.h"

struct PerSampleEngine {
  void process(AutoFilterProgram& program, const BlockBuffers& buffers, bool replacing, float sampleRate);

  FiniteParameters finite;
  LevelTrigger trigger;
  Lfo oscillator;
  Glide glide;
  FilterSection filters;
  StagesBehindFilter<float> stages;
  float wet = 0;
  OutputStage output;
};
