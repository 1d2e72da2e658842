// The last step of the chain: the wet signal is clipped and mixed with the
// dry input; replacing output adds a tiny dither from a per-instance source.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/numbers.h"

// The classic 15-bit linear congruential generator; its sequence is known
// (41, 18467, 6334, ...) and it never takes a lock.
struct NoiseSource {
  std::uint32_t state = 1;

  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

// Every stage hands on finite values only, so the wet signal is finite here.
inline double clipWet(double wet) {
  if (wet > 1) wet = 1;
  if (wet < -1) wet = -1;
  return wet;
}

template <typename Doubles>
inline Doubles clipWet(Doubles wet) {
  wet = select(wet > 1, Doubles{} + 1, wet);
  return select(wet < -1, Doubles{} - 1, wet);
}

// The mix is formed in double, where finite operands cannot overflow; only
// its rounding to float can (input near the float maximum, a huge Mix, a sum
// onto a held sample near the maximum). It saturates at the largest float
// instead of becoming infinite; a sum that is not finite in double (input
// that was not) passes as it is.
inline float saturatingFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (magnitude(value) > kLargest && allFinite(value)) return static_cast<float>(value > 0 ? kLargest : -kLargest);
  return static_cast<float>(value);
}

// One comparison decides: 32-bit x86 combines masks of 64-bit lanes in
// general registers, through memory. |value| + 0 |value| is NaN for an
// infinity or a NaN, which so pass unchanged, and |value| itself otherwise.
template <typename Lanes, typename Doubles>
inline void storeSaturated(float* out, Doubles value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  const Doubles size = value < 0 ? -value : value;
  const Doubles limit = select(value > 0, Doubles{} + kLargest, Doubles{} - kLargest);
  Lanes::storeFloats(out, select(size + size * 0.0 > kLargest, limit, value));
}

struct OutputStage {
  static constexpr double kNoiseScale = 4.0e-7f;
  NoiseSource noise;

  // Replacing: (1 - M) x + (r / 32767) 4e-7 + M wet, left to right.
  float replacing(float x, double wet, float mix) { return saturatingFloat(replacingMix<double>(x, wet, mix, noise.next())); }

  static float accumulating(float x, double wet, float mix, float held) {
    return saturatingFloat(accumulatingMix<double>(x, wet, mix, held));
  }

  // The sums before rounding, for one double or lanes of them; r is the
  // noise source's draw.
  template <typename Real, typename Draw>
  static Real replacingMix(Real x, Real wet, float mix, Draw r) {
    const double m = mix;
    const Real noise = r;
    return (1 - m) * x + (noise / 32767) * kNoiseScale + m * wet;
  }

  template <typename Real>
  static Real accumulatingMix(Real x, Real wet, float mix, Real held) {
    const double m = mix;
    return ((1 - m) * x + m * wet) + held;
  }
};
