// The kit's controls: horizontal slider, image-strip knob, on/off button,
// segment switch, value display and splash screen; and a still picture.
#pragma once

#include <optional>

#include "gui/cframe.h"
#include "gui/cview.h"

enum CControlStyle : long {
  kHorizontal = 1 << 0,
  kVertical = 1 << 1,
  kLeft = 1 << 2,
  kRight = 1 << 3,
};


// A control the mouse drags: a left click opens an edit gesture that the
// button's release ends; Ctrl-click sets the default at once instead.
class CDragControl : public CControl {
 public:
  using CControl::CControl;

  void onMouseMoved(CDrawContext* context, CPoint& where, long buttons) override;
  void onMouseUp(CDrawContext* context, CPoint& where, long buttons) override;
  bool onKeyDown(CDrawContext* context, const CKeyEvent& key) override { return stepByKey(context, key); }
  bool onWheel(CDrawContext* context, const CPoint&, float distance, long buttons) override {
    return stepByWheel(context, distance, buttons);
  }

 protected:
  // False when the click opens no drag: not the left button, or Ctrl-click.
  bool startDrag(CDrawContext* context, long buttons);
  virtual void follow(CDrawContext* context, const CPoint& where) = 0;

 private:
  bool dragging = false;
};

class CHorizontalSlider : public CDragControl {
 public:
  CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos, long iMaxPos,
                    CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(), long style = kLeft);
  ~CHorizontalSlider() override;

  void setOffsetHandle(const CPoint& offset) { offsetHandle = offset; }
  // Where value puts the handle's left edge, in frame pixels.
  CCoord handleLeft() const;

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;

 private:
  void follow(CDrawContext* context, const CPoint& where) override;

  long iMinPos;
  long iMaxPos;
  CBitmap* handle;
  CPoint offset;
  long style;
  CPoint offsetHandle;
};

class CAnimKnob : public CDragControl {
 public:
  CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, CCoord heightOfOneImage,
            CBitmap* background, const CPoint& offset = CPoint());

  // The strip's image that value shows, 0 being the top one.
  long imageIndex() const;

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
  bool takesKeysBeforeAnyClick() const override { return true; }

 private:
  void follow(CDrawContext* context, const CPoint& where) override;
  float circularValue(const CPoint& where) const;

  long subPixmaps;
  CCoord heightOfOneImage;
  CPoint offset;
  bool circular = false;
  CPoint dragStart;
  float startValue = 0;
};

class COnOffButton : public CControl {
 public:
  // No style changes how a button looks or acts.
  COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style = 0);

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
};

// A row of equal cells, one per step of the value (0 for the first cell, 1
// for the last): a click or a drag along the row picks the cell under the
// pointer (Ctrl-click too), arrow keys and the wheel move one cell. Only the picked cell is
// drawn, from the same place of its bitmap, which shows the whole row as it
// looks with every cell picked; what lies beneath shows the others.
class CSegmentSwitch : public CDragControl {
 public:
  CSegmentSwitch(const CRect& size, CControlListener* listener, long tag, long segments, CBitmap* background);

  // The cell the value picks: the nearest step, within the row.
  long segmentIndex() const;
  CRect segmentRect(long index) const;

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
  bool onKeyDown(CDrawContext* context, const CKeyEvent& key) override;
  bool onWheel(CDrawContext* context, const CPoint& where, float distance, long buttons) override;

 private:
  void follow(CDrawContext* context, const CPoint& where) override;
  void pick(CDrawContext* context, long index);

  long segments;
};

// A picture that takes no input, drawn over the frame's background; while
// dimmed, its dimmed twin where it has one. Without a picture of its own it
// shows what lies beneath until it is dimmed.
class CBitmapView : public CView {
 public:
  CBitmapView(const CRect& size, CBitmap* bitmap);
  ~CBitmapView() override;

  void setDimmedBitmap(CBitmap* bitmap);
  void draw(CDrawContext* context) override;

 private:
  CBitmap* bitmap;
  CBitmap* dimmedBitmap = nullptr;
};

using CParamDisplayConvert = void (*)(float value, char* text);

class CParamDisplay : public CControl {
 public:
  // The converter's buffer holds this many characters.
  static constexpr int kTextSize = 256;

  // No style changes how a display looks.
  CParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);

  void setFont(CFont newFont) { font = newFont; }
  void setFontColor(const CColor& color) { fontColor = color; }
  // While dimmed; until set, the font colour.
  void setDimmedFontColor(const CColor& color) { dimmedFontColor = color; }
  void setBackColor(const CColor& color) { backColor = color; }
  void setFrameColor(const CColor& color) { frameColor = color; }
  void setHoriAlign(CHoriTxtAlign align) { horiAlign = align; }
  void setBackOffset(const CPoint& offset) { backOffset = offset; }
  void setStringConvert(CParamDisplayConvert convert) { stringConvert = convert; }
  // The text value shows.
  void text(char out[kTextSize]) const;

  void draw(CDrawContext* context) override;

 private:
  CFont font = kSystemFont;
  CColor fontColor = kWhiteCColor;
  std::optional<CColor> dimmedFontColor;
  CColor backColor = kBlackCColor;
  CColor frameColor = kBlackCColor;
  CHoriTxtAlign horiAlign = kCenterText;
  CPoint backOffset;
  CParamDisplayConvert stringConvert = nullptr;
};

// Shown on a click: takes the rectangle toDisplay and the frame's mouse
// until a click inside it hides it again.
class CSplashScreen : public CControl {
 public:
  CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CRect& toDisplay,
                const CPoint& offset = CPoint());

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;

 private:
  CRect toDisplay;
  CRect keepSize;
  CPoint offset;
};
