// Every named quantity of the engine is a 32-bit float whose formula is
// evaluated in double from 32-bit operands and rounded once when stored.
// Stages keep their working values as doubles that went through r32, so
// every product and sum is formed in double and each rounding is explicit.
#pragma once

inline double r32(double value) { return static_cast<float>(value); }

// True when every argument is finite: x * 0 is 0 for finite x and NaN for an
// infinity or a NaN, so one comparison covers them all.
template <typename... T>
inline bool allFinite(T... values) {
  return ((static_cast<double>(values) * 0.0) + ...) == 0.0;
}
