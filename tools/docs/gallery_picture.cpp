/*
 * Paints a sonogram into a pixel buffer with margins for its labels. The levels go down first, one
 * pixel per grid cell, then the frequency and time axes, and last the cutoff trace if there is
 * one, so each layer covers the ones before it. Dots and pixels go through one clipping helper,
 * while text goes through a drawing context on the same image. The layers share the margin
 * constants, which turn a grid column and row into image coordinates.
 */
#include "tools/docs/gallery_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Margins in pixels around the grid. The left one holds the frequency labels, whose boxes end 4
// pixels short of it; the bottom one holds the seconds, whose boxes end 13 pixels below the grid,
// so a larger label box needs a larger margin here.
constexpr CCoord kLeft = 30, kRight = 14, kTop = 5, kBottom = 14;
constexpr CColor kBackground{28, 29, 33, 0};
constexpr CColor kLabel{190, 192, 198, 0};
constexpr std::uint32_t kGridLine = 0x5a5c64;
constexpr std::uint32_t kTrace = 0xf2fff2;
constexpr std::uint32_t kTraceEdge = 0x101010;
constexpr double kFloorDb = -96;

// Dark blue through purple and red to pale yellow, from the floor to 0 dB.
std::uint32_t levelColour(double db) {
  struct Stop {
    double at;
    double r, g, b;
  };
  static constexpr Stop kStops[] = {
      {0.0, 12, 12, 24}, {0.35, 70, 24, 120}, {0.6, 196, 44, 74}, {0.8, 246, 140, 36}, {1.0, 255, 246, 196}};
  // Maps the floor to 0 and 0 dB to 1, and clamps what lies outside. At -48 dB t is 0.5, which
  // falls between the stops at 0.35 and 0.6, so u is 0.6 and the colour is (146, 36, 92).
  const double t = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
  // Starting at 1 and stopping at the last stop keeps both i - 1 and i inside the table, even for
  // t of exactly 0 or 1.
  size_t i = 1;
  while (i + 1 < std::size(kStops) && kStops[i].at < t) ++i;
  const Stop& a = kStops[i - 1];
  const Stop& b = kStops[i];
  const double u = (t - a.at) / (b.at - a.at);
  auto channel = [u](double from, double to) { return static_cast<std::uint32_t>(std::lround(from + (to - from) * u)); };
  return channel(a.r, b.r) << 16 | channel(a.g, b.g) << 8 | channel(a.b, b.b);
}

void put(CPixelBuffer& image, CCoord x, CCoord y, std::uint32_t colour) {
  if (x >= 0 && y >= 0 && x < image.width && y < image.height)
    image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
}

void drawLevels(CPixelBuffer& image, const SonogramGrid& grid) {
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column)
      put(image, kLeft + column, kTop + row, levelColour(grid.at(column, row)));
}

void drawFrequencyAxis(CPixelBuffer& image, CDrawContext& context, const SonogramGrid& grid) {
  const std::pair<double, const char*> marks[] = {{100, "100"}, {1000, "1k"}, {10000, "10k"}};
  for (const auto& [hz, text] : marks) {
    const CCoord y = kTop + static_cast<CCoord>(std::lround(grid.rowOf(hz)));
    // Every third pixel only, so the levels stay visible between the dots.
    for (CCoord x = kLeft; x < kLeft + grid.columns; x += 3) put(image, x, y, kGridLine);
    context.drawString(text, {0, y - 5, kLeft - 4, y + 5}, kRightText, kNormalFontSmall, kLabel);
  }
  context.drawString("Hz", {0, kTop - 4, kLeft - 4, kTop + 6}, kRightText, kNormalFontSmall, kLabel);
}

void drawTimeAxis(CDrawContext& context, const SonogramGrid& grid, double seconds) {
  const CCoord baseline = kTop + grid.rows + 2;
  for (int second = 0; second <= static_cast<int>(seconds); ++second) {
    // The divisor means seconds must be above 0. With 4 seconds and 401 columns, second 1 lands on
    // column 100; a length of 4.5 is marked from 0 to 4, with the unit on the 4.
    const CCoord x = kLeft + static_cast<CCoord>(std::lround(second / seconds * (grid.columns - 1)));
    const std::string text = std::to_string(second) + (second == static_cast<int>(seconds) ? " s" : "");
    context.drawString(text.c_str(), {x - 20, baseline, x + 20, baseline + 11}, kCenterText, kNormalFontSmall,
                       kLabel);
  }
}

// A line through one point per column, joined by vertical runs, with a dark
// edge below so it shows on bright levels too.
void drawTrace(CPixelBuffer& image, const SonogramGrid& grid, const std::vector<double>& cutoffHz) {
  auto rowAt = [&](size_t column) {
    return std::clamp(std::lround(grid.rowOf(cutoffHz[column])), 0L, long(grid.rows - 1));
  };
  for (size_t column = 0; column < cutoffHz.size(); ++column) {
    // The first column has no predecessor and draws one point. After that a jump from row 14 to
    // row 10 fills rows 10 to 14 of the new column, so steep sweeps stay connected.
    const long here = rowAt(column), before = column ? rowAt(column - 1) : here;
    const CCoord x = kLeft + static_cast<CCoord>(column);
    for (long row = std::min(here, before); row <= std::max(here, before); ++row) {
      // The edge has to be drawn before the trace pixel: going downwards, each next row paints
      // over the edge of the row above, and only the one below the run's lowest row remains.
      put(image, x, kTop + static_cast<CCoord>(row) + 1, kTraceEdge);
      put(image, x, kTop + static_cast<CCoord>(row), kTrace);
    }
  }
}

}  // namespace

CPixelBuffer drawGalleryPicture(const SonogramGrid& grid, double seconds, const std::vector<double>& cutoffHz) {
  CPixelBuffer image;
  image.resize(kLeft + grid.columns + kRight, kTop + grid.rows + kBottom);
  std::fill(image.pixels.begin(), image.pixels.end(), packColor(kBackground));
  CDrawContext context(image);
  drawLevels(image, grid);
  drawFrequencyAxis(image, context, grid);
  drawTimeAxis(context, grid, seconds);
  if (!cutoffHz.empty()) drawTrace(image, grid, cutoffHz);
  return image;
}
