// The fast paths of the elementary functions, several lanes at a time in
// GCC's vector types: the same IEEE operations whatever instructions a
// target has, so every build gives the same bits. Each evaluates in
// double with a known error bound and reports the lanes whose float result
// that bound cannot decide (a value too close to the midpoint of two floats)
// or that lie outside the function's domain; the caller settles those.
// Internal to the engine's elementary functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/elementary.h"
#include "engine/lanes.h"

namespace {

// Any double within this relative distance of the fast result rounds to the
// same float as the true value, or the lane is left to the slow path. The
// fast paths err by a few units in the last place (2^-52); the library's own
// double result by at most one.
constexpr double kDecidedMargin = 0x1p-47;

template <typename Lanes>
struct KernelResult {
  typename Lanes::Doubles values;  // to be rounded to float
  int unsettled;                   // a bit per lane outside the domain or undecided
};

// The bits of the lanes outside a domain, given the bits of the lanes above
// its low end and below its high end. Each comparison gives its bits on its
// own: 32-bit x86 combines masks of 64-bit lanes in pairs of general
// registers, through memory.
template <typename Lanes>
inline int outsideBits(int aboveLow, int belowHigh) {
  return (aboveLow & belowHigh) ^ ((1 << Lanes::kWidth) - 1);
}

// A value y whose distance from its nearest float, plus the margin, reaches
// half the spacing of the floats in y's binade [2^e, 2^e+1) might round
// either way. The margin is taken as 2^e 2^-46, above |y| kDecidedMargin.
template <typename Doubles>
inline auto undecided(Doubles y) {
  using Masks = decltype(y < y);
  const Doubles distance = y - r32(y);
  const Doubles binade = Doubles(Masks(y) & 0x7FF0000000000000);
  return (distance < 0 ? -distance : distance) > binade * (0x1p-24 - 0x1p-46);
}

// pi in pieces: the first two of 32 bits, so their products with a whole
// number below 2^21 are exact.
constexpr double kPi1 = 0x1.921fb544p+1;
constexpr double kPi2 = 0x1.0b4611a6p-33;
constexpr double kPi3 = 0x1.3198a2e037073p-68;
constexpr double kOneOverPi = 0x1.45f306dc9c883p-2;
// Adding this rounds a double below 2^51 to a whole number, which the low
// bits of the sum then hold.
constexpr double kRoundingShift = 0x1.8p52;

// Taylor coefficients (-1)^k / (2k+1)! of sin r = r + r z (c1 + c2 z + ...),
// z = r^2; on |r| <= pi / 2 those up to r^19 leave 2^-52.
constexpr double kSine[] = {-0x1.5555555555555p-3, 0x1.1111111111111p-7,  -0x1.a01a01a01a01ap-13,
                            0x1.71de3a556c734p-19, -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
                            -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,  -0x1.2f49b46814157p-57};

// The sum of c[i] z^i by Estrin's scheme: neighbours paired with z, pairs of
// those with z^2, and so on, which keeps the chain of dependent operations
// short.
template <typename Doubles, std::size_t Terms>
inline Doubles polynomial(const double (&c)[Terms], Doubles z) {
  Doubles level[Terms];
#pragma GCC unroll 16
  for (std::size_t i = 0; i < Terms; ++i) level[i] = Doubles{} + c[i];
  Doubles power = z;
#pragma GCC unroll 8
  for (std::size_t count = Terms; count > 1; count = (count + 1) / 2) {
#pragma GCC unroll 16
    for (std::size_t i = 0; 2 * i < count; ++i)
      level[i] = 2 * i + 1 < count ? level[2 * i] + level[2 * i + 1] * power : level[2 * i];
    power = power * power;
  }
  return level[0];
}

// sin x = (-1)^n sin r with x = n pi + r; bit 0 of n flips the sign.
template <typename Lanes, typename Doubles = typename Lanes::Doubles, typename Masks = typename Lanes::Masks>
inline KernelResult<Lanes> sineKernel(Doubles x) {
  const Doubles shifted = x * kOneOverPi + kRoundingShift;
  const Doubles n = shifted - kRoundingShift;
  const Masks signFlip = Masks(shifted) << 63;
  const Doubles r = ((x - n * kPi1) - n * kPi2) - n * kPi3;
  const Doubles z = r * r;
  const Doubles y = Doubles(Masks(r + r * z * polynomial(kSine, z)) ^ signFlip);
  // At -0 the sum above gives +0; the slow path keeps the sign. laneBits of
  // the value itself are its sign bits.
  const int negativeZero = Lanes::laneBits(x == 0) & Lanes::laneBits(Masks(x));
  const int outside = outsideBits<Lanes>(Lanes::laneBits(x >= 0), Lanes::laneBits(x < double(kSineDomainEnd)));
  return {y, outside | negativeZero | Lanes::laneBits(undecided(y))};
}

// cot t = 1/t - sum c_n t^(2n-1), c_n = 2^(2n) |B_2n| / (2n)!: for t below
// 0.28 eight terms leave 2^-55.
constexpr double kCotangent[] = {0x1.5555555555555p-2,  0x1.6c16c16c16c17p-6,  0x1.1566abc011567p-9,
                                 0x1.bbd779334ef0bp-13, 0x1.66a8f2bf70ebep-16, 0x1.22805d644267fp-19,
                                 0x1.d6db2c4e09162p-23, 0x1.7da4e1f79955cp-26};

template <typename Lanes, typename Doubles = typename Lanes::Doubles>
inline KernelResult<Lanes> cotangentKernel(Doubles x) {
  const Doubles t = x * kQuarterWave;
  const Doubles k = 1.0 / t - t * polynomial(kCotangent, t * t);
  const int outside = outsideBits<Lanes>(Lanes::laneBits(x >= double(kCotangentDomainLow)),
                                         Lanes::laneBits(x <= double(kCotangentDomainHigh)));
  return {k, outside | Lanes::laneBits(undecided(k))};
}

}  // namespace
