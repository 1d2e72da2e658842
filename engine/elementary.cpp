#include "engine/elementary.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/double_double.h"
#include "engine/elementary_lanes.h"

namespace {

// 1 / k! for k = 0 ... 31 in double-double.
constexpr DoubleDouble kInverseFactorial[] = {
    {0x1.0000000000000p+0, 0.0},
    {0x1.0000000000000p+0, 0.0},
    {0x1.0000000000000p-1, 0.0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
    {0x1.3932c5047d60ep-108, 0x1.832b7b530a627p-162},
    {0x1.434d2e783f5bcp-113, 0x1.0b87b91be9affp-167},
};
constexpr int kLastFactorial = 31;

// pi / 2 in the fast path's three pieces and a fourth, for 170 bits.
constexpr double kHalfPi1 = kPi1 / 2, kHalfPi2 = kPi2 / 2, kHalfPi3 = kPi3 / 2;
constexpr double kHalfPi4 = 0x1.129024e088a68p-123;
constexpr double kTwoOverPi = 2 * kOneOverPi;

// sum over k of (-1)^k r^(2k + first) / (2k + first)!, for |r| <= pi / 4:
// first 1 gives the sine, first 0 the cosine, to about 2^-105.
DoubleDouble taylorSeries(DoubleDouble r, int first) {
  const DoubleDouble z = r * r;
  // The highest table index with the parity of first: 31 for the sine, 30 for the cosine. Summing
  // from there down adds the smallest terms first, and negating the running sum at each step
  // alternates the signs.
  int k = kLastFactorial - ((kLastFactorial - first) % 2);
  DoubleDouble sum = kInverseFactorial[k];
  for (k -= 2; k >= first; k -= 2) sum = -(sum * z) + kInverseFactorial[k];
  return first == 1 ? sum * r : sum;
}

// The double nearest sin(x), for x in the sine's domain.
double accurateSine(double x) {
  // Rounds x to n quarter turns and leaves a remainder of at most about pi / 4. For x = 100, n is
  // 64, the quadrant is 0 and r is about -0.531, whose sine, -0.506, is the result; odd quadrants
  // use the cosine, and quadrants 2 and 3 negate.
  const double shifted = x * kTwoOverPi + kRoundingShift;
  const double n = shifted - kRoundingShift;
  const auto quadrant = static_cast<int>(n) & 3;
  // n is at most 229 here, so its products with the first two pieces are exact; twoSum and
  // twoProduct keep the low bits that matter when x lies close to a multiple of pi / 2.
  DoubleDouble r = twoSum(x - n * kHalfPi1, -(n * kHalfPi2));
  r = r - twoProduct(n, kHalfPi3);
  r = r - DoubleDouble{n * kHalfPi4, 0};
  const double y = taylorSeries(r, quadrant & 1 ? 0 : 1).hi;
  return quadrant & 2 ? -y : y;
}

// The double nearest tan(t), for 0 < t < pi / 4.
double accurateTangent(double t) {
  const DoubleDouble r{t, 0};
  return (taylorSeries(r, 1) / taylorSeries(r, 0)).hi;
}

}  // namespace

// The square root's square root lies within two units in the last place of
// the root; one Newton step on y^4 - x, its residual formed in
// double-double, leaves the correction's own rounding, far below half a
// unit, so the nearest double of y - correction is the rounded root.
double quarterPower(double x) {
  if (x == 0) return 0;
  if (!(x > 0 && x < std::numeric_limits<double>::infinity())) return x < 0 ? std::numeric_limits<double>::quiet_NaN() : x;
  const double y = std::sqrt(std::sqrt(x));
  const DoubleDouble square = twoProduct(y, y);
  const DoubleDouble residual = square * square - DoubleDouble{x, 0};
  const double slope = 4 * y * y * y;
  return y - (residual.hi + residual.lo) / slope;
}

float settledLfoSine(float phase) {
  if (phase == 0) return phase;  // sin(±0) = ±0
  const double x = phase;
  if (x >= 0 && x < double(kSineDomainEnd)) return static_cast<float>(accurateSine(x));
  return static_cast<float>(std::sin(x));
}

float settledResonatorCotangent(float f) {
  const double t = double(f) * kQuarterWave;
  // The tangent is rounded to double before the division, so both roundings happen where the
  // library expression below has them.
  if (f >= kCotangentDomainLow && f <= kCotangentDomainHigh) return static_cast<float>(1 / accurateTangent(t));
  return static_cast<float>(1 / std::tan(t));
}

namespace {

enum class Kernel { kSine, kCotangent };

// Runs a kernel over count arguments, a group of lanes at a time, the last
// group padded with the last argument.
template <typename Lanes, Kernel kernel>
void applyKernel(const float* arguments, float* values, int count) {
  constexpr int N = Lanes::kWidth;
  float padded[N], paddedValues[N];
  for (int start = 0; start < count; start += N) {
    // With N = 4 and count = 5, the second group has one lane: argument 4 is copied into all four,
    // and only values[4] is written back. The local buffers keep loads and stores within the
    // caller's arrays.
    const int lanes = count - start < N ? count - start : N;
    const float* in = arguments + start;
    float* out = values + start;
    if (lanes < N) {
      for (int i = 0; i < N; ++i) padded[i] = in[i < lanes ? i : lanes - 1];
      in = padded;
      out = paddedValues;
    }
    const auto x = Lanes::loadFloats(in);
    Lanes::storeFloats(out, kernel == Kernel::kSine ? lfoSinesInLanes<Lanes>(x) : resonatorCotangentsInLanes<Lanes>(x));
    if (lanes < N)
      for (int i = 0; i < lanes; ++i) values[start + i] = paddedValues[i];
  }
}

template <Kernel kernel>
void baselineBuild(const float* arguments, float* values, int count) {
  applyKernel<lanes::Two, kernel>(arguments, values, count);
}

template <Kernel kernel>
MORVEL_WIDE_LANES void wideBuild(const float* arguments, float* values, int count) {
  applyKernel<lanes::Four, kernel>(arguments, values, count);
}

// Does not check the processor: wide may be true only where AVX2 exists.
template <Kernel kernel>
void builtFor(bool wide, const float* arguments, float* values, int count) {
  (wide ? wideBuild<kernel> : baselineBuild<kernel>)(arguments, values, count);
}

// Settled at load time, before any audio thread asks.
const bool kHaveWideLanes =
    kWideLanes && (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
std::atomic<bool> wideLanesInUse{kHaveWideLanes};

}  // namespace

bool haveWideLanes() { return wideLanesInUse.load(std::memory_order_relaxed); }
// Asking for wide lanes on a machine without them leaves the flag false. Relaxed order is enough
// because the flag guards no other data.
void useWideLanes(bool use) { wideLanesInUse.store(use && kHaveWideLanes, std::memory_order_relaxed); }

void lfoSinesBuiltFor(bool wide, const float* phases, float* values, int count) {
  builtFor<Kernel::kSine>(wide, phases, values, count);
}

void lfoSines(const float* phases, float* values, int count) {
  builtFor<Kernel::kSine>(haveWideLanes(), phases, values, count);
}

// Goes through the array form with a count of 1, so single and array results agree bit for bit.
float lfoSine(float phase) {
  float value;
  lfoSines(&phase, &value, 1);
  return value;
}

void resonatorCotangentsBuiltFor(bool wide, const float* f, float* values, int count) {
  builtFor<Kernel::kCotangent>(wide, f, values, count);
}

void resonatorCotangents(const float* f, float* values, int count) {
  builtFor<Kernel::kCotangent>(haveWideLanes(), f, values, count);
}

float resonatorCotangent(float f) {
  float value;
  resonatorCotangents(&f, &value, 1);
  return value;
}
