// Finite input and finite parameter values give finite output: where the
// formulas themselves overflow, the stage that gave out hands on 0 for that
// sample and starts again from rest; everywhere else the output is the
// formulas' own, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "engine/filters.h"
#include "engine/stages.h"
#include "tests/engine/engine_rig.h"
#include "tests/engine/reference/reference_model.h"

namespace {

// The comparison is by object bytes, so a member left at -0.0 counts as not at rest, where
// comparing values would let it pass for 0.
constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr double kPi = 3.14159265358979323846;

template <typename Stage>
bool atRest(const Stage& stage) {
  const Stage fresh{};
  return std::memcmp(&stage, &fresh, sizeof stage) == 0;
}

// One step of each stage driven past the float range.
TEST(StageRestart, AStageThatOverflowsHandsOnZeroAndRestsAgain) {
  const struct {
    const char* what;
    std::function<bool()> restarted;  // the step gave 0 and left the stage at rest
  } cases[] = {
      {"ladder: the soft clip's cube overflows",
       [] {
         // 1e30 is itself a finite float, but its cube, 1e90, lies far beyond the float maximum of
         // about 3.4e38.
         LadderFilter ladder;
         return ladder.step(1e30, 0.5, 0) == 0 && atRest(ladder);
       }},
      {"fuse: a Cutoff of 1e30 runs the integrators away",
       [] {
         FuseFilter fuse;
         return fuse.step(1, 1e30, 0.5) == 0 && atRest(fuse);
       }},
      {"resonator: the recursion sum overflows",
       [] {
         ResonatorFilter resonator{kFloatMax, kFloatMax, kFloatMax, 0};
         return resonator.step(kFloatMax, 0, 0) == 0 && atRest(resonator);
       }},
      {"reducer: a Red-Amount of 3e38 overflows the mix",
       [] {
         Reducer reducer;
         reducer.step(1, 1, 3e38f);
         return reducer.step(-1, 1, 3e38f) == 0 && atRest(reducer);
       }},
      {"equaliser: an EQ-Freq of -1e30 runs it away",
       [] {
         Equaliser eq;
         return eq.step(1, -1e30f) == 0 && atRest(eq);
       }},
      {"smoothing: an Interpol of 3e38 overflows the sum",
       [] {
         Smoothing smoothing{2, 2, 2};
         return smoothing.step(1.5f, 3e38f) == 0 && atRest(smoothing);
       }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.restarted()) << c.what;
}

enum class Signal { kDc, kNyquistSquare, kImpulse, kSine441, kSquare441, kNoise };

// The sample depends on nothing but shape, position and level, so both modes of a case get the
// same input. The impulse passes its level through unscaled, which lets a case use kFloatMax
// itself.
float signalSample(Signal signal, int i, float level) {
  switch (signal) {
    case Signal::kDc:
      return level;
    case Signal::kNyquistSquare:
      return i % 2 ? -level : level;
    case Signal::kImpulse:
      return i == 0 ? level : 0.0f;
    case Signal::kSine441:
      return static_cast<float>(level * std::sin(2 * kPi * 441 * i / 44100));
    case Signal::kSquare441:
      // Fifty samples of each sign make a period of 100, which is 441 Hz at 44100. Samples 0 to 49
      // are positive, 50 to 99 negative.
      return (i / 50) % 2 ? -level : level;
    case Signal::kNoise:
      // The remainder runs from 0 to 2000, so the factor lies between -1 and 1. For i = 1, 7932 %
      // 2001 is 1929 and the factor 0.929. The multiplication by up to 1000 comes before the
      // division, so a level above about 3.4e35 would overflow here.
      return level * static_cast<float>(((i * 7919 + 13) % 2001) - 1000) / 1000.0f;
  }
  return 0;
}

struct Setting {
  std::int32_t index;
  float value;
};

// The formulas as written, with no recovery: the reference model, and
// whether every value one sample formed was finite.
struct Formulas {
  ReferenceEffect effect;

  explicit Formulas(const std::vector<Setting>& settings) {
    for (const Setting& s : settings) referenceSetParameter(effect, s.index, s.value);
  }

  bool nextSampleStaysFinite(float x) {
    // Works on a copy, so the model itself does not advance and run() can then play the same
    // sample for real. It must be called before run() for that sample, while the state is still
    // the one the sample starts from.
    ReferenceEffect e = effect;
    ReferenceProgram& program = e.programs[e.curProgram];
    referenceLevelTrigger(e, program, x);
    referenceLfo(e, program);
    referenceCutoffTarget(e, program);
    referenceGlide(e, program);
    const float filterOut = referenceFilterSection(e, program, referenceFilterInput(x));
    referenceReducer(e, program, filterOut);
    // The equaliser and the smoothing may write over wetSignal, so each stage's result is saved
    // before the next runs; otherwise an overflow between stages could be missed.
    const float reduced = e.wetSignal;
    referenceEqualiser(e, program);
    const float equalised = e.wetSignal;
    referenceSmoothing(e, program);
    // The states are listed beside the signals because an infinity can sit in a filter's memory
    // before it shows in the output.
    const float values[] = {filterOut, reduced, equalised, e.wetSignal, e.ladderPrevIn, e.ladderY1, e.ladderY2,
                            e.ladderY3, e.ladderY4, e.fuseLow, e.fuseBand, e.resIn1, e.resOut1, e.eqLow,
                            e.eqBand, e.heldSample, e.smoothHist1};
    for (float v : values)
      if (!std::isfinite(v)) return false;
    return true;
  }

  float run(float x, bool replacing, float held) {
    float in0 = x, in1 = 0, out0 = held, out1 = 0;
    float* inputs[] = {&in0, &in1};
    float* outputs[] = {&out0, &out1};
    if (replacing)
      referenceProcessReplacing(effect, inputs, outputs, 1);
    else
      referenceProcess(effect, inputs, outputs, 1);
    return out0;
  }
};

struct OverflowCase {
  const char* what;
  std::vector<Setting> settings;
  Signal signal;
  float level;
};

std::vector<Setting> plain(float filter, float cutoff, float resonance, std::vector<Setting> more = {}) {
  std::vector<Setting> settings = {{kFilter, filter}, {kCutoff, cutoff}, {kResonance, resonance},
                                   {kLfoFreq, 0},     {kRedOn, 0},       {kEqOn, 0},
                                   {kIntOn, 0},       {kMix, 1}};
  // Settings are written in order, so those in more come last and win over the baseline: a {kEqOn,
  // 1} there replaces the 0 set above.
  settings.insert(settings.end(), more.begin(), more.end());
  return settings;
}

// One case in one mode; false when the formulas never left the float range.
// Accumulating adds onto the input, as in place.
bool formulasGaveOut(const OverflowCase& c, bool replacing) {
  constexpr int kSamples = 4096;
  SCOPED_TRACE(::testing::Message() << c.what << (replacing ? ", replacing" : ", accumulating"));
  EngineRig rig;
  for (const Setting& s : c.settings) rig.set(s.index, s.value);
  Formulas formulas(c.settings);
  // Two latches, neither of which turns true again. statesFinite falls when a signal or state
  // inside the formulas overflows; formulasFinite falls then too, and also when only the output
  // sum does.
  bool formulasFinite = true, statesFinite = true;
  for (int i = 0; i < kSamples; ++i) {
    const float x = signalSample(c.signal, i, c.level);
    statesFinite = statesFinite && formulas.nextSampleStaysFinite(x);
    formulasFinite = formulasFinite && statesFinite;
    const float expected = formulas.run(x, replacing, x);
    const float out = rig.run(x, replacing, x);
    // Where only the output's sum left the float range (the sample held
    // beneath it is the input, so no earlier output reaches it), the output
    // is the largest float with the sum's sign.
    if (statesFinite && std::isinf(expected) && out != std::copysign(kFloatMax, expected)) {
      // Stops at the first wrong sample, or one fault could report up to 4096 failures.
      ADD_FAILURE() << "sample " << i << ": " << out << ", where the output's sum overflows to " << expected;
      break;
    }
    // This has to come before the exact comparison below: when the sum overflows, out is the
    // largest float while expected is infinite, and the two must not be held against each other.
    formulasFinite = formulasFinite && std::isfinite(expected);
    // Applies also after the formulas gave out, when there is no exact value left to compare with.
    if (!std::isfinite(out) || !std::isfinite(rig.engine.wetSignal())) {
      ADD_FAILURE() << "sample " << i << ": " << out;
      break;
    }
    if (formulasFinite && out != expected) {
      ADD_FAILURE() << "sample " << i << ": " << out << ", where the formulas stay finite and give " << expected;
      break;
    }
  }
  // After an early break this covers only the samples played so far, so a failing case may also be
  // reported by the caller as showing nothing.
  return !formulasFinite;
}

// Cases where the formulas run past the float range for finite input and
// finite parameter values.
TEST(FiniteOutput, WhereTheFormulasOverflowTheOutputStaysFinite) {
  const OverflowCase cases[] = {
      {"the ladder overdriven by DC", plain(1, 1, 1), Signal::kDc, 68.67f},
      {"the EQ behind the overdriven ladder", plain(1, 1, 0.5f, {{kEqOn, 1}, {kEqFreq, 0.5f}}), Signal::kDc, 8},
      {"every stage behind the ladder on a loud square",
       plain(1, 0.5f, 0.8f,
             {{kRedOn, 1}, {kRed, 0.3f}, {kRedAmount, 0.5f}, {kEqOn, 1}, {kEqFreq, 0.2f}, {kIntOn, 1},
              {kInterpol, 0.7f}}),
       Signal::kSquare441, 30},
      {"the ladder at Nyquist near the float maximum", plain(1, 0, 1, {{kEqOn, 1}}), Signal::kNyquistSquare, 1e30f},
      {"Resonance 1e30 overflows the ladder's output gain", plain(1, 0.5f, 1e30f, {{kEqOn, 1}}), Signal::kSine441,
       0.5f},
      {"Cutoff 1e30 overflows the ladder's coefficients", plain(1, 1e30f, 0.5f), Signal::kNoise, 0.5f},
      {"EQ-Freq -1e30 runs the equaliser away", plain(0, 0.5f, 0.5f, {{kEqOn, 1}, {kEqFreq, -1e30f}}),
       Signal::kNoise, 0.5f},
      {"Interpol 3e38 overflows the smoothing sum", plain(0.7f, 0.5f, 0, {{kIntOn, 1}, {kInterpol, 3e38f}}),
       Signal::kDc, 1.5f},
      {"Red-Amount 3e38 overflows the reducer's mix",
       plain(0, 1, 0, {{kRedOn, 1}, {kRed, 0.2f}, {kRedAmount, 3e38f}}), Signal::kSquare441, 1},
      {"Mix 3e38 overflows the output sum", plain(0, 1, 0, {{kMix, 3e38f}}), Signal::kSquare441, 1},
      {"input at the float maximum overflows the sum onto the held sample", plain(0.7f, 0.5f, 0.3f, {{kMix, 0.5f}}),
       Signal::kImpulse, kFloatMax},
  };
  for (const OverflowCase& c : cases) {
    // Both modes run before the results are joined; calling them inside the || would skip
    // accumulating whenever replacing gave out.
    const bool replacingGaveOut = formulasGaveOut(c, true);
    const bool accumulatingGaveOut = formulasGaveOut(c, false);
    // One mode is enough, since only accumulating adds the held input, and a sum may overflow
    // there alone.
    EXPECT_TRUE(replacingGaveOut || accumulatingGaveOut)
        << c.what << ": the formulas never left the float range, the case shows nothing";
  }
}

}  // namespace
