/*
 * Turns a signal into a grid of levels in dB. For each column sonogramOf has magnitudes cut out a
 * windowed frame and run it through fft, then gives each row the loudest bin in its band. rowOf
 * uses the same log scale, so a curve drawn with it lines up with the rows.
 */
#include "tools/docs/sonogram.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr int kWindow = 2048;

// An in-place radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  // Puts the elements in bit-reversed order, j being i with its bits reversed. For n = 8, 1 swaps
  // with 4 and 3 with 6; i < j keeps a pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi / double(length));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < length / 2; ++k, w *= turn) {
        const std::complex<double> even = x[start + k], odd = x[start + k + length / 2] * w;
        x[start + k] = even + odd;
        x[start + k + length / 2] = even - odd;
      }
    }
  }
}

// Magnitudes of the window of signal centred on sample centre, scaled so a
// full-scale sine reads 1.
std::vector<double> magnitudes(const std::vector<float>& signal, long centre) {
  std::vector<std::complex<double>> frame(kWindow);
  double windowSum = 0;
  for (int i = 0; i < kWindow; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kWindow);
    const long at = centre - kWindow / 2 + i;
    // Samples beyond either end count as silence, so windows at the edges need no special case.
    const double sample = at >= 0 && at < long(signal.size()) ? signal[size_t(at)] : 0.0;
    frame[size_t(i)] = hann * sample;
    windowSum += hann;
  }
  fft(frame);
  std::vector<double> result(kWindow / 2);
  // A real sine splits evenly between a positive and a negative frequency, hence the 2; dividing
  // by the window's sum undoes its attenuation.
  for (int k = 0; k < kWindow / 2; ++k) result[size_t(k)] = 2 * std::abs(frame[size_t(k)]) / windowSum;
  return result;
}

}  // namespace

double SonogramGrid::rowOf(double hz) const {
  // highHz gives 0 and lowHz gives rows - 1; frequencies outside that range give rows off the
  // grid.
  return (rows - 1) * (std::log(highHz) - std::log(hz)) / (std::log(highHz) - std::log(lowHz));
}

SonogramGrid sonogramOf(const std::vector<float>& signal, double sampleRate, int columns, int rows,
                              double lowHz, double highHz) {
  SonogramGrid grid{columns, rows, lowHz, highHz, std::vector<double>(size_t(columns) * rows)};
  const double binHz = sampleRate / kWindow;
  for (int column = 0; column < columns; ++column) {
    const long centre = std::lround((column + 0.5) * double(signal.size()) / columns);
    const std::vector<double> bins = magnitudes(signal, centre);
    for (int row = 0; row < rows; ++row) {
      // Each row spans the frequencies halfway to its neighbours; the
      // loudest bin in that span, or the nearest bin where the span is
      // narrower than one.
      const double ratio = std::pow(highHz / lowHz, 0.5 / (rows - 1));
      const double centreHz = highHz * std::pow(lowHz / highHz, double(row) / (rows - 1));
      // Starting at bin 1 leaves out the constant offset. At 44.1 kHz a bin is 21.5 Hz wide, so a
      // 40 Hz bottom row of 120 up to 20 kHz takes bins 1 and 2.
      const auto first = size_t(std::clamp(std::floor(centreHz / ratio / binHz), 1.0, double(bins.size() - 1)));
      const auto last = size_t(std::clamp(std::ceil(centreHz * ratio / binHz), double(first), double(bins.size() - 1)));
      const double loudest = *std::max_element(bins.begin() + long(first), bins.begin() + long(last) + 1);
      // The floor keeps silence at -200 dB instead of the logarithm of zero.
      grid.db[size_t(row) * columns + column] = 20 * std::log10(std::max(loudest, 1e-10));
    }
  }
  return grid;
}
