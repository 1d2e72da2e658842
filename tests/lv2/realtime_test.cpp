// run() under the validator's real-time interposer (preloaded): no
// allocation, lock, wait or system call at any block size, on port changes,
// after a preset or session restore, in stereo and while synced.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/time/time.h>

#include <vector>

#include "tests/lv2/lilv_host.h"
#include "tests/validate/rt_probe.h"

namespace {

TEST(Lv2Realtime, RunCallsNothingTheAudioThreadMustNot) {
  const RtProbe probe;
  ASSERT_TRUE(probe.available()) << RtProbe::howToEnable();
  Lv2World world;
  ASSERT_NE(world.plugin(), nullptr);
  Lv2Instance instance(world, 48000);
  ASSERT_TRUE(instance.loaded());
  Lv2Instance source(world, 48000);
  const std::string session = source.saveState();
  std::vector<float> input(4096, 0.25f), output(4096);
  const std::uint32_t blocks[] = {1, 7, 64, 256, 257, 1000, 4096, 0};
  for (int round = 0; round < 3; ++round) {
    if (round == 1) {
      ASSERT_TRUE(instance.applyPreset("urn:larkhollow:morvel:preset:glitch-machine"));
    }
    if (round == 2) {
      ASSERT_TRUE(instance.restoreState(session));
    }
    for (const std::uint32_t block : blocks) {
      instance.setParameter(kFilter, static_cast<float>(block % 3) * 0.5f);
      instance.setParameter(kCutoff, static_cast<float>(block % 5) * 0.2f);
      probe.reset();
      probe.enter();
      instance.run(input.data(), output.data(), block);
      probe.leave();
      EXPECT_EQ(probe.total(), 0u) << "block " << block << ": " << describeCounts(probe.counted());
    }
  }
}

// The stereo plug-in, linked with a phase and unlinked, with its LFO synced
// to a transport whose positions arrive at the block's start and within it.
TEST(Lv2Realtime, StereoAndTempoSyncCallNothingTheAudioThreadMustNot) {
  const RtProbe probe;
  ASSERT_TRUE(probe.available()) << RtProbe::howToEnable();
  Lv2World world(Lv2World::bundlePath(), lv2port::kStereoPluginUri);
  ASSERT_NE(world.plugin(), nullptr);
  Lv2Instance instance(world, 48000);
  ASSERT_TRUE(instance.loaded());
  std::vector<float> left(4096, 0.25f), right(4096, -0.5f), outLeft(4096), outRight(4096);
  const std::vector<PositionProperty> position = {{LV2_TIME__beatsPerMinute, 120, LV2_ATOM__Float},
                                                  {LV2_TIME__speed, 1, LV2_ATOM__Float},
                                                  {LV2_TIME__bar, 3, LV2_ATOM__Long},
                                                  {LV2_TIME__barBeat, 1.5, LV2_ATOM__Double}};
  const std::uint32_t blocks[] = {1, 7, 256, 1000, 4096};
  for (const float link : {1.0f, 0.0f})
    for (const std::uint32_t block : blocks) {
      instance.setControl(lv2port::kLinkPort, link);
      instance.setControl(lv2port::kPhasePort, 90);
      instance.setControl(lv2port::kSyncPort, 1);
      instance.sendPosition(0, position);
      instance.sendPosition(block / 2, position);
      probe.reset();
      probe.enter();
      instance.run({left.data(), right.data()}, {outLeft.data(), outRight.data()}, block);
      probe.leave();
      EXPECT_EQ(probe.total(), 0u) << "link " << link << ", block " << block << ": " << describeCounts(probe.counted());
    }
}

}  // namespace
