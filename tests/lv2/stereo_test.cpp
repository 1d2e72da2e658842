// The stereo plug-in through lilv: unlinked, each channel is the mono
// plug-in on that channel alone, bit for bit; linked, one trigger on the
// louder channel, one LFO and one glide move both channels' cutoffs, the
// right one's LFO the Phase port's degrees ahead.
#include <gtest/gtest.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/golden/scenarios.h"
#include "tests/lv2/lilv_host.h"
#include "tests/sample_bits.h"

namespace {

constexpr double kRate = 44100;

using Settings = std::vector<std::pair<std::int32_t, float>>;

std::vector<float> signal(InputShape shape, float gain, std::int32_t count, std::int32_t from = 0) {
  std::vector<float> samples;
  for (std::int32_t i = from; i < from + count; ++i) samples.push_back(gain * scenarioInput(shape, i));
  return samples;
}

void apply(Lv2Instance& instance, const Settings& settings) {
  for (const auto& [index, value] : settings) instance.setParameter(index, value);
}

// What one channel, or each of two, gave: its output and the Cutoff read
// back after each block.
struct Rendered {
  std::vector<float> output[2];
  std::vector<float> cutoffs[2];
};

// Blocks of changing sizes, as hosts give them, from 1 sample to 700.
std::uint32_t blockAt(std::size_t n) {
  constexpr std::uint32_t kPlan[] = {256, 1, 37, 700, 64, 3, 512};
  return kPlan[n % std::size(kPlan)];
}

Rendered renderMono(Lv2World& world, const Settings& settings, const std::vector<float>& input) {
  Lv2Instance instance(world, kRate);
  apply(instance, settings);
  Rendered r;
  r.output[0].resize(input.size());
  for (std::size_t done = 0, n = 0; done < input.size(); ++n) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(blockAt(n), input.size() - done));
    instance.run(input.data() + done, r.output[0].data() + done, count);
    r.cutoffs[0].push_back(instance.currentCutoff());
    done += count;
  }
  return r;
}

Rendered renderStereo(Lv2World& world, const Settings& settings, const std::vector<float> (&input)[2], float link,
                      float phase = 0) {
  Lv2Instance instance(world, kRate);
  apply(instance, settings);
  instance.setControl(lv2port::kLinkPort, link);
  instance.setControl(lv2port::kPhasePort, phase);
  Rendered r;
  for (auto& out : r.output) out.resize(input[0].size());
  for (std::size_t done = 0, n = 0; done < input[0].size(); ++n) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(blockAt(n), input[0].size() - done));
    instance.run({input[0].data() + done, input[1].data() + done},
                 {r.output[0].data() + done, r.output[1].data() + done}, count);
    r.cutoffs[0].push_back(instance.control(lv2port::currentCutoff(0)));
    r.cutoffs[1].push_back(instance.control(lv2port::currentCutoff(1)));
    done += count;
  }
  return r;
}

class StereoPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mono.plugin(), nullptr);
    ASSERT_NE(stereo.plugin(), nullptr) << "the bundle has no " << lv2port::kStereoPluginUri;
  }
  Lv2World mono;
  Lv2World stereo{Lv2World::bundlePath(), lv2port::kStereoPluginUri};
};

// Bursts on the left, and on the right quieter ones half their period
// later, so that each channel's trigger fires at its own times.
const Settings kTriggered = {{kDetectVol, 0.3f}, {kDetectRel, 0.005f}, {kLfoType, 0.25f}, {kLfoFreq, 0.4f},
                             {kMinFreq, 0.1f},   {kMaxFreq, 0.7f},    {kResonance, 0.6f}};

TEST_F(StereoPlugin, UnlinkedEachChannelIsTheMonoPluginOnItAlone) {
  const struct {
    const char* name;
    Settings settings;
  } cases[] = {{"triggered triangle, resonator", kTriggered},
               {"defaults", {}},
               {"fuse with reducer and equaliser",
                {{kFilter, 0.5f}, {kRedOn, 1}, {kRed, 0.4f}, {kEqOn, 1}, {kEqFreq, 0.3f}, {kDetectVol, 0.2f},
                 {kLfoType, 1.0f}, {kLfoFreq, 0.9f}}},
               {"ladder, sine, no smoothing", {{kFilter, 1.0f}, {kIntOn, 0}, {kDetectVol, 0.6f}, {kMix, 0.5f}}}};
  const std::vector<float> input[2] = {signal(InputShape::kBursts, 1.0f, 30000),
                                       signal(InputShape::kBursts, 0.6f, 30000, 500)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered both = renderStereo(stereo, c.settings, input, 0);
    for (int channel = 0; channel < 2; ++channel) {
      const Rendered alone = renderMono(mono, c.settings, input[channel]);
      EXPECT_TRUE(sameBits(bitsOf(alone.output[0]), bitsOf(both.output[channel]))) << "channel " << channel;
      EXPECT_TRUE(sameBits(bitsOf(alone.cutoffs[0]), bitsOf(both.cutoffs[channel]))) << "channel " << channel;
    }
  }
  // The channels' triggers did fire apart: their cutoffs part ways.
  const Rendered both = renderStereo(stereo, kTriggered, input, 0);
  EXPECT_NE(bitsOf(both.cutoffs[0]), bitsOf(both.cutoffs[1]));
}

// Linked, both channels' cutoffs are, block after block, those of a mono
// instance whose trigger hears max(|l|, |r|): one firing, on either channel,
// restarts both.
TEST_F(StereoPlugin, LinkedBothCutoffsFollowOneTriggerOnTheLouderChannel) {
  const std::vector<float> bursts = signal(InputShape::kBursts, 1.0f, 30000);
  const std::vector<float> quiet = signal(InputShape::kTone, 0.1f, 30000);
  const struct {
    const char* name;
    std::vector<float> input[2];
  } cases[] = {{"bursts on the left", {bursts, quiet}}, {"bursts on the right", {quiet, bursts}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> louder(bursts.size());
    for (std::size_t i = 0; i < louder.size(); ++i) louder[i] = std::max(std::fabs(c.input[0][i]), std::fabs(c.input[1][i]));
    const Rendered linked = renderStereo(stereo, kTriggered, c.input, 1);
    const Rendered oneTrigger = renderMono(mono, kTriggered, louder);
    EXPECT_TRUE(sameBits(bitsOf(oneTrigger.cutoffs[0]), bitsOf(linked.cutoffs[0])));
    EXPECT_TRUE(sameBits(bitsOf(linked.cutoffs[0]), bitsOf(linked.cutoffs[1])));
    // Each channel keeps its own filter: the outputs differ as the inputs do.
    EXPECT_NE(bitsOf(linked.output[0]), bitsOf(linked.output[1]));
  }
}

// A link switched on mid-stream: the right channel takes over the left
// one's trigger, LFO and glide at once.
TEST_F(StereoPlugin, LinkingMidStreamJoinsTheRightChannelToTheLeftsSweep) {
  const std::vector<float> input[2] = {signal(InputShape::kBursts, 1.0f, 8000),
                                       signal(InputShape::kBursts, 0.6f, 8000, 500)};
  Lv2Instance instance(stereo, kRate);
  apply(instance, kTriggered);
  instance.setControl(lv2port::kLinkPort, 0);
  std::vector<float> out[2] = {std::vector<float>(8000), std::vector<float>(8000)};
  for (std::uint32_t done = 0; done < 8000; done += 500) {
    if (done == 4000) instance.setControl(lv2port::kLinkPort, 1);
    instance.run({input[0].data() + done, input[1].data() + done}, {out[0].data() + done, out[1].data() + done}, 500);
    const float left = instance.control(lv2port::currentCutoff(0)), right = instance.control(lv2port::currentCutoff(1));
    if (done == 3500) {
      EXPECT_NE(left, right) << "unlinked, the channels should sweep apart here";
    }
    if (done >= 4000) {
      EXPECT_EQ(bitsOf(left), bitsOf(right)) << "at " << done;
    }
  }
}

// The right channel's LFO runs Phase degrees of its cycle ahead: at 180 a
// sine, triangle or square sweep is the left one mirrored about the middle
// of the range, at 90 it is the left one a quarter cycle later, at 0 the
// same.
TEST_F(StereoPlugin, PhaseMovesTheRightChannelsSweepAheadOfTheLeft) {
  constexpr float kMin = 0.2f, kMax = 0.8f;
  const auto run = [&](float lfoType, float lfoFreq, float phase, std::int32_t count) {
    const std::vector<float> input[2] = {signal(InputShape::kTone, 0.5f, count), signal(InputShape::kTone, 0.5f, count)};
    Lv2Instance instance(stereo, kRate);
    apply(instance, {{kDetectVol, 1}, {kLfoType, lfoType}, {kLfoFreq, lfoFreq}, {kMinFreq, kMin}, {kMaxFreq, kMax}});
    instance.setControl(lv2port::kPhasePort, phase);
    Rendered r;
    std::vector<float> out[2] = {std::vector<float>(1), std::vector<float>(1)};
    for (std::int32_t i = 0; i < count; ++i) {
      instance.run({&input[0][i], &input[1][i]}, {out[0].data(), out[1].data()}, 1);
      r.cutoffs[0].push_back(instance.control(lv2port::currentCutoff(0)));
      r.cutoffs[1].push_back(instance.control(lv2port::currentCutoff(1)));
    }
    return r;
  };
  const struct {
    const char* name;
    float lfoType, lfoFreq;
  } mirrored[] = {{"sine", 0, 1}, {"triangle", 0.25f, 0.05f}, {"square", 1, 0.05f}};
  for (const auto& c : mirrored) {
    SCOPED_TRACE(c.name);
    const Rendered r = run(c.lfoType, c.lfoFreq, 180, 16000);
    double worst = 0;
    for (std::size_t i = 100; i < r.cutoffs[0].size(); ++i)
      worst = std::max(worst, std::fabs(double(r.cutoffs[0][i]) + r.cutoffs[1][i] - (kMin + kMax)));
    EXPECT_LT(worst, 1e-5);
    EXPECT_TRUE(sameBits(bitsOf(run(c.lfoType, c.lfoFreq, 0, 3000).cutoffs[0]), bitsOf(run(c.lfoType, c.lfoFreq, 0, 3000).cutoffs[1])));
  }
  // The sine's cycle at Lfo-Freq 1 is 2 pi / 0.001 samples, give or take the
  // float phase's own rounding of its steps (a few parts in 10^4).
  const Rendered quarter = run(0, 1, 90, 16000);
  const double cycle = 6.283185307179586 / 0.001;
  double worst = 0;
  for (std::size_t i = 0; i + 1571 < quarter.cutoffs[0].size(); ++i) {
    const double later = cycle / 4 + double(i), at = std::floor(later), frac = later - at;
    const double left = quarter.cutoffs[0][std::size_t(at)] * (1 - frac) + quarter.cutoffs[0][std::size_t(at) + 1] * frac;
    worst = std::max(worst, std::fabs(left - quarter.cutoffs[1][i]));
  }
  EXPECT_LT(worst, 1e-3);
}

// The factory presets list the stereo plug-in too, and set only the
// parameters: the link, the phase and the sync keep the values they had.
TEST_F(StereoPlugin, FactoryPresetsApplyAndLeaveTheExtraPortsAsTheyWere) {
  LilvNode* presetClass = stereo.uri(LV2_PRESETS__Preset);
  LilvNodes* presets = lilv_plugin_get_related(stereo.plugin(), presetClass);
  EXPECT_EQ(lilv_nodes_size(presets), 40u);
  lilv_nodes_free(presets);
  lilv_node_free(presetClass);

  Lv2Instance instance(stereo, kRate);
  const std::pair<lv2port::Port, float> extras[] = {
      {lv2port::kLinkPort, 0}, {lv2port::kPhasePort, 90}, {lv2port::kSyncPort, 1}, {lv2port::kDivisionPort, 0.25f}};
  for (const auto& [port, value] : extras) instance.setControl(port, value);
  instance.setParameter(kResonance, 0.123f);
  ASSERT_TRUE(instance.applyPreset("urn:larkhollow:morvel:preset:static-low-pass"));
  EXPECT_NE(instance.control(lv2port::parameter(kResonance)), 0.123f) << "the preset did not apply";
  for (const auto& [port, value] : extras) EXPECT_EQ(instance.control(port), value) << lv2port::symbolOf(lv2port::kStereo, port);
}

// A session keeps each channel's Cutoff where its own LFO stopped it, and
// the link, phase and sync settings.
TEST_F(StereoPlugin, AReopenedSessionKeepsEachChannelsCutoffAndTheExtraPorts) {
  const std::vector<float> input[2] = {signal(InputShape::kBursts, 1.0f, 8000),
                                       signal(InputShape::kBursts, 0.6f, 8000, 500)};
  std::vector<float> out[2] = {std::vector<float>(8000), std::vector<float>(8000)};
  Lv2Instance session(stereo, kRate);
  apply(session, kTriggered);
  const std::pair<lv2port::Port, float> extras[] = {
      {lv2port::kLinkPort, 0}, {lv2port::kPhasePort, 45}, {lv2port::kSyncPort, 1}, {lv2port::kDivisionPort, 0.375f}};
  for (const auto& [port, value] : extras) session.setControl(port, value);
  session.run({input[0].data(), input[1].data()}, {out[0].data(), out[1].data()}, 7000);
  session.setParameter(kLfoFreq, 0);
  session.run({input[0].data() + 7000, input[1].data() + 7000}, {out[0].data(), out[1].data()}, 1000);
  const float left = session.control(lv2port::currentCutoff(0)), right = session.control(lv2port::currentCutoff(1));
  ASSERT_NE(left, right) << "the channels' LFOs should have stopped apart";

  Lv2Instance reopened(stereo, kRate);
  ASSERT_TRUE(reopened.restoreState(session.saveState()));
  reopened.run({input[0].data(), input[1].data()}, {out[0].data(), out[1].data()}, 0);
  EXPECT_EQ(bitsOf(reopened.control(lv2port::currentCutoff(0))), bitsOf(left));
  EXPECT_EQ(bitsOf(reopened.control(lv2port::currentCutoff(1))), bitsOf(right));
  for (const auto& [port, value] : extras) EXPECT_EQ(reopened.control(port), value) << lv2port::symbolOf(lv2port::kStereo, port);
}

}  // namespace
