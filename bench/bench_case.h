// The configurations the benchmarks measure: program 0 of the factory bank
// as it is, then with one or more parameters changed, each at two block
// sizes.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct EffectCase {
  std::string name;
  std::vector<std::pair<int, float>> settings;  // parameter index, value, over program 0
};

const std::vector<EffectCase>& effectCases();

inline constexpr int kBlockSizes[] = {32, 512};
inline constexpr float kBenchSampleRate = 48000;

// White noise at about -6 dB, the same for every effect and run.
std::vector<float> benchNoise(int length);
