// The inputs the validator feeds the effect. Each source runs on from block
// to block, so a sweep or a square wave stays continuous across block edges.
#pragma once

#include "rng.h"

enum class InputKind {
  kSilence,
  kNoise,          // full scale, uniform in -1..1
  kSweep,          // full-scale sine, exponential sweep from 20 Hz to near Nyquist
  kDc,             // +1
  kNegativeDc,     // -1
  kCancellingDc,   // -0.0001, which cancels the filter input's offset to 0
  kSquare,         // +-1
  kDenormal,       // subnormal samples of both signs, and zeros
  kNonFinite,      // noise with NaNs and infinities, single and in runs
  kOverRange,      // finite but beyond full scale: stretches of dc, square and noise up to the float maximum,
                   // with stretches of full-scale noise between
  kCount
};

constexpr int kInputKinds = static_cast<int>(InputKind::kCount);

const char* inputName(InputKind kind);
bool isFiniteInput(InputKind kind);

class SignalSource {
 public:
  SignalSource(InputKind kind, Rng rng, float sampleRate);

  InputKind kind() const { return inputKind; }
  void fill(float* samples, int count);

 private:
  float nextSample();
  float nonFiniteSample();
  float overRangeSample();

  InputKind inputKind;
  Rng rng;
  float sampleRate;
  double phase = 0;
  double frequency = 20;
  long long position = 0;
  int squarePeriod;
  int nonFiniteRun = 0;
  int stretchLeft = 0;
  int stretchShape = 0;
  float stretchAmplitude = 1;
};

// The fixed shapes of the level sweep, each scaled so its peak is the level.
enum class Shape { kDc, kNyquistSquare, kImpulse, kSine441, kSquare441, kNoise, kCount };

constexpr int kShapes = static_cast<int>(Shape::kCount);

const char* shapeName(Shape shape);
// Sample n of the shape at a level; the noise draws from rng.
float shapeSample(Shape shape, long long n, float level, float sampleRate, Rng& rng);
