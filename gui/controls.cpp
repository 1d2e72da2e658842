/*
 * Turns clicks, drags, keys and wheel turns into a control's value, and draws that value from
 * bitmaps or text. In the dragged controls a press goes through startDrag, which opens the edit
 * and arms the drag; moves then reach follow, which works out a value from the pointer and reports
 * it if it changed, and the release closes the edit. The splash screen instead swaps its own
 * rectangle and becomes the frame's modal view while shown.
 */
#include "gui/controls.h"

#include <cmath>
#include <cstdio>

#include "gui/cbitmap.h"
#include "gui/cframe.h"

namespace {

// A linear knob drag covers the whole range over this many pixels.
constexpr float kLinearDragPixels = 200.0f;
// Circular knobs turn from lower left to lower right through the top.
constexpr double kHalfSweepDegrees = 135.0;
constexpr double kPi = 3.14159265358979323846;

bool ctrlClick(long buttons) { return (buttons & kLButton) && (buttons & kControl); }

long floorToLong(float x) { return std::isnan(x) ? 0 : static_cast<long>(std::floor(x)); }

}  // namespace

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos,
                                     long iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                     long style)
    : CDragControl(size, listener, tag, background),
      iMinPos(iMinPos),
      iMaxPos(iMaxPos),
      handle(handle),
      offset(offset),
      style(style | kHorizontal) {
  if (handle) handle->remember();
}

CHorizontalSlider::~CHorizontalSlider() {
  if (handle) handle->forget();
}

// Travel counts from size.left, while iMinPos is also a lower bound in frame pixels. With
// size.left 10, no handle offset and limits 10 and 110, a value of 0.25 gives 35; with kRight the
// travel is 75 and the result 85.
CCoord CHorizontalSlider::handleLeft() const {
  const float position = (style & kRight) ? 1.0f - value : value;
  const long travel = floorToLong(position * static_cast<float>(iMaxPos - iMinPos));
  const long left = size.left + offsetHandle.h + travel;
  return static_cast<CCoord>(left < iMinPos ? iMinPos : left);
}

void CHorizontalSlider::draw(CDrawContext* context) {
  if (CBitmap* shown = shownBackground()) shown->draw(context, size, offset);
  if (!handle) return;
  const CCoord left = handleLeft();
  const CCoord top = size.top + offsetHandle.v;
  handle->drawTransparent(context, CRect(left, top, left + handle->getWidth(), top + handle->getHeight()));
}

void CDragControl::onMouseMoved(CDrawContext* context, CPoint& where, long) {
  if (dragging) follow(context, where);
}

void CDragControl::onMouseUp(CDrawContext*, CPoint&, long) {
  // A Ctrl-click has already closed its edit and armed no drag, so its release must not send a
  // second endEdit.
  if (!dragging) return;
  dragging = false;
  endEdit();
}

bool CDragControl::startDrag(CDrawContext* context, long buttons) {
  if (!(buttons & kLButton)) return false;
  beginEdit();
  // The whole edit happens within the press, and false tells the caller not to follow the pointer,
  // which would overwrite the default.
  if (ctrlClick(buttons)) {
    value = defaultValue;
    reportValue(context);
    endEdit();
    return false;
  }
  dragging = true;
  return true;
}

void CHorizontalSlider::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (startDrag(context, buttons)) follow(context, where);
}

// The handle's centre follows the pointer.
void CHorizontalSlider::follow(CDrawContext* context, const CPoint& where) {
  const long range = iMaxPos - iMinPos;
  if (range == 0) return;
  // Half the handle's width is taken off to put its centre on the pointer. With size.left 10, no
  // offset, a handle 20 wide and a range of 100, a pointer at 70 gives (70 - 10 - 10) / 100 = 0.5.
  const CCoord handleWidth = handle ? handle->getWidth() : 0;
  float position =
      static_cast<float>(where.h - size.left - offsetHandle.h - handleWidth / 2) / static_cast<float>(range);
  if (style & kRight) position = 1.0f - position;
  const float before = value;
  value = vmin + position * (vmax - vmin);
  // A pointer beyond the travel gives a position outside 0 to 1; clamping before the comparison
  // avoids repeated reports at an end.
  bounceValue();
  if (value != before) reportValue(context);
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CDragControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {}

// Floor keeps the last image for a value of 1: with 5 images, 0.5 gives 2 and 0.99 gives 3.
// setValue does not clamp, so the index is held within the strip here.
long CAnimKnob::imageIndex() const {
  if (subPixmaps <= 1) return 0;
  const long index = floorToLong(value * static_cast<float>(subPixmaps - 1));
  if (index < 0) return 0;
  return index >= subPixmaps ? subPixmaps - 1 : index;
}

void CAnimKnob::draw(CDrawContext* context) {
  CBitmap* strip = shownBackground();
  if (!strip) return;
  const CPoint source(offset.h, offset.v + static_cast<CCoord>(imageIndex()) * heightOfOneImage);
  const CRect image(size.left, size.top, size.left + strip->getWidth(), size.top + heightOfOneImage);
  if (getTransparency())
    strip->drawTransparent(context, image.intersection(size), source);
  else
    strip->draw(context, image.intersection(size), source);
}

void CAnimKnob::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (!startDrag(context, buttons)) return;
  dragStart = where;
  // A linear drag measures from this value and point throughout, so clamping at an end does not
  // shift the pointer against the value when it comes back.
  startValue = value;
  // Alt swaps the frame's mode for this drag.
  const long mode = frame ? frame->getKnobMode() : kCircularMode;
  // Unequal works as exclusive or: Alt turns linear into circular and the reverse. Modes other
  // than kLinearMode count as circular, as does a control without a frame.
  circular = (mode != kLinearMode) != ((buttons & kAlt) != 0);
  if (circular) follow(context, where);
}

void CAnimKnob::follow(CDrawContext* context, const CPoint& where) {
  const float before = value;
  if (circular) {
    value = circularValue(where);
  } else {
    // Up or right raises the value.
    const auto pixels = static_cast<float>((where.h - dragStart.h) + (dragStart.v - where.v));
    // With a range of 0 to 1, 30 pixels right and 20 up make 50 pixels, which adds 0.25 to
    // startValue.
    value = startValue + pixels * (vmax - vmin) / kLinearDragPixels;
  }
  bounceValue();
  if (value != before) reportValue(context);
}

float CAnimKnob::circularValue(const CPoint& where) const {
  // The middle pixel of the rectangle.
  const double dx = where.h - (size.left + size.width() / 2);
  const double dy = where.v - (size.top + size.height() / 2);
  // Degrees clockwise from straight up.
  double degrees = std::atan2(dx, -dy) * 180.0 / kPi;
  // The quarter turn at the bottom lies outside the sweep and goes to the nearer end: 170 degrees
  // becomes 135, the maximum, and -170 becomes -135, the minimum.
  if (degrees < -kHalfSweepDegrees) degrees = -kHalfSweepDegrees;
  if (degrees > kHalfSweepDegrees) degrees = kHalfSweepDegrees;
  // Straight up is 0 degrees and gives 135 / 270 = 0.5; due right is 90 and gives 225 / 270, about
  // 0.83.
  const double position = (degrees + kHalfSweepDegrees) / (2.0 * kHalfSweepDegrees);
  return vmin + static_cast<float>(position) * (vmax - vmin);
}

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long)
    : CControl(size, listener, tag, background) {}

void COnOffButton::draw(CDrawContext* context) {
  CBitmap* images = shownBackground();
  if (!images) return;
  // The upper half of the bitmap shows off and the lower half on, so a bitmap 40 high is read from
  // row 20 when on.
  const CCoord top = value != 0 ? images->getHeight() / 2 : 0;
  images->draw(context, size, CPoint(0, top));
}

void COnOffButton::mouse(CDrawContext* context, CPoint&, long buttons) {
  if (!(buttons & kLButton)) return;
  beginEdit();
  value = std::trunc(value) == 0 ? 1.0f : 0.0f;
  reportValue(context);
  endEdit();
}

CSegmentSwitch::CSegmentSwitch(const CRect& size, CControlListener* listener, long tag, long segments,
                               CBitmap* background)
    : CDragControl(size, listener, tag, background), segments(segments < 1 ? 1 : segments) {}

long CSegmentSwitch::segmentIndex() const {
  if (segments == 1 || !(value > 0)) return 0;  // NaN included
  if (value >= 1) return segments - 1;
  // Rounds to the nearest step, halves upwards: with 4 segments 0.5 becomes 1.5 and picks cell 2.
  return std::lround(value * static_cast<float>(segments - 1));
}

CRect CSegmentSwitch::segmentRect(long index) const {
  const CCoord width = size.width() / static_cast<CCoord>(segments);
  const CCoord left = size.left + static_cast<CCoord>(index) * width;
  return CRect(left, size.top, left + width, size.bottom);
}

void CSegmentSwitch::draw(CDrawContext* context) {
  CBitmap* cells = shownBackground();
  if (!cells) return;
  const CRect cell = segmentRect(segmentIndex());
  cells->draw(context, cell, CPoint(cell.left - size.left, 0));
}

// Ctrl-click picks a cell as a plain click does: a row of named steps has no
// middle value to return to.
void CSegmentSwitch::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (startDrag(context, buttons & ~kControl)) follow(context, where);
}

void CSegmentSwitch::follow(CDrawContext* context, const CPoint& where) {
  const CCoord width = size.width() / static_cast<CCoord>(segments);
  if (width <= 0) return;
  pick(context, (where.h - size.left) / width);
}

// Out of the row, the nearer end.
void CSegmentSwitch::pick(CDrawContext* context, long index) {
  if (index < 0) index = 0;
  if (index >= segments) index = segments - 1;
  const float before = value;
  // The inverse of segmentIndex: cell 2 of 4 gives 2/3. A single cell has no steps to divide by,
  // so its value is fixed at 0.
  value = segments == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(segments - 1);
  if (value != before) reportValue(context);
}

bool CSegmentSwitch::onKeyDown(CDrawContext* context, const CKeyEvent& key) {
  long index = segmentIndex();
  if (key.key == CKeyEvent::kUp || key.key == CKeyEvent::kRight) {
    ++index;
  } else if (key.key == CKeyEvent::kDown || key.key == CKeyEvent::kLeft) {
    --index;
  } else {
    return false;
  }
  pick(context, index);
  return true;
}

bool CSegmentSwitch::onWheel(CDrawContext* context, const CPoint&, float distance, long) {
  // Only the direction counts, so a turn of 3 notches still moves one cell; pick stops it at the
  // ends.
  const long index = segmentIndex() + (distance > 0 ? 1 : distance < 0 ? -1 : 0);
  beginEdit();
  pick(context, index);
  endEdit();
  return true;
}

CBitmapView::CBitmapView(const CRect& size, CBitmap* bitmap) : CView(size), bitmap(bitmap) {
  if (bitmap) bitmap->remember();
  setMouseEnabled(false);
}

CBitmapView::~CBitmapView() {
  if (bitmap) bitmap->forget();
  if (dimmedBitmap) dimmedBitmap->forget();
}

void CBitmapView::setDimmedBitmap(CBitmap* twin) {
  holdBitmap(dimmedBitmap, twin);
  setDirty();
}

void CBitmapView::draw(CDrawContext* context) {
  CBitmap* shown = isDimmed() && dimmedBitmap ? dimmedBitmap : bitmap;
  if (shown) shown->draw(context, size);
}

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, long)
    : CControl(size, nullptr, 0, background) {
  setMouseEnabled(false);
}

void CParamDisplay::text(char out[kTextSize]) const {
  // The converter is not told the buffer's size, so it must keep within kTextSize characters,
  // ending zero included; snprintf cuts its own output to fit.
  if (stringConvert)
    stringConvert(value, out);
  else
    std::snprintf(out, kTextSize, "%2.2f", static_cast<double>(value));
}

void CParamDisplay::draw(CDrawContext* context) {
  if (background) {
    background->draw(context, size, backOffset);
  } else {
    context->fillRect(size, backColor);
    context->frameRect(size, frameColor);
  }
  char shown[kTextSize] = {};
  text(shown);
  context->drawString(shown, size, horiAlign, font, isDimmed() ? dimmedFontColor.value_or(fontColor) : fontColor);
}

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), keepSize(size), offset(offset) {}

void CSplashScreen::draw(CDrawContext* context) {
  if (value != 0 && background) background->draw(context, toDisplay, offset);
}

void CSplashScreen::mouse(CDrawContext* context, CPoint&, long buttons) {
  if (!(buttons & kLButton)) return;
  if (value == 0) {
    value = 1;
    keepSize = size;
    size = toDisplay;
    if (frame) frame->setModalView(this);
  } else {
    value = 0;
    size = keepSize;
    if (frame) {
      frame->setModalView(nullptr);
      // The views the splash covered are not marked dirty by its closing, so everything is
      // redrawn.
      frame->redrawAll();
    }
  }
  reportValue(context);
}
