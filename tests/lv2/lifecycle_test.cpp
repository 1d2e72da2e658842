// The instance as hosts really drive it: deactivated and activated again to
// start afresh (Audacity does so between the channels of a track), and given
// sessions and presets that were edited by hand or damaged.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/golden/scenarios.h"
#include "tests/host_float_flags.h"
#include "tests/lv2/lilv_host.h"
#include "tests/sample_bits.h"

namespace {

constexpr double kRate = 44100;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<float> render(Lv2Instance& instance, const std::vector<float>& input) {
  std::vector<float> output(input.size());
  for (std::size_t done = 0; done < input.size(); done += 256)
    instance.run(input.data() + done, output.data() + done,
                 static_cast<std::uint32_t>(std::min<std::size_t>(256, input.size() - done)));
  return output;
}

std::vector<float> tone(std::int32_t count, float gain) {
  std::vector<float> samples;
  for (std::int32_t i = 0; i < count; ++i) samples.push_back(gain * scenarioInput(InputShape::kTone, i));
  return samples;
}

struct Setting {
  std::int32_t index;
  float value;
};

void apply(Lv2Instance& instance, const std::vector<Setting>& settings) {
  for (const Setting& setting : settings) instance.setParameter(setting.index, setting.value);
}

void reactivate(Lv2Instance& instance) {
  lilv_instance_deactivate(instance.lilvInstance());
  lilv_instance_activate(instance.lilvInstance());
}

class Lv2Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(world.plugin(), nullptr); }
  Lv2World world;
};

// Every stage that keeps state in use: each filter at full resonance after a
// loud burst, the LFO moved and its trigger counting, the reducer holding,
// the equaliser and the smoothing ringing.
TEST_F(Lv2Lifecycle, AfterDeactivateAndActivateTheOutputIsAFreshInstancesBitForBit) {
  const struct {
    const char* name;
    std::vector<Setting> settings;
  } kCases[] = {
      {"resonator", {{kFilter, 0}, {kResonance, 1}}},
      {"fuse", {{kFilter, 0.5f}, {kResonance, 1}}},
      {"ladder", {{kFilter, 1}, {kResonance, 1}}},
      {"every stage, triggered square",
       {{kFilter, 1}, {kResonance, 0.9f}, {kLfoType, 1}, {kLfoFreq, 0.7f}, {kDetectVol, 0.2f}, {kDetectRel, 0.5f},
        {kRedOn, 1}, {kRed, 0.4f}, {kRedAmount, 0.6f}, {kEqOn, 1}, {kEqFreq, 0.3f}, {kIntOn, 1}, {kInterpol, 0.7f},
        {kMix, 0.8f}}},
  };
  const std::vector<float> burst = tone(3000, 4), silence(6000, 0.0f), after = tone(3000, 0.5f);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Lv2Instance used(world, kRate), fresh(world, kRate);
    apply(used, c.settings);
    apply(fresh, c.settings);
    render(used, burst);
    reactivate(used);
    EXPECT_TRUE(sameBits(bitsOf(render(fresh, silence)), bitsOf(render(used, silence))));
    EXPECT_TRUE(sameBits(bitsOf(render(fresh, after)), bitsOf(render(used, after))));
    EXPECT_EQ(bitsOf(fresh.currentCutoff()), bitsOf(used.currentCutoff()));
  }
}

// Audacity runs both channels of a stereo track through one instance, with
// a deactivate and an activate between them.
TEST_F(Lv2Lifecycle, IdenticalChannelsThroughOneReactivatedInstanceComeOutIdentical) {
  Lv2Instance instance(world, kRate);
  apply(instance, {{kResonance, 0.8f}, {kLfoFreq, 0.6f}});
  const std::vector<float> channel = tone(20000, 0.7f);
  const std::vector<float> left = render(instance, channel);
  reactivate(instance);
  EXPECT_TRUE(sameBits(bitsOf(left), bitsOf(render(instance, channel))));
}

// A session as lilv writes one, with the engine's Cutoff and the Cutoff
// port's value it was applied from as the state's two values. Turtle has
// no literal lilv reads as a float that is not finite: the Cutoff port is
// left out of the session for such a value, which the host set before.
std::string session(float cutoffPort, float heldCutoff, float heldPortValue) {
  const auto bits = [](float v) { return std::to_string(std::bit_cast<std::int32_t>(v)); };
  return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
         "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
         "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
         "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
         "<urn:morvel-test:session> a pset:Preset ;\n"
         "  lv2:appliesTo <urn:larkhollow:morvel> ;\n"
         "  lv2:port [ lv2:symbol \"lfo_freq\" ; pset:value \"0\"^^xsd:float ] ,\n"
         "    [ lv2:symbol \"resonance\" ; pset:value \"0.7\"^^xsd:float ]" +
         (std::isfinite(cutoffPort)
              ? " ,\n    [ lv2:symbol \"cutoff\" ; pset:value \"" + std::to_string(cutoffPort) + "\"^^xsd:float ]"
              : std::string()) +
         " ;\n"
         "  state:state [ <urn:larkhollow:morvel#heldCutoffBits> \"" + bits(heldCutoff) + "\"^^xsd:int ;\n"
         "    <urn:larkhollow:morvel#cutoffPortValueBits> \"" + bits(heldPortValue) + "\"^^xsd:int ] .\n";
}

// What a restore must sound like: a fresh instance whose record holds the
// Cutoff given, the other ports as the session has them.
std::vector<float> heard(Lv2World& world, float cutoff, const std::vector<float>& input) {
  Lv2Instance expected(world, kRate);
  apply(expected, {{kLfoFreq, 0}, {kResonance, 0.7f}, {kCutoff, cutoff}});
  return render(expected, input);
}

TEST_F(Lv2Lifecycle, ARestoredCutoffThatIsNotFiniteIsPassedOverAndAFiniteOneLimitedToThePortsRange) {
  const struct {
    float held;
    float expected;  // the Cutoff the record takes
  } kCases[] = {{0.3f, 0.3f}, {kNaN, 0.6f}, {kInf, 0.6f}, {-kInf, 0.6f}, {1e30f, 1}, {-5, 0}, {1.5f, 1}};
  const std::vector<float> input = tone(4000, 0.5f);
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "held Cutoff " << c.held);
    Lv2Instance reopened(world, kRate);
    ASSERT_TRUE(reopened.restoreState(session(0.6f, c.held, 0.6f)));
    const std::vector<float> output = render(reopened, input);
    EXPECT_EQ(reopened.currentCutoff(), c.expected);
    EXPECT_TRUE(sameBits(bitsOf(heard(world, c.expected, input)), bitsOf(output)));
    const std::string saved = reopened.saveState();
    EXPECT_EQ(saved.find(std::to_string(std::bit_cast<std::int32_t>(c.held))) != std::string::npos,
              c.held == c.expected)
        << "save should write back only what the record took\n"
        << saved;
  }
}

// A preset's or a session's port value out of the port's range is limited to
// it; one that is not finite leaves the record's value standing.
TEST_F(Lv2Lifecycle, APortValueARestoreSetsIsLimitedToThePortsRange) {
  const struct {
    float port;
    float expected;
  } kCases[] = {{-3, 0}, {7, 1}, {kNaN, 1}, {kInf, 1}, {-kInf, 1}};  // the record's Cutoff starts at 1
  const std::vector<float> input = tone(4000, 0.5f);
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "Cutoff port " << c.port);
    Lv2Instance reopened(world, kRate);
    reopened.setParameter(kCutoff, c.port);
    ASSERT_TRUE(reopened.restoreState(session(c.port, 0.3f, 0.2f)));
    const std::vector<float> output = render(reopened, input);
    EXPECT_EQ(reopened.currentCutoff(), c.expected);
    EXPECT_TRUE(sameBits(bitsOf(heard(world, c.expected, input)), bitsOf(output)));
  }
}

// A state value of the wrong type or size is ignored with the other: the
// port value stands.
TEST_F(Lv2Lifecycle, AStateOfTheWrongTypeIsIgnoredAsAWhole) {
  std::string text = session(0.6f, 0.3f, 0.6f);
  const std::string intType = "\"^^xsd:int ;";
  text.replace(text.find(intType), intType.size(), "\"^^xsd:long ;");
  Lv2Instance reopened(world, kRate);
  ASSERT_TRUE(reopened.restoreState(text));
  reopened.run(nullptr, nullptr, 0);
  EXPECT_EQ(reopened.currentCutoff(), 0.6f);
}

// The LFO at a hostile rate for one block, then stopped: the Cutoff it
// leaves is in range (at an infinite rate, the last one it reached before),
// the state saves it, and the filter still sounds.
TEST_F(Lv2Lifecycle, AHostileLfoFreqLeavesACutoffInRange) {
  for (const float hostile : {kInf, -kInf, kNaN, 1e30f}) {
    SCOPED_TRACE(::testing::Message() << "Lfo-Freq " << hostile);
    Lv2Instance instance(world, kRate);
    apply(instance, {{kLfoFreq, 0.5f}, {kResonance, 0.5f}});
    render(instance, tone(3000, 0.5f));
    const float before = instance.currentCutoff();
    instance.setParameter(kLfoFreq, hostile);
    render(instance, tone(256, 0.5f));
    instance.setParameter(kLfoFreq, 0);
    const std::vector<float> output = render(instance, tone(4000, 0.5f));
    const float left = instance.currentCutoff();
    EXPECT_TRUE(left >= 0 && left <= 1) << left;
    if (hostile != 1e30f) {  // 1e30 moves the sine's phase to finite places
      EXPECT_EQ(left, before);
    }
    EXPECT_NE(instance.saveState().find(std::to_string(std::bit_cast<std::int32_t>(left))), std::string::npos);
    float peak = 0;
    for (float sample : output) peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.05f);
  }
}

// A host thread with flags of its own around each run hears the same bits
// as one with the defaults, subnormal input included, and gets its flags
// back.
TEST_F(Lv2Lifecycle, HostFloatFlagsChangeNoBit) {
  std::vector<float> input = tone(4096, 0.5f);
  for (std::size_t i = 0; i < 1024; ++i) input[i] = std::numeric_limits<float>::denorm_min() * float(1 + i % 5);
  for (const HostFloatFlags& flags : hostFloatFlags()) {
    SCOPED_TRACE(flags.name);
    Lv2Instance plain(world, kRate), flagged(world, kRate);
    for (Lv2Instance* instance : {&plain, &flagged}) apply(*instance, {{kLfoType, 0.25f}, {kResonance, 0.8f}});
    const std::vector<float> expected = render(plain, input);
    std::vector<float> output(input.size());
    for (std::size_t done = 0; done < input.size(); done += 256) {
      const HostFloatFlagsScope scope(flags);
      flagged.run(input.data() + done, output.data() + done, 256);
      ASSERT_TRUE(scope.kept());
    }
    EXPECT_TRUE(sameBits(bitsOf(expected), bitsOf(output)));
  }
}

}  // namespace
