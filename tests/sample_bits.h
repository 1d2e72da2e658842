// Samples compared bit for bit, with the first difference told.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Turns samples into their raw bits and compares two lists of them, which is stricter than float
// equality in one way and looser in another: 0.0f and -0.0f differ here, while a NaN matches a NaN
// with the same bits. The vector form of bitsOf prepares what sameBits takes, and sameBits answers
// with a gtest result that carries its own failure text.
inline std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }
inline std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }
inline float floatFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

inline std::vector<std::uint32_t> bitsOf(const std::vector<float>& samples) {
  std::vector<std::uint32_t> bits;
  for (float sample : samples) bits.push_back(bitsOf(sample));
  return bits;
}

// Equal bits everywhere, or the first difference and how many there are.
inline ::testing::AssertionResult sameBits(const std::vector<std::uint32_t>& expected,
                                           const std::vector<std::uint32_t>& actual) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << expected.size() << " samples expected, " << actual.size() << " given";
  std::size_t first = expected.size();
  std::size_t differing = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    // The old count is tested before it grows, so with differences at 3 and 7 first stays 3 and
    // differing ends at 2.
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  std::ostringstream text;
  // std::hex sticks to a stream, so the bits get one of their own and the count and index below
  // stay decimal.
  text << std::hex << "expected 0x" << expected[first] << ", got 0x" << actual[first];
  return ::testing::AssertionFailure() << differing << " samples differ; the first at " << first << ": " << text.str();
}
