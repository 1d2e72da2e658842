// The block driver and the output stage as a host drives them: both
// processing modes, the dry/wet mix, the output channels and buffer layouts,
// and the sample rates the level trigger counts with.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "params/parameters.h"
#include "tests/abi/loaded_plugin.h"
#include "tests/host_float_flags.h"
#include "tests/trigger_probe.h"

namespace {

constexpr int kFrames = 300;

// Two channels in, two out; processed through the descriptor.
struct Buffers {
  explicit Buffers(int frames, float fill1 = 0.0f)
      : in0(frames), in1(frames, 0.25f), out0(frames), out1(frames, fill1) {
    for (int i = 0; i < frames; ++i) in0[i] = 0.8f * static_cast<float>((i * 37) % 101 - 50) / 50.0f;
  }
  float** inputs() {
    ins[0] = in0.data();
    ins[1] = in1.data();
    return ins;
  }
  float** outputs() {
    outs[0] = out0.data();
    outs[1] = out1.data();
    return outs;
  }
  std::vector<float> in0, in1, out0, out1;
  float* ins[2] = {};
  float* outs[2] = {};
};

// The dither of replacing mode: the classic 15-bit generator, scaled below 4e-7.
struct ExpectedNoise {
  std::uint32_t state = 1;
  double next() {
    state = state * 214013u + 2531011u;
    return static_cast<double>((state >> 16) & 0x7FFF) / 32767 * double(4.0e-7f);
  }
};

class Processing : public LoadedPlugin {
 protected:
  std::vector<float> wetOnly(EffectHandle e, Buffers& b) {
    e.setParameter(kMix, 1.0f);
    std::fill(b.out0.begin(), b.out0.end(), 0.0f);
    e.process(b.inputs(), b.outputs(), static_cast<VstInt32>(b.in0.size()));
    return b.out0;
  }
};

TEST_F(Processing, ReplacingWithDryMixIsTheInputPlusTheDither) {
  effect.setParameter(kMix, 0.0f);
  Buffers b(kFrames, 7.0f);
  effect.processReplacing(b.inputs(), b.outputs(), kFrames);
  ExpectedNoise noise;
  for (int i = 0; i < kFrames; ++i) {
    const auto expected = static_cast<float>(double(b.in0[i]) + noise.next());
    ASSERT_EQ(b.out0[i], expected) << i;
    ASSERT_EQ(b.out1[i], 0.0f) << i;
  }
}

TEST_F(Processing, DitherStaysBelowItsScale) {
  Buffers b(kFrames);
  std::fill(b.in0.begin(), b.in0.end(), 0.0f);
  effect.setParameter(kMix, 0.0f);
  effect.processReplacing(b.inputs(), b.outputs(), kFrames);
  for (float sample : b.out0) {
    EXPECT_GE(sample, 0.0f);
    EXPECT_LE(sample, 4.0e-7f);
  }
}

TEST_F(Processing, AccumulatingAddsTheWetSignalAndLeavesChannelOne) {
  EffectHandle fresh = createExtra();
  Buffers reference(kFrames);
  const std::vector<float> wet = wetOnly(fresh, reference);

  Buffers b(kFrames, 7.0f);
  for (int i = 0; i < kFrames; ++i) b.out0[i] = 0.01f * static_cast<float>(i);
  const std::vector<float> held = b.out0;
  effect.setParameter(kMix, 1.0f);
  effect.process(b.inputs(), b.outputs(), kFrames);
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_EQ(b.out0[i], static_cast<float>(double(wet[i]) + held[i])) << i;
    ASSERT_EQ(b.out1[i], 7.0f) << i;
  }
}

TEST_F(Processing, SilentInputIsNotSilentWhenReplacing) {
  Buffers b(kFrames);
  std::fill(b.in0.begin(), b.in0.end(), 0.0f);
  effect.processReplacing(b.inputs(), b.outputs(), kFrames);
  double energy = 0;
  for (float sample : b.out0) energy += std::abs(sample);
  EXPECT_GT(energy, 0.0);
  EXPECT_NE(b.out0.back(), 0.0f);
}

TEST_F(Processing, WetSignalIsClippedToFullScale) {
  Buffers b(kFrames);
  for (int i = 0; i < kFrames; ++i) b.in0[i] = (i / 20) % 2 ? 40.0f : -40.0f;
  effect.setParameter(kLfoFreq, 0.0f);
  const std::vector<float> wet = wetOnly(effect, b);
  float peak = 0;
  for (float sample : wet) peak = std::max(peak, std::abs(sample));
  EXPECT_EQ(peak, 1.0f);
}

TEST_F(Processing, DryInputBeyondFullScaleIsOnlyScaled) {
  Buffers b(kFrames);
  std::fill(b.in0.begin(), b.in0.end(), 3.0f);
  effect.setParameter(kMix, 0.5f);
  std::fill(b.out0.begin(), b.out0.end(), 0.0f);
  effect.process(b.inputs(), b.outputs(), kFrames);
  EXPECT_EQ(b.out0.back(), 2.0f);  // 0.5 x 3 dry plus 0.5 x the clipped wet 1
}

TEST_F(Processing, EmptyBlocksChangeNothing) {
  EffectHandle reference = createExtra();
  Buffers a(kFrames), b(kFrames);
  for (VstInt32 count : {0, -5}) {
    effect.processReplacing(a.inputs(), a.outputs(), count);
    effect.process(a.inputs(), a.outputs(), count);
  }
  EXPECT_EQ(effect.getParameter(kCutoff), 1.0f);
  // An empty replacing block leaves the next call accumulating, from the same state.
  std::fill(a.out0.begin(), a.out0.end(), 0.0f);
  std::fill(b.out0.begin(), b.out0.end(), 0.0f);
  effect.processReplacing(a.inputs(), a.outputs(), 0);
  effect.process(a.inputs(), a.outputs(), kFrames);
  reference.process(b.inputs(), b.outputs(), kFrames);
  EXPECT_EQ(a.out0, b.out0);
}

TEST_F(Processing, InputChannelOneIsIgnored) {
  EffectHandle other = createExtra();
  Buffers a(kFrames), b(kFrames);
  for (int i = 0; i < kFrames; ++i) b.in1[i] = static_cast<float>(i % 3) - 1.0f;
  effect.processReplacing(a.inputs(), a.outputs(), kFrames);
  other.processReplacing(b.inputs(), b.outputs(), kFrames);
  EXPECT_EQ(a.out0, b.out0);
  EXPECT_EQ(effect.getParameter(kCutoff), other.getParameter(kCutoff));
}

TEST_F(Processing, InPlaceEqualsSeparateBuffers) {
  EffectHandle other = createExtra();
  Buffers separate(kFrames), inPlace(kFrames);
  for (EffectHandle e : {effect, other}) {
    e.setParameter(kFilter, 0.6f);
    e.setParameter(kResonance, 0.7f);
  }
  effect.processReplacing(separate.inputs(), separate.outputs(), kFrames);
  float* outs[2] = {inPlace.in0.data(), inPlace.out1.data()};
  other.processReplacing(inPlace.inputs(), outs, kFrames);
  EXPECT_EQ(separate.out0, inPlace.in0);
}

// A host that hands one buffer for both outputs hears channel 0, and one
// whose input is also that buffer hears the same.
TEST_F(Processing, OneBufferForBothOutputsKeepsChannelZero) {
  EffectHandle aliased = createExtra(), everyAliased = createExtra();
  for (EffectHandle e : {effect, aliased, everyAliased}) {
    e.setParameter(kFilter, 0.6f);
    e.setParameter(kResonance, 0.7f);
  }
  Buffers separate(kFrames), shared(kFrames), all(kFrames);
  effect.processReplacing(separate.inputs(), separate.outputs(), kFrames);
  float* sharedOuts[2] = {shared.out0.data(), shared.out0.data()};
  aliased.processReplacing(shared.inputs(), sharedOuts, kFrames);
  EXPECT_EQ(separate.out0, shared.out0);
  float* allOuts[2] = {all.in0.data(), all.in0.data()};
  everyAliased.processReplacing(all.inputs(), allOuts, kFrames);
  EXPECT_EQ(separate.out0, all.in0);
}

// Mix, Cutoff and Lfo-Freq set to values that are not finite, for one block,
// then back: the output stays finite, a Mix that is not finite plays as the
// last finite one did, and the Cutoff read back is finite and in range.
TEST_F(Processing, ValuesThatAreNotFiniteNeverReachTheOutput) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    VstInt32 index;
    float hostile, after;
  } kCases[] = {{kMix, nan, 0.4f}, {kMix, inf, 0.4f}, {kMix, -inf, 0.4f}, {kLfoFreq, inf, 0},
                {kLfoFreq, nan, 0}, {kCutoff, nan, nan}, {kCutoff, -inf, -inf}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << kParameters[c.index].name << " " << c.hostile << " then " << c.after);
    EffectHandle hostile = createExtra(), twin = createExtra();
    for (EffectHandle e : {hostile, twin}) {
      e.setParameter(kMix, 0.4f);
      e.setParameter(kResonance, 0.6f);
    }
    Buffers warm(kFrames), warmTwin(kFrames);
    hostile.processReplacing(warm.inputs(), warm.outputs(), kFrames);
    twin.processReplacing(warmTwin.inputs(), warmTwin.outputs(), kFrames);
    hostile.setParameter(c.index, c.hostile);
    for (int block = 0; block < 20; ++block) {
      if (block == 1) hostile.setParameter(c.index, c.after);
      Buffers b(kFrames);
      hostile.processReplacing(b.inputs(), b.outputs(), kFrames);
      for (float sample : b.out0) ASSERT_TRUE(std::isfinite(sample)) << "block " << block;
      const float cutoff = hostile.getParameter(kCutoff);
      ASSERT_TRUE(cutoff >= 0 && cutoff <= 1) << cutoff << " at block " << block;
      if (c.index != kMix) continue;
      Buffers t(kFrames);
      twin.processReplacing(t.inputs(), t.outputs(), kFrames);
      ASSERT_EQ(b.out0, t.out0) << "block " << block;
    }
  }
}

// Subnormal input, which only the level trigger can tell from silence, and
// a dry path that hands it to the output: a host thread that flushes
// subnormals to zero or treats them as zero hears the same bits, both
// modes, and gets its flags back.
TEST_F(Processing, HostFloatFlagsChangeNoBit) {
  std::vector<float> input(kFrames * 4);
  for (std::size_t i = 0; i < input.size(); ++i)
    input[i] = (i / 64) % 2 ? 0.0f : std::numeric_limits<float>::denorm_min() * float(1 + i % 7);
  for (const HostFloatFlags& flags : hostFloatFlags()) {
    SCOPED_TRACE(flags.name);
    EffectHandle plain = createExtra(), flagged = createExtra();
    for (EffectHandle e : {plain, flagged}) {
      e.setParameter(kLfoType, 0.25f);
      e.setParameter(kMix, 0.5f);
    }
    for (const bool replacing : {false, true}) {
      Buffers a(int(input.size())), b(int(input.size()));
      a.in0 = b.in0 = input;
      replacing ? plain.processReplacing(a.inputs(), a.outputs(), VstInt32(input.size()))
                : plain.process(a.inputs(), a.outputs(), VstInt32(input.size()));
      {
        const HostFloatFlagsScope scope(flags);
        replacing ? flagged.processReplacing(b.inputs(), b.outputs(), VstInt32(input.size()))
                  : flagged.process(b.inputs(), b.outputs(), VstInt32(input.size()));
        EXPECT_TRUE(scope.kept());
      }
      EXPECT_EQ(a.out0, b.out0) << (replacing ? "replacing" : "accumulating");
      EXPECT_EQ(plain.getParameter(kCutoff), flagged.getParameter(kCutoff));
    }
  }
}

TEST_F(Processing, ReplacingThenAccumulating) {
  Buffers b(kFrames, 7.0f);
  std::fill(b.out0.begin(), b.out0.end(), 5.0f);
  effect.processReplacing(b.inputs(), b.outputs(), kFrames);
  for (float sample : b.out0) ASSERT_LT(std::abs(sample), 2.0f);
  const std::vector<float> first = b.out0;
  effect.process(b.inputs(), b.outputs(), kFrames);
  int grown = 0;
  for (int i = 0; i < kFrames; ++i) grown += b.out0[i] != first[i];
  EXPECT_GT(grown, kFrames / 2);
  for (float sample : b.out1) ASSERT_EQ(sample, 0.0f);
}

TEST_F(Processing, ClosingReleasesTheEffect) {
  for (int i = 0; i < 20; ++i) {
    EffectHandle extra(createEffect());
    ASSERT_NE(extra.get(), nullptr);
    Buffers b(64);
    extra.processReplacing(b.inputs(), b.outputs(), 64);
    extra.close();
  }
}

// The level trigger's release at each rate, each rate on an instance of its
// own.
class SampleRates : public LoadedPlugin {
 protected:
  void freshInstance() {
    subject = createExtra();
    ASSERT_NE(subject.get(), nullptr);
    subject.setParameter(kMix, 1);
    probe.emplace(subject, TriggerProbe::Indices{kDetectVol, kDetectRel, kLfoType, kLfoFreq, kMinFreq, kMaxFreq,
                                                 kCutoff});
  }

  void setSampleRate(float rate) { subject.dispatch(effSetSampleRate, 0, 0, nullptr, rate); }

  EffectHandle subject{nullptr};
  std::optional<TriggerProbe> probe;
};

TEST_F(SampleRates, EveryRateAHostMeansCountsTheRelease) {
  for (float rate : {8000.0f, 44100.0f, 192000.0f, 768000.0f, 4194303.5f}) {
    SCOPED_TRACE(rate);
    freshInstance();
    setSampleRate(rate);
    probe->quietSamplesToRearm();  // the count is loaded at the rate of its firing
    EXPECT_EQ(probe->quietSamplesToRearm(), TriggerProbe::expectedAt(rate));
  }
}

// A rate the trigger cannot count with keeps the one the effect had, so the
// firing under it re-arms on time, and so does every later one.
TEST_F(SampleRates, AnUnusableRateKeepsThePreviousOne) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float rate : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.0f, -1.0f, 1e9f, 4194304.0f}) {
    SCOPED_TRACE(rate);
    freshInstance();
    setSampleRate(rate);
    probe->quietSamplesToRearm();  // fires under the odd rate
    setSampleRate(44100);
    EXPECT_EQ(probe->quietSamplesToRearm(), TriggerProbe::expectedAt(44100)) << "the firing under the odd rate";
    EXPECT_EQ(probe->quietSamplesToRearm(), TriggerProbe::expectedAt(44100)) << "the next firing";
  }
}

}  // namespace
