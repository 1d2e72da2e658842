// The fast paths of the elementary functions, several lanes at a time in
// GCC's vector types. Each evaluates in double within a known error bound
// and reports the lanes whose float result that bound cannot decide (a value
// too close to the midpoint of two floats) or that lie outside the
// function's domain; the caller settles those. A decided lane is the
// correctly rounded float whatever the double on the way, so the builds may
// evaluate differently (the AVX2 one fused) and still give the same bits.
// Internal to the engine's elementary functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/elementary.h"
#include "engine/lanes.h"

namespace {

template <typename Lanes>
struct KernelResult {
  typename Lanes::Doubles values;  // to be rounded to float
  int unsettled;                   // a bit per lane outside the domain or undecided
};

// The bits of the lanes outside a domain, given the bits of the lanes inside.
template <typename Lanes>
inline int outsideBits(int inside) {
  return inside ^ ((1 << Lanes::kWidth) - 1);
}

// Rounding a double to float drops the low 29 bits of its significand and
// rounds up from their midpoint. A value within `units` units in the last
// place of that midpoint might round either way: its dropped bits, moved by
// the distance to the midpoint's neighbourhood, fall below 2 units, which a
// comparison of the double they make beside 1.0 (1 + bits 2^-52) tells.
// Valid where the float is normal, as on every domain here.
template <typename Lanes, std::uint64_t units, typename Doubles = typename Lanes::Doubles,
          typename Bits = typename Lanes::Bits>
inline int undecidedBits(Doubles y) {
  constexpr std::uint64_t kDropped = (std::uint64_t{1} << 29) - 1, kMidpoint = std::uint64_t{1} << 28;
  constexpr std::uint64_t kOne = 0x3FF0000000000000;
  const Bits nearMidpoint = (Bits(y) + (units - kMidpoint)) & kDropped;  // modulo 2^64
  return Lanes::laneBits(Doubles(nearMidpoint | kOne) < 1 + 2 * double(units) * 0x1p-52);
}

// pi in pieces: the first two of 32 bits, so their products with a whole
// number below 2^21 are exact; pi to 53 bits and the rest, for fused builds.
constexpr double kPi1 = 0x1.921fb544p+1;
constexpr double kPi2 = 0x1.0b4611a6p-33;
constexpr double kPi3 = 0x1.3198a2e037073p-68;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiRest = 0x1.1a62633145c07p-53;
constexpr double kOneOverPi = 0x1.45f306dc9c883p-2;
// Adding this rounds a double below 2^51 to a whole number, which the low
// bits of the sum then hold.
constexpr double kRoundingShift = 0x1.8p52;

// c[0] + c[1] z + ... by Horner's rule: the fewest operations, for passes
// whose many independent groups hide each one's chain.
template <typename Lanes, std::size_t Terms, typename Doubles = typename Lanes::Doubles>
inline Doubles polynomial(const double (&c)[Terms], Doubles z) {
  Doubles sum = Doubles{} + c[Terms - 1];
#pragma GCC unroll 16
  for (std::size_t k = 1; k < Terms; ++k) sum = Lanes::multiplyAdd(sum, z, Doubles{} + c[Terms - 1 - k]);
  return sum;
}

// r = x - n pi for a whole number n up to 115 and a float x in the sine's
// domain. Two builds, each within 2^-52 |r| plus 2^-99:
// - unfused: x - n kPi1 and n kPi2 are exact, leaving two roundings;
// - fused: x - n kPi is exact too (both are multiples of 2^-51 and r is
//   below 2), leaving the rounding of the last step and n's share of
//   pi - kPi - kPiRest.
template <typename Lanes, typename Doubles = typename Lanes::Doubles>
inline Doubles reducedByPi(Doubles x, Doubles n) {
  if constexpr (Lanes::kFused)
    return Lanes::multiplyAdd(n, Doubles{} - kPiRest, Lanes::multiplyAdd(n, Doubles{} - kPi, x));
  else
    return ((x - n * kPi1) - n * kPi2) - n * kPi3;
}

// sin r = r + r z P(z), z = r^2, on |r| <= pi / 2 + 2^-20: the polynomial of
// degree 5 nearest in relative error (a Remez fit), within 2^-43.7.
constexpr double kSine[] = {-0x1.5555555547141p-3, 0x1.1111110a5595ep-7,  -0x1.a019fd5952002p-13,
                            0x1.71dcf84c1b975p-19, -0x1.ae03f84e55232p-26, 0x1.52dbed4fdf41cp-33};
// With the evaluation's roundings the sine's relative error stays below
// 2^-43.5, under 2^9.5 units in the last place: decided beyond 2^11.
constexpr std::uint64_t kSineUndecided = 1 << 11;

// sin x = (-1)^n sin r with x = n pi + r; bit 0 of n flips the sign. The
// domain is [+0, 360): -0 and everything negative carry the sign bit.
template <typename Lanes, typename Doubles = typename Lanes::Doubles, typename Masks = typename Lanes::Masks>
inline KernelResult<Lanes> sineKernel(Doubles x) {
  const Doubles shifted = Lanes::multiplyAdd(x, Doubles{} + kOneOverPi, Doubles{} + kRoundingShift);
  const Doubles n = shifted - kRoundingShift;
  const Masks signFlip = Masks(shifted) << 63;
  const Doubles r = reducedByPi<Lanes>(x, n);
  const Doubles z = r * r;
  const Doubles y = Doubles(Masks(Lanes::multiplyAdd(r * z, polynomial<Lanes>(kSine, z), r)) ^ signFlip);
  const int outside = outsideBits<Lanes>(Lanes::laneBits(x < double(kSineDomainEnd))) | Lanes::laneBits(Masks(x));
  return {y, outside | undecidedBits<Lanes, kSineUndecided>(y)};
}

// cot t = 1/t - t Q(t^2) for t from 0.0125 to 0.283 (the domain's, with room):
// Q of degree 3 nearest in relative error (a Remez fit), within 2^-42.5.
constexpr double kCotangent[] = {0x1.5555555443a5ap-2, 0x1.6c16c985c0ccfp-6, 0x1.155d2172b8cbfp-9,
                                 0x1.c4af44d73d45fp-13};
// Below 2^-42.4 with the evaluation's roundings, under 2^10.6 units in the
// last place: decided beyond 2^12.
constexpr std::uint64_t kCotangentUndecided = 1 << 12;

template <typename Lanes, typename Doubles = typename Lanes::Doubles>
inline KernelResult<Lanes> cotangentKernel(Doubles x) {
  const Doubles t = x * kQuarterWave;  // the argument itself, rounded as the reference rounds it
  const Doubles k = Lanes::multiplyAdd(Doubles{} - t, polynomial<Lanes>(kCotangent, t * t), 1.0 / t);
  const int outside =
      outsideBits<Lanes>(Lanes::laneBits((x >= double(kCotangentDomainLow)) & (x <= double(kCotangentDomainHigh))));
  return {k, outside | undecidedBits<Lanes, kCotangentUndecided>(k)};
}

}  // namespace
