/*
 * Runs the editor's window: idle takes the input, then redraws either everything or just the dirty
 * views. Drawing goes through redrawRect, which rebuilds an area from the background up and
 * presents it. A mouse press picks the view that gets the moves and the release after it, and the
 * keys from then on.
 */
#include "gui/cframe.h"

#include "gui/cbitmap.h"
#include "gui/platform/window.h"

CFrame::CFrame(const CRect& size, void* parentWindow, CFrameOwner* editor, CCoord scale)
    : size(size), editor(editor), scale(scale == 2 ? 2 : 1) {
  // The member scale is the one limited to 1 or 2; the parameter hides it here. The buffer gets
  // its size before a window is handed a reference to it.
  buffer.resize(size.width() * this->scale, size.height() * this->scale);
  if (parentWindow) window = createSystemWindow(parentWindow, *this, buffer);
  // Also covers a system window that could not be made, as the other methods use window without a
  // null check.
  if (!window) window = createHeadlessWindow();
}

CFrame::~CFrame() {
  // The window holds on to this frame and its buffer, so it goes before the views its events would
  // reach.
  window.reset();
  for (CView* view : views) delete view;
  if (background) background->forget();
}

bool CFrame::hasSystemWindow() const { return window->isSystemWindow(); }

void* CFrame::getSystemWindow() const { return window->nativeHandle(); }

void CFrame::setBackground(CBitmap* bitmap) {
  holdBitmap(background, bitmap);
  fullRedraw = true;
}

bool CFrame::addView(CView* view) {
  if (!view) return false;
  view->setParentFrame(this);
  views.push_back(view);
  if (!keyTargetNamed && view->takesKeysBeforeAnyClick()) defaultKeyTarget = view;
  return true;
}

void CFrame::idle() {
  window->pumpEvents();
  if (fullRedraw) {
    redrawAll();
    return;
  }
  // Collected before drawing starts, so a clean view that turns dirty during it waits for the next
  // idle step.
  std::vector<CView*> dirty;
  for (CView* view : views)
    if (view->isDirty()) dirty.push_back(view);
  for (CView* view : dirty) redrawView(view);
}

void CFrame::redrawAll() {
  // Cleared first, so a setDirty call made while drawing still brings another full redraw.
  fullRedraw = false;
  redrawRect(CRect(0, 0, size.width(), size.height()));
  for (CView* view : views) view->setDirty(false);
}

void CFrame::redrawView(CView* view) {
  redrawRect(view->getViewSize());
  view->setDirty(false);
}

// The background and every view that reaches into rect, in the order they
// were added, so a part drawn alone looks as it does in the whole.
void CFrame::redrawRect(const CRect& rect) {
  const CRect area = rect.intersection(CRect(0, 0, size.width(), size.height()));
  if (area.isEmpty()) return;
  CDrawContext context(buffer, scale);
  context.setClipRect(area);
  context.fillRect(area, kBlackCColor);
  if (background) background->draw(&context, CRect(0, 0, background->getWidth(), background->getHeight()));
  for (CView* view : views) {
    if (!view->getViewSize().intersects(area)) continue;
    // Set anew for each view, so none can paint outside its own rectangle or the area.
    context.setClipRect(area.intersection(view->getViewSize()));
    view->draw(&context);
  }
  window->present(area.scaled(scale));
}

CView* CFrame::viewAt(const CPoint& where) const {
  if (modalView) return modalView->getMouseEnabled() && modalView->getViewSize().pointInside(where) ? modalView : nullptr;
  // Newest first: views added later are drawn on top, so they get the click where views overlap.
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if ((*it)->getMouseEnabled() && (*it)->getViewSize().pointInside(where)) return *it;
  return nullptr;
}

void CFrame::onMouseDown(CPoint where, long buttons) {
  where = inFrame(where);
  CView* target = viewAt(where);
  // A click on no view leaves lastClicked alone, so keys keep going to the view clicked before.
  if (!target) return;
  mouseCapture = target;
  lastClicked = target;
  CDrawContext context(buffer, scale);
  target->mouse(&context, where, buttons);
}

void CFrame::onMouseMoved(CPoint where, long buttons) {
  if (!mouseCapture) return;
  where = inFrame(where);
  CDrawContext context(buffer, scale);
  mouseCapture->onMouseMoved(&context, where, buttons);
}

void CFrame::onMouseUp(CPoint where, long buttons) {
  if (!mouseCapture) return;
  CView* target = mouseCapture;
  // Released before the call, so the view no longer holds the mouse while its handler runs.
  mouseCapture = nullptr;
  where = inFrame(where);
  CDrawContext context(buffer, scale);
  target->onMouseUp(&context, where, buttons);
}

bool CFrame::onKeyDown(const CKeyEvent& key) {
  // Once a view has been clicked it outranks even a named default target.
  CView* target = lastClicked ? lastClicked : defaultKeyTarget;
  if (!target) return false;
  CDrawContext context(buffer, scale);
  return target->onKeyDown(&context, key);
}

bool CFrame::onWheel(CPoint where, float distance, long buttons) {
  where = inFrame(where);
  CView* target = mouseCapture ? nullptr : viewAt(where);
  if (!target) return false;
  CDrawContext context(buffer, scale);
  return target->onWheel(&context, where, distance, buttons);
}
