/*
 * Runs the whole chain once per sample: the trigger gets the LFO phase before the LFO steps, a
 * running LFO sets the cutoff, the glide follows it, and filter, later stages and clip give the
 * wet value to mix. A changed filter type clears the filter state before the filter runs.
 */
#include "tests/engine/per_sample/per_sample_engine.h"

// The Cutoff the LFO writes and the Mix stand for a block, between the last
// finite values' checks at its start and end.
void PerSampleEngine::process(AutoFilterProgram& p, const BlockBuffers& buffers, bool replacing, float sampleRate) {
  if (buffers.count <= 0) return;
  ParameterSnapshot block(p);
  finite.replaceNonFinite(block);
  float cutoff = block.cutoff;
  for (std::int32_t i = 0; i < buffers.count; ++i) {
    const float x = buffers.input[i];
    trigger.step(x, p.detectVol, p.detectRel, sampleRate, oscillator.lfoPhase);
    oscillator.step(p.lfoType, p.lfoFreq);
    if (p.lfoFreq > 0) cutoff = cutoffTarget(oscillator.lfoValue, p.minFreq, p.maxFreq);
    glide.step(cutoff);

    if (filters.selectType(p.filter)) filters.clearState();
    double signal = filters.run(filterInput(x), glide.glidedCutoff, p.resonance);
    signal = ChainBehindFilter::run(ChainBehindFilter::stagesOn(p), stages, signal, ChainBehindFilter::tunings(p));
    wet = static_cast<float>(clipWet(signal));

    if (replacing) {
      // The input is already held in x and this zero is written before output0, so buffers that
      // share memory still end with the mixed signal.
      buffers.output1[i] = 0;
      buffers.output0[i] = output.replacing(x, wet, block.mix);
    } else {
      buffers.output0[i] = OutputStage::accumulating(x, wet, block.mix, buffers.output0[i]);
    }
  }
  finite.writeBackCutoff(p.cutoff, p.lfoFreq > 0, oscillator.lfoValue, cutoff, p.cutoff);
}
