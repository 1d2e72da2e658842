// The gallery's sonogram: a sine shows at its own row, at its level.
#include "tools/docs/sonogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

TEST(Sonogram, ASineShowsAtItsRowAndLevel) {
  constexpr double kRate = 44100;
  struct Case {
    double hz, amplitude;
  };
  for (const Case& c : {Case{100, 1}, Case{1000, 0.5}, Case{12000, 0.1}}) {
    SCOPED_TRACE(c.hz);
    std::vector<float> sine(22050);
    for (size_t i = 0; i < sine.size(); ++i)
      sine[i] = static_cast<float>(c.amplitude * std::sin(2 * std::numbers::pi * c.hz * double(i) / kRate));
    const SonogramGrid grid = sonogramOf(sine, kRate, 8, 120, 40, 20000);
    const int column = 4;  // away from the ends, where the window runs past the signal
    const int row = static_cast<int>(std::lround(grid.rowOf(c.hz)));
    double loudest = -1000;
    for (int r = 0; r < grid.rows; ++r) loudest = std::max(loudest, grid.at(column, r));
    // A Hann window loses at most 1.42 dB between bins.
    EXPECT_NEAR(grid.at(column, row), 20 * std::log10(c.amplitude), 1.5);
    EXPECT_NEAR(loudest, grid.at(column, row), 1.5);
    // Three octaves away the sine is far down.
    const double far = c.hz < 1000 ? c.hz * 8 : c.hz / 8;
    EXPECT_LT(grid.at(column, static_cast<int>(std::lround(grid.rowOf(far)))), loudest - 40);
  }
}

}  // namespace
