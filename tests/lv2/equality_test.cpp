// The LV2 plug-in against the VST 2 build's replacing output on channel 0,
// bit for bit, over the engine's scenarios and block plans from 1 to 4096
// samples. Program switches become what an LV2 host does for a preset:
// writing every port. An LV2 instance keeps its sample rate for life, so a
// scenario that changes the rate runs once at each of its rates instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/golden/plugin_target.h"
#include "tests/engine/golden/scenarios.h"
#include "tests/lv2/lilv_host.h"
#include "tests/sample_bits.h"

namespace {

// The LV2 plug-in as a scenario target: the host keeps each program's port
// values and writes them all on a switch.
class Lv2Target : public ScenarioTarget {
 public:
  Lv2Target(Lv2World& world, float rate) : instance(world, rate), programs(kNumPrograms, std::vector<float>(kNumParams)) {}
  bool loaded() const { return instance.loaded(); }

  void setParameter(std::int32_t index, float value) override {
    programs[std::size_t(current)][std::size_t(index)] = value;
    instance.setParameter(index, value);
  }
  void setProgram(std::int32_t program) override {
    current = program;
    for (std::int32_t i = 0; i < kNumParams; ++i) instance.setParameter(i, programs[std::size_t(program)][std::size_t(i)]);
  }
  void setSampleRate(float) override { ADD_FAILURE() << "an LV2 instance's rate is fixed"; }
  void process(float** inputs, float** outputs, std::int32_t count, bool replacing) override {
    EXPECT_TRUE(replacing);
    instance.run(inputs[0], outputs[0], static_cast<std::uint32_t>(count));
    std::fill(outputs[1], outputs[1] + count, 0.0f);
  }

 private:
  Lv2Instance instance;
  std::vector<std::vector<float>> programs;
  std::int32_t current = 0;
};

struct RatedScenario {
  Scenario scenario;
  float rate;
};

std::vector<RatedScenario> ratedScenarios() {
  std::vector<RatedScenario> all;
  for (const Scenario& scenario : goldenScenarios()) {
    std::set<float> rates = {44100.0f};
    Scenario fixedRate = scenario;
    std::erase_if(fixedRate.events, [&](const ScenarioEvent& e) {
      if (e.kind == EventKind::kSampleRate) rates.insert(e.value);
      return e.kind == EventKind::kSampleRate;
    });
    for (const float rate : rates) {
      all.push_back({fixedRate, rate});
      all.back().scenario.name += "-at-" + std::to_string(static_cast<int>(rate));
    }
  }
  return all;
}

void PrintTo(const RatedScenario& rated, std::ostream* out) { *out << rated.scenario.name; }

class Lv2Scenario : public ::testing::TestWithParam<RatedScenario> {};

TEST_P(Lv2Scenario, EqualsTheVst2ReplacingOutputOnChannel0) {
  const std::vector<std::vector<std::int32_t>> plans = {
      {1}, {64}, {4096}, {1, 0, 13, 256, 3, 1000, 64, 2, 511, 4096}};
  Lv2World world;
  ASSERT_NE(world.plugin(), nullptr);
  for (const std::vector<std::int32_t>& plan : plans) {
    SCOPED_TRACE("first block size " + std::to_string(plan.front()) + ", plan of " + std::to_string(plan.size()));
    PluginTarget vst2;
    ASSERT_EQ(vst2.failure(), "");
    vst2.setSampleRate(GetParam().rate);
    Lv2Target lv2(world, GetParam().rate);
    ASSERT_TRUE(lv2.loaded());
    const Rendering expected = renderScenario(GetParam().scenario, vst2, true, plan);
    const Rendering actual = renderScenario(GetParam().scenario, lv2, true, plan);
    EXPECT_TRUE(sameBits(bitsOf(expected.output0), bitsOf(actual.output0)));
  }
}

std::string scenarioName(const ::testing::TestParamInfo<RatedScenario>& info) {
  std::string name = info.param.scenario.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Engine, Lv2Scenario, ::testing::ValuesIn(ratedScenarios()), scenarioName);

}  // namespace
