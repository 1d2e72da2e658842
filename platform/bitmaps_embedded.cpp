// Where there are no resources, the build embeds the same BMP files into the
// library; served without their 14-byte file header, as a resource holds them.
#include "platform/bitmaps.h"
#include "resources/embedded_bitmaps.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;

bool findIn(const EmbeddedBitmap* table, std::size_t count, long id, BitmapResourceData& data) {
  for (std::size_t i = 0; i < count; ++i) {
    const EmbeddedBitmap& file = table[i];
    if (file.id != id || file.size <= kFileHeaderSize) continue;
    data.bytes = file.bytes + kFileHeaderSize;
    data.size = file.size - kFileHeaderSize;
    return true;
  }
  return false;
}

}  // namespace

bool findBitmapResource(long id, BitmapResourceData& data) {
  if (findIn(kEmbeddedBitmaps, kEmbeddedBitmapsCount, id, data)) return true;
  // Null unless the binary linked the pictures only the LV2 UI draws.
  if (&kEmbeddedExtraBitmapsCount == nullptr) return false;
  return findIn(kEmbeddedExtraBitmaps, kEmbeddedExtraBitmapsCount, id, data);
}
