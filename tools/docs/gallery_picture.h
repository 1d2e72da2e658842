// A gallery picture: a sonogram with its frequency and time axes and, for
// a sweeping program, the filter's cutoff over time drawn across it.
#pragma once

#include <vector>

#include "gui/cdrawcontext.h"
#include "tools/docs/sonogram.h"

// cutoffHz holds one frequency per column of the grid, or nothing.
CPixelBuffer drawGalleryPicture(const SonogramGrid& grid, double seconds, const std::vector<double>& cutoffHz);
