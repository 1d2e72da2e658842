// The modulation stage: the input-level trigger restarts the LFO's cycle, the
// LFO sweeps the program's Cutoff between Min-Freq and Max-Freq, and the glide
// limits how fast the cutoff the filters use may follow it.
#pragma once

#include <cmath>

#include "engine/numbers.h"

struct LevelTrigger {
  float releaseCounter = 0;

  // Fires at most once per release time; a firing restarts the LFO's phase.
  void step(float x, float detectVol, float detectRel, float sampleRate, float& lfoPhase) {
    const float level = std::fabs(x);
    if (level > detectVol && releaseCounter <= 0) {
      lfoPhase = 0;
      releaseCounter = static_cast<float>(double(detectRel) * sampleRate * 4 + 1);
    }
    if (level <= detectVol) releaseCounter = static_cast<float>(double(releaseCounter) - 1);
  }
};

struct Lfo {
  static constexpr double kSineIncrement = 0.001f;
  static constexpr double kDegreeIncrement = 0.06f;

  float lfoValue = 0;
  float lfoPhase = 0;

  void step(float type, float freq) {
    double increment = kDegreeIncrement;
    if (type < 0.25f) {
      lfoValue = static_cast<float>(std::sin(double(lfoPhase)));
      increment = kSineIncrement;
    }
    lfoPhase = static_cast<float>(freq * increment + lfoPhase);
    if (lfoPhase >= 360) lfoPhase = static_cast<float>(double(lfoPhase) - 360);
    if (type >= 0.25f) shapeWave(type, lfoPhase);
  }

 private:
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
    const double d = r32(double(glidedCutoff) - target);
    if (std::fabs(d) > kStep)
      glidedCutoff = static_cast<float>(d > 0 ? glidedCutoff - kStep : glidedCutoff + kStep);
    else
      glidedCutoff = target;
  }
};
