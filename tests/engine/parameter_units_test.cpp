// The real units a parameter stands for, checked against what the engine's
// own stages do: each frequency is found again in the response of the stage
// that uses it, each time in the stage's counts of samples.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "engine/filters.h"
#include "engine/modulation.h"
#include "engine/parameter_units.h"
#include "engine/stages.h"

namespace {

constexpr double kRate = 48000;

// The gain of a stage for a small sine at hz, after it has settled.
double gainAt(const std::function<double(double)>& stage, double hz) {
  constexpr int kSettle = 48000, kMeasure = 96000;
  constexpr double kAmplitude = 0.001;  // keeps the ladder's clip out of it
  double in = 0, out = 0;
  for (int n = 0; n < kSettle + kMeasure; ++n) {
    const double x = double(float(kAmplitude * std::sin(2 * std::numbers::pi * hz / kRate * n)));
    const double y = stage(x);
    if (n >= kSettle) in += x * x, out += y * y;
  }
  return std::sqrt(out / in);
}

// The frequency, within 10 % of near, where the stage's gain peaks (or dips),
// by golden-section search.
double extremeNear(const std::function<double(double)>& gain, double near, bool peak) {
  double lo = near * 0.9, hi = near * 1.1;
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  while (hi - lo > near * 1e-4) {
    const double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
    const bool keepLow = peak ? gain(a) > gain(b) : gain(a) < gain(b);
    (keepLow ? hi : lo) = keepLow ? b : a;
  }
  return (lo + hi) / 2;
}

template <typename Filter>
std::function<double(double)> filterAt(float cutoff, float resonance) {
  return [filter = Filter{}, cutoff, resonance](double x) mutable { return filter.step(x, cutoff, resonance); };
}

template <typename Filter>
double filterGain(float cutoff, float resonance, double hz) {
  return gainAt(filterAt<Filter>(cutoff, resonance), hz);
}

const float kCutoffs[] = {0.0f, 0.5f, 1.0f};

// Without resonance the resonator's prototype passes its corner at unity
// gain, and each of the ladder's four stages takes 3 dB there.
TEST(ParameterUnits, CutoffIsWhereTheFiltersGainSaysItIs) {
  for (const float c : kCutoffs) {
    EXPECT_NEAR(filterGain<ResonatorFilter>(c, 0, units::cutoffHz(kResonatorFilter, c, kRate)), 1.0, 0.002)
        << "resonator, cutoff " << c;
    EXPECT_NEAR(filterGain<LadderFilter>(c, 0, units::cutoffHz(kLadderFilter, c, kRate)), 0.25, 0.0005)
        << "ladder, cutoff " << c;
  }
}

TEST(ParameterUnits, ResonatorPeakIsTheFiltersGainAtItsPeak) {
  for (const float resonance : {0.5f, 0.8f, 1.0f}) {
    const double d = ResonatorTuning(resonance).d;
    const double peakHz = units::cutoffHz(kResonatorFilter, 0.5f, kRate) * std::sqrt(1 - d * d / 2);
    const auto gain = [resonance](double hz) { return filterGain<ResonatorFilter>(0.5f, resonance, hz); };
    const double measured = 20 * std::log10(gain(extremeNear(gain, peakHz, true)));
    EXPECT_NEAR(units::resonatorPeakDb(resonance), measured, 0.05) << "Resonance " << resonance;
  }
}

// Turned up, the resonator and the fuse ring at their cutoff.
TEST(ParameterUnits, ResonantPeakSitsAtTheCutoff) {
  for (const float c : kCutoffs) {
    const double resonator = units::cutoffHz(kResonatorFilter, c, kRate);
    const auto resonatorGain = [c](double hz) { return filterGain<ResonatorFilter>(c, 1, hz); };
    EXPECT_NEAR(extremeNear(resonatorGain, resonator, true) / resonator, 1.0, 0.002) << "resonator, cutoff " << c;
    const double fuse = units::cutoffHz(kFuseFilter, c, kRate);
    const auto fuseGain = [c](double hz) { return filterGain<FuseFilter>(c, 1, hz); };
    EXPECT_NEAR(extremeNear(fuseGain, fuse, true) / fuse, 1.0, 0.005) << "fuse, cutoff " << c;
  }
}

// Up to a few kHz the notch's deepest point is the band's natural frequency;
// at the top of the range it lies higher (and is shallower).
TEST(ParameterUnits, NotchSitsAtTheEqFrequency) {
  const struct {
    float eqFreq;
    double deepestOverCentre, tolerance;
  } cases[] = {{0.9f, 1.0, 0.002}, {0.5f, 1.0, 0.006}, {0.0f, 1.1356, 0.005}};
  for (const auto& c : cases) {
    const double centre = units::notchHz(c.eqFreq, kRate);
    const float eqFreq = c.eqFreq;
    const auto gain = [eqFreq](double hz) {
      return gainAt([eq = Equaliser{}, eqFreq](double x) mutable { return eq.step(x, eqFreq); }, hz);
    };
    EXPECT_NEAR(extremeNear(gain, centre * c.deepestOverCentre, false) / centre, c.deepestOverCentre, c.tolerance)
        << "EQ-Freq " << c.eqFreq;
  }
  EXPECT_EQ(units::notchHz(1.0f, kRate), 0.0);
}

// The LFO's cycle, counted in samples between the rises through zero of its
// value over its first few cycles. The phase is a float: further on, the
// sine's small steps round to its spacing and its rate drifts by up to 1 %.
double lfoCycleSamples(float type, float freq) {
  Lfo lfo;
  double first = -1, last = -1;
  int rises = 0;
  float before = 0;
  for (int n = 0; n < 2000000 && rises < 6; ++n) {
    lfo.step(type, freq);
    if (before < 0 && lfo.lfoValue >= 0) {
      (first < 0 ? first : last) = n;
      ++rises;
    }
    before = lfo.lfoValue;
  }
  return (last - first) / (rises - 1);
}

TEST(ParameterUnits, LfoRateIsTheEnginesCycle) {
  const struct {
    float type, freq;
  } cases[] = {{0.0f, 1.0f}, {0.0f, 0.5f}, {0.25f, 1.0f}, {0.25f, 0.3f}, {0.75f, 0.5f}};
  for (const auto& c : cases) {
    const double hz = units::lfoRateHz(c.type, c.freq, kRate);
    EXPECT_NEAR(kRate / hz / lfoCycleSamples(c.type, c.freq), 1.0, 0.003) << "type " << c.type << ", freq " << c.freq;
  }
  EXPECT_NEAR(units::lfoRateHz(0.25f, 1.0f, 44100), 7.35, 1e-6);
}

TEST(ParameterUnits, ReleaseIsTheTriggersQuietSamples) {
  for (const float rel : {0.0f, 0.001f, 0.25f}) {
    LevelTrigger trigger;
    float phase = 0;
    ASSERT_TRUE(trigger.step(1, 0, rel, float(kRate), phase));
    int quiet = 0;
    while (!trigger.step(1, 0, rel, float(kRate), phase)) {
      trigger.step(0, 0, rel, float(kRate), phase);
      ++quiet;
    }
    EXPECT_DOUBLE_EQ(units::releaseMs(rel, kRate), quiet / kRate * 1000) << "Detect-Rel " << rel;
  }
}

TEST(ParameterUnits, CaptureRateIsTheReducersHold) {
  for (const float red : {0.0f, 0.1f, 1.0f}) {
    Reducer reducer;
    const ReducerTuning tuning(red, 1);
    int captures = 0;
    double held = -1;
    constexpr int kSamples = 33 * 40;
    for (int n = 0; n < kSamples; ++n) {
      const double out = reducer.step(n, tuning);
      captures += out != held;
      held = out;
    }
    EXPECT_DOUBLE_EQ(units::captureRateHz(red, kRate), kRate * captures / kSamples) << "Red " << red;
  }
}

TEST(ParameterUnits, SmoothingGainIsItsSettledOutput) {
  for (const float interpol : {0.0f, 0.5f, 1.0f}) {
    Smoothing smoothing;
    double out = 0;
    for (int n = 0; n < 4; ++n) out = smoothing.step(0.5, interpol);
    EXPECT_NEAR(units::smoothingGainDb(interpol), 20 * std::log10(out / 0.5), 1e-6) << "Interpol " << interpol;
  }
}

TEST(ParameterUnits, ThresholdInDecibels) {
  EXPECT_EQ(units::thresholdDb(0), -INFINITY);
  EXPECT_NEAR(units::thresholdDb(0.5f), -6.0206, 1e-4);
  EXPECT_DOUBLE_EQ(units::thresholdDb(1), 0);
}

}  // namespace
