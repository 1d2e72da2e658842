/*
 * Runs a block through the chain one sample at a time, from trigger and oscillator through cutoff,
 * glide and filter to the switchable stages, clip and output. The stages keep their state between
 * calls, so consecutive blocks continue one signal. A running oscillator also writes its cutoff
 * into the program record.
 */
#include "tests/engine/per_sample/per_sample_engine.h"

namespace {

constexpr float kFilterInputOffset = 0.0001f;

bool isOn(float value) { return value == 1.0f; }

}  // namespace

void PerSampleEngine::process(AutoFilterProgram& p, const BlockBuffers& buffers, bool replacing, float sampleRate) {
  for (std::int32_t i = 0; i < buffers.count; ++i) {
    const float x = buffers.input[i];
    trigger.step(x, p.detectVol, p.detectRel, sampleRate, oscillator.lfoPhase);
    oscillator.step(p.lfoType, p.lfoFreq);
    // At lfoFreq 0 the cutoff already stored in the record stands.
    if (p.lfoFreq > 0) p.cutoff = cutoffTarget(oscillator.lfoValue, p.minFreq, p.maxFreq);
    glide.step(p.cutoff);

    const auto filterInput = static_cast<float>(double(x) + double(kFilterInputOffset));
    if (filters.selectType(p.filter)) filters.clearState();
    double signal = filters.run(filterInput, glide.glidedCutoff, p.resonance);
    if (isOn(p.redOn)) signal = reducer.step(signal, p.red, p.redAmount);
    if (isOn(p.eqOn)) signal = equaliser.step(signal, p.eqFreq);
    if (isOn(p.intOn)) signal = smoothing.step(signal, p.interpol);
    wet = static_cast<float>(clipWet(signal));

    if (replacing) {
      buffers.output0[i] = output.replacing(x, wet, p.mix);
      buffers.output1[i] = 0;
    } else {
      buffers.output0[i] = OutputStage::accumulating(x, wet, p.mix, buffers.output0[i]);
    }
  }
}
