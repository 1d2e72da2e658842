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

float fromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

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

// The domain in slices of a fixed size, run on every core, each argument
// through every build and the library once; each slice's digest is folded
// in slice order, so the result does not depend on the number of threads.
// Odd group sizes take the kernels' tail path too.
std::vector<Sweep> sweep(const Kernel& kernel, const std::vector<bool>& builds) {
  constexpr std::uint32_t kSlice = 1u << 20;
  constexpr int kGroup = 4093;
  const std::uint32_t slices = (kernel.endBits - kernel.firstBits + kSlice - 1) / kSlice;
  std::vector<std::vector<Sweep>> results(slices, std::vector<Sweep>(builds.size()));
  std::atomic<std::uint32_t> next{0};
  auto work = [&] {
    std::vector<float> arguments(kGroup), values(kGroup), reference(kGroup);
    for (std::uint32_t slice; (slice = next++) < slices;) {
      const std::uint32_t begin = kernel.firstBits + slice * kSlice;
      const std::uint32_t end = kernel.endBits - begin < kSlice ? kernel.endBits : begin + kSlice;
      for (std::uint32_t group = begin; group < end; group += kGroup) {
        const int count = end - group < std::uint32_t(kGroup) ? int(end - group) : kGroup;
        for (int i = 0; i < count; ++i) arguments[i] = fromBits(group + i);
        if (kLibraryIsTheReference)
          for (int i = 0; i < count; ++i) reference[i] = kernel.library(arguments[i]);
        for (std::size_t b = 0; b < builds.size(); ++b) {
          Sweep& result = results[slice][b];
          kernel.apply(builds[b], arguments.data(), values.data(), count);
          for (int i = 0; i < count; ++i) {
            result.digest = fnv1a(result.digest, bitsOf(values[i]));
            if (!kLibraryIsTheReference || bitsOf(values[i]) == bitsOf(reference[i])) continue;
            if (result.mismatches++ == 0) result.firstMismatch = arguments[i];
          }
        }
      }
    }
  };
  std::vector<std::thread> threads(std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1);
  for (std::thread& thread : threads) thread = std::thread(work);
  for (std::thread& thread : threads) thread.join();

  std::vector<Sweep> totals(builds.size());
  for (const std::vector<Sweep>& slice : results)
    for (std::size_t b = 0; b < builds.size(); ++b) {
      Sweep& total = totals[b];
      const Sweep& result = slice[b];
      total.digest = fnv1a(fnv1a(total.digest, std::uint32_t(result.digest)), std::uint32_t(result.digest >> 32));
      if (result.mismatches && !total.mismatches) total.firstMismatch = result.firstMismatch;
      total.mismatches += result.mismatches;
    }
  return totals;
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
    if (kLibraryIsTheReference) {
      EXPECT_EQ(results[b].mismatches, 0u) << "the first at " << std::hexfloat << results[b].firstMismatch;
    }
    EXPECT_EQ(results[b].digest, kernel.digest) << kernel.name << " digest 0x" << std::hex << results[b].digest;
  }
}

std::string kernelName(const ::testing::TestParamInfo<Kernel>& kernel) { return kernel.param.name; }

INSTANTIATE_TEST_SUITE_P(Kernels, EveryFloatOfTheDomain, ::testing::ValuesIn(kKernels), kernelName);

TEST(ElementaryFunctions, BeyondTheDomainTheLibraryAnswers) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float phase : {-1.0f, 360.0f, 1000.5f, 1e30f, -inf, inf, nan})
    EXPECT_EQ(bitsOf(lfoSine(phase)), bitsOf(librarySine(phase))) << "phase " << phase;
  for (float f : {0.0f, std::nextafter(kCotangentDomainLow, 0.0f), std::nextafter(kCotangentDomainHigh, 1.0f), 0.5f,
                  -0.1f, inf, nan})
    EXPECT_EQ(bitsOf(resonatorCotangent(f)), bitsOf(libraryCotangent(f))) << "f " << f;
}

}  // namespace
