// Bitmaps loaded from the library's resources, shared by reference count:
// the creator holds the first reference, every user adds one with remember
// and drops it with forget; the last forget deletes the bitmap.
#pragma once

#include <cstdint>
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

class CBitmap : public CReferenceCounter {
 public:
  // A resource that is missing or unreadable gives a 0 x 0 bitmap.
  explicit CBitmap(long resourceID);

  long getResourceID() const { return resourceID; }
  CCoord getWidth() const { return width; }
  CCoord getHeight() const { return height; }
  // 0x00RRGGBB, rows from the top.
  std::uint32_t pixel(CCoord x, CCoord y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

  void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint());
  // Pure white pixels are left out.
  void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint());

  // How many bitmaps exist, and how often a resource was loaded: lets tests
  // see that bitmaps are shared and released.
  static int instances();
  static int loadsOf(long resourceID);

 protected:
  ~CBitmap() override;

 private:
  bool decode(const unsigned char* dib, std::size_t size);

  long resourceID;
  CCoord width = 0;
  CCoord height = 0;
  std::vector<std::uint32_t> pixels;
};
