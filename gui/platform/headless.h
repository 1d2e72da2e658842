// Writes a frame's pixels to an image file: PNG for a name ending in .png,
// otherwise a 24-bit BMP. False when the file cannot be written.
#pragma once

#include <string>

struct CPixelBuffer;

bool writeImageFile(const CPixelBuffer& pixels, const std::string& path);
