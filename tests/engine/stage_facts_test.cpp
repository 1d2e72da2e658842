// The reducer, the equaliser and the smoothing stage, their order, and the
// recovery of the whole chain from a sample that is not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/stages.h"
#include "tests/engine/engine_rig.h"

namespace {

// Red-Amount 1 shows the held value alone; y counts up, so every capture
// shows as a new value.
std::vector<float> reducedRamp(float red, int samples) {
  Reducer reducer;
  std::vector<float> out;
  for (int i = 0; i < samples; ++i) out.push_back(static_cast<float>(reducer.step(i + 1, red, 1)));
  return out;
}

TEST(Reducer, HoldLengthAndFirstCapture) {
  const struct {
    float red;
    int hold;
  } cases[] = {{1, 33}, {0.5f, 17}, {0.03125f, 2}, {std::nextafter(0.03125f, 0.0f), 1}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.red);
    const std::vector<float> out = reducedRamp(c.red, 3 * c.hold);
    for (int i = 0; i < 3 * c.hold; ++i)
      ASSERT_EQ(out[static_cast<std::size_t>(i)], static_cast<float>(i / c.hold * c.hold + 1)) << "sample " << i;
  }
}

TEST(Reducer, MixesTheHeldValueByRedAmount) {
  const struct {
    float amount;
    float second;  // y = 1 captured, then y = 2 while it is held
  } cases[] = {{0, 2}, {1, 1}, {0.25f, static_cast<float>(1 * 0.25 + double(static_cast<float>(1 - 0.25)) * 2)}};
  for (const auto& c : cases) {
    Reducer reducer;
    EXPECT_EQ(reducer.step(1, 1, c.amount), 1);
    EXPECT_EQ(reducer.step(2, 1, c.amount), c.second) << "Red-Amount " << c.amount;
  }
}

TEST(Equaliser, FreqOnePassesTheInputOnAFreshEffect) {
  Equaliser eq;
  for (float v : {0.5f, -0.25f, 0.7f, 1e-4f, -1.0f}) EXPECT_EQ(eq.step(v, 1), v);
  EXPECT_EQ(eq.eqBand, 0);
  EXPECT_EQ(eq.eqLow, 0);
}

TEST(Equaliser, FreqOneSubtractsTwiceTheFrozenBand) {
  Equaliser eq;
  eq.eqBand = 0.125f;
  eq.eqLow = 0.3f;
  EXPECT_EQ(eq.step(0.5f, 1), 0.25f);
  EXPECT_EQ(eq.eqBand, 0.125f);
  EXPECT_EQ(eq.eqLow, 0.3f);
}

TEST(Smoothing, Sequences) {
  const struct {
    const char* what;
    float interpol;
    std::vector<float> input, output;
  } cases[] = {
      {"Interpol 1 on a constant 0.5", 1, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.75f, 0.875f, 0.9375f, 0.9375f}},
      {"Interpol 0 passes the input", 0, {0.5f, -0.25f, 0.125f}, {0.5f, -0.25f, 0.125f}},
      {"the history holds inputs, not outputs", 1, {1, 0, 0, 0, 0}, {1, 0.5f, 0.25f, 0.125f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Smoothing smoothing;
    for (std::size_t i = 0; i < c.input.size(); ++i) EXPECT_EQ(smoothing.step(c.input[i], c.interpol), c.output[i]);
  }
}

// Interpol 0 still fills the history, so a later Interpol 1 hears it.
TEST(Smoothing, HistoryUpdatesAtInterpolZero) {
  Smoothing smoothing;
  smoothing.step(0.5f, 0);
  EXPECT_EQ(smoothing.step(0, 1), 0.25f);
}

// The chain's wet signal against the stages composed by hand in the order
// reducer, equaliser, smoothing; the other orders give other numbers.
TEST(Stages, RunInOrderReducerEqualiserSmoothing) {
  EngineRig rig;
  rig.plainFilter(0, 0, 0.7f);  // Cutoff 0: the glide stays at 0
  rig.program.redOn = 1;
  rig.program.red = 0.1f;
  rig.program.redAmount = 0.6f;
  rig.program.eqOn = 1;
  rig.program.eqFreq = 0.4f;
  rig.program.intOn = 1;
  rig.program.interpol = 0.8f;

  FilterSection filter;
  filter.selectType(0);
  Reducer reducer;
  Equaliser eq;
  Smoothing smoothing;
  Reducer reducerB;
  Equaliser eqB;
  Smoothing smoothingB;
  bool otherOrderDiffers = false;
  for (int i = 0; i < 300; ++i) {
    const auto x = static_cast<float>(0.4 * std::sin(i * 0.05));
    const float wet = rig.run(x);
    const double filterOut = filter.run(static_cast<float>(double(x) + double(0.0001f)), 0, 0.7f);
    const double expected = clipWet(smoothing.step(eq.step(reducer.step(filterOut, 0.1f, 0.6f), 0.4f), 0.8f));
    ASSERT_EQ(wet, expected) << "sample " << i;
    const double swapped = clipWet(reducerB.step(smoothingB.step(eqB.step(filterOut, 0.4f), 0.8f), 0.1f, 0.6f));
    otherOrderDiffers = otherOrderDiffers || swapped != expected;
  }
  EXPECT_TRUE(otherOrderDiffers);
}

TEST(Stages, SwitchesCountOnlyAtExactlyOne) {
  for (float off : {0.0f, 0.5f, std::nextafter(1.0f, 0.0f), 1.5f}) {
    SCOPED_TRACE(off);
    EngineRig plain, switched;
    plain.plainFilter(0, 0.5f, 0.3f);
    switched.plainFilter(0, 0.5f, 0.3f);
    switched.program.redOn = switched.program.eqOn = switched.program.intOn = off;
    switched.program.red = 1;
    switched.program.redAmount = 1;
    switched.program.eqFreq = 0.3f;
    switched.program.interpol = 1;
    for (int i = 0; i < 100; ++i) {
      const auto x = static_cast<float>(0.5 * std::sin(i * 0.3));
      ASSERT_EQ(switched.run(x), plain.run(x));
    }
  }
}

// One sample that is not finite may spoil that sample, never the ones after:
// every stage whose state it reached starts again.
TEST(Recovery, NonFiniteSampleThenFiniteOutput) {
  const float inf = std::numeric_limits<float>::infinity();
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf};
  const float filters[] = {0, 0.7f, 1};
  constexpr int kBadAt = 99;  // a capture sample of the reducer at Red 1
  for (float filter : filters) {
    for (bool stagesOn : {false, true}) {
      for (float value : bad) {
        SCOPED_TRACE(::testing::Message() << "Filter " << filter << (stagesOn ? ", all stages on" : "")
                                          << ", input " << value);
        EngineRig rig;
        rig.plainFilter(filter, 0.6f, 0.9f);
        rig.program.lfoFreq = 1;
        rig.program.mix = 0.7f;
        if (stagesOn) {
          rig.program.redOn = rig.program.eqOn = rig.program.intOn = 1;
          rig.program.red = 1;
          rig.program.redAmount = 0.5f;
          rig.program.eqFreq = 0.4f;
          rig.program.interpol = 0.8f;
        }
        for (int i = 0; i < 400; ++i) {
          const float x = i == kBadAt ? value : static_cast<float>(0.5 * std::sin(i * 0.1));
          const float out = rig.run(x);
          if (i == kBadAt) {
            EXPECT_FALSE(std::isfinite(out)) << "the bad sample's own output stays as computed";
          } else {
            ASSERT_TRUE(std::isfinite(out)) << "sample " << i;
          }
        }
        EXPECT_TRUE(std::isfinite(rig.engine.glidedCutoff()));
        EXPECT_TRUE(std::isfinite(rig.engine.lfo().lfoValue));
      }
    }
  }
}

}  // namespace
