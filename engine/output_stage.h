// The last step of the chain: the wet signal is clipped and mixed with the
// dry input; replacing output adds a tiny dither from a per-instance source.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/numbers.h"

// The classic 15-bit linear congruential generator; its sequence is known
// (41, 18467, 6334, ...) and it never takes a lock.
struct NoiseSource {
  static constexpr std::uint32_t kMultiplier = 214013u, kIncrement = 2531011u;
  static constexpr int kMostAhead = 8;

  std::uint32_t state = 1;

  int next() {
    state = state * kMultiplier + kIncrement;
    return drawOf(state);
  }

  // The next `count` draws (1..kMostAhead) at once, lanes beyond count
  // repeating the last: k steps are one multiply-add modulo 2^32, so every
  // draw follows from the state before the group, not from the draw before.
  template <int kWidth>
  void nextGroup(int count, std::int32_t (&draws)[kWidth]) {
    static_assert(kWidth <= kMostAhead);
#pragma GCC unroll 8
    for (int k = 0; k < kWidth; ++k) {
      const Jump& jump = kJumps[k < count ? k + 1 : count];
      draws[k] = drawOf(state * jump.multiplier + jump.increment);
    }
    state = state * kJumps[count].multiplier + kJumps[count].increment;
  }

  // The next kWidth draws (up to four) as the first of four 32-bit lanes,
  // all four worked out at once from the state before them.
  using FourDraws = std::int32_t __attribute__((vector_size(16)));
  template <int kWidth>
  FourDraws nextFour() {
    static_assert(kWidth <= 4);
    using States = std::uint32_t __attribute__((vector_size(16)));
    constexpr States kMultipliers{kJumps[1].multiplier, kJumps[2].multiplier, kJumps[3].multiplier,
                                  kJumps[4].multiplier};
    constexpr States kIncrements{kJumps[1].increment, kJumps[2].increment, kJumps[3].increment, kJumps[4].increment};
    const States states = state * kMultipliers + kIncrements;
    state = state * kJumps[kWidth].multiplier + kJumps[kWidth].increment;
    return FourDraws((states >> 16) & 0x7FFF);
  }

 private:
  static int drawOf(std::uint32_t s) { return static_cast<int>((s >> 16) & 0x7FFF); }


  // k steps from a state s: a^k s + c (a^(k-1) + ... + a + 1).
  struct Jump {
    std::uint32_t multiplier, increment;
  };
  static constexpr auto kJumps = [] {
    std::array<Jump, kMostAhead + 1> jumps{};
    jumps[0] = {1, 0};
    for (int k = 1; k <= kMostAhead; ++k)
      jumps[k] = {jumps[k - 1].multiplier * kMultiplier, jumps[k - 1].increment * kMultiplier + kIncrement};
    return jumps;
  }();
};

// Every stage hands on finite values only, so the wet signal is finite here.
inline double clipWet(double wet) {
  if (wet > 1) wet = 1;
  if (wet < -1) wet = -1;
  return wet;
}

template <typename Doubles>
inline Doubles clipWet(Doubles wet) {
  return lanes::greaterOf(Doubles{} - 1, lanes::lesserOf(Doubles{} + 1, wet));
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
// general registers, through memory. value * 0 is 0 for a finite value,
// which is clamped to the largest floats, and NaN for an infinity or a NaN,
// which pass unchanged. The clamp's limits are double constants, which a
// load broadcasts (masks of the sign bit were built in general registers,
// inside the loops).
template <typename Lanes, typename Doubles>
inline void storeSaturated(float* out, Doubles value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  const Doubles clamped = lanes::lesserOf(Doubles{} + kLargest, lanes::greaterOf(Doubles{} - kLargest, value));
  Lanes::storeFloats(out, select(value * 0.0 == 0.0, clamped, value));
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
    return replacingMix(x, wet, Weights(mix), ditherOf<Real>(r));
  }

  template <typename Real>
  static Real accumulatingMix(Real x, Real wet, float mix, Real held) {
    return accumulatingMix(x, wet, Weights(mix), held);
  }

  // The same from the weights of the dry and the wet signal, 1 - M and M,
  // worked out once for a block, and the dither a draw adds.
  struct Weights {
    explicit Weights(float mix) : dry(1 - double(mix)), wet(mix) {}
    double dry, wet;
  };
  template <typename Real, typename Draw>
  static Real ditherOf(Draw r) {
    const Real noise = r;
    return (noise / 32767) * kNoiseScale;
  }
  template <typename Real>
  static Real replacingMix(Real x, Real wet, const Weights& weights, Real dither) {
    return weights.dry * x + dither + weights.wet * wet;
  }
  template <typename Real>
  static Real accumulatingMix(Real x, Real wet, const Weights& weights, Real held) {
    return (weights.dry * x + weights.wet * wet) + held;
  }
};
