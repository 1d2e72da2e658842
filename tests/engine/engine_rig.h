// The audio engine on its own, with a program record of its own and an owner
// that counts the clears a change of filter type asks for.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "params/parameters.h"

struct EngineRig : FilterStateOwner {
  AudioEngine engine;
  AutoFilterProgram program;
  float sampleRate = 44100;
  int clears = 0;

  void clearFilterState() override {
    ++clears;
    engine.clearFilterState();
  }

  // One accumulating sample into a zeroed output: with Mix 1 that is the wet signal.
  float run(float x) {
    float out = 0, spare = 0;
    engine.process(program, BlockBuffers{&x, &out, &spare, 1}, false, sampleRate, *this);
    return out;
  }

  // One sample in either mode; accumulating adds the output onto held.
  float run(float x, bool replacing, float held) {
    float out = held, spare = 0;
    engine.process(program, BlockBuffers{&x, &out, &spare, 1}, replacing, sampleRate, *this);
    return out;
  }

  void set(std::int32_t index, float value) { program.*kParameters[index].field = value; }

  std::vector<float> run(const std::vector<float>& input) {
    std::vector<float> out;
    for (float x : input) out.push_back(run(x));
    return out;
  }

  // Every stage off, the LFO still, the cutoff where the test puts it.
  void plainFilter(float filter, float cutoff, float resonance) {
    program.filter = filter;
    program.lfoFreq = 0;
    program.cutoff = cutoff;
    program.resonance = resonance;
    program.redOn = 0;
    program.eqOn = 0;
    program.intOn = 0;
    program.mix = 1;
  }
};
