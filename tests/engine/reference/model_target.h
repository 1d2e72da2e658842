// The reference model as a scenario target.
#pragma once

#include "tests/engine/golden/scenarios.h"
#include "tests/engine/reference/reference_model.h"

// Owns one effect record, so filter, oscillator and noise state carry over from each block to the
// next.
class ModelTarget : public ScenarioTarget {
 public:
  void setParameter(std::int32_t index, float value) override { referenceSetParameter(effect, index, value); }
  void setProgram(std::int32_t program) override { referenceSetProgram(effect, program); }
  void setSampleRate(float rate) override { referenceSetSampleRate(effect, rate); }
  void process(float** inputs, float** outputs, std::int32_t count, bool replacing) override {
    // Replacing overwrites both outputs, the second with zeros; the other call adds to output 0
    // and leaves output 1 alone.
    if (replacing) {
      referenceProcessReplacing(effect, inputs, outputs, count);
    } else {
      referenceProcess(effect, inputs, outputs, count);
    }
  }

  ReferenceEffect effect;
};
