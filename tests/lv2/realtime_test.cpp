// run() under the validator's real-time interposer (preloaded): no
// allocation, lock, wait or system call at any block size, on port changes
// or after a preset or session restore.
#include <gtest/gtest.h>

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

}  // namespace
