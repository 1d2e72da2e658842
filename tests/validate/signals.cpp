/*
 * Computes test input one sample at a time. SignalSource::fill asks nextSample for each value,
 * which works it out by input kind and hands the non-finite and over-range kinds to helpers that
 * keep their own countdowns between calls. Random values come from the source's own generator, so
 * a repeatable sequence needs the same order of draws. shapeSample keeps no state: it works from
 * the sample number, and only its noise advances the caller's generator.
 */
#include "signals.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The sweep crosses the whole band in this many seconds, then starts again.
constexpr double kSweepSeconds = 2.0;

}  // namespace

const char* inputName(InputKind kind) {
  // Indexed by the enum value, so the names must stay in the order of InputKind; kCount has no
  // entry.
  static const char* const kNames[] = {"silence", "noise",  "sweep",    "dc +1",     "dc -1",
                                       "dc -0.0001", "square", "denormal", "non-finite",
                                       "over full scale"};
  return kNames[static_cast<int>(kind)];
}

bool isFiniteInput(InputKind kind) { return kind != InputKind::kNonFinite; }

SignalSource::SignalSource(InputKind kind, Rng random, float rate)
    : inputKind(kind), rng(random), sampleRate(rate), squarePeriod(rng.between(2, 400)) {}

void SignalSource::fill(float* samples, int count) {
  for (int i = 0; i < count; ++i) samples[i] = nextSample();
}

float SignalSource::nextSample() {
  const long long n = position++;
  switch (inputKind) {
    case InputKind::kSilence:
      return 0.0f;
    case InputKind::kNoise:
      return rng.uniform(-1.0f, 1.0f);
    case InputKind::kSweep: {
      const double top = 0.45 * sampleRate;
      // Growth per sample that takes 20 Hz to the top in the sweep time: at 44100 Hz the top is
      // 19845 Hz, reached over 88200 samples at a factor of about 1.000078.
      const double growth = std::pow(top / 20.0, 1.0 / (kSweepSeconds * sampleRate));
      frequency = frequency * growth > top ? 20.0 : frequency * growth;
      // Adding up the phase keeps the sine continuous while the frequency changes, even at the
      // restart; the wrap keeps the argument small and precise.
      phase = std::fmod(phase + 2 * kPi * frequency / sampleRate, 2 * kPi);
      return static_cast<float>(std::sin(phase));
    }
    case InputKind::kDc:
      return 1.0f;
    case InputKind::kNegativeDc:
      return -1.0f;
    case InputKind::kCancellingDc:
      return -0.0001f;
    case InputKind::kSquare:
      // squarePeriod is half a cycle: at 100, samples 0 to 99 are +1 and 100 to 199 are -1.
      return (n / squarePeriod) % 2 == 0 ? 1.0f : -1.0f;
    case InputKind::kDenormal: {
      if (rng.chance(0.1)) return 0.0f;
      // At most 2^-149 * 2^22 = 2^-127, which is still below the smallest normal float, 2^-126.
      const float magnitude = std::numeric_limits<float>::denorm_min() * static_cast<float>(rng.between(1, 1 << 22));
      return rng.chance(0.5) ? magnitude : -magnitude;
    }
    case InputKind::kNonFinite:
      return nonFiniteSample();
    case InputKind::kOverRange:
      return overRangeSample();
    case InputKind::kCount:
      break;
  }
  return 0.0f;
}

// Mostly noise; now and then a NaN or an infinity, sometimes a run of them.
float SignalSource::nonFiniteSample() {
  static const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::quiet_NaN()};
  if (nonFiniteRun > 0) {
    --nonFiniteRun;
    return rng.pick(kBad);
  }
  if (rng.chance(1.0 / 97)) {
    // The run counts the samples after this one, so a draw of 3 gives four bad samples in a row.
    if (rng.chance(0.2)) nonFiniteRun = rng.between(1, 40);
    return rng.pick(kBad);
  }
  return rng.uniform(-1.0f, 1.0f);
}

// Stretches of a few hundred to a few thousand samples, each of one shape
// and amplitude: mostly a few times full scale, where a filter may run away,
// sometimes near the float maximum, and full-scale noise in between to show
// the recovery.
float SignalSource::overRangeSample() {
  static const float kHuge[] = {1e6f, 1e20f, 1e30f, 1e37f, std::numeric_limits<float>::max()};
  // The old count is tested before it drops, so the first call starts a stretch, and a draw of 200
  // lasts 201 samples.
  if (stretchLeft-- <= 0) {
    stretchLeft = rng.between(200, 3000);
    stretchShape = rng.below(4);
    // The middle band spreads amplitudes evenly on a log scale from 1.5 to 300; a draw of 0.5
    // gives about 21.
    const double kind = rng.unit();
    if (kind < 0.25)
      stretchAmplitude = 1;
    else if (kind < 0.85)
      stretchAmplitude = static_cast<float>(1.5 * std::pow(200.0, rng.unit()));
    else
      stretchAmplitude = rng.pick(kHuge);
    if (rng.chance(0.5)) stretchAmplitude = -stretchAmplitude;
  }
  // Amplitude 1 marks the recovery stretches, which are noise whatever shape was drawn; the other
  // amplitudes start at 1.5, so the exact comparison is enough.
  if (stretchShape == 0 || std::fabs(stretchAmplitude) == 1.0f) return stretchAmplitude * rng.uniform(-1.0f, 1.0f);
  if (stretchShape == 1) return stretchAmplitude;
  return (position / squarePeriod) % 2 == 0 ? stretchAmplitude : -stretchAmplitude;
}

const char* shapeName(Shape shape) {
  static const char* const kNames[] = {"DC", "Nyquist square", "impulse", "441 Hz sine", "441 Hz square", "noise"};
  return kNames[static_cast<int>(shape)];
}

float shapeSample(Shape shape, long long n, float level, float sampleRate, Rng& rng) {
  switch (shape) {
    case Shape::kDc:
      return level;
    case Shape::kNyquistSquare:
      return n % 2 == 0 ? level : -level;
    case Shape::kImpulse:
      return n == 0 ? level : 0.0f;
    case Shape::kSine441:
      return static_cast<float>(level * std::sin(2 * kPi * 441 * static_cast<double>(n) / sampleRate));
    case Shape::kSquare441:
      // The fraction of the current cycle picks the sign: at 44100 Hz a cycle is 100 samples, so n
      // = 49 is high and n = 50 is low.
      return std::fmod(441 * static_cast<double>(n) / sampleRate, 1.0) < 0.5 ? level : -level;
    case Shape::kNoise:
      return level * rng.uniform(-1.0f, 1.0f);
    case Shape::kCount:
      break;
  }
  return 0.0f;
}
