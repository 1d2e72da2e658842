/*
 * Holds the state and editing behaviour that controls share. Key and wheel steps change value,
 * bounce it into vmin to vmax and report it to the listener; beginEdit and endEdit pass the tag to
 * the frame's editor, if there is one. A control is dirty while value differs from drawnValue, so
 * whoever has drawn it must call setDirty(false).
 */
#include "gui/cview.h"

#include <cstring>

#include "gui/cbitmap.h"
#include "gui/cframe.h"

CView::CView(const CRect& size) : size(size) {}

void CView::draw(CDrawContext*) {}
void CView::mouse(CDrawContext*, CPoint&, long) {}
void CView::onMouseMoved(CDrawContext*, CPoint&, long) {}
void CView::onMouseUp(CDrawContext*, CPoint&, long) {}
bool CView::onKeyDown(CDrawContext*, const CKeyEvent&) { return false; }
bool CView::onWheel(CDrawContext*, const CPoint&, float, long) { return false; }

namespace {

float keyStep(bool fine) { return fine ? 0.01f : 0.1f; }

}  // namespace

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag), background(background) {
  if (background) background->remember();
}

CControl::~CControl() {
  if (background) background->forget();
  if (dimmedBackground) dimmedBackground->forget();
}

void CControl::setDimmedBackground(CBitmap* bitmap) {
  holdBitmap(dimmedBackground, bitmap);
  setDirty();
}

bool CControl::isDirty() const {
  // Compared bit for bit, so a NaN drawn once is not redrawn forever.
  return std::memcmp(&value, &drawnValue, sizeof value) != 0 || CView::isDirty();
}

void CControl::setDirty(bool state) {
  CView::setDirty(state);
  // Clearing also records the value as drawn; without this a changed control would stay dirty.
  if (!state) drawnValue = value;
}

void CControl::update(CDrawContext*) {
  if (isDirty() && frame) frame->redrawView(this);
}

void CControl::reportValue(CDrawContext* context) {
  if (listener) listener->valueChanged(context, this);
}

void CControl::bounceValue() {
  // NaN fails both comparisons and passes through; if vmin exceeds vmax, vmin wins.
  if (value > vmax) value = vmax;
  if (value < vmin) value = vmin;
}

void CControl::beginEdit() {
  if (frame && frame->getEditor()) frame->getEditor()->beginEdit(tag);
}

void CControl::endEdit() {
  if (frame && frame->getEditor()) frame->getEditor()->endEdit(tag);
}

bool CControl::stepByKey(CDrawContext* context, const CKeyEvent& key) {
  const float step = keyStep(key.shift);
  switch (key.key) {
    case CKeyEvent::kUp:
    case CKeyEvent::kRight:
      value += step;
      break;
    case CKeyEvent::kDown:
    case CKeyEvent::kLeft:
      value -= step;
      break;
    case CKeyEvent::kOther:
      // Other keys leave value and listener untouched, and false tells the caller the key was not
      // used.
      return false;
  }
  bounceValue();
  reportValue(context);
  return true;
}

bool CControl::stepByWheel(CDrawContext* context, float distance, long buttons) {
  beginEdit();
  // Two notches down take off 0.2, or 0.02 with Shift, whatever the range.
  value += distance * keyStep((buttons & kShift) != 0);
  bounceValue();
  reportValue(context);
  endEdit();
  return true;
}
