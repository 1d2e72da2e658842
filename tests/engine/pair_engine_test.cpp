// Two engines run as a pair against the same two engines run one after the
// other, bit for bit: linked (one detection signal, the second channel's
// modulation taken from the first), with the second LFO read ahead (its
// trigger and LFO phase taken from the first), driven
// from outside, unlinked (the sweep worked out once in the chunks where the
// two triggers fire alike), and with the two records on different filters;
// with the dither drawn once for both, or not where the two stand apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "params/parameters.h"
#include "tests/engine/golden/scenarios.h"
#include "tests/engine/lane_builds.h"
#include "tests/sample_bits.h"

namespace {

struct Channel : FilterStateOwner {
  AudioEngine engine;
  AutoFilterProgram program;
  std::vector<float> output;
  std::vector<float> cutoffs;  // the record's Cutoff after each block
  void clearFilterState() override { engine.clearFilterState(); }
};

using Settings = std::vector<std::pair<std::int32_t, float>>;

struct PairCase {
  const char* name;
  Settings settings;
  bool linked;
  float secondOffset;  // degrees the second LFO reads ahead
  double drivenIncrement;  // 0: the LFO runs from Lfo-Freq
  float secondFilter;      // below 0: as the first
  std::int32_t secondLead = 0;  // samples the second runs alone first, its dither then on another draw
  float secondGain = 1;  // the second channel's input scaled
  std::int32_t quietFrom = 1 << 30;  // both inputs silent from this sample on
};

constexpr std::int32_t kLength = 12000;

// Both channels over the blocks; `paired` runs them through processPair.
void render(Channel (&channels)[2], const PairCase& c, bool paired) {
  std::vector<float> input[2], louder(kLength);
  for (int ch = 0; ch < 2; ++ch)
    for (std::int32_t i = 0; i < kLength; ++i)
      input[ch].push_back(i >= c.quietFrom ? 0
                                           : scenarioInput(ch ? InputShape::kGapped : InputShape::kBursts, i + 300 * ch) *
                                                 (ch ? 0.7f * c.secondGain : 1));
  for (std::int32_t i = 0; i < kLength; ++i) louder[i] = std::max(std::fabs(input[0][i]), std::fabs(input[1][i]));
  for (int ch = 0; ch < 2; ++ch) {
    for (const auto& [index, value] : c.settings) channels[ch].program.*kParameters[index].field = value;
    channels[ch].output.assign(kLength, 0);
    if (c.drivenIncrement > 0) {
      channels[ch].engine.driveLfo(c.drivenIncrement);
      channels[ch].engine.setLfoPhase(90);
    }
  }
  if (c.secondFilter >= 0) channels[1].program.filter = c.secondFilter;
  channels[1].engine.setLfoPhaseOffset(c.secondOffset);
  std::vector<float> spare(kLength);
  if (c.secondLead > 0) {
    std::vector<float> lead(c.secondLead);
    channels[1].engine.process(channels[1].program, {input[1].data(), lead.data(), spare.data(), c.secondLead}, true,
                               44100, channels[1]);
  }
  constexpr std::int32_t kPlan[] = {256, 1, 37, 700, 64, 3, 512, 255};
  const float* detection = c.linked ? louder.data() : nullptr;
  for (std::int32_t done = 0, n = 0; done < kLength; ++n) {
    const std::int32_t count = std::min(kPlan[n % std::size(kPlan)], kLength - done);
    const BlockBuffers buffers[2] = {{input[0].data() + done, channels[0].output.data() + done, spare.data(), count},
                                     {input[1].data() + done, channels[1].output.data() + done, spare.data(), count}};
    const float* at = detection ? detection + done : nullptr;
    if (paired) {
      AudioEngine::processPair(channels[0].engine, {channels[0].program, buffers[0], channels[0], at},
                               channels[1].engine, {channels[1].program, buffers[1], channels[1], at}, true, 44100);
    } else {
      for (int ch = 0; ch < 2; ++ch)
        channels[ch].engine.process(channels[ch].program, buffers[ch], true, 44100, channels[ch], at);
    }
    for (Channel& ch : channels) ch.cutoffs.push_back(ch.program.cutoff);
    done += count;
  }
}

// The samples of a channel where the filter restarted: with the stages
// off and Mix at 1, a filter fed a huge input puts out the dither alone
// (below 1e-6) only where it handed on 0.
int restartsIn(const std::vector<float>& output) {
  return int(std::count_if(output.begin(), output.end(), [](float s) { return std::fabs(s) < 1e-6f; }));
}

void runPairCases() {
  const Settings sweep = {{kDetectVol, 0.3f}, {kDetectRel, 0.01f}, {kLfoFreq, 0.5f}, {kMinFreq, 0.1f}, {kMaxFreq, 0.9f}};
  Settings fuse = sweep, ladder = sweep, standing = sweep, overflowing = sweep, resonant = sweep, free = sweep;
  free.insert(free.end(), {{kDetectVol, 1}});  // neither trigger fires
  fuse.insert(fuse.end(), {{kFilter, 0.5f}, {kRedOn, 1}, {kRed, 0.3f}, {kEqOn, 1}, {kEqFreq, 0.4f}, {kLfoType, 0.75f}});
  ladder.insert(ladder.end(), {{kFilter, 1}, {kIntOn, 0}, {kLfoType, 0.25f}, {kResonance, 0.9f}});
  standing.insert(standing.end(), {{kLfoFreq, 0}, {kCutoff, 0.3f}});
  overflowing.insert(overflowing.end(), {{kRedAmount, 3e38f}, {kInterpol, 3e38f}});  // the stages overflow
  // The resonator's own recursion overflows at the peaks of a second
  // channel fed 3e38 times louder, and restarts there.
  resonant.insert(resonant.end(), {{kResonance, 1}, {kRedOn, 0}, {kIntOn, 0}, {kMix, 1}});
  const PairCase cases[] = {
      {"linked, the resonator", sweep, true, 0, 0, -1},
      {"linked, the fuse with every stage", fuse, true, 0, 0, -1},
      {"linked, the ladder", ladder, true, 0, 0, -1},
      {"linked, a standing cutoff", standing, true, 0, 0, -1},
      {"linked, driven", sweep, true, 0, 0.0123, -1},
      {"linked, the second LFO 90 degrees ahead", sweep, true, 90, 0, -1},
      {"linked, the second triangle 120 degrees ahead", ladder, true, 120, 0, -1},
      {"linked, driven, the second LFO 180 degrees ahead", sweep, true, 180, 0.0123, -1},
      {"unlinked", fuse, false, 0, 0, -1},
      {"unlinked, the resonator", sweep, false, 0, 0, -1},
      {"unlinked, neither trigger fires", free, false, 0, 0, -1},
      {"unlinked, the triggers fire apart, then neither", sweep, false, 0, 0, -1, 0, 1, 3000},
      {"unlinked, driven", sweep, false, 0, 0.0123, -1},
      {"the second on another filter", sweep, true, 0, 0, 1},
      {"linked, the second's dither a draw ahead", sweep, true, 0, 0, -1, 5},
      {"unlinked, the second's dither a draw ahead", fuse, false, 0, 0, -1, 5},
      {"linked, the stages run sample by sample", overflowing, true, 0, 0, -1},
      {"linked, the second channel's resonator restarts", resonant, true, 0, 0, -1, 0, 3e38f},
      {"unlinked, the second channel's resonator restarts", resonant, false, 0, 0, -1, 0, 3e38f},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    Channel apart[2], paired[2];
    render(apart, c, false);
    render(paired, c, true);
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_TRUE(sameBits(bitsOf(apart[ch].output), bitsOf(paired[ch].output))) << "channel " << ch;
      EXPECT_TRUE(sameBits(bitsOf(apart[ch].cutoffs), bitsOf(paired[ch].cutoffs))) << "channel " << ch;
    }
    // Where the LFO runs, the case did move the sweep.
    const std::set<float> reached(apart[0].cutoffs.begin(), apart[0].cutoffs.end());
    if (apart[0].program.lfoFreq > 0) {
      EXPECT_GT(reached.size(), 2u);
    }
    if (c.secondGain > 1) {
      EXPECT_GT(restartsIn(apart[1].output), 0);
      EXPECT_EQ(restartsIn(apart[0].output), 0);
    }
  }
}

TEST(EnginePair, RunsBitForBitAsTheTwoEnginesOneAfterTheOther) { inEachLaneBuild(runPairCases); }

}  // namespace
