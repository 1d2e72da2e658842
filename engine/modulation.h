// The modulation stage: the input-level trigger restarts the LFO's cycle, the
// LFO sweeps the program's Cutoff between Min-Freq and Max-Freq, and the glide
// limits how fast the cutoff the filters use may follow it.
#pragma once

#include <cmath>

#include "engine/elementary.h"
#include "engine/numbers.h"

// The largest release count a 32-bit float can still count down by ones.
constexpr double kCountableRelease = 16777216;  // 2^24

// A rate the trigger can count with: above 0 and low enough that Detect-Rel 1
// loads a count below 2^24 (4 x rate + 1), so up to about 4.19 MHz.
inline bool isUsableSampleRate(float rate) { return rate > 0 && double(rate) * 4 + 1 < kCountableRelease; }

struct LevelTrigger {
  float releaseCounter = 0;
  // The count Detect-Rel 1 loads at the rate of the last firing; before the
  // first, the largest any usable rate loads.
  float releaseCeiling = static_cast<float>(kCountableRelease);

  // Fires at most once per release time; a firing restarts the LFO's phase.
  // True when it fired.
  bool step(float x, float detectVol, float detectRel, float sampleRate, float& lfoPhase) {
    rearmOutOfRange(detectRel);
    const float level = std::fabs(x);
    const bool fires = level > detectVol && releaseCounter <= 0;
    if (fires) {
      lfoPhase = 0;
      releaseCounter = static_cast<float>(double(detectRel) * sampleRate * 4 + 1);
      releaseCeiling = static_cast<float>(double(sampleRate) * 4 + 1);
    }
    if (level <= detectVol) releaseCounter = static_cast<float>(double(releaseCounter) - 1);
    return fires;
  }

 private:
  // A count no Detect-Rel in 0..1 loads (a NaN, an infinity, one too large to
  // count down) re-arms the trigger as soon as Detect-Rel is back in range.
  void rearmOutOfRange(float detectRel) {
    if (!(releaseCounter <= releaseCeiling) && inUnitRange(detectRel)) releaseCounter = 0;
  }
};

struct Lfo {
  static constexpr double kSineIncrement = 0.001f;
  static constexpr double kDegreeIncrement = 0.06f;

  float lfoValue = 0;
  float lfoPhase = 0;

  static bool isSine(float type) { return type < 0.25f; }
  // The phase's advance per sample, an exact product in double.
  static double increment(float type, float freq) {
    return freq * (isSine(type) ? kSineIncrement : kDegreeIncrement);
  }

  void step(float type, float freq) {
    returnToRangeFor(freq);
    if (isSine(type)) lfoValue = lfoSine(lfoPhase);
    advance(type, increment(type, freq));
  }

  // An Lfo-Freq in 0..1 keeps the phase in 0..360 and the value in -1..1; a
  // phase or value left outside by another comes back as soon as Lfo-Freq is
  // in range again. Lfo-Freq in range, a phase and value in range stay so.
  void returnToRangeFor(float freq) {
    if (!(lfoPhase >= 0 && lfoPhase < 360 && std::fabs(lfoValue) <= 1) && inUnitRange(freq)) returnToRange();
  }

  // The phase moves on and wraps; the waveforms other than the sine take
  // their value from the new phase (the sine took it from the old one).
  void advance(float type, double phaseIncrement) {
    lfoPhase = static_cast<float>(phaseIncrement + lfoPhase);
    if (lfoPhase >= 360) lfoPhase = static_cast<float>(double(lfoPhase) - 360);
    if (!isSine(type)) shapeWave(type, lfoPhase);
  }

 private:
  // The phase wrapped into 0..360 (restarted if not finite), the value to
  // the middle of the sweep.
  void returnToRange() {
    lfoPhase = phaseInRange(lfoPhase);
    if (!(std::fabs(lfoValue) <= 1)) lfoValue = 0;
  }

  static float phaseInRange(float phase) {
    if (!allFinite(phase)) return 0;
    const double wrapped = std::fmod(double(phase), 360.0);
    const auto inRange = static_cast<float>(wrapped < 0 ? wrapped + 360 : wrapped);
    return inRange < 360 ? inRange : 0;
  }

  void shapeWave(float type, double phase) {
    if (type < 0.5f) {
      lfoValue = static_cast<float>(phase < 180 ? (phase / 180 - 0.5) * 2 : 1 - (phase - 180) / 90);
    } else if (type < 0.75f) {
      if (phase < 354) lfoValue = static_cast<float>((phase / 360 - 0.5) * 2);
    } else if (type < 1) {
      lfoValue = static_cast<float>(1 - phase / 180);
    } else if (type == 1) {
      lfoValue = phase < 180 ? 1.0f : -1.0f;
    }
  }
};

// The LFO's value mapped onto the Min-Freq..Max-Freq range, unclamped.
inline float cutoffTarget(float lfoValue, float minFreq, float maxFreq) {
  return static_cast<float>((double(maxFreq) - minFreq) * ((double(lfoValue) + 1) * 0.5) + minFreq);
}

struct Glide {
  static constexpr double kStep = 0.05f;

  float glidedCutoff = 0;

  // Moves toward the target by at most kStep and lands on it exactly.
  void step(float target) {
    // Targets in 0..1 keep the glide in 0..1; one left outside by another
    // target lands on an in-range target at once rather than crawl back.
    if (!inUnitRange(glidedCutoff) && inUnitRange(target)) {
      glidedCutoff = target;
      return;
    }
    const double d = r32(double(glidedCutoff) - target);
    if (std::fabs(d) > kStep)
      glidedCutoff = static_cast<float>(d > 0 ? glidedCutoff - kStep : glidedCutoff + kStep);
    else
      glidedCutoff = target;
  }
};
