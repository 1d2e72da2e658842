// The engine's sine and cotangent over every float of their domains. With
// glibc the result must be the float that rounding glibc's double gives, at
// every argument; on every target the digest of all results must be the one
// committed here, which the glibc run proves and so carries over to the
// Windows builds. Outside the domains the library is called.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "engine/elementary.h"
#include "engine/lanes.h"
#include "tests/sample_bits.h"

namespace {

// Regenerate after a change of kernel: the glibc run prints the new digest.
constexpr std::uint64_t kSineDigest = 0x81981b102d8faac5u;
constexpr std::uint64_t kCotangentDigest = 0x93c4cc3b1377fc38u;
constexpr std::uint64_t kQuarterPowerDigest = 0x70f05e6077b061feu;

std::uint64_t fnv1a(std::uint64_t hash, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) hash = (hash ^ ((word >> (8 * i)) & 0xFF)) * 0x100000001b3u;
  return hash;
}

struct Kernel {
  const char* name;
  void (*apply)(bool wide, const float*, float*, int);
  float (*library)(float);
  std::uint32_t firstBits, endBits;  // the domain's positive floats, by their bits
  std::uint64_t digest;
};

// What one build gives over the domain.
struct Sweep {
  std::uint64_t digest = 0xcbf29ce484222325u;
  std::uint64_t mismatches = 0;
  float firstMismatch = 0;
};

// The SSE2 build, and the AVX2 one where the machine runs it.
std::vector<bool> buildsToCheck() {
  if (haveWideLanes()) return {false, true};
  return {false};
}

#ifdef __GLIBC__
constexpr bool kLibraryIsTheReference = true;
#else
constexpr bool kLibraryIsTheReference = false;
#endif

template <typename Result>
std::vector<Result> foldSlices(const std::vector<std::vector<Result>>& slices, std::size_t resultsPerSlice) {
  std::vector<Result> totals(resultsPerSlice);
  for (const std::vector<Result>& slice : slices)
    for (std::size_t b = 0; b < resultsPerSlice; ++b) {
      Result& total = totals[b];
      const Result& result = slice[b];
      total.digest = fnv1a(fnv1a(total.digest, std::uint32_t(result.digest)), std::uint32_t(result.digest >> 32));
      if (result.mismatches && !total.mismatches) total.firstMismatch = result.firstMismatch;
      total.mismatches += result.mismatches;
    }
  return totals;
}

// The floats from firstBits to endBits in slices of a fixed size, run on
// every core: sliceWork(begin, end, result) fills one slice's result. The
// results come back in slice order, so what is folded from them does not
// depend on the number of threads.
template <typename Result, typename SliceWork>
std::vector<Result> inSlices(std::uint32_t firstBits, std::uint32_t endBits, std::size_t resultsPerSlice,
                             SliceWork sliceWork) {
  constexpr std::uint32_t kSlice = 1u << 20;
  const std::uint32_t slices = (endBits - firstBits + kSlice - 1) / kSlice;
  std::vector<std::vector<Result>> results(slices, std::vector<Result>(resultsPerSlice));
  std::atomic<std::uint32_t> next{0};
  auto work = [&] {
    for (std::uint32_t slice; (slice = next++) < slices;) {
      const std::uint32_t begin = firstBits + slice * kSlice;
      const std::uint32_t end = endBits - begin < kSlice ? endBits : begin + kSlice;
      sliceWork(begin, end, results[slice]);
    }
  };
  std::vector<std::thread> threads(std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1);
  for (std::thread& thread : threads) thread = std::thread(work);
  for (std::thread& thread : threads) thread.join();
  return foldSlices(results, resultsPerSlice);
}

// The domain, each argument through every build and the library once. Odd
// group sizes take the kernels' tail path too.
std::vector<Sweep> sweep(const Kernel& kernel, const std::vector<bool>& builds) {
  constexpr int kGroup = 4093;
  auto sliceWork = [&](std::uint32_t begin, std::uint32_t end, std::vector<Sweep>& results) {
    std::vector<float> arguments(kGroup), values(kGroup), reference(kGroup);
    for (std::uint32_t group = begin; group < end; group += kGroup) {
      const int count = end - group < std::uint32_t(kGroup) ? int(end - group) : kGroup;
      for (int i = 0; i < count; ++i) arguments[i] = floatFromBits(group + i);
      if (kLibraryIsTheReference)
        for (int i = 0; i < count; ++i) reference[i] = kernel.library(arguments[i]);
      for (std::size_t b = 0; b < builds.size(); ++b) {
        Sweep& result = results[b];
        kernel.apply(builds[b], arguments.data(), values.data(), count);
        for (int i = 0; i < count; ++i) {
          result.digest = fnv1a(result.digest, bitsOf(values[i]));
          if (!kLibraryIsTheReference || bitsOf(values[i]) == bitsOf(reference[i])) continue;
          if (result.mismatches++ == 0) result.firstMismatch = arguments[i];
        }
      }
    }
  };
  return inSlices<Sweep>(kernel.firstBits, kernel.endBits, builds.size(), sliceWork);
}

float librarySine(float phase) { return static_cast<float>(std::sin(double(phase))); }
float libraryCotangent(float f) { return static_cast<float>(1 / std::tan(double(f) * kQuarterWave)); }

const Kernel kKernels[] = {
    {"sine", lfoSinesBuiltFor, librarySine, 0, bitsOf(kSineDomainEnd), kSineDigest},
    {"cotangent", resonatorCotangentsBuiltFor, libraryCotangent, bitsOf(kCotangentDomainLow),
     bitsOf(kCotangentDomainHigh) + 1, kCotangentDigest},
};

void PrintTo(const Kernel& kernel, std::ostream* out) { *out << kernel.name; }

class EveryFloatOfTheDomain : public ::testing::TestWithParam<Kernel> {};

// Each build the machine runs: the SSE2 one, and the AVX2 one where it runs.
TEST_P(EveryFloatOfTheDomain, GivesTheRoundedLibraryResult) {
  const Kernel& kernel = GetParam();
  const std::vector<bool> builds = buildsToCheck();
  const std::vector<Sweep> results = sweep(kernel, builds);
  for (std::size_t b = 0; b < builds.size(); ++b) {
    SCOPED_TRACE(builds[b] ? "AVX2" : "SSE2");
    // The domain's floats run up from +0; -0 is checked beside them.
    const float negativeZero = -0.0f;
    float value = 1;
    kernel.apply(builds[b], &negativeZero, &value, 1);
    EXPECT_EQ(bitsOf(value), bitsOf(kernel.library(negativeZero))) << kernel.name << " at -0";
    if (kLibraryIsTheReference) {
      EXPECT_EQ(results[b].mismatches, 0u) << "the first at " << std::hexfloat << results[b].firstMismatch;
    }
    EXPECT_EQ(results[b].digest, kernel.digest) << kernel.name << " digest 0x" << std::hex << results[b].digest;
  }
}

std::string kernelName(const ::testing::TestParamInfo<Kernel>& kernel) { return kernel.param.name; }

INSTANTIATE_TEST_SUITE_P(Kernels, EveryFloatOfTheDomain, ::testing::ValuesIn(kKernels), kernelName);

// The fuse's damping limit p = 2 (1 - x^(1/4)) as the filter takes it:
// q = m where m <= p, else float(p), for a float m. Two values of p give the
// same q for every m when their floats are equal and, where they differ,
// the larger is no float (at it, m > p tells them apart).
double dampingLimit(double quarterPower) { return 2 * (1 - quarterPower); }

bool sameDampingForEveryFloat(double p1, double p2) {
  if (bitsOf(p1) == bitsOf(p2)) return true;
  const double larger = p1 > p2 ? p1 : p2;
  return bitsOf(float(p1)) == bitsOf(float(p2)) && double(float(larger)) != larger;
}

// Every float x >= 0, the fuse's R x 0.95 for every R in 0..1 and beyond,
// up to infinity. glibc's pow, a unit off at some of them, decides no
// damping differently; the digest of the roots themselves carries the
// check to the targets whose pow differs.
TEST(QuarterPower, EveryFloatGivesGlibcsDampingAndTheCommittedDigest) {
  auto sliceWork = [](std::uint32_t begin, std::uint32_t end, std::vector<Sweep>& results) {
    Sweep& result = results[0];
    for (std::uint32_t bits = begin; bits < end; ++bits) {
      const double x = floatFromBits(bits), root = quarterPower(x);
      result.digest = fnv1a(fnv1a(result.digest, std::uint32_t(bitsOf(root))), std::uint32_t(bitsOf(root) >> 32));
      if (!kLibraryIsTheReference ||
          sameDampingForEveryFloat(dampingLimit(root), dampingLimit(std::pow(x, 0.25))))
        continue;
      if (result.mismatches++ == 0) result.firstMismatch = float(x);
    }
  };
  const Sweep total =
      inSlices<Sweep>(0, bitsOf(std::numeric_limits<float>::infinity()) + 1, 1, sliceWork)[0];
  if (kLibraryIsTheReference) {
    EXPECT_EQ(total.mismatches, 0u) << "the first at " << std::hexfloat << total.firstMismatch;
  }
  EXPECT_EQ(total.digest, kQuarterPowerDigest) << "quarter power digest 0x" << std::hex << total.digest;
}

// The correctly rounded root where glibc's pow is a unit off (found by the
// sweep, settled in exact decimal arithmetic to 90 digits), and the
// special values as pow gives them.
TEST(QuarterPower, RoundsCorrectlyWhereTheLibraryDoesNotAndKeepsPowsSpecialValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    double x, root;
  } cases[] = {
      {0x1.76p-141, 0x1.d9563fbb05765p-36},    // glibc: ...764
      {0x1.864p-138, 0x1.9248372b7fbc0p-35},   // glibc: ...bc1
      {0x1.ff4e04p+127, 0x1.ffd37b31e5599p+31},  // glibc: ...598
      {16, 2},
      {0, 0},
      {-0.0, 0},
      {inf, inf},
  };
  for (const auto& c : cases) EXPECT_EQ(bitsOf(quarterPower(c.x)), bitsOf(c.root)) << std::hexfloat << c.x;
  for (double x : {-1.0, -inf, nan}) EXPECT_TRUE(std::isnan(quarterPower(x))) << x;
}

#if MORVEL_HAVE_WIDE_LANES
MORVEL_WIDE_LANES void roundedInWideLanes(const double (&in)[4], double (&out)[4]) {
  lanes::Four::store(out, r32Normal(lanes::Four::Doubles{in[0], in[1], in[2], in[3]}));
}
#endif

// A double with the given float significand bits (24, the leading one
// included), the 29 bits below them and the binary exponent of the
// leading one.
double fromParts(std::uint64_t significand, std::uint64_t dropped, int exponent, bool negative) {
  const std::uint64_t bits = (std::uint64_t(negative) << 63) | (std::uint64_t(exponent + 1023) << 52) |
                             ((significand & 0x7FFFFF) << 29) | dropped;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The AVX2 build's r32Normal (Veltkamp's splitting) against the conversions,
// over the values that round to a normal float: halfway cases of both
// parities, those that carry into the exponent, their neighbours, the
// range's ends, and random values of every binade.
TEST(ElementaryFunctions, NormalRoundingMatchesTheConversions) {
#if MORVEL_HAVE_WIDE_LANES
  if (!haveWideLanes()) GTEST_SKIP() << "the AVX2 build does not run here";
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 28, kAllDropped = (std::uint64_t{1} << 29) - 1;
  std::vector<double> values = {0.0, 1.0, 0x1p-126, 0x1.fffffep127, 0x1.fffffefffffffp127, 0x1.0000001p-126};
  for (std::uint64_t significand : {0x800000u, 0x800001u, 0xABCDEEu, 0xABCDEFu, 0xFFFFFEu, 0xFFFFFFu})
    for (std::uint64_t dropped : {kHalf, kHalf - 1, kHalf + 1, std::uint64_t{0}, std::uint64_t{1}, kAllDropped})
      for (int exponent : {-126, -1, 0, 52, 127})
        for (bool negative : {false, true}) values.push_back(fromParts(significand, dropped, exponent, negative));
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 1 << 18; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const std::uint64_t dropped = i % 2 ? kHalf : (state >> 35) & kAllDropped;
    values.push_back(fromParts(state >> 40, dropped, int(state % 253) - 126, (state >> 20) & 1));
  }
  // The halfway case above the largest float rounds to infinity: no normal float.
  std::erase_if(values, [](double v) { return !std::isfinite(r32(v)); });
  while (values.size() % 4) values.push_back(1.0);
  for (std::size_t i = 0; i < values.size(); i += 4) {
    const double in[4] = {values[i], values[i + 1], values[i + 2], values[i + 3]};
    double out[4];
    roundedInWideLanes(in, out);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(bitsOf(out[k]), bitsOf(r32(in[k]))) << std::hexfloat << in[k];
  }
#else
  GTEST_SKIP() << "no AVX2 build here";
#endif
}

TEST(ElementaryFunctions, BeyondTheDomainTheLibraryAnswers) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float phase : {-1.0f, 360.0f, 1000.5f, 1e30f, -inf, inf, nan})
    EXPECT_EQ(bitsOf(lfoSine(phase)), bitsOf(librarySine(phase))) << "phase " << phase;
  for (float f : {0.0f, std::nextafter(kCotangentDomainLow, 0.0f), std::nextafter(kCotangentDomainHigh, 1.0f), 0.5f,
                  -0.1f, inf, nan})
    EXPECT_EQ(bitsOf(resonatorCotangent(f)), bitsOf(libraryCotangent(f))) << "f " << f;
}

}  // namespace
