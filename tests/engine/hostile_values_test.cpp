// Whatever a host or a bank wrote before (NaN, infinities, huge or negative
// values), once every parameter is back in 0..1 the effect's state is one
// in-range values can reach, its output finite, and it sweeps, triggers,
// glides and holds as an instance that never saw the hostile value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/engine/engine_rig.h"

namespace {

constexpr float kRate = 44100;
constexpr int kOneBlock = 64;  // a small host block
constexpr int kWarmUp = 256, kHostile = 512, kAfter = 512;
constexpr int kFiringAfter = 256;  // the first loud sample after the return
constexpr int kFilterSwitchAfter = 300;

struct Program {
  const char* name;
  float values[kNumParams];
};

// Detect-Rel 0 loads a count of 1, so one quiet sample re-arms the trigger;
// Red 0 captures at every sample.
constexpr Program kSweeping = {
    "sweeping", {0.5f, 0, 0.25f, 1, 1, 0.1f, 0.9f, 0.5f, 0.6f, 1, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 0.8f}};
constexpr Program kStill = {
    "still", {0.5f, 0, 0.25f, 0, 1, 0.1f, 0.9f, 0.3f, 0.6f, 1, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 0.8f}};

void write(EngineRig& rig, const Program& program) {
  for (std::int32_t index = 0; index < kNumParams; ++index) rig.set(index, program.values[index]);
}

// Quiet noise below Detect-Vol 0.5; loud samples fire the trigger.
float input(int i, bool loud) {
  const float noise = 0.3f * static_cast<float>(((i * 7919 + 13) % 2001) - 1000) / 1000.0f;
  return loud ? 0.9f : noise;
}

// The state parameters in 0..1 keep: what the rig holds after a sample.
bool inReachableState(const EngineRig& rig, float out) {
  const Lfo& lfo = rig.engine.lfo();
  return std::isfinite(out) && lfo.lfoPhase >= 0 && lfo.lfoPhase < 360 && std::fabs(lfo.lfoValue) <= 1 &&
         inUnitRange(rig.engine.glidedCutoff()) && inUnitRange(rig.program.cutoff) &&
         rig.engine.levelTrigger().releaseCounter <= kRate * 4 + 1 &&
         rig.engine.sampleReducer().holdCounter >= 0 && rig.engine.sampleReducer().holdCounter <= 32;
}

struct Outcome {
  int recoveredAfter;  // samples after the return until the state is reachable for good
  int firstDifference;  // after the filter switch, the first sample unlike the twin's; -1 for none
};

Outcome hostileThenValid(const Program& program, std::int32_t index, float hostile) {
  EngineRig rig, twin;
  rig.sampleRate = twin.sampleRate = kRate;
  write(rig, program);
  write(twin, program);
  int i = 0;
  for (; i < kWarmUp + kHostile; ++i) {
    if (i == kWarmUp) rig.set(index, hostile);
    const float x = input(i, i % 64 == 0);
    rig.run(x);
    twin.run(x);
  }
  write(rig, program);
  Outcome outcome{0, -1};
  for (int after = 0; after < kAfter; ++after, ++i) {
    if (after == kFilterSwitchAfter) rig.set(kFilter, 0.7f), twin.set(kFilter, 0.7f);
    const float x = input(i, after == kFiringAfter);
    const float out = rig.run(x), expected = twin.run(x);
    if (!inReachableState(rig, out)) outcome.recoveredAfter = after + 1;
    if (after >= kFilterSwitchAfter && outcome.firstDifference < 0 && out != expected) outcome.firstDifference = after;
  }
  return outcome;
}

TEST(HostileValues, EveryParameterRecoversWithinOneBlockOfValidValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float hostileValues[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f, 1e7f, -0.5f};
  for (const Program* program : {&kSweeping, &kStill})
    for (std::int32_t index = 0; index < kNumParams; ++index)
      for (float hostile : hostileValues) {
        SCOPED_TRACE(::testing::Message() << program->name << " program, " << kParameters[index].name << " = "
                                          << hostile);
        const Outcome outcome = hostileThenValid(*program, index, hostile);
        EXPECT_LE(outcome.recoveredAfter, kOneBlock) << "samples until the state is one in-range values reach";
        EXPECT_EQ(outcome.firstDifference, -1) << "after a firing and a filter change, unlike the twin";
      }
}

// A state values in 0..1 reach is left alone: a phase, a glide, a trigger
// count and a hold count at the edges of their ranges run on as the formulas
// say. (The golden outputs cover ordinary runs.)
TEST(HostileValues, InRangeStateAtItsEdgesIsLeftAlone) {
  Lfo lfo;
  lfo.lfoPhase = std::nextafter(360.0f, 0.0f);
  lfo.lfoValue = -1;
  lfo.step(1.5f, 0);  // no waveform: the value stays
  EXPECT_EQ(lfo.lfoPhase, std::nextafter(360.0f, 0.0f));
  EXPECT_EQ(lfo.lfoValue, -1);

  Glide glide;
  glide.glidedCutoff = 1;
  glide.step(0);
  EXPECT_EQ(glide.glidedCutoff, static_cast<float>(1 - double(0.05f)));

  // Loaded at 192 kHz, the count outlasts a change to 44.1 kHz.
  LevelTrigger trigger;
  float phase = 5;
  trigger.step(1, 0.5f, 1, 192000, phase);
  trigger.step(0, 0.5f, 1, 44100, phase);
  EXPECT_EQ(trigger.releaseCounter, 768000);

  Reducer reducer;
  reducer.step(1, 1, 1);
  EXPECT_EQ(reducer.holdCounter, 32);
  EXPECT_EQ(reducer.step(2, 0.5f, 1), 1);  // a smaller Red waits for the next capture
  EXPECT_EQ(reducer.holdCounter, 31);
}

}  // namespace
