// The kit's plain value types: points, rectangles and colours.
#pragma once

using CCoord = int;

struct CPoint {
  CPoint() = default;
  constexpr CPoint(CCoord h, CCoord v) : h(h), v(v) {}
  bool operator==(const CPoint&) const = default;

  CCoord h = 0;
  CCoord v = 0;
};

// Pixels left..right-1 and top..bottom-1 are drawn; a click on the right or
// bottom edge still counts as inside.
struct CRect {
  CRect() = default;
  constexpr CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
      : left(left), top(top), right(right), bottom(bottom) {}
  bool operator==(const CRect&) const = default;

  CCoord width() const { return right - left; }
  CCoord height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  bool pointInside(const CPoint& p) const { return p.h >= left && p.h <= right && p.v >= top && p.v <= bottom; }
  bool intersects(const CRect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  CRect intersection(const CRect& other) const;
  CRect& offset(CCoord dx, CCoord dy);
  // The same area in pixels that are 1 / factor as wide.
  constexpr CRect scaled(CCoord factor) const {
    return CRect(left * factor, top * factor, right * factor, bottom * factor);
  }

  CCoord left = 0;
  CCoord top = 0;
  CCoord right = 0;
  CCoord bottom = 0;
};

struct CColor {
  unsigned char red;
  unsigned char green;
  unsigned char blue;
  unsigned char unused;
  bool operator==(const CColor&) const = default;
};

constexpr CColor kWhiteCColor{255, 255, 255, 0};
constexpr CColor kBlackCColor{0, 0, 0, 0};

// Mouse buttons and modifier keys held during a mouse event.
enum CButtonState : long {
  kLButton = 1,
  kMButton = 2,
  kRButton = 4,
  kShift = 8,
  kControl = 16,
  kAlt = 32,
};

// The keys the kit's controls respond to.
struct CKeyEvent {
  enum Key { kOther, kLeft, kUp, kRight, kDown };
  Key key = kOther;
  bool shift = false;
};
