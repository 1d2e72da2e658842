// The level trigger as a host sees it, for the ABI tests and the validator:
// with the triangle LFO running, a firing restarts the sweep, so the Cutoff
// read back after a loud sample is the sweep's first value exactly when the
// trigger fired.
#pragma once

#include <cmath>

#include "host/test_host.h"

class TriggerProbe {
 public:
  static constexpr float kRelease = 0.001f;  // Detect-Rel
  static constexpr int kGiveUp = 20000;

  // The parameters the probe sets and reads, by the effect's numbering: the
  // validator keeps its own, the ABI tests take the record's.
  struct Indices {
    VstInt32 detectVol, detectRel, lfoType, lfoFreq, minFreq, maxFreq, cutoff;
  };

  TriggerProbe(const EffectHandle& effect, const Indices& indices) : effect(effect), cutoff(indices.cutoff) {
    const struct {
      VstInt32 index;
      float value;
    } settings[] = {{indices.detectVol, 0.5f}, {indices.detectRel, kRelease}, {indices.lfoType, 0.25f},
                    {indices.lfoFreq, 1},      {indices.minFreq, 0},          {indices.maxFreq, 1}};
    for (const auto& s : settings) effect.setParameter(s.index, s.value);
    sweepStart = cutoffAfter(1.0f);  // a fresh effect fires at its first loud sample
  }

  // After a firing: the quiet samples until a loud one fires again (a loud
  // sample that does not fire counts nothing), or kGiveUp.
  int quietSamplesToRearm() {
    for (int quiet = 1; quiet < kGiveUp; ++quiet) {
      cutoffAfter(0.0f);
      if (cutoffAfter(1.0f) == sweepStart) return quiet;
    }
    return kGiveUp;
  }

  // The quiet samples the release counts at that rate.
  static int expectedAt(float rate) {
    return static_cast<int>(std::ceil(static_cast<float>(double(kRelease) * rate * 4 + 1)));
  }

 private:
  float cutoffAfter(float x) {
    float in0 = x, in1 = 0, out0 = 0, out1 = 0;
    float* inputs[] = {&in0, &in1};
    float* outputs[] = {&out0, &out1};
    effect.processReplacing(inputs, outputs, 1);
    return effect.getParameter(cutoff);
  }

  const EffectHandle& effect;
  VstInt32 cutoff;
  float sweepStart = 0;
};
