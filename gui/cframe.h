// The editor's window: owns the views and the pixel buffer they draw into,
// routes mouse and keys to them and shows the buffer through a platform
// window (none when it has no parent window).
//
// The views live in frame pixels. At scale 2 the buffer and the window have
// twice as many pixels each way, for HiDPI screens: the draw context draws
// every frame pixel as 2 x 2, and input arrives in window pixels.
#pragma once

#include <memory>
#include <vector>

#include "gui/cdrawcontext.h"
#include "gui/cview.h"

class CBitmap;
class PlatformWindow;

// How a knob follows a drag; each frame has its own setting, so frames
// opened from different threads never share one.
enum CKnobMode : long { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

// What the frame asks of the editor that owns it.
class CFrameOwner {
 public:
  // Around a drag of the control with this tag.
  virtual void beginEdit(long tag) = 0;
  virtual void endEdit(long tag) = 0;

 protected:
  ~CFrameOwner() = default;
};

class CFrame {
 public:
  // A null parentWindow gives a frame without a window.
  CFrame(const CRect& size, void* parentWindow, CFrameOwner* editor, CCoord scale = 1);
  ~CFrame();
  CFrame(const CFrame&) = delete;
  CFrame& operator=(const CFrame&) = delete;

  void setBackground(CBitmap* bitmap);
  CBitmap* getBackground() const { return background; }
  // The frame owns the view from now on. A view that takes keys before any
  // click becomes the keys' target until a click, unless one is named.
  bool addView(CView* view);
  // The view the arrow keys move before any click, whatever is added later.
  void setDefaultKeyTarget(CView* view) {
    defaultKeyTarget = view;
    keyTargetNamed = view != nullptr;
  }
  int getNbViews() const { return static_cast<int>(views.size()); }
  CView* getView(int index) const { return views[static_cast<std::size_t>(index)]; }
  // While set, only this view gets clicks, and only inside its rectangle.
  void setModalView(CView* view) { modalView = view; }
  CView* getModalView() const { return modalView; }
  CFrameOwner* getEditor() const { return editor; }
  const CRect& getViewSize() const { return size; }
  CCoord getScale() const { return scale; }

  // Takes the window's input, then draws the views whose value changed.
  void idle();
  // Draws everything at the next idle step.
  void setDirty() { fullRedraw = true; }
  void redrawAll();
  void redrawView(CView* view);

  // Input in window pixels (frame pixels times the scale), from the
  // platform window or a test.
  void onMouseDown(CPoint where, long buttons);
  void onMouseMoved(CPoint where, long buttons);
  void onMouseUp(CPoint where, long buttons);
  bool onKeyDown(const CKeyEvent& key);
  // To the view under the pointer, unless a drag holds the mouse.
  bool onWheel(CPoint where, float distance, long buttons);

  // How the frame's knobs follow a drag (a CKnobMode); circular at first.
  void setKnobMode(long mode) { knobMode = mode; }
  long getKnobMode() const { return knobMode; }

  const CPixelBuffer& getPixels() const { return buffer; }
  bool hasSystemWindow() const;
  // The child window's handle in the window system's terms; null without one.
  void* getSystemWindow() const;

 private:
  CView* viewAt(const CPoint& where) const;
  void redrawRect(const CRect& rect);
  CPoint inFrame(CPoint windowPoint) const { return CPoint(windowPoint.h / scale, windowPoint.v / scale); }

  CRect size;
  CFrameOwner* editor;
  CCoord scale;
  CBitmap* background = nullptr;
  std::vector<CView*> views;
  CView* modalView = nullptr;
  CView* mouseCapture = nullptr;
  CView* lastClicked = nullptr;
  CView* defaultKeyTarget = nullptr;
  bool keyTargetNamed = false;
  bool fullRedraw = true;
  long knobMode = kCircularMode;
  CPixelBuffer buffer;
  std::unique_ptr<PlatformWindow> window;
};
