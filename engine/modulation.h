// The modulation stage: the input-level trigger restarts the LFO's cycle, the
// LFO sweeps the program's Cutoff between Min-Freq and Max-Freq, and the glide
// limits how fast the cutoff the filters use may follow it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/elementary.h"
#include "engine/numbers.h"
#include "params/parameters.h"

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
    const float level = magnitude(x);
    const bool fires = level > detectVol && releaseCounter <= 0;
    if (fires) {
      lfoPhase = 0;
      releaseCounter = static_cast<float>(double(detectRel) * sampleRate * 4 + 1);
      releaseCeiling = static_cast<float>(double(sampleRate) * 4 + 1);
    }
    if (level <= detectVol) releaseCounter = static_cast<float>(double(releaseCounter) - 1);
    return fires;
  }

  // The trigger over count samples: the indices of the samples where it
  // fires, in order, and how many. A count above the chunk's number of quiet
  // samples (and countable by ones) only counts down, by whole steps that are
  // exact, and no firing can come before it reaches 0: it moves by all of
  // them at once. So does a whole number that stays within the floats'
  // whole numbers (±2^24) through a chunk where no sample is loud enough to
  // fire, as between hits, where the count runs on below 0.
  int run(const float* x, int count, float detectVol, float detectRel, float sampleRate, int* firings) {
    rearmOutOfRange(detectRel);  // the count stays in range once it is
    int quiet = 0;
    for (int i = 0; i < count; ++i) quiet += magnitude(x[i]) <= detectVol;
    const double counter = releaseCounter;
    if ((counter > quiet && counter <= kCountableRelease) ||
        (quiet == count && std::trunc(counter) == counter && counter <= kCountableRelease &&
         counter - quiet >= -kCountableRelease)) {
      releaseCounter = static_cast<float>(counter - quiet);
      return 0;
    }
    // Stepped on a copy: the input, a float array, might be this trigger's
    // own count as far as the compiler knows, which would keep the count in
    // memory through every sample.
    LevelTrigger stepped = *this;
    int fired = 0;
    float phase = 0;
    for (int i = 0; i < count; ++i)
      if (stepped.step(x[i], detectVol, detectRel, sampleRate, phase)) firings[fired++] = i;
    *this = stepped;
    return fired;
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

  static bool isSine(float type) { return waveformAt(type) == kSineWave; }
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
    if (!(lfoPhase >= 0 && lfoPhase < 360 && magnitude(lfoValue) <= 1) && inUnitRange(freq)) returnToRange();
  }

  // The phase moves on and wraps; the waveforms other than the sine take
  // their value from the new phase (the sine took it from the old one).
  void advance(float type, double phaseIncrement) {
    lfoPhase = advanced(lfoPhase, phaseIncrement);
    if (!isSine(type)) shapeWave(type, lfoPhase);
  }

  static float advanced(float phase, double phaseIncrement) {
    const auto next = static_cast<float>(phaseIncrement + phase);
    return next >= 360 ? static_cast<float>(double(next) - 360) : next;
  }

  // The phase of count samples in turn, each before its advance (phases)
  // and, unless `next` is null (the sine reads none), after it, the phase
  // restarting at 0 at each firing of the trigger. The phase is left where
  // the last advance put it.
  void run(double phaseIncrement, int count, const int* firings, int fired, float* phases, float* next) {
    int start = 0;
    for (int f = 0; f <= fired; ++f) {
      const int end = f < fired ? firings[f] : count;
      lfoPhase = phasesFrom(lfoPhase, phaseIncrement, end - start, phases + start);
      if (next) advancesOf(phases + start, end - start, lfoPhase, next + start);
      if (f < fired) lfoPhase = 0;
      start = end;
    }
  }

  // The waveform over the phases a run gave: the sine's arguments (in
  // place where `arguments` is `phases`), the other waveforms' values. A
  // waveform read `offsetDegrees` of its cycle ahead takes its values, and
  // the sine its arguments, that far on; the phase itself stays.
  void read(float type, int count, const float* phases, const float* next, float* arguments, float* values,
            float offsetDegrees) {
    const bool offset = offsetDegrees != 0;
    if (isSine(type)) {
      if (offset)
        for (int i = 0; i < count; ++i) arguments[i] = sinePhaseAhead(phases[i], offsetDegrees);
      else if (arguments != phases)
        std::memcpy(arguments, phases, sizeof(float) * count);
      return;
    }
    for (int i = 0; i < count; ++i) {
      shapeWave(type, offset ? phaseAhead(next[i], offsetDegrees) : double(next[i]));
      values[i] = lfoValue;
    }
  }

  // The sine's cycle is 2 pi of phase, the other waveforms' 360; a phase
  // moved past 360 goes back by one cycle, into the range the engine's sine
  // is fast on.
  static float sinePhaseAhead(float phase, float degrees) {
    constexpr double kTwoPi = 6.283185307179586;
    const double ahead = double(phase) + double(degrees) * (kTwoPi / 360);
    return static_cast<float>(ahead >= 360 ? ahead - kTwoPi : ahead);
  }
  static double phaseAhead(float phase, float degrees) {
    const double ahead = double(phase) + degrees;
    return ahead >= 360 ? ahead - 360 : ahead;
  }

 private:
  // Within one binade of floats a positive increment moves the phase by the
  // same step every time: the sum is rounded to double, then to float, and
  // the phase, a whole number of either spacing, takes no part in the
  // roundings but for ties of the second. So the step is the increment
  // rounded to the double spacing, then to the float spacing, unless that
  // lies halfway between two; and the phases form an exact arithmetic
  // progression until one reaches the binade's end or wraps. Such a run is
  // filled in at once, the advance after it taken alone: in float, in lanes,
  // since every term is a float, and so is every multiple of the step on the
  // way (a multiple of the float spacing below the binade's width).
  static float phasesFrom(float phase, double increment, int count, float* phases) {
    for (int i = 0; i < count;) {
      const Progression run = progression(phase, increment, count - i);
      const auto step = static_cast<float>(run.step);
      for (int k = 0; k < run.length; ++k) phases[i + k] = phase + static_cast<float>(k) * step;
      if (run.length > 0) {
        i += run.length;
        phase = phase + static_cast<float>(run.length) * step;
        continue;
      }
      phases[i++] = phase;
      phase = advanced(phase, increment);
    }
    return phase;
  }

  // The phase after each of count advances: the next one's phase before
  // its own, the last one's where the advances left it.
  static void advancesOf(const float* phases, int count, float last, float* next) {
    if (count == 0) return;
    for (int i = 0; i + 1 < count; ++i) next[i] = phases[i + 1];
    next[count - 1] = last;
  }

  struct Progression {
    int length;
    double step;
  };

  // How many advances from phase, up to most, the progression takes, each
  // result within the binade (its end included, which the sum rounds to
  // either way) and below 360; none where the phase is not a normal float
  // in range or the increment rounds by halves.
  static Progression progression(float phase, double increment, int most) {
    if (increment == 0) return {sameBits(advanced(phase, 0), phase) ? most : 0, 0};
    const double binade = binadeOf(phase);
    if (!(phase >= 0x1p-100f && phase < 360 && increment > 0 && increment < binade)) return {0, 0};
    const double spacing = binade * 0x1p-23;
    const double inDouble = roundedTo(increment, spacing * 0x1p-29), step = roundedTo(inDouble, spacing);
    if (magnitude(inDouble - step) == spacing / 2) return {0, 0};
    if (step == 0) return {most, 0};
    constexpr double kBelow360 = 0x1.67fffffffffffp+8;  // the largest double below 360
    const double end = binade * 2 < 360 ? binade * 2 : kBelow360;
    const double room = (end - phase) / step;
    int length = room < most ? static_cast<int>(room) : most;
    while (length > 0 && phase + length * step > end) --length;
    return {length, step};
  }

  // The nearest whole number of a power of two, ties to even, for a value
  // below 2^52 of them.
  static double roundedTo(double value, double spacing) {
    const double shift = spacing * 0x1.8p52;
    return (value + shift) - shift;
  }

  // The power of two at or below a positive phase.
  static double binadeOf(float phase) {
    const double wide = phase;
    std::uint64_t bits;
    std::memcpy(&bits, &wide, sizeof bits);
    bits &= 0xFFF0000000000000u;
    double binade;
    std::memcpy(&binade, &bits, sizeof binade);
    return binade;
  }

  // The phase wrapped into 0..360 (restarted if not finite), the value to
  // the middle of the sweep.
  void returnToRange() {
    lfoPhase = phaseInRange(lfoPhase);
    if (!(magnitude(lfoValue) <= 1)) lfoValue = 0;
  }

  static float phaseInRange(float phase) {
    if (!allFinite(phase)) return 0;
    const double wrapped = std::fmod(double(phase), 360.0);
    const auto inRange = static_cast<float>(wrapped < 0 ? wrapped + 360 : wrapped);
    return inRange < 360 ? inRange : 0;
  }

  // The waveforms other than the sine, which takes its value elsewhere;
  // none (a NaN or a type above 1) leaves the value as it was.
  void shapeWave(float type, double phase) {
    switch (waveformAt(type)) {
      case kTriangleWave:
        lfoValue = static_cast<float>(phase < 180 ? (phase / 180 - 0.5) * 2 : 1 - (phase - 180) / 90);
        break;
      case kSawWave:
        if (phase < 354) lfoValue = static_cast<float>((phase / 360 - 0.5) * 2);
        break;
      case kRevSawWave:
        lfoValue = static_cast<float>(1 - phase / 180);
        break;
      case kSquareWave:
        lfoValue = phase < 180 ? 1.0f : -1.0f;
        break;
      case kSineWave:
      case kNumWaveforms:
        break;
    }
  }
};

// The LFO's value mapped onto the Min-Freq..Max-Freq range, unclamped;
// unrounded, for a pass that stores it as a float (which rounds it).
template <typename Real>
inline Real unroundedCutoffTarget(Real lfoValue, float minFreq, float maxFreq) {
  return (double(maxFreq) - minFreq) * ((lfoValue + 1) * 0.5) + minFreq;
}
template <typename Real>
inline Real cutoffTarget(Real lfoValue, float minFreq, float maxFreq) {
  return r32(unroundedCutoffTarget(lfoValue, minFreq, maxFreq));
}

inline float cutoffTarget(float lfoValue, float minFreq, float maxFreq) {
  return static_cast<float>(cutoffTarget(double(lfoValue), minFreq, maxFreq));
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
    if (magnitude(d) > kStep)
      glidedCutoff = static_cast<float>(d > 0 ? glidedCutoff - kStep : glidedCutoff + kStep);
    else
      glidedCutoff = target;
  }

  // Whether each lane's step from `from` lands on its target, the same test
  // as landsOn on lanes of float values held as doubles: the rounded
  // double difference is the float one.
  template <typename Doubles>
  static auto landInLanes(Doubles from, Doubles target) {
    const auto fromOutside = (from < 0) | (from > 1) | (from != from);
    const auto targetInRange = (target >= 0) & (target <= 1);
    const Doubles d = r32(from - target);
    const double step = static_cast<float>(kStep);
    return (fromOutside & targetInRange) | ~((d > step) | (d < -step));
  }

  // The glide over count targets. Where every step lands on its target
  // (each target near the one before it), the glided cutoffs are the
  // targets themselves, which need no stepping.
  void run(const float* targets, int count, float* glided) {
    int misses = !landsOn(glidedCutoff, targets[0]);
    for (int i = 1; i < count; ++i) misses += !landsOn(targets[i - 1], targets[i]);
    if (misses == 0) {
      for (int i = 0; i < count; ++i) glided[i] = targets[i];
      glidedCutoff = targets[count - 1];
      return;
    }
    for (int i = 0; i < count; ++i) {
      step(targets[i]);
      glided[i] = glidedCutoff;
    }
  }

 private:
  // A step lands on its target when the two are near, or when a glide left
  // outside the range meets one inside. All in float, which the loop above
  // takes in lanes of floats: the float difference is the double one
  // rounded to float (a double has more than twice a float's precision, so
  // rounding twice gives what rounding once does), and kStep is a float.
  static bool landsOn(float from, float target) {
    const bool fromInRange = (from >= 0) & (from <= 1), targetInRange = (target >= 0) & (target <= 1);
    return (!fromInRange & targetInRange) | !(magnitude(from - target) > static_cast<float>(kStep));
  }
};
