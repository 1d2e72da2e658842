#include "engine/engine.h"

#include "common/relaxed.h"

namespace {

constexpr float kFilterInputOffset = 0.0001f;

bool isOn(float value) { return value == 1.0f; }

}  // namespace

void AudioEngine::modulate(AutoFilterProgram& program, float x, float sampleRate) {
  trigger.step(x, relaxedLoad(program.detectVol), relaxedLoad(program.detectRel), sampleRate,
               oscillator.lfoPhase);
  const float lfoFreq = relaxedLoad(program.lfoFreq);
  oscillator.step(relaxedLoad(program.lfoType), lfoFreq);
  if (lfoFreq > 0) {
    relaxedStore(program.cutoff,
                 cutoffTarget(oscillator.lfoValue, relaxedLoad(program.minFreq), relaxedLoad(program.maxFreq)));
  }
  glide.step(relaxedLoad(program.cutoff));
}

float AudioEngine::filterSample(const AutoFilterProgram& program, float x, FilterStateOwner& owner) {
  const auto filterInput = static_cast<float>(double(x) + double(kFilterInputOffset));
  if (filters.selectType(relaxedLoad(program.filter))) owner.clearFilterState();
  return filters.run(filterInput, glide.glidedCutoff, relaxedLoad(program.resonance));
}

float AudioEngine::wetFromFilter(const AutoFilterProgram& program, float filterOut) {
  float signal = filterOut;
  if (isOn(relaxedLoad(program.redOn)))
    signal = reducer.step(signal, relaxedLoad(program.red), relaxedLoad(program.redAmount));
  if (isOn(relaxedLoad(program.eqOn))) signal = equaliser.step(signal, relaxedLoad(program.eqFreq));
  if (isOn(relaxedLoad(program.intOn))) signal = smoothing.step(signal, relaxedLoad(program.interpol));
  return signal;
}

void AudioEngine::process(AutoFilterProgram& program, const BlockBuffers& buffers, bool replacing,
                          float sampleRate, FilterStateOwner& owner) {
  for (std::int32_t i = 0; i < buffers.count; ++i) {
    const float x = buffers.input[i];
    modulate(program, x, sampleRate);
    wet = clipWet(wetFromFilter(program, filterSample(program, x, owner)));
    const float mix = relaxedLoad(program.mix);
    if (replacing) {
      buffers.output0[i] = output.replacing(x, wet, mix);
      buffers.output1[i] = 0;
    } else {
      buffers.output0[i] = OutputStage::accumulating(x, wet, mix, buffers.output0[i]);
    }
  }
}
