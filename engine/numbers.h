// Every named quantity of the engine is a 32-bit float whose formula is
// evaluated in double from 32-bit operands and rounded once when stored.
// Stages keep their working values as doubles that went through r32, so
// every product and sum is formed in double and each rounding is explicit.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/lanes.h"

// True when every argument is finite: x * 0 is 0 for finite x and NaN for an
// infinity or a NaN, so one comparison covers them all.
template <typename... T>
inline bool allFinite(T... values) {
  return ((static_cast<double>(values) * 0.0) + ...) == 0.0;
}

// The lanes whose value is not finite, by the same test.
template <typename Doubles>
inline auto notFinite(Doubles values) {
  return values * 0.0 != 0.0;
}

// a * b + c where a and b hold float values. Their product is exact in
// double (48 significant bits at most, far within its range), so the fused
// form, which rounds once, gives the same bits as the product rounded and
// then the sum. It is fused only in the builds that checked the CPU for the
// instruction, where it shortens a recursion's chain.
template <bool fused>
inline double mulAdd(double a, double b, double c) {
  if constexpr (fused)
    return __builtin_fma(a, b, c);
  else
    return a * b + c;
}
template <bool fused, typename Doubles>
  requires(!std::is_same_v<Doubles, double>)
inline Doubles mulAdd(Doubles a, Doubles b, Doubles c) {
  if constexpr (fused)
    return lanes::fusedMulAdd(a, b, c);
  else
    return a * b + c;
}

// -a * b + c, the same: the negation is exact.
template <bool fused, typename Real>
inline Real negatedMulAdd(Real a, std::type_identity_t<Real> b, std::type_identity_t<Real> c) {
  if constexpr (fused && !std::is_same_v<Real, double>)
    return lanes::fusedNegatedMulAdd(a, b, c);
  else
    return mulAdd<fused>(-a, b, c);
}

// |value| by clearing the sign bit in the register it is in: mingw-w64's
// inline std::fabs goes through the x87 unit on 32-bit x86, a store and a
// load on every call.
inline double magnitude(double value) { return __builtin_fabs(value); }
inline float magnitude(float value) { return __builtin_fabsf(value); }

inline bool sameBits(float a, float b) {
  std::uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// The range every parameter is meant to hold; false for a NaN.
inline bool inUnitRange(float value) { return value >= 0 && value <= 1; }

// A stage whose step left a value that is not finite in its state or its
// output (finite input gets there only by overflow) starts again from rest
// and hands on 0 for that sample, so the rest of the chain stays finite.
// Steps check what they wrote, through the output where it reaches it: the
// state they kept was finite.
template <typename Stage>
inline double restartFromRest(Stage& stage) {
  stage = Stage{};
  return 0;
}

// The same for a stage whose every value holds one stage per lane (a
// filter, whose rest is every value 0): the lanes that left a value not
// finite start again from rest and hand on 0, each on its own; the others
// go on with `out`.
template <typename Stage, typename Masks, typename Doubles>
inline Doubles restartLanesFromRest(Stage& stage, Masks restarting, Doubles out) {
  constexpr std::size_t n = sizeof(Stage) / sizeof(Doubles);
  static_assert(sizeof(Stage) == n * sizeof(Doubles), "a stage of lanes holds lanes alone");
  auto values = std::bit_cast<std::array<Doubles, n>>(stage);
  for (std::size_t k = 0; k < n; ++k) values[k] = select(restarting, Doubles{}, values[k]);
  stage = std::bit_cast<Stage>(values);
  return select(restarting, Doubles{}, out);
}
