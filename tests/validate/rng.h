// The validator's random source. The engine of std::mt19937_64 is fixed by
// the standard and the conversions below are the validator's own, so a seed
// gives the same run on every platform and C++ library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine(seed) {}

  std::uint64_t next() { return engine(); }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  float uniform(float low, float high) { return static_cast<float>(low + (double(high) - low) * unit()); }
  // Uniform in [0, n).
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // Uniform in [low, high].
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(double probability) { return unit() < probability; }

  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

  // An independent stream for one part of a run, so that parts can be run
  // alone and still see what they see in a full run.
  Rng fork(std::uint64_t salt) { return Rng(next() ^ (salt * 0x9E3779B97F4A7C15ull)); }

 private:
  std::mt19937_64 engine;
};

// The stream a named check starts from, the same whichever checks run.
inline Rng checkRng(std::uint64_t seed, std::uint64_t checkNumber) {
  return Rng(seed * 0x100000001B3ull + checkNumber * 0x9E3779B97F4A7C15ull);
}
