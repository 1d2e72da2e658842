#include "engine/parameter_units.h"

#include <cmath>
#include <numbers>

#include "engine/filters.h"
#include "engine/modulation.h"
#include "engine/stages.h"

namespace units {

namespace {

double decibels(double gain) { return 20 * std::log10(gain); }

// A state-variable structure's natural frequency for its coefficient f, run
// twice per sample: its poles turn by 2 asin(f / 2) per pass.
double doubleSampledNatural(double f, double sampleRate) {
  return 2 * sampleRate / std::numbers::pi * std::asin(f / 2);
}

// The corner of a bilinear one-pole stage y = g (x + x1) - (2g - 1) y1,
// whose prewarped corner tan(pi fc / fs) is g / (1 - g).
double onePoleCorner(double g, double sampleRate) { return sampleRate / std::numbers::pi * std::atan(g / (1 - g)); }

}  // namespace

double thresholdDb(float detectVol) { return decibels(std::fabs(double(detectVol))); }

double releaseMs(float detectRel, double sampleRate) {
  const float count = static_cast<float>(double(detectRel) * float(sampleRate) * 4 + 1);
  return std::ceil(double(count)) / sampleRate * 1000;
}

double lfoRateHz(float lfoType, float lfoFreq, double sampleRate) {
  const double perSample = Lfo::increment(lfoType, lfoFreq);
  const double cycle = Lfo::isSine(lfoType) ? 2 * std::numbers::pi : 360.0;
  return perSample / cycle * sampleRate;
}

double cutoffHz(FilterType type, float cutoff, double sampleRate) {
  const double c = cutoff;
  switch (type) {
    case kFuseFilter:
      return doubleSampledNatural(FuseFilter::coefficients(c, FuseTuning(0)).f, sampleRate);
    case kLadderFilter:
      return onePoleCorner(LadderFilter::coefficients(c, LadderTuning(0)).g, sampleRate);
    case kResonatorFilter:
    case kNumFilterTypes:
      break;
  }
  return ResonatorFilter::frequency(c) * sampleRate / 2;
}

// The peak of 1 / (s^2 + d s + 1): 1 / (d sqrt(1 - d^2 / 4)) while d is below
// sqrt 2, where the peak leaves DC.
double resonatorPeakDb(float resonance) {
  const double d = ResonatorTuning(resonance).d;
  if (d * d >= 2) return 0;
  return -decibels(d * std::sqrt(1 - d * d / 4));
}

double captureRateHz(float red, double sampleRate) { return sampleRate / (ReducerTuning(red, 0).hold + 1); }

double notchHz(float eqFreq, double sampleRate) {
  return doubleSampledNatural(EqualiserTuning(eqFreq).fe, sampleRate);
}

double smoothingGainDb(float interpol) {
  const SmoothingTuning taps(interpol);
  return decibels(1 + taps.w1 + taps.w2 + taps.w3);
}

double percent(float value) { return double(value) * 100; }

}  // namespace units
