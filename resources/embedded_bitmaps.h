// The BMP files of resources/bitmaps/, embedded at build time, whole.
#pragma once

#include <cstddef>

struct EmbeddedBitmap {
  long id;
  const unsigned char* bytes;
  std::size_t size;
};

extern const EmbeddedBitmap kEmbeddedBitmaps[];
extern const std::size_t kEmbeddedBitmapCount;
