// Doubles several at a time in GCC's vector types, for the engine's passes
// that work on every sample of a chunk independently: the same IEEE
// operations as one double at a time, so the results are the same bits.
// Two lanes fill an SSE2 register; wider than the target's registers, GCC
// splits comparisons into scalar code. Floats move through intrinsics, never
// through vectors of two floats, which 32-bit x86 keeps in MMX registers and
// so leaves the x87 unit (the C library's) unusable.
#pragma once

#include <cstdint>

#include <immintrin.h>

namespace lanes {

constexpr int kWidth = 2;
using Doubles = double __attribute__((vector_size(16)));
using Masks = std::int64_t __attribute__((vector_size(16)));

inline Doubles loadFloats(const float* f) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f))));
}

inline void storeFloats(float* f, Doubles d) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(f), _mm_castps_si128(_mm_cvtpd_ps(d)));
}

inline Doubles load(const double* d) { return _mm_loadu_pd(d); }
inline void store(double* d, Doubles v) { _mm_storeu_pd(d, v); }

// One bit per lane whose mask is set.
inline int laneBits(Masks m) { return _mm_movemask_pd(Doubles(m)); }

}  // namespace lanes

// Rounding to float and choosing by a comparison, for one double or for
// lanes of them, so a formula is written once for both.
inline double r32(double value) { return static_cast<float>(value); }
inline lanes::Doubles r32(lanes::Doubles value) { return _mm_cvtps_pd(_mm_cvtpd_ps(value)); }

inline double select(bool condition, double whenTrue, double whenFalse) { return condition ? whenTrue : whenFalse; }
inline lanes::Doubles select(lanes::Masks condition, lanes::Doubles whenTrue, lanes::Doubles whenFalse) {
  return lanes::Doubles((lanes::Masks(whenTrue) & condition) | (lanes::Masks(whenFalse) & ~condition));
}
