// The level trigger, the LFO's waveforms and classes, and the glide.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/modulation.h"
#include "tests/engine/engine_rig.h"

namespace {

constexpr float kMarkPhase = 123.0f;  // a phase no firing leaves behind

// One call of step(), with releaseCounter before and after it. Whether it fired is read off the
// phase, which a firing sets to 0.
struct TriggerCase {
  const char* what;
  float counterBefore;
  float level;
  float detectVol;
  float detectRel;
  float sampleRate;
  float counterAfter;
  bool fires;
};

// Firing needs a counter of 0 or less and an absolute level above Detect-Vol. It loads Detect-Rel
// * 4 * rate + 1, for example 0.5 * 4 * 44100 + 1 = 88201. A level at or below the threshold takes
// 1 off; a loud one while the counter is above 0 changes nothing.
TEST(LevelTrigger, OneSample) {
  // From here a float can no longer count down by 1: -16777217 has no float of its own and rounds
  // back to this value.
  const float floor = -16777216.0f;
  const TriggerCase cases[] = {
      {"fires on a fresh counter, 4 s at 44100 Hz", 0, 0.5f, 0.3f, 1, 44100, 176401, true},
      {"4 s at 48000 Hz", 0, 0.5f, 0.3f, 1, 48000, 192001, true},
      {"Detect-Rel 0 re-arms after one sample", 0, 0.5f, 0.3f, 0, 44100, 1, true},
      {"fires when the counter is exactly 0", 0, 0.31f, 0.3f, 0.5f, 44100, 88201, true},
      {"fires on a negative counter", -7, 0.31f, 0.3f, 0, 44100, 1, true},
      {"a counter above 0 blocks", 0.5f, 0.9f, 0.3f, 1, 44100, 0.5f, false},
      {"a level above the threshold never counts down", 10, 0.9f, 0.3f, 1, 44100, 10, false},
      {"a level equal to the threshold is quiet", 0, 0.3f, 0.3f, 1, 44100, -1, false},
      {"the absolute value is compared", 0, -0.3f, 0.3f, 1, 44100, -1, false},
      {"quiet samples count below 0", -3, 0.1f, 0.3f, 1, 44100, -4, false},
      {"the counter stops at minus 2 to the 24th", floor, 0.1f, 0.3f, 1, 44100, floor, false},
      {"and fires from there", floor, 0.5f, 0.3f, 0, 44100, 1, true},
      {"a NaN sample passes neither test", 0, std::numeric_limits<float>::quiet_NaN(), 0.3f, 1, 44100, 0, false},
  };
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(c.what);
    LevelTrigger trigger;
    trigger.releaseCounter = c.counterBefore;
    float phase = kMarkPhase;
    trigger.step(c.level, c.detectVol, c.detectRel, c.sampleRate, phase);
    EXPECT_EQ(trigger.releaseCounter, c.counterAfter);
    EXPECT_EQ(phase == 0, c.fires);
  }
}

// After a firing, exactly the loaded number of quiet samples re-arms it, and
// they need not be consecutive.
TEST(LevelTrigger, RearmsAfterTheLoadedNumberOfQuietSamples) {
  // Detect-Rel 0.001 loads about 177.4, so 177 quiet samples leave 0.4, which still blocks, and
  // the 178th takes the count below 0.
  const struct {
    float detectRel, sampleRate;
    int quietSamples;
  } cases[] = {{1, 44100, 176401}, {1, 48000, 192001}, {0, 44100, 1}, {0.001f, 44100, 178}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quietSamples);
    LevelTrigger trigger;
    float phase = kMarkPhase;
    trigger.step(1, 0.5f, c.detectRel, c.sampleRate, phase);
    ASSERT_EQ(phase, 0);
    for (int i = 0; i < c.quietSamples - 1; ++i) {
      trigger.step(0.5f, 0.5f, c.detectRel, c.sampleRate, phase);
      // Marked again before the loud sample, since the first firing left 0 in the phase and a
      // leftover 0 would look like a new firing.
      phase = kMarkPhase;
      trigger.step(0.9f, 0.5f, c.detectRel, c.sampleRate, phase);  // loud in between: no firing, no count
      ASSERT_EQ(phase, kMarkPhase) << "fired after " << i + 1 << " quiet samples";
    }
    // The last quiet sample brings the count to 0 or below, so the loud one after it can fire.
    trigger.step(0.5f, 0.5f, c.detectRel, c.sampleRate, phase);
    trigger.step(0.9f, 0.5f, c.detectRel, c.sampleRate, phase);
    EXPECT_EQ(phase, 0);
  }
}

struct WaveCase {
  const char* what;
  float type;
  float phase;  // with Lfo-Freq 0 the phase stays put
  float value;
};

// lfoValue starts at this value so that a waveform that leaves it shows.
constexpr float kPrevious = 0.123f;

// A class includes its lower bound: 0.25 is already the triangle, 0.5 the saw and 0.75 the reverse
// saw, while the square needs exactly 1. The floats just below 0.25 and 1 check the other side of
// those bounds.
TEST(Lfo, WaveformValuesAndClassBounds) {
  const float belowQuarter = std::nextafter(0.25f, 0.0f);
  const float belowOne = std::nextafter(1.0f, 0.0f);
  // The sine takes the phase number as radians, so 90 gives about 0.894 and not 1.
  const auto sine90 = static_cast<float>(std::sin(90.0));
  const WaveCase cases[] = {
      {"triangle at 90", 0.25f, 90, 0},        {"triangle at 270", 0.25f, 270, 0},
      {"triangle at 0", 0.4f, 0, -1},          {"triangle at 180", 0.4f, 180, 1},
      {"saw at 90", 0.5f, 90, -0.5f},          {"saw at 270", 0.5f, 270, 0.5f},
      {"reverse saw at 90", 0.75f, 90, 0.5f},  {"reverse saw at 270", 0.75f, 270, -0.5f},
      {"square at 90", 1, 90, 1},              {"square at 270", 1, 270, -1},
      {"square at 179.99", 1, 179.99f, 1},     {"square at 180", 1, 180, -1},
      {"below 0.25 is the sine", belowQuarter, 90, sine90},
      {"a negative type is the sine", -0.5f, 90, sine90},
      {"below 1 is the reverse saw", belowOne, 90, 0.5f},
      {"above 1 leaves the value", 1.5f, 90, kPrevious},
      {"a NaN type leaves the value", std::numeric_limits<float>::quiet_NaN(), 90, kPrevious},
  };
  for (const WaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    Lfo lfo;
    lfo.lfoValue = kPrevious;
    lfo.lfoPhase = c.phase;
    lfo.step(c.type, 0);
    EXPECT_EQ(lfo.lfoPhase, c.phase);
    EXPECT_EQ(lfo.lfoValue, c.value);
  }
}

TEST(Lfo, PhaseIncrementAndWrap) {
  // The comparison is exact, so the expected phases repeat the rounding too: add in double, round
  // to float, subtract 360, round again. 359.97 + 0.06 comes to 360.03 and wraps to about 0.03.
  const struct {
    const char* what;
    float type, freq, phaseBefore, phaseAfter;
  } cases[] = {
      {"the sine counts radians", 0, 1, 0, 0.001f},
      {"the other waveforms count degrees", 0.25f, 1, 0, 0.06f},
      {"the increment scales with Lfo-Freq", 1, 0.5f, 0, static_cast<float>(0.5 * double(0.06f))},
      {"wraps once at 360", 0.5f, 1, 359.97f, static_cast<float>(double(static_cast<float>(359.97f + double(0.06f))) - 360)},
      {"a negative Lfo-Freq runs below 0 unwrapped", 0.5f, -1, 0, -0.06f},
      {"the sine wraps too", 0, 1, 359.9995f, static_cast<float>(double(static_cast<float>(359.9995f + double(0.001f))) - 360)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lfo lfo;
    lfo.lfoPhase = c.phaseBefore;
    lfo.step(c.type, c.freq);
    EXPECT_EQ(lfo.lfoPhase, c.phaseAfter);
  }
}

// The sine reads the phase before the advance, the other waveforms after it.
TEST(Lfo, SineTakesThePhaseBeforeTheAdvance) {
  Lfo sine, triangle;
  sine.step(0, 1);
  triangle.step(0.25f, 1);
  // A sine read after the advance would be about 0.001, and a triangle read before it would be
  // exactly -1.
  EXPECT_EQ(sine.lfoValue, 0);
  EXPECT_EQ(triangle.lfoValue, static_cast<float>((double(0.06f) / 180 - 0.5) * 2));
}

// From 353 the phase passes 354 on the 17th step and 360 on the 117th. The 100 steps in between
// keep the last value, and 200 rounds are enough to see the wrap.
TEST(Lfo, SawHoldsFrom354UntilTheWrap) {
  Lfo lfo;
  lfo.lfoPhase = 353.0f;
  float lastBelow = 0, lastPhaseBelow = 0;
  int held = 0;
  for (int i = 0; i < 200; ++i) {
    // Lfo-Freq is positive here, so a phase smaller than the one before the step means a wrap.
    const float before = lfo.lfoPhase;
    lfo.step(0.5f, 1);
    if (lfo.lfoPhase < before) {  // wrapped: the saw starts again from -1
      EXPECT_LT(lfo.lfoValue, -0.99f);
      break;
    }
    if (lfo.lfoPhase < 354) {
      lastBelow = lfo.lfoValue;
      lastPhaseBelow = lfo.lfoPhase;
    } else {
      ++held;
      ASSERT_EQ(lfo.lfoValue, lastBelow) << "at phase " << lfo.lfoPhase;
    }
  }
  EXPECT_EQ(held, 100);  // 6 degrees at 0.06 a sample
  EXPECT_GT(lastPhaseBelow, 354 - 0.06);
  EXPECT_EQ(lastBelow, static_cast<float>((double(lastPhaseBelow) / 360 - 0.5) * 2));
  // At 354 the formula would give (354 / 360 - 0.5) * 2 = 0.9667, so the hold keeps the saw from
  // ever reaching 1.
  EXPECT_LT(lastBelow, 0.9667f);
}

TEST(Glide, TwentySamplesFromZeroToOne) {
  Glide glide;
  int samples = 0;
  float previous = 0;
  // The limit of 100 ends the test even if the glide never lands on exactly 1.
  while (glide.glidedCutoff != 1.0f && samples < 100) {
    glide.step(1);
    ++samples;
    // The landing is left out: a difference of 0.05 or less takes the target itself, which need
    // not equal the rounded sum.
    if (glide.glidedCutoff != 1.0f) {
      EXPECT_EQ(glide.glidedCutoff, static_cast<float>(previous + double(0.05f)));
    }
    previous = glide.glidedCutoff;
  }
  EXPECT_EQ(samples, 20);
}

TEST(Glide, OneStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The smallest float above 0.05, so the difference is just too large to snap and the glide stops
  // at 0.05, short of the target.
  const float justAbove = std::nextafter(0.05f, 1.0f);
  const struct {
    const char* what;
    float from, target, to;
  } cases[] = {
      {"a difference of exactly 0.05 snaps up", 0, 0.05f, 0.05f},
      {"and down", 0.05f, 0, 0},
      {"a hair more than 0.05 steps", 0, justAbove, 0.05f},
      {"steps down by 0.05", 1, 0.5f, static_cast<float>(1 - double(0.05f))},
      {"a small difference lands on the target", 0.3f, 0.31f, 0.31f},
      {"a NaN target is taken over", 0.3f, nan, nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Glide glide;
    glide.glidedCutoff = c.from;
    glide.step(c.target);
    // NaN equals nothing, itself included, so EXPECT_EQ could not check this case.
    if (std::isnan(c.to)) {
      EXPECT_TRUE(std::isnan(glide.glidedCutoff));
    } else {
      EXPECT_EQ(glide.glidedCutoff, c.to);
    }
  }
}

// A fresh effect with a fresh program: the sine of phase 0 writes Cutoff 0.5
// and the glide takes its first step.
TEST(Modulation, DefaultProgramFirstSample) {
  EngineRig rig;
  rig.run(0);
  EXPECT_EQ(rig.program.cutoff, 0.5f);
  // The glide starts at 0 and moves one step, not straight to the 0.5 just written.
  EXPECT_EQ(rig.engine.glidedCutoff(), 0.05f);
  EXPECT_EQ(rig.engine.lfo().lfoValue, 0);
}

// An LFO value of -1 gives the first bound, 1 the second and 0 the middle. The bounds may be
// swapped: with 0.8 and 0.2 the value 1 gives 0.2.
TEST(Modulation, CutoffTargetMapsTheLfoRange) {
  const struct {
    float lfoValue, minFreq, maxFreq, cutoff;
  } cases[] = {{-1, 0.2f, 0.8f, 0.2f}, {1, 0.2f, 0.8f, 0.8f}, {0, 0, 1, 0.5f}, {1, 0.8f, 0.2f, 0.2f}};
  for (const auto& c : cases) EXPECT_EQ(cutoffTarget(c.lfoValue, c.minFreq, c.maxFreq), c.cutoff);
}

// With Lfo-Freq 0 the LFO writes nothing: the user's Cutoff stays and the
// glide follows it.
TEST(Modulation, StillLfoLeavesTheCutoffAlone) {
  EngineRig rig;
  rig.program.lfoFreq = 0;
  rig.program.cutoff = 0.3f;
  // At 0.05 a sample the glide needs about 6 samples to reach 0.3, so after 10 it rests exactly on
  // the cutoff.
  for (int i = 0; i < 10; ++i) rig.run(0.2f);
  EXPECT_EQ(rig.program.cutoff, 0.3f);
  EXPECT_EQ(rig.engine.glidedCutoff(), 0.3f);
  EXPECT_EQ(rig.engine.lfo().lfoPhase, 0);
}

}  // namespace
