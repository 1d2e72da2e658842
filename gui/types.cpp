/*
 * Intersects rectangles and moves them in place; an overlap without area becomes the all-zero
 * rectangle, wherever the inputs lie.
 */
#include "gui/types.h"

#include <algorithm>

CRect CRect::intersection(const CRect& other) const {
  CRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
          std::min(bottom, other.bottom));
  if (r.isEmpty()) return CRect();
  return r;
}

CRect& CRect::offset(CCoord dx, CCoord dy) {
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
  return *this;
}
