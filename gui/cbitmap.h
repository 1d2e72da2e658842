// Bitmaps loaded from the library's resources, shared by reference count:
// the creator holds the first reference, every user adds one with remember
// and drops it with forget; the last forget deletes the bitmap. A bitmap
// decodes its resource when its size or pixels are first asked for, so an
// editor made with the effect costs the host's scan nothing until shown.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "gui/types.h"

class CDrawContext;

class CReferenceCounter {
 public:
  CReferenceCounter() = default;
  CReferenceCounter(const CReferenceCounter&) = delete;
  CReferenceCounter& operator=(const CReferenceCounter&) = delete;

  void remember() { ++references; }
  void forget() {
    if (--references == 0) delete this;
  }
  int getNbReference() const { return references; }

 protected:
  virtual ~CReferenceCounter() = default;

 private:
  int references = 1;
};

// The picture of a resource id drawn at twice the resolution, for HiDPI
// screens, is the resource of this id plus the offset.
constexpr long kDoubleScaleResourceOffset = 1000;

class CBitmap : public CReferenceCounter {
 public:
  // A resource that is missing or unreadable gives a 0 x 0 bitmap. At scale
  // 2 the bitmap is the resource's picture drawn at twice the resolution;
  // its width and height stay in frame pixels.
  explicit CBitmap(long resourceID, CCoord scale = 1);

  long getResourceID() const { return resourceID; }
  CCoord getScale() const { return scale; }
  CCoord getWidth() const { return decoded().width / scale; }
  CCoord getHeight() const { return decoded().height / scale; }
  CCoord getPixelWidth() const { return decoded().width; }
  CCoord getPixelHeight() const { return decoded().height; }
  // 0x00RRGGBB, rows from the top, in the picture's own pixels.
  std::uint32_t pixel(CCoord x, CCoord y) const {
    const Image& image = decoded();
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
  }

  void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint());
  // Pure white pixels are left out.
  void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint());

  // How many bitmaps exist, how often a resource was loaded and how often it
  // was decoded: lets tests see that bitmaps are shared, released and
  // decoded only when used.
  static int instances();
  static int loadsOf(long resourceID, CCoord scale = 1);
  static int decodesOf(long resourceID, CCoord scale = 1);

 protected:
  ~CBitmap() override;

 private:
  struct Image {
    CCoord width = 0;
    CCoord height = 0;
    std::vector<std::uint32_t> pixels;
    bool decode(const unsigned char* dib, std::size_t size);
  };

  const Image& decoded() const {
    if (!isDecoded.load(std::memory_order_acquire)) decodeResource();
    return image;
  }
  void decodeResource() const;

  long resourceID;
  CCoord scale;
  mutable Image image;
  mutable std::once_flag decodeOnce;
  mutable std::atomic<bool> isDecoded{false};
};

// Points held at bitmap (or at none), which it remembers, forgetting the
// bitmap held before.
inline void holdBitmap(CBitmap*& held, CBitmap* bitmap) {
  if (bitmap) bitmap->remember();
  if (held) held->forget();
  held = bitmap;
}
