// The named steps of the stepped parameters, as each consumer classifies a
// stored value: a format that offers the steps by name (LV2 scale points)
// relies on every step value reading back as itself, showing its own name in
// the host's display and running the waveform or filter type it names.
#include <gtest/gtest.h>

#include <string>

#include "engine/filters.h"
#include "host/test_host.h"
#include "params/parameters.h"
#include "plugin/autofilter.h"

namespace {

std::string trimmed(std::string text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

TEST(NamedSteps, EachStepReadsBackAsItselfAndTheDisplayShowsItsName) {
  TestHost host;
  AutoFilter effect(&TestHost::callback);
  effect.getAeffect()->resvd1 = reinterpret_cast<VstIntPtr>(&host);
  for (std::int32_t index = 0; index < kNumParams; ++index) {
    const ParameterInfo& p = kParameters[index];
    if (p.kind != ParameterKind::kStepped) continue;
    for (std::size_t step = 0; step < p.stepNames.size(); ++step) {
      SCOPED_TRACE(std::string(p.name) + " " + p.stepNames[step]);
      const float value = stepValue(p, static_cast<std::int32_t>(step));
      effect.setParameter(index, value);
      EXPECT_EQ(effect.getParameter(index), value);
      if (p.display != DisplayKind::kStepName) continue;
      char text[32] = {};
      effect.getParameterDisplay(index, text);
      EXPECT_EQ(trimmed(text), p.stepNames[step]);
    }
  }
}

TEST(NamedSteps, TheEngineRunsTheTypeAndWaveformEachStepNames) {
  for (std::int32_t type = 0; type < kNumFilterTypes; ++type) {
    FilterSection section;
    section.selectType(stepValue(kParameters[kFilter], type));
    EXPECT_EQ(section.type, type) << kFilterTypeNames[type];
  }
  for (std::int32_t waveform = 0; waveform < kNumWaveforms; ++waveform)
    EXPECT_EQ(waveformAt(stepValue(kParameters[kLfoType], waveform)), waveform) << kWaveformNames[waveform];
}

}  // namespace
