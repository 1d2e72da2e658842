/*
 * Supplies the benchmarks with their list of named parameter changes and with a repeatable noise
 * signal, so that different effects are given the same work.
 */
#include "bench/bench_case.h"

#include <cstdint>

#include "params/program.h"

namespace {

// Program 0 sweeps a sine over the resonator with the reducer and smoothing on.
constexpr float kStill = 0;
constexpr float kFuse = 0.5f;
constexpr float kLadder = 1;

}  // namespace

const std::vector<EffectCase>& effectCases() {
  // Built on the first call and kept until the program ends, so registered benchmarks may hold
  // pointers to its cases.
  static const std::vector<EffectCase> cases = {
      {"program 0", {}},
      {"program 0 static", {{kLfoFreq, kStill}}},
      {"fuse sweep", {{kFilter, kFuse}}},
      {"fuse static", {{kFilter, kFuse}, {kLfoFreq, kStill}}},
      {"ladder sweep", {{kFilter, kLadder}}},
      {"ladder static", {{kFilter, kLadder}, {kLfoFreq, kStill}}},
      {"all stages resonator", {{kEqOn, 1}, {kEqFreq, 0.5f}, {kRedAmount, 0.5f}, {kInterpol, 0.5f}}},
      {"all stages fuse", {{kFilter, kFuse}, {kEqOn, 1}, {kEqFreq, 0.5f}, {kRedAmount, 0.5f}, {kInterpol, 0.5f}}},
      {"all stages ladder",
       {{kFilter, kLadder}, {kEqOn, 1}, {kEqFreq, 0.5f}, {kRedAmount, 0.5f}, {kInterpol, 0.5f}}},
  };
  return cases;
}

std::vector<float> benchNoise(int length) {
  std::vector<float> samples(length);
  std::uint32_t state = 1;
  for (float& sample : samples) {
    // Unsigned arithmetic wraps at 2^32. The top 24 bits give a sample in [-0.5, 0.5): the first
    // state is 1015568748, which shifts to 3967065 and yields about -0.264.
    state = state * 1664525u + 1013904223u;
    sample = static_cast<float>((state >> 8) / 16777216.0 - 0.5);
  }
  return samples;
}
