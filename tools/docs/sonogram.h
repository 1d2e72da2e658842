// A sonogram a musician reads at a glance: levels in dB on a grid of
// columns (time) and rows (frequency, on a log scale from the top down).
#pragma once

#include <cstddef>
#include <vector>

struct SonogramGrid {
  int columns = 0;
  int rows = 0;
  double lowHz = 0, highHz = 0;  // the bottom row's and the top row's frequency
  std::vector<double> db;        // row-major from the top; full-scale sine = 0 dB

  double at(int column, int row) const { return db[static_cast<std::size_t>(row) * columns + column]; }
  // The row (fractional, from the top) where a frequency lies.
  double rowOf(double hz) const;
};

// A Hann-windowed short-time spectrum of signal, one column per equal slice.
SonogramGrid sonogramOf(const std::vector<float>& signal, double sampleRate, int columns, int rows,
                              double lowHz, double highHz);
