// The built plug-in against the committed golden samples and against the
// reference model, bit for bit, driven through a host as a host drives it.
// The golden files in tests/engine/golden/ are rendered by the reference
// model; regenerate them with
//   cmake --build --preset linux --target morvel-golden-gen && build/linux/tests/engine/morvel-golden-gen tests/engine/golden
// The plug-in is taken from MORVEL_PLUGIN, or else from this build.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "params/program.h"
#include "tests/engine/golden/golden_data.h"
#include "tests/engine/golden/plugin_target.h"
#include "tests/engine/golden/scenarios.h"
#include "tests/engine/reference/model_target.h"
#include "tests/host_float_flags.h"
#include "tests/sample_bits.h"

namespace {

const GoldenData* goldenFor(const std::string& name) {
  for (const GoldenData* data = kGoldenData; data->name; ++data)
    if (name == data->name) return data;
  return nullptr;
}

std::vector<std::uint32_t> goldenBits(const std::string& name) {
  const GoldenData* data = goldenFor(name);
  if (!data) return {};
  return {data->bits, data->bits + data->count};
}

class GoldenScenario : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    if (!goldenFor(GetParam().name)) FAIL() << "no golden file for " << GetParam().name << "; regenerate them";
  }
};

TEST_P(GoldenScenario, PluginRendersTheGoldenSamples) {
  PluginTarget plugin;
  ASSERT_EQ(plugin.failure(), "");
  const Rendering rendering = renderScenario(GetParam(), plugin, false);
  EXPECT_TRUE(sameBits(goldenBits(GetParam().name), bitsOf(rendering.output0)));
  EXPECT_TRUE(sameBits(std::vector<std::uint32_t>(rendering.output1.size(), bitsOf(kUntouchedChannel1)),
                       bitsOf(rendering.output1)))
      << "accumulating output channel 1 must stay untouched";
}

TEST_P(GoldenScenario, ModelStillRendersTheGoldenSamples) {
  ModelTarget model;
  const Rendering rendering = renderScenario(GetParam(), model, false);
  EXPECT_TRUE(sameBits(goldenBits(GetParam().name), bitsOf(rendering.output0)));
}

TEST_P(GoldenScenario, BlockSizesDoNotChangeTheOutput) {
  const std::vector<std::vector<std::int32_t>> plans = {{1}, {7}, {64}, {4096}, {1, 0, 13, 256, 3, 1000, 64, 2, 511}};
  for (const std::vector<std::int32_t>& plan : plans) {
    SCOPED_TRACE("first block size " + std::to_string(plan.front()) + ", plan of " + std::to_string(plan.size()));
    PluginTarget plugin;
    ASSERT_EQ(plugin.failure(), "");
    const Rendering rendering = renderScenario(GetParam(), plugin, false, plan);
    EXPECT_TRUE(sameBits(goldenBits(GetParam().name), bitsOf(rendering.output0)));
  }
}

// The plug-in on a host thread with floating-point flags of its own, set
// around each call into it.
class FlaggedHostTarget : public ScenarioTarget {
 public:
  FlaggedHostTarget(PluginTarget& plugin, const HostFloatFlags& flags) : plugin(plugin), flags(flags) {}

  void setParameter(std::int32_t index, float value) override { plugin.setParameter(index, value); }
  void setProgram(std::int32_t program) override { plugin.setProgram(program); }
  void setSampleRate(float rate) override { plugin.setSampleRate(rate); }
  void process(float** inputs, float** outputs, std::int32_t count, bool replacing) override {
    const HostFloatFlagsScope scope(flags);
    plugin.process(inputs, outputs, count, replacing);
    flagsLost += !scope.kept();
  }

  int flagsLost = 0;

 private:
  PluginTarget& plugin;
  const HostFloatFlags& flags;
};

// Whatever flags the host's audio thread runs with, the same bits, and the
// host's flags as they were when each call returns.
TEST_P(GoldenScenario, HostFloatingPointFlagsChangeNoBit) {
  for (const HostFloatFlags& flags : hostFloatFlags()) {
    SCOPED_TRACE(flags.name);
    PluginTarget plugin;
    ASSERT_EQ(plugin.failure(), "");
    FlaggedHostTarget target(plugin, flags);
    const Rendering rendering = renderScenario(GetParam(), target, false);
    EXPECT_TRUE(sameBits(goldenBits(GetParam().name), bitsOf(rendering.output0)));
    EXPECT_EQ(target.flagsLost, 0) << "blocks that returned with other flags than the host's";
  }
}

// Replacing adds the output stage's noise, which the model predicts from the
// same generator; channel 1 must come back as zeros.
TEST_P(GoldenScenario, ReplacingModeAgreesWithTheModel) {
  PluginTarget plugin;
  ASSERT_EQ(plugin.failure(), "");
  ModelTarget model;
  const std::vector<std::int32_t> plan = {300, 0, 17, 1024};
  const Rendering expected = renderScenario(GetParam(), model, true, plan);
  const Rendering actual = renderScenario(GetParam(), plugin, true, plan);
  EXPECT_TRUE(sameBits(bitsOf(expected.output0), bitsOf(actual.output0)));
  EXPECT_TRUE(sameBits(std::vector<std::uint32_t>(actual.output1.size(), 0), bitsOf(actual.output1)));
  const float cutoff = referenceStoredParameter(model.effect, kCutoff);
  EXPECT_EQ(bitsOf(cutoff > 1.0f ? 1.0f : cutoff), bitsOf(plugin.handle().getParameter(kCutoff)))
      << "the Cutoff the LFO left in the program";
}

std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Engine, GoldenScenario, ::testing::ValuesIn(goldenScenarios()), scenarioName);

TEST(GoldenFiles, EveryFileBelongsToAScenario) {
  for (const GoldenData* data = kGoldenData; data->name; ++data) {
    bool known = false;
    for (const Scenario& scenario : goldenScenarios()) known = known || scenario.name == data->name;
    EXPECT_TRUE(known) << data->name << " is left over from a scenario that no longer exists";
  }
}

}  // namespace
