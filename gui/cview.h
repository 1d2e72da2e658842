// Views and controls: a view has a rectangle and draws itself into its
// frame's buffer; a control adds a value in a range, a tag and a listener
// that hears of every change the user makes.
#pragma once

#include "gui/cdrawcontext.h"
#include "gui/types.h"

class CBitmap;
class CFrame;

class CView {
 public:
  explicit CView(const CRect& size);
  virtual ~CView() = default;
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  virtual void draw(CDrawContext* context);
  // A button went down inside the view; moves and the release follow.
  virtual void mouse(CDrawContext* context, CPoint& where, long buttons);
  virtual void onMouseMoved(CDrawContext* context, CPoint& where, long buttons);
  virtual void onMouseUp(CDrawContext* context, CPoint& where, long buttons);
  virtual bool onKeyDown(CDrawContext* context, const CKeyEvent& key);
  // The wheel turned by distance notches (up is positive) over the view.
  virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance, long buttons);
  // Whether arrow keys reach this view before the user clicked anything.
  virtual bool takesKeysBeforeAnyClick() const { return false; }

  virtual bool isDirty() const { return dirty; }
  virtual void setDirty(bool state = true) { dirty = state; }

  // Dimmed: drawn as having no effect for now (what it sets is switched off
  // elsewhere), from the look each view is given for it; it still takes
  // input. A change marks the view for the next redraw.
  void setDimmed(bool state) {
    if (state == dimmed) return;
    dimmed = state;
    setDirty();
  }
  bool isDimmed() const { return dimmed; }

  void getViewSize(CRect& rect) const { rect = size; }
  const CRect& getViewSize() const { return size; }
  virtual void setViewSize(const CRect& rect) { size = rect; }
  void setMouseEnabled(bool state) { mouseEnabled = state; }
  bool getMouseEnabled() const { return mouseEnabled; }
  void setTransparency(bool state) { transparent = state; }
  bool getTransparency() const { return transparent; }
  void setParentFrame(CFrame* parent) { frame = parent; }
  CFrame* getFrame() const { return frame; }

 protected:
  CRect size;
  CFrame* frame = nullptr;

 private:
  bool dirty = true;
  bool dimmed = false;
  bool mouseEnabled = true;
  bool transparent = false;
};

class CControl;

class CControlListener {
 public:
  virtual void valueChanged(CDrawContext* context, CControl* control) = 0;

 protected:
  ~CControlListener() = default;
};

class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);
  ~CControl() override;

  // Stored as given, never clamped.
  virtual void setValue(float newValue) { value = newValue; }
  float getValue() const { return value; }
  void setMin(float newMin) { vmin = newMin; }
  float getMin() const { return vmin; }
  void setMax(float newMax) { vmax = newMax; }
  float getMax() const { return vmax; }
  void setDefaultValue(float newDefault) { defaultValue = newDefault; }
  float getDefaultValue() const { return defaultValue; }
  void setTag(long newTag) { tag = newTag; }
  long getTag() const { return tag; }
  CControlListener* getListener() const { return listener; }
  CBitmap* getBackground() const { return background; }
  // Drawn instead of the background while the control is dimmed, laid out
  // as the background is.
  void setDimmedBackground(CBitmap* bitmap);

  // Dirty while the value differs from the one last drawn.
  bool isDirty() const override;
  void setDirty(bool state = true) override;
  // Draws the control at once if it is dirty.
  virtual void update(CDrawContext* context);

 protected:
  // The background or, while dimmed, its dimmed twin where there is one.
  CBitmap* shownBackground() const { return isDimmed() && dimmedBackground ? dimmedBackground : background; }
  void reportValue(CDrawContext* context);
  void bounceValue();
  void beginEdit();
  void endEdit();
  // Arrow keys: up and right raise, down and left lower; 0.1, or 0.01 with Shift.
  bool stepByKey(CDrawContext* context, const CKeyEvent& key);
  // A wheel notch moves the value as far as an arrow key, inside an edit.
  bool stepByWheel(CDrawContext* context, float distance, long buttons);

  CControlListener* listener;
  long tag;
  CBitmap* background;
  CBitmap* dimmedBackground = nullptr;
  float value = 0;
  float vmin = 0;
  float vmax = 1;
  float defaultValue = 0.5f;

 private:
  float drawnValue = 0;
};
