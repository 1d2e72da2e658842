// Reopening a session and loading a preset as lilv hosts do. The ports hold
// every setting but one: while the LFO runs it writes the engine's Cutoff,
// and when it stops that Cutoff stays where the LFO left it, away from the
// Cutoff port's value. A VST 2 host saves and restores that Cutoff through
// getParameter; here the plug-in's state carries it.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "tests/engine/golden/scenarios.h"
#include "tests/lv2/lilv_host.h"
#include "tests/sample_bits.h"

namespace {

constexpr double kRate = 44100;
constexpr char kStaticLowPass[] = "urn:larkhollow:morvel:preset:static-low-pass";

std::vector<float> tone(std::int32_t from, std::int32_t count) {
  std::vector<float> samples;
  for (std::int32_t i = from; i < from + count; ++i) samples.push_back(scenarioInput(InputShape::kTone, i));
  return samples;
}

std::vector<float> render(Lv2Instance& instance, std::int32_t from, std::int32_t count) {
  const std::vector<float> input = tone(from, count);
  std::vector<float> output(input.size());
  for (std::int32_t done = 0; done < count; done += 512)
    instance.run(input.data() + done, output.data() + done, static_cast<std::uint32_t>(std::min(512, count - done)));
  return output;
}

// The LFO sweeps a narrow, low range, then stops and leaves the Cutoff at a
// value that takes all nine digits to write.
void sweepThenStop(Lv2Instance& instance) {
  instance.setParameter(kMinFreq, 0.001f);
  instance.setParameter(kMaxFreq, 0.0013f);
  render(instance, 0, 3000);
  instance.setParameter(kLfoFreq, 0);
  render(instance, 3000, 1000);
}

class Lv2State : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(world.plugin(), nullptr); }
  Lv2World world;
};

TEST_F(Lv2State, AReopenedSessionSoundsLikeAFreshInstanceSetAsAVst2HostWouldRestoreIt) {
  Lv2Instance session(world, kRate);
  sweepThenStop(session);
  const float heldCutoff = session.currentCutoff();
  ASSERT_NE(heldCutoff, session.control(lv2port::parameter(kCutoff)));
  const std::string saved = session.saveState();
  ASSERT_FALSE(saved.empty());

  Lv2Instance reopened(world, kRate);
  ASSERT_TRUE(reopened.restoreState(saved));
  reopened.run(nullptr, nullptr, 0);
  EXPECT_EQ(bitsOf(reopened.currentCutoff()), bitsOf(heldCutoff)) << saved;

  // What getParameter and setParameter carry across a VST 2 reopen: the
  // ports' values with the Cutoff the engine held.
  Lv2Instance fresh(world, kRate);
  for (std::int32_t i = 0; i < kNumParams; ++i) fresh.setParameter(i, session.control(lv2port::parameter(i)));
  fresh.setParameter(kCutoff, heldCutoff);
  Lv2Instance portsOnly(world, kRate);
  for (std::int32_t i = 0; i < kNumParams; ++i) portsOnly.setParameter(i, session.control(lv2port::parameter(i)));

  const std::vector<float> expected = render(fresh, 4000, 3000);
  EXPECT_TRUE(sameBits(bitsOf(expected), bitsOf(render(reopened, 4000, 3000))));
  EXPECT_FALSE(sameBits(bitsOf(expected), bitsOf(render(portsOnly, 4000, 3000))))
      << "the ports alone should not restore the Cutoff the LFO left";
}

TEST_F(Lv2State, AfterARestoreTheCutoffPortStillMovesTheCutoff) {
  Lv2Instance session(world, kRate);
  sweepThenStop(session);
  Lv2Instance reopened(world, kRate);
  ASSERT_TRUE(reopened.restoreState(session.saveState()));
  reopened.run(nullptr, nullptr, 0);
  reopened.setParameter(kCutoff, 0.125f);
  reopened.run(nullptr, nullptr, 0);
  EXPECT_EQ(reopened.currentCutoff(), 0.125f);
}

// A preset is a program switch: every value it holds is applied, also a
// Cutoff equal to what the port already held while the LFO moved the engine's.
TEST_F(Lv2State, APresetAppliesEveryValueItHolds) {
  Lv2Instance instance(world, kRate);
  instance.setParameter(kCutoff, 0.3f);
  render(instance, 0, 2000);
  ASSERT_NE(instance.currentCutoff(), 0.3f) << "the default program's LFO should have moved the Cutoff";
  ASSERT_TRUE(instance.applyPreset(kStaticLowPass));
  ASSERT_EQ(instance.control(lv2port::parameter(kCutoff)), 0.3f);
  ASSERT_EQ(instance.control(lv2port::parameter(kLfoFreq)), 0.0f);
  instance.run(nullptr, nullptr, 0);
  EXPECT_EQ(instance.currentCutoff(), 0.3f);
}

}  // namespace
