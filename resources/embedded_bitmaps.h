// The BMP files of resources/bitmaps/, embedded at build time, whole: the
// panel's own pictures in one table, those drawn at twice the resolution in
// another. Only what draws at that scale (the LV2 UI, the tools and tests that
// picture it) links the second table, so the VST 2 library, whose editor
// stays at its own size, does not carry it; elsewhere its weak name is null.
#pragma once

#include <cstddef>

struct EmbeddedBitmap {
  long id;
  const unsigned char* bytes;
  std::size_t size;
};

extern const EmbeddedBitmap kEmbeddedBitmaps[];
extern const std::size_t kEmbeddedBitmapsCount;

extern const EmbeddedBitmap kEmbeddedDoubleScaleBitmaps[] __attribute__((weak, visibility("hidden")));
extern const std::size_t kEmbeddedDoubleScaleBitmapsCount __attribute__((weak, visibility("hidden")));
