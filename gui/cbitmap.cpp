/*
 * Turns a resource's picture into 0x00RRGGBB pixels when they are first needed, and counts
 * bitmaps, loads and decodes across the process. The constructor only notes the id and scale; the
 * header's size and pixel getters reach decodeResource through decoded(). That hands the
 * resource's bytes to Image::decode, which checks the header and sizes before it writes anything.
 */
#include "gui/cbitmap.h"

#include <atomic>
#include <cstring>

#include "platform/bitmaps.h"

namespace {

std::atomic<int> liveBitmaps{0};
// 2 x 1000 = 2000 slots: id 5 counts in slot 5 at scale 1 and in slot 1005 at scale 2. Pictures
// outside the range go uncounted and read as 0.
constexpr long kCountedIds = 2 * kDoubleScaleResourceOffset;
std::atomic<int> loadCounts[kCountedIds];
std::atomic<int> decodeCounts[kCountedIds];

bool isCounted(long resourceID) { return resourceID >= 0 && resourceID < kCountedIds; }

long pictureOf(long resourceID, CCoord scale) {
  return scale == 2 ? resourceID + kDoubleScaleResourceOffset : resourceID;
}

std::uint32_t readLE(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

CBitmap::CBitmap(long resourceID, CCoord scale) : resourceID(resourceID), scale(scale == 2 ? 2 : 1) {
  ++liveBitmaps;
  const long picture = pictureOf(resourceID, this->scale);
  if (isCounted(picture)) ++loadCounts[picture];
}

void CBitmap::decodeResource() const {
  // Threads that ask at once wait here for the one decode. The release store comes last, so
  // whoever reads isDecoded as true also sees the finished image.
  std::call_once(decodeOnce, [this] {
    const long picture = pictureOf(resourceID, scale);
    if (isCounted(picture)) ++decodeCounts[picture];
    BitmapResourceData data;
    if (findBitmapResource(picture, data) && !image.decode(data.bytes, data.size)) image = Image{};
    isDecoded.store(true, std::memory_order_release);
  });
}

CBitmap::~CBitmap() { --liveBitmaps; }

int CBitmap::instances() { return liveBitmaps; }

int CBitmap::loadsOf(long resourceID, CCoord scale) {
  const long picture = pictureOf(resourceID, scale);
  return isCounted(picture) ? loadCounts[picture].load() : 0;
}

int CBitmap::decodesOf(long resourceID, CCoord scale) {
  const long picture = pictureOf(resourceID, scale);
  return isCounted(picture) ? decodeCounts[picture].load() : 0;
}

// An uncompressed 24- or 32-bit device-independent bitmap, rows bottom-up
// unless the height is negative.
bool CBitmap::Image::decode(const unsigned char* dib, std::size_t size) {
  if (size < 40) return false;
  const std::uint32_t headerSize = readLE(dib, 4);
  const auto w = static_cast<std::int32_t>(readLE(dib + 4, 4));
  const auto h = static_cast<std::int32_t>(readLE(dib + 8, 4));
  const std::uint32_t bits = readLE(dib + 14, 2);
  const std::uint32_t compression = readLE(dib + 16, 4);
  if (headerSize < 40 || headerSize > size || compression != 0 || (bits != 24 && bits != 32)) return false;
  // Widened before negating, since the lowest 32-bit height has no positive 32-bit counterpart.
  const std::int64_t rows = h < 0 ? -static_cast<std::int64_t>(h) : h;
  if (w <= 0 || rows == 0 || w > 32768 || rows > 32768) return false;
  const std::size_t bytesPerPixel = bits / 8;
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, stored as 12.
  const std::size_t stride = (static_cast<std::size_t>(w) * bytesPerPixel + 3) & ~std::size_t{3};
  // headerSize is at most size by now, so the subtraction can't wrap.
  if (size - headerSize < stride * rows) return false;

  width = w;
  height = static_cast<CCoord>(rows);
  pixels.resize(static_cast<std::size_t>(w) * height);
  for (CCoord y = 0; y < height; ++y) {
    const CCoord sourceRow = h < 0 ? y : height - 1 - y;
    const unsigned char* p = dib + headerSize + stride * sourceRow;
    // Bytes come as blue, green, red; the fourth of a 32-bit pixel is skipped.
    for (CCoord x = 0; x < width; ++x, p += bytesPerPixel)
      pixels[static_cast<std::size_t>(y) * width + x] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
  return true;
}
