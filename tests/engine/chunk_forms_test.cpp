// The chunk forms of the trigger, the LFO's phase and the glide against
// their own per-sample steps, bit for bit, on the edges of the shortcuts the
// chunk forms take: counts that just reach 0, binade ends, increments that
// round by halves or to nothing, the wrap at 360, firings and values out of
// range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/modulation.h"
#include "tests/sample_bits.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Quiet (0.1) and loud (0.9) samples for a threshold of 0.3: the first
// `quiet` samples quiet, the rest loud; a NaN sample where asked.
std::vector<float> levels(int count, int quiet, int nanAt = -1) {
  std::vector<float> x(count);
  for (int i = 0; i < count; ++i) x[i] = i < quiet ? 0.1f : 0.9f;
  // Done after the fill so that it replaces either level; nanAt must be below count, and -1 leaves
  // the NaN out. levels(64, 1, 1) is one quiet sample, a NaN, then 62 loud ones: a count of 2
  // stands at 1 after the quiet sample, and a NaN taken as quiet would bring it to 0 and let
  // sample 2 fire.
  if (nanAt >= 0) x[nanAt] = kNaN;
  return x;
}

TEST(ChunkForms, TriggerRunEqualsItsSteps) {
  // Each quiet sample takes 1 off the counter, so 40 over 40 quiet samples is at 0 when the loud
  // sample 40 comes, while 41 is still at 1. The starts near -16777216 (-2^24) sit where float
  // spacing grows from 1 to 2: from 64 above it, 64 steps land on it exactly, but from 10 above it
  // the eleventh step is half a spacing and has to round.
  const struct {
    const char* what;
    float counter, detectRel;
    std::vector<float> input;
  } cases[] = {
      {"a count above the quiet samples only counts", 40.5f, 1, levels(64, 40)},
      {"a count equal to them reaches 0 and fires", 40, 0.5f, levels(64, 40)},
      {"one more stays above 0", 41, 0.5f, levels(64, 40)},
      {"a fraction below 1 with no quiet sample", 0.25f, 0.001f, levels(64, 0)},
      {"a fraction that goes negative", 0.25f, 0.001f, levels(64, 10)},
      {"quiet and loud by turns", 3, 0.0001f,
       {0.1f, 0.9f, 0.1f, 0.1f, 0.9f, 0.1f, 0.9f, 0.9f, 0.1f, 0.9f, 0.1f, 0.1f, 0.1f, 0.9f}},
      {"a count at 0 fires on the first loud sample", 0, 0, levels(64, 0)},
      {"all quiet below 0", -5.5f, 1, levels(64, 64)},
      {"a whole count all quiet below 0", -5, 1, levels(64, 64)},
      {"a fraction all quiet below 0, whose steps round", -0.684635282f, 1, levels(64, 64)},
      {"a whole count all quiet through 0", 10, 1, levels(64, 64)},
      {"-0 all quiet", -0.0f, 1, levels(64, 64)},
      {"all quiet down to -2^24", -16777216 + 64, 1, levels(64, 64)},
      {"all quiet past -2^24, where steps round", -16777216 + 10, 1, levels(64, 64)},
      {"all quiet far below, where a step leaves it", -3e7f, 1, levels(64, 64)},
      {"a whole count with one loud sample", -5, 1, levels(64, 63)},
      {"a NaN sample neither counts nor fires", 2, 0, levels(64, 1, 1)},
      {"a NaN count re-arms", kNaN, 0.2f, levels(64, 3)},
      {"an infinite count re-arms", kInf, 0.2f, levels(64, 3)},
      {"a count above the ceiling re-arms", 3e7f, 0.2f, levels(64, 3)},
      {"with Detect-Rel out of range it does not", 3e7f, 1.5f, levels(64, 3)},
      {"nor with a NaN Detect-Rel", kNaN, kNaN, levels(64, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelTrigger chunk, steps;
    chunk.releaseCounter = steps.releaseCounter = c.counter;
    const int count = static_cast<int>(c.input.size());
    // One slot per sample is enough, since a step fires at most once.
    std::vector<int> firings(count), expected;
    // Only the per-sample step takes a phase. The chunk form reports the indices of its firings
    // instead, and the phase is not compared here.
    float phase = 1;
    for (int i = 0; i < count; ++i)
      if (steps.step(c.input[i], 0.3f, c.detectRel, 44100, phase)) expected.push_back(i);
    const int fired = chunk.run(c.input.data(), count, 0.3f, c.detectRel, 44100, firings.data());
    // Only the first `fired` entries count; the zeros left behind them would read as firings at
    // sample 0.
    EXPECT_EQ(std::vector<int>(firings.begin(), firings.begin() + fired), expected);
    // Compared by bits because a NaN never equals itself and -0 equals +0, so a plain float
    // comparison would fail on the one and miss the other.
    EXPECT_EQ(bitsOf(chunk.releaseCounter), bitsOf(steps.releaseCounter));
    EXPECT_EQ(bitsOf(chunk.releaseCeiling), bitsOf(steps.releaseCeiling));
  }
}

TEST(ChunkForms, LfoRunEqualsItsSteps) {
  // The last floats below two edges. At 256 the spacing of floats doubles from 2^-16 to 2^-15, so
  // the same increment may round differently on either side; 360 is where the phase wraps.
  const float belowBinade = std::nextafter(256.0f, 0.0f), below360 = std::nextafter(360.0f, 0.0f);
  // The increments are chosen against the float spacing at the phase. At 1.5 it is 2^-23, so
  // 0x1p-24 is exactly half of it; at 300 it is about 3e-5, so 1e-7 is lost in rounding. From
  // 255.5, four steps of 0.125 land exactly on 256, and from 359.75 four of 0.0625 land on 360.
  const struct {
    const char* what;
    float phase;
    double increment;
    int count;
    // Sample indices in ascending order. The loop below waits for one index at a time, so one out
    // of order would hold back those after it.
    std::vector<int> firings;
  } cases[] = {
      {"from 0 through every binade and wraps", 0, 0.06, 20000, {}},
      {"a slow sine from 0", 0, double(0.06f) * Lfo::kSineIncrement, 4096, {}},
      {"up to a binade's end", belowBinade - 0.001f, 0.0001, 64, {}},
      {"onto a binade's end", 256 - 0.5f, 0.125, 64, {}},
      {"past 360", below360 - 0.01f, 0.001, 64, {}},
      {"onto 360", 360 - 0.25f, 0.0625, 64, {}},
      {"an increment halfway between two floats", 1.5f, 0x1p-24, 64, {}},
      {"one and a half spacings", 1.5f, 3 * 0x1p-24, 64, {}},
      {"just above halfway", 1.5f, 0x1p-24 + 0x1p-60, 64, {}},
      {"an increment that rounds to nothing", 300, 1e-7, 64, {}},
      {"firings restart the phase", 100, 0.06, 200, {0, 5, 6, 63, 64, 199}},
      {"a still phase", 42, 0, 64, {}},
      {"a still phase of -0 becomes +0", -0.0f, 0, 64, {}},
      {"still after firings", 42, 0, 64, {3, 40}},
      {"a phase beyond 360 comes down once", 1000, 0.06, 64, {}},
      {"a negative increment", 10, -0.06, 300, {}},
      {"a huge increment", 10, 1e7, 64, {}},
      {"a NaN phase", kNaN, 0.06, 64, {}},
  };
  // One value for each waveform, and 1.5, which is past them all and selects none.
  const float kTypes[] = {0, 0.25f, 0.5f, 0.75f, 1, 1.5f};
  for (const auto& c : cases) {
    for (const float type : kTypes) {
      SCOPED_TRACE(::testing::Message() << c.what << ", Lfo-Type " << type);
      Lfo chunk, steps;
      chunk.lfoPhase = steps.lfoPhase = c.phase;
      chunk.lfoValue = steps.lfoValue = 0.5f;
      std::vector<float> phases(c.count), next(c.count), values(c.count);
      // Has to come before read, which works from the two arrays filled here: the phase each
      // sample starts with and the phase after its advance.
      chunk.run(c.increment, c.count, c.firings.data(), static_cast<int>(c.firings.size()), phases.data(),
                next.data());
      chunk.read(type, c.count, phases.data(), next.data(), phases.data(), values.data(), 0);
      std::size_t f = 0;
      for (int i = 0; i < c.count; ++i) {
        // A firing restarts the phase before its sample is taken, so with a firing at 5, phases[5]
        // is 0 and next[5] is one increment on.
        if (f < c.firings.size() && c.firings[f] == i) {
          steps.lfoPhase = 0;
          ++f;
        }
        // ASSERT ends the whole test at the first difference; each phase builds on the one before,
        // so a single slip could otherwise report thousands of samples.
        ASSERT_EQ(bitsOf(phases[i]), bitsOf(steps.lfoPhase)) << "phase of sample " << i;
        steps.advance(type, c.increment);
        ASSERT_EQ(bitsOf(next[i]), bitsOf(steps.lfoPhase)) << "advanced phase of sample " << i;
        // For the sine the values are not compared sample by sample; only the final lfoValue is,
        // after the loop.
        if (!Lfo::isSine(type)) {
          ASSERT_EQ(bitsOf(values[i]), bitsOf(steps.lfoValue)) << "value of sample " << i;
        }
      }
      // The state left behind is what the next chunk starts from, so it must match as well as the
      // arrays.
      EXPECT_EQ(bitsOf(chunk.lfoPhase), bitsOf(steps.lfoPhase));
      EXPECT_EQ(bitsOf(chunk.lfoValue), bitsOf(steps.lfoValue));
    }
  }
}

TEST(ChunkForms, GlideRunEqualsItsSteps) {
  // As a float, so that the targets built from it differ from their neighbours by kStep as nearly
  // as floats allow, upwards and then downwards, on the border between a near target and a jump.
  const float step = static_cast<float>(Glide::kStep);
  const struct {
    const char* what;
    // Where the glide stands before the first target. A start of 2 or NaN checks how it gets back
    // from a value outside 0 to 1.
    float glided;
    std::vector<float> targets;
  } cases[] = {
      {"every target near the one before", 0.5f, {0.51f, 0.52f, 0.5f, 0.49f, 0.45f, 0.46f}},
      {"a jump in the middle", 0.5f, {0.51f, 0.9f, 0.9f, 0.9f, 0.2f}},
      {"a jump at the start", 0.1f, {0.5f, 0.5f, 0.5f}},
      {"steps of exactly kStep", 0.5f, {0.5f + step, 0.5f + 2 * step, 0.5f + step}},
      {"from out of range onto a target in range", 2, {0.5f, 0.51f}},
      {"from out of range onto one out of range", 2, {1.5f, 1.49f}},
      {"targets out of range", 0.5f, {1.02f, 1.04f, 1.06f, -3}},
      {"a NaN target", 0.5f, {kNaN, 0.5f, 0.51f}},
      {"from NaN", kNaN, {0.5f, 0.51f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Glide chunk, steps;
    chunk.glidedCutoff = steps.glidedCutoff = c.glided;
    const int count = static_cast<int>(c.targets.size());
    std::vector<float> glided(count);
    chunk.run(c.targets.data(), count, glided.data());
    for (int i = 0; i < count; ++i) {
      // Step first, then compare: glided[i] is the value after moving towards target i, not before
      // it.
      steps.step(c.targets[i]);
      EXPECT_EQ(bitsOf(glided[i]), bitsOf(steps.glidedCutoff)) << "sample " << i;
    }
    EXPECT_EQ(bitsOf(chunk.glidedCutoff), bitsOf(steps.glidedCutoff));
  }
}

}  // namespace
