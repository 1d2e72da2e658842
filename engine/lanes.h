// Doubles several at a time in GCC's vector types, for the engine's passes
// that work on every sample of a chunk independently: the same IEEE
// operations as one double at a time, so the results are the same bits
// whatever the width.
//
// Two lanes fill an SSE2 register, the baseline of every target; wider than
// the target's registers, GCC splits comparisons into scalar code. Four fill
// an AVX register: only functions compiled for AVX2 use them (where
// kWideLanes), the rest of the build stays at SSE2. Floats move through
// intrinsics, never through GCC's vectors of two floats, which
// 32-bit x86 keeps in MMX registers and so leaves the x87 unit (the C
// library's) unusable.
#pragma once

#include <cstdint>

#include <immintrin.h>

namespace lanes {

struct Two {
  static constexpr int kWidth = 2;
  static constexpr bool kFused = false;  // separate multiply and add
  using Doubles = double __attribute__((vector_size(16)));
  using Masks = std::int64_t __attribute__((vector_size(16)));
  using Bits = std::uint64_t __attribute__((vector_size(16)));  // for arithmetic on a double's bits

  static Doubles loadFloats(const float* f) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f))));
  }
  static void storeFloats(float* f, Doubles d) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(f), _mm_castps_si128(_mm_cvtpd_ps(d)));
  }
  static void store(double* d, Doubles v) { _mm_storeu_pd(d, v); }
  static Doubles load(const double* d) { return _mm_loadu_pd(d); }
  // a * b + c, rounded twice here and once where the build has FMA: only
  // for formulas whose error bound allows either (the elementary kernels).
  static Doubles multiplyAdd(Doubles a, Doubles b, Doubles c) { return a * b + c; }
  // One bit per lane whose mask is set.
  static int laneBits(Masks m) { return _mm_movemask_pd(Doubles(m)); }

  // Lanes from values a loop worked out one by one, without going through
  // memory (which a load right after a few smaller stores would wait on).
  static Doubles fromFloats(const float (&v)[kWidth]) { return Doubles{v[0], v[1]}; }
  static Doubles fromInts(const std::int32_t (&v)[kWidth]) { return _mm_cvtepi32_pd(_mm_setr_epi32(v[0], v[1], 0, 0)); }
  // The first kWidth of four 32-bit lanes.
  static Doubles fromInts(__m128i v) { return _mm_cvtepi32_pd(v); }
  static void storeInts(std::int32_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
  // Each lane takes the value of the lane before it, the first `first`.
  static Doubles shiftedIn(double first, Doubles v) { return _mm_shuffle_pd(_mm_set_sd(first), v, 0); }

  // A signal one, two and three samples before each lane of the group that
  // comes next, from the groups before it, kept in registers.
  struct Delays {
    Doubles older, previous;

    static Delays from(double before3, double before2, double before1) { return {Doubles{0, before3}, Doubles{before2, before1}}; }
    void next(Doubles now, Doubles& before1, Doubles& before2, Doubles& before3) {
      before1 = _mm_shuffle_pd(previous, now, 1);
      before2 = previous;
      before3 = _mm_shuffle_pd(older, previous, 1);
      older = previous;
      previous = now;
    }
  };
};

// AVX2 builds of the passes, with FMA, chosen at run time where the CPU has
// both, in optimised builds only:
// an AVX2 pass inlines every function it calls on lanes (flatten), since
// AVX2 code and SSE2 code pass such vectors in different registers, and an
// unoptimised build inlines nothing. Clang checks that vector ABI before it
// inlines, so its builds (the fuzz targets) keep to SSE2. Windows hosts call
// with the stack aligned to 16 bytes (4 on 32-bit), which mingw-w64 does not
// realign for 32-byte spills: its passes realign at entry, and the engine is
// assembled with unaligned vector moves (engine/CMakeLists.txt), so a spill
// is correct wherever it lands.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__OPTIMIZE__) && !defined(__clang__)
#define MORVEL_HAVE_WIDE_LANES 1
#else
#define MORVEL_HAVE_WIDE_LANES 0
#endif

#if MORVEL_HAVE_WIDE_LANES
#ifdef _WIN32
#define MORVEL_WIDE_LANES __attribute__((target("avx2,fma"), flatten, force_align_arg_pointer))
#else
#define MORVEL_WIDE_LANES __attribute__((target("avx2,fma"), flatten))
#endif
#define MORVEL_WIDE_TARGET __attribute__((target("avx2,fma")))
constexpr bool kWideLanes = true;

struct Four {
  static constexpr int kWidth = 4;
  static constexpr bool kFused = true;  // exact products' sums fused (mulAdd)
  using Doubles = double __attribute__((vector_size(32)));
  using Masks = std::int64_t __attribute__((vector_size(32)));
  using Bits = std::uint64_t __attribute__((vector_size(32)));

  MORVEL_WIDE_TARGET static Doubles loadFloats(const float* f) { return _mm256_cvtps_pd(_mm_loadu_ps(f)); }
  MORVEL_WIDE_TARGET static void storeFloats(float* f, Doubles d) { _mm_storeu_ps(f, _mm256_cvtpd_ps(d)); }
  MORVEL_WIDE_TARGET static void store(double* d, Doubles v) { _mm256_storeu_pd(d, v); }
  MORVEL_WIDE_TARGET static Doubles load(const double* d) { return _mm256_loadu_pd(d); }
  MORVEL_WIDE_TARGET static Doubles multiplyAdd(Doubles a, Doubles b, Doubles c) { return _mm256_fmadd_pd(a, b, c); }
  MORVEL_WIDE_TARGET static int laneBits(Masks m) { return _mm256_movemask_pd(Doubles(m)); }

  MORVEL_WIDE_TARGET static Doubles fromFloats(const float (&v)[kWidth]) { return Doubles{v[0], v[1], v[2], v[3]}; }
  MORVEL_WIDE_TARGET static Doubles fromInts(const std::int32_t (&v)[kWidth]) {
    return _mm256_cvtepi32_pd(_mm_setr_epi32(v[0], v[1], v[2], v[3]));
  }
  MORVEL_WIDE_TARGET static Doubles fromInts(__m128i v) { return _mm256_cvtepi32_pd(v); }
  MORVEL_WIDE_TARGET static void storeInts(std::int32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
  MORVEL_WIDE_TARGET static Doubles shiftedIn(double first, Doubles v) {
    return _mm256_blend_pd(_mm256_permute4x64_pd(v, 0b10010000), _mm256_set1_pd(first), 0b0001);
  }

  struct Delays {
    Doubles previous;

    static Delays from(double before3, double before2, double before1) { return {Doubles{0, before3, before2, before1}}; }
    MORVEL_WIDE_TARGET void next(Doubles now, Doubles& before1, Doubles& before2, Doubles& before3) {
      before2 = _mm256_permute2f128_pd(previous, now, 0x21);
      before1 = _mm256_shuffle_pd(before2, now, 0b0101);
      before3 = _mm256_shuffle_pd(previous, before2, 0b0101);
      previous = now;
    }
  };
};
#else
#define MORVEL_WIDE_LANES
#define MORVEL_WIDE_TARGET
constexpr bool kWideLanes = false;
using Four = Two;
#endif

// Whether any lane of a comparison's mask is set.
inline bool anyOf(Two::Masks m) { return _mm_movemask_pd(Two::Doubles(m)) != 0; }

#if MORVEL_HAVE_WIDE_LANES
// a * b + c rounded once, in two lanes: for the exact products of the
// recursions, in the builds that checked the CPU for the instruction.
MORVEL_WIDE_TARGET inline Two::Doubles fusedMulAdd(Two::Doubles a, Two::Doubles b, Two::Doubles c) {
  return _mm_fmadd_pd(a, b, c);
}
MORVEL_WIDE_TARGET inline Two::Doubles fusedNegatedMulAdd(Two::Doubles a, Two::Doubles b, Two::Doubles c) {
  return _mm_fnmadd_pd(a, b, c);
}
#else
// No fused form where no build checks the CPU for it. Templates, so that
// every compiler waits for a call that would really use one.
template <typename Doubles>
Doubles fusedMulAdd(Doubles, Doubles, Doubles) = delete;
template <typename Doubles>
Doubles fusedNegatedMulAdd(Doubles, Doubles, Doubles) = delete;
#endif

// The most lanes any build of a pass takes, for padding its arrays.
constexpr int kWidest = Four::kWidth;

}  // namespace lanes

using lanes::kWideLanes;

// True when the AVX2 builds run: this machine has AVX2 and FMA (checked at
// load time) and they are not switched off. Tests switch them off to run the
// SSE2 builds on such a machine too.
bool haveWideLanes();
void useWideLanes(bool use);

namespace lanes {

// a where it is less (greater) than b, else b, lane by lane: MINPD and
// MAXPD, which so take b where either is a NaN.
inline Two::Doubles lesserOf(Two::Doubles a, Two::Doubles b) { return _mm_min_pd(a, b); }
inline Two::Doubles greaterOf(Two::Doubles a, Two::Doubles b) { return _mm_max_pd(a, b); }
#if MORVEL_HAVE_WIDE_LANES
MORVEL_WIDE_TARGET inline Four::Doubles lesserOf(Four::Doubles a, Four::Doubles b) { return _mm256_min_pd(a, b); }
MORVEL_WIDE_TARGET inline Four::Doubles greaterOf(Four::Doubles a, Four::Doubles b) { return _mm256_max_pd(a, b); }
#endif

}  // namespace lanes

// Rounding to float and choosing by a comparison, for one double or for
// lanes of them, so a formula is written once for all.
inline double r32(double value) { return static_cast<float>(value); }
inline lanes::Two::Doubles r32(lanes::Two::Doubles value) { return _mm_cvtps_pd(_mm_cvtpd_ps(value)); }
#if MORVEL_HAVE_WIDE_LANES
MORVEL_WIDE_TARGET inline lanes::Four::Doubles r32(lanes::Four::Doubles value) {
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(value));
}
#endif

// r32 for a value known to round to a normal float (or to be a float
// already, zero included, not an infinity). In the AVX2 build: Veltkamp's
// splitting, which rounds a double to 24 significant bits, to nearest with
// ties to even, in three operations that spread over more ports than the
// two conversions, which share one and bound the passes that round a lot.
// The SSE2 build's conversions of two lanes cost less than that: it keeps
// them.
inline double r32Normal(double value) { return r32(value); }
inline lanes::Two::Doubles r32Normal(lanes::Two::Doubles value) { return r32(value); }
template <typename Doubles>
inline Doubles r32Normal(Doubles value) {
  constexpr double kSplitter = 0x1p29 + 1;  // splits off the 29 bits a float drops
  const Doubles scaled = value * kSplitter;
  return scaled + (value - scaled);
}

inline double select(bool condition, double whenTrue, double whenFalse) { return condition ? whenTrue : whenFalse; }
template <typename Masks, typename Doubles>
inline Doubles select(Masks condition, Doubles whenTrue, Doubles whenFalse) {
  return Doubles((Masks(whenTrue) & condition) | (Masks(whenFalse) & ~condition));
}
