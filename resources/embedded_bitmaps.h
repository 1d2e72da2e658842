// The BMP files of resources/bitmaps/, embedded at build time, whole: the
// panel's own pictures in one table; in another those only the LV2 UI draws,
// its strip below the panel and every picture drawn at twice the resolution.
// Only the LV2 UI and the tools and tests that picture it link the second
// table, so the VST 2 library, whose editor stays the panel at its own size,
// does not carry it; elsewhere its weak name is null.
#pragma once

#include <cstddef>

struct EmbeddedBitmap {
  long id;
  const unsigned char* bytes;
  std::size_t size;
};

extern const EmbeddedBitmap kEmbeddedBitmaps[];
extern const std::size_t kEmbeddedBitmapsCount;

extern const EmbeddedBitmap kEmbeddedExtraBitmaps[] __attribute__((weak, visibility("hidden")));
extern const std::size_t kEmbeddedExtraBitmapsCount __attribute__((weak, visibility("hidden")));
