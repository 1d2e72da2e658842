// The GUI kit on its own: geometry, what controls draw for a value, how
// they take clicks, and that drawing part of a frame gives the same pixels
// as drawing all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "gui/cbitmap.h"
#include "gui/cframe.h"
#include "gui/controls.h"
#include "gui/platform/headless.h"

#ifdef MORVEL_TEST_ZLIB
#include <zlib.h>
#endif

namespace {

// Resource numbers of pictures the tests draw. At scale 1 the panel is 620 pixels wide, and the
// knob strip stacks 140 images, each 31 pixels high.
constexpr long kPanel = 118;
constexpr long kKnobStrip = 128;
constexpr long kMarker = 124;
constexpr long kOnOff = 126;

// Holds the one reference that new gives and drops it at the end of the scope. A copy would drop
// the same reference twice, so pass the raw pointer on instead.
struct Bitmap {
  explicit Bitmap(long id) : bitmap(new CBitmap(id)) {}
  ~Bitmap() { bitmap->forget(); }
  CBitmap* bitmap;
};

// Keeps one entry per notification, so the length of the list also tells how often a control
// reported.
class Recorder : public CControlListener {
 public:
  void valueChanged(CDrawContext*, CControl* control) override { values.push_back(control->getValue()); }
  std::vector<float> values;
};

TEST(GuiGeometry, PointInsideIncludesEveryEdge) {
  const CRect r(10, 20, 30, 40);
  const struct {
    CPoint p;
    bool inside;
  } cases[] = {{{10, 20}, true}, {{30, 40}, true}, {{30, 20}, true}, {{20, 30}, true},
               {{9, 30}, false}, {{31, 30}, false}, {{20, 19}, false}, {{20, 41}, false}};
  for (const auto& c : cases) EXPECT_EQ(r.pointInside(c.p), c.inside) << c.p.h << "," << c.p.v;
  EXPECT_EQ(r.intersection(CRect(25, 35, 50, 50)), CRect(25, 35, 30, 40));
  // The two rectangles share only the edge at x = 30. The overlap runs from 30 to 30 and has no
  // width, so it counts as empty although pointInside accepts points on that edge.
  EXPECT_TRUE(r.intersection(CRect(30, 20, 40, 40)).isEmpty());
}

TEST(GuiBitmap, MissingResourceIsEmptyAndDrawsNothing) {
  Bitmap missing(9999);
  EXPECT_EQ(missing.bitmap->getWidth(), 0);
  EXPECT_EQ(missing.bitmap->getHeight(), 0);
  CPixelBuffer buffer;
  // A resized buffer starts as zeros, so sixteen zeros afterwards prove that the draw touched no
  // pixel.
  buffer.resize(4, 4);
  CDrawContext context(buffer);
  missing.bitmap->draw(&context, CRect(0, 0, 4, 4));
  EXPECT_EQ(buffer.pixels, std::vector<std::uint32_t>(16, 0));
}

TEST(GuiBitmap, DecodesItsResourceWhenFirstUsedAndOnce) {
  // The count belongs to the whole process and other tests use the panel too, so only the
  // difference from here on means anything.
  const int before = CBitmap::decodesOf(kPanel);
  Bitmap panel(kPanel);
  EXPECT_EQ(CBitmap::decodesOf(kPanel), before);
  // Asking for the width is the first use and triggers the decode. The pixel and height calls
  // after it must reuse the result, which keeps the count at one more than before.
  EXPECT_GT(panel.bitmap->getWidth(), 0);
  panel.bitmap->pixel(0, 0);
  EXPECT_GT(panel.bitmap->getHeight(), 0);
  EXPECT_EQ(CBitmap::decodesOf(kPanel), before + 1);
}

TEST(GuiBitmap, ReferencesKeepABitmapAlive) {
  const int before = CBitmap::instances();
  // The reference count goes 1 on construction, 2 after remember, 1 after the first forget, and
  // the second forget destroys the bitmap.
  auto* bitmap = new CBitmap(kMarker);
  bitmap->remember();
  bitmap->forget();
  EXPECT_EQ(CBitmap::instances(), before + 1);
  bitmap->forget();
  EXPECT_EQ(CBitmap::instances(), before);
}

TEST(GuiSlider, HandleFollowsTheValueButStaysRightOfItsMinimum) {
  Bitmap marker(kMarker), panel(kPanel);
  // The left end lies one pixel left of the lowest position.
  CHorizontalSlider slider(CRect(30, 110, 254, 116), nullptr, 0, 31, 209, marker.bitmap, panel.bitmap,
                           CPoint(30, 110), kLeft);
  // The expected positions are 30 plus the value times 178 (209 - 31), rounded down, then held at
  // 31 or more. For 0.5 that is 30 + 89 = 119. For 0.001 it is 30, lifted to 31, and 1 gives 208.
  const struct {
    float value;
    CCoord left;
  } cases[] = {{0.0f, 31}, {0.001f, 31}, {0.5f, 119}, {0.999f, 207}, {1.0f, 208}, {-1.0f, 31}};
  for (const auto& c : cases) {
    slider.setValue(c.value);
    EXPECT_EQ(slider.handleLeft(), c.left) << c.value;
  }
}

TEST(GuiKnob, ImageIsTheValueTimesTheLastIndexRoundedDown) {
  Bitmap strip(kKnobStrip);
  // With 140 images 0.5 gives 0.5 * 139 = 69.5, so image 69, and with 3 images 0.99 gives 1.98, so
  // image 1. The last image therefore appears only at 1 or above, and values outside 0 to 1 show
  // the nearest end.
  const struct {
    long images;
    float value;
    long index;
  } cases[] = {{140, 0.0f, 0}, {140, 0.5f, 69}, {140, 1.0f, 139}, {140, 1.5f, 139}, {140, -0.2f, 0},
               {5, 0.3f, 1},   {5, 0.8f, 3},    {5, 0.75f, 3},    {3, 0.7f, 1},     {3, 0.99f, 1}};
  for (const auto& c : cases) {
    CAnimKnob knob(CRect(0, 0, 31, 31), nullptr, 0, c.images, 31, strip.bitmap);
    knob.setValue(c.value);
    EXPECT_EQ(knob.imageIndex(), c.index) << c.images << " images at " << c.value;
  }
}

TEST(GuiOnOffButton, ClickSetsOneWhenTheIntegerPartIsZero) {
  Bitmap images(kOnOff);
  // The integer part is cut toward zero, so 0.7 and -0.5 both count as off and a click turns them
  // on. 1.5 and 2 count as on and go to 0.
  const struct {
    float before;
    float after;
  } cases[] = {{0.0f, 1.0f}, {0.7f, 1.0f}, {-0.5f, 1.0f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {2.0f, 0.0f}};
  CFrame frame(CRect(0, 0, 8, 7), nullptr, nullptr);
  Recorder recorder;
  auto* button = new COnOffButton(CRect(0, 0, 8, 7), &recorder, 9, images.bitmap);
  frame.addView(button);
  for (const auto& c : cases) {
    button->setValue(c.before);
    frame.onMouseDown(CPoint(3, 3), kLButton);
    frame.onMouseUp(CPoint(3, 3), 0);
    EXPECT_EQ(button->getValue(), c.after) << c.before;
  }
  frame.onMouseDown(CPoint(3, 3), kRButton);  // only the left button counts
  // One notification for each left click and no more: neither setValue nor the right click may
  // reach the listener.
  EXPECT_EQ(recorder.values.size(), std::size(cases));
}

TEST(GuiControl, DirtyOnlyWhileTheValueDiffersFromTheDrawnOne) {
  CControl control(CRect(0, 0, 1, 1));
  control.setDirty(false);
  // Setting the value the control already has leaves it clean.
  control.setValue(0.0f);
  EXPECT_FALSE(control.isDirty());
  control.setValue(0.25f);
  EXPECT_TRUE(control.isDirty());
  // NaN is unequal even to itself, so a plain comparison with the drawn value would keep the
  // control dirty for good. Marking it clean has to work here as well.
  control.setValue(std::nanf(""));
  control.setDirty(false);
  EXPECT_FALSE(control.isDirty());
}

// Hears the edit gestures and the values, in the order they come.
class EditLog : public CFrameOwner, public CControlListener {
 public:
  void beginEdit(long tag) override { events.push_back("begin " + std::to_string(tag)); }
  void endEdit(long tag) override { events.push_back("end " + std::to_string(tag)); }
  void valueChanged(CDrawContext*, CControl* control) override {
    // Three decimals make thirds comparable as text, such as 0.333. snprintf cuts a longer text to
    // fit the array.
    char text[32];
    std::snprintf(text, sizeof text, "value %ld %.3f", control->getTag(), double(control->getValue()));
    events.push_back(text);
  }
  std::vector<std::string> events;
};

// Four cells of 155 pixels across the panel's width, the panel as the
// picture of every cell picked.
TEST(GuiSegmentSwitch, PicksTheCellUnderThePointerAndMovesOneCellByKeyOrWheel) {
  Bitmap panel(kPanel);
  // The cell is x / 155 held to 0..3, and the value is the cell over 3: x = 200 is cell 1, so
  // 0.333, and x = 470 is cell 3, so 1.000. In the drag 700 is held to the last cell and -50 to
  // the first. The left-button edit opens and closes even when no value changes.
  const struct {
    const char* what;
    std::vector<CPoint> drag;  // press, moves, release
    long buttons;
    std::vector<std::string> events;
  } cases[] = {
      {"click in the second cell", {{200, 5}}, kLButton, {"begin 4", "value 4 0.333", "end 4"}},
      {"Ctrl-click picks as a click does", {{470, 5}}, kLButton | kControl, {"begin 4", "value 4 1.000", "end 4"}},
      {"click on the picked cell changes nothing", {{0, 5}}, kLButton, {"begin 4", "end 4"}},
      {"drag along the row and past its end",
       {{10, 5}, {160, 5}, {330, 5}, {700, 5}, {-50, 5}},
       kLButton,
       {"begin 4", "value 4 0.333", "value 4 0.667", "value 4 1.000", "value 4 0.000", "end 4"}},
      {"right button", {{200, 5}}, kRButton, {}},
  };
  for (const auto& c : cases) {
    EditLog log;
    CFrame frame(CRect(0, 0, 620, 10), nullptr, &log);
    auto* cells = new CSegmentSwitch(CRect(0, 0, 620, 10), &log, 4, 4, panel.bitmap);
    frame.addView(cells);
    frame.onMouseDown(c.drag.front(), c.buttons);
    // The first point was the press, so moves start at index 1. The release repeats the last point
    // and must add no value of its own.
    for (std::size_t i = 1; i < c.drag.size(); ++i) frame.onMouseMoved(c.drag[i], c.buttons);
    frame.onMouseUp(c.drag.back(), 0);
    EXPECT_EQ(log.events, c.events) << c.what;
  }

  // Here value * 3 is rounded to the nearest cell, not down as for the knob: 0.2 gives 0.6 and
  // picks cell 1, and 0.5 gives 1.5 and picks cell 2. Values out of range go to the nearest end
  // and NaN to cell 0.
  const struct {
    float value;
    long cell;
  } picked[] = {{0.0f, 0}, {0.2f, 1}, {0.5f, 2}, {2.0f / 3, 2}, {1.0f, 3}, {7.0f, 3}, {-1.0f, 0}, {std::nanf(""), 0}};
  for (const auto& p : picked) {
    CSegmentSwitch cells(CRect(0, 0, 620, 10), nullptr, 4, 4, panel.bitmap);
    cells.setValue(p.value);
    EXPECT_EQ(cells.segmentIndex(), p.cell) << p.value;
  }

  EditLog log;
  CFrame frame(CRect(0, 0, 620, 10), nullptr, &log);
  auto* cells = new CSegmentSwitch(CRect(0, 0, 620, 10), &log, 4, 4, panel.bitmap);
  frame.addView(cells);
  frame.onMouseDown(CPoint(400, 5), kLButton);  // the third cell, and the keys' target
  frame.onMouseUp(CPoint(400, 5), 0);
  // Keys report a bare value with no edit around it, and a key press that cannot move the switch
  // reports nothing.
  frame.onKeyDown({CKeyEvent::kRight, false});
  frame.onKeyDown({CKeyEvent::kRight, true});  // at the end already
  frame.onKeyDown({CKeyEvent::kDown, false});
  // The pointer is over the first cell, but the wheel steps from the picked one: cell 2 to 1, then
  // 1 to 0. Each notch is an edit of its own.
  frame.onWheel(CPoint(10, 5), -1, 0);
  frame.onWheel(CPoint(10, 5), -1, 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"begin 4", "value 4 0.667", "end 4", "value 4 1.000",
                                                  "value 4 0.667", "begin 4", "value 4 0.333", "end 4",
                                                  "begin 4", "value 4 0.000", "end 4"}));
}

TEST(GuiSegmentSwitch, DrawsOnlyThePickedCellFromItsPlaceInThePicture) {
  Bitmap panel(kPanel);
  for (long cell = 0; cell < 4; ++cell) {
    CFrame frame(CRect(0, 0, 620, 20), nullptr, nullptr);
    // The switch sits 5 pixels down the frame while its picture starts at row 0, hence the y - 5
    // below.
    auto* cells = new CSegmentSwitch(CRect(0, 5, 620, 15), nullptr, 0, 4, panel.bitmap);
    cells->setValue(static_cast<float>(cell) / 3);
    frame.addView(cells);
    frame.redrawAll();
    const CPixelBuffer& pixels = frame.getPixels();
    // Steps of 3 and 7 sample the frame instead of checking every pixel. Rows 6, 9 and 12 fall
    // inside the switch, and the others, like the cells not picked, must still be 0.
    for (CCoord y = 0; y < 20; y += 3)
      for (CCoord x = 0; x < 620; x += 7) {
        const bool inCell = y >= 5 && y < 15 && x / 155 == cell;
        ASSERT_EQ(pixels.at(x, y), inCell ? panel.bitmap->pixel(x, y - 5) : 0u) << "cell " << cell << " at " << x
                                                                                 << "," << y;
      }
  }
}

// A dimmed view draws the look it was given for that state, a picture
// without one of its own nothing until dimmed, a display its dimmed colour;
// a control still takes input, and only a change of state asks for a redraw.
TEST(GuiDimmed, ViewsDrawTheirDimmedLookAndStillTakeInput) {
  Bitmap panel(kPanel), strip(kKnobStrip), waves(130);
  EditLog log;
  CFrame frame(CRect(0, 0, 620, 60), nullptr, &log);
  // There is no picture for the live state, so the frame's zeros show until the view is dimmed.
  auto* picture = new CBitmapView(CRect(0, 0, 100, 20), nullptr);
  picture->setDimmedBitmap(panel.bitmap);
  auto* knob = new CAnimKnob(CRect(200, 0, 231, 31), &log, 7, 140, 31, strip.bitmap);
  knob->setDimmedBackground(waves.bitmap);
  auto* display = new CParamDisplay(CRect(300, 40, 360, 50));
  display->setFontColor(kBlackCColor);
  // Red on white is what tells the dimmed text apart: black text and its grey edges have equal
  // channels, so redness counts none of them.
  display->setDimmedFontColor(CColor{255, 0, 0, 0});
  display->setBackColor(kWhiteCColor);
  display->setFrameColor(kWhiteCColor);
  for (CView* view : std::initializer_list<CView*>{picture, knob, display}) frame.addView(view);
  const auto redness = [&] {
    int reddish = 0;
    for (CCoord y = 40; y < 50; ++y)
      for (CCoord x = 300; x < 360; ++x) {
        const std::uint32_t p = frame.getPixels().at(x, y);
        reddish += (p >> 16 & 0xFF) > (p >> 8 & 0xFF) + 40;
      }
    return reddish;
  };
  // The last pass returns to live, so a look that stuck after dimming would fail.
  for (const bool dimmed : {false, true, false}) {
    SCOPED_TRACE(dimmed ? "dimmed" : "live");
    for (CView* view : std::initializer_list<CView*>{picture, knob, display}) view->setDimmed(dimmed);
    frame.idle();
    const CPixelBuffer& pixels = frame.getPixels();
    EXPECT_EQ(pixels.at(50, 10), dimmed ? panel.bitmap->pixel(50, 10) : 0u);
    EXPECT_EQ(pixels.at(215, 15), (dimmed ? waves : strip).bitmap->pixel(15, 15));
    EXPECT_EQ(redness() > 0, dimmed);
    // idle has just drawn the views and left them clean, so a dirty view here can only come from
    // setting the state it already had.
    for (CView* view : std::initializer_list<CView*>{picture, knob, display}) {
      view->setDimmed(dimmed);
      EXPECT_FALSE(view->isDirty()) << "the same state again asks for a redraw";
    }
  }
  // Dimming changes the look, not the input. In linear mode this drag of 10 pixels up moves the
  // knob from 0 to 0.050.
  knob->setDimmed(true);
  frame.setKnobMode(kLinearMode);
  frame.onMouseDown(CPoint(215, 15), kLButton);
  frame.onMouseMoved(CPoint(215, 5), kLButton);
  frame.onMouseUp(CPoint(215, 5), 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"begin 7", "value 7 0.050", "end 7"}));
}

TEST(GuiFrame, WheelMovesTheControlUnderThePointerByTheArrowStepInsideAnEdit) {
  Bitmap panel(kPanel), strip(kKnobStrip), marker(kMarker), images(kOnOff);
  // Each point must lie inside its control's rectangle in build, or in none of them. Change the
  // two together.
  const CPoint overSlider(100, 113), overKnob(315, 115), overButton(403, 103), overNothing(10, 10);
  // One notch moves the value by 0.1, or by 0.01 with Shift: the knob goes from 0.5 to 0.49 and
  // two notches take the slider down to 0.3. Six notches up would reach 1.1 and stop at 1. The
  // on/off button ignores the wheel and opens no edit.
  const struct {
    const char* what;
    CPoint where;
    float distance;
    long buttons;
    std::vector<std::string> events;
  } cases[] = {
      {"knob, one notch up", overKnob, 1, 0, {"begin 2", "value 2 0.600", "end 2"}},
      {"knob, one notch down with Shift", overKnob, -1, kShift, {"begin 2", "value 2 0.490", "end 2"}},
      {"slider, two notches down", overSlider, -2, 0, {"begin 1", "value 1 0.300", "end 1"}},
      {"slider, up past the top", overSlider, 6, 0, {"begin 1", "value 1 1.000", "end 1"}},
      {"on/off button", overButton, 1, 0, {}},
      {"no control", overNothing, 1, 0, {}},
  };
  auto build = [&](CFrame& frame, EditLog& log) {
    frame.addView(new CHorizontalSlider(CRect(30, 110, 254, 116), &log, 1, 31, 209, marker.bitmap, panel.bitmap,
                                        CPoint(30, 110), kLeft));
    frame.addView(new CAnimKnob(CRect(300, 100, 331, 131), &log, 2, 140, 31, strip.bitmap));
    frame.addView(new COnOffButton(CRect(400, 100, 408, 107), &log, 3, images.bitmap));
    // Views are numbered in the order they were added. The cast holds because all three are
    // controls, and setValue logs nothing, so each case starts with an empty log.
    for (int i = 0; i < 3; ++i) static_cast<CControl*>(frame.getView(i))->setValue(0.5f);
  };
  for (const auto& c : cases) {
    EditLog log;
    CFrame frame(CRect(0, 0, 620, 177), nullptr, &log);
    build(frame, log);
    frame.onWheel(c.where, c.distance, c.buttons);
    EXPECT_EQ(log.events, c.events) << c.what;
  }
  // While a drag holds the mouse, the wheel starts no second edit.
  EditLog log;
  CFrame frame(CRect(0, 0, 620, 177), nullptr, &log);
  build(frame, log);
  // The press at the slider's left end takes it from 0.5 to 0 and the edit stays open. Events of
  // the knob between begin 1 and end 1 would show that the wheel broke in.
  frame.onMouseDown(CPoint(31, 113), kLButton);
  frame.onWheel(overKnob, 1, 0);
  frame.onMouseUp(CPoint(31, 113), 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"begin 1", "value 1 0.000", "end 1"}));
}

// Before any click the arrow keys move the knob created last, or the view
// named as their target, whatever is added after it; after a click, the
// control clicked.
TEST(GuiFrame, ArrowKeysMoveTheNamedTargetOrElseTheLastKnobUntilAClick) {
  Bitmap strip(kKnobStrip);
  const CKeyEvent up{CKeyEvent::kUp, false};
  const struct {
    const char* what;
    int named;  // the view named as the target, or -1
    bool clickFirst;
    std::vector<std::string> events;
  } cases[] = {
      {"none named", -1, false, {"value 3 0.600"}},
      {"the first named", 0, false, {"value 1 0.600"}},
      {"the first named, the second clicked", 0, true, {"value 2 0.600"}},
  };
  for (const auto& c : cases) {
    EditLog log;
    CFrame frame(CRect(0, 0, 620, 177), nullptr, &log);
    frame.setKnobMode(kLinearMode);
    frame.addView(new CAnimKnob(CRect(300, 100, 331, 131), &log, 1, 140, 31, strip.bitmap));
    frame.addView(new CAnimKnob(CRect(400, 100, 431, 131), &log, 2, 140, 31, strip.bitmap));
    // The target is named before the third knob is added, so that knob would take the keys over if
    // adding a view replaced a named target.
    if (c.named >= 0) frame.setDefaultKeyTarget(frame.getView(c.named));
    frame.addView(new CAnimKnob(CRect(500, 100, 531, 131), &log, 3, 140, 31, strip.bitmap));
    for (int i = 0; i < 3; ++i) static_cast<CControl*>(frame.getView(i))->setValue(0.5f);
    if (c.clickFirst) {
      frame.onMouseDown(CPoint(415, 115), kLButton);  // a click without a drag: no change
      frame.onMouseUp(CPoint(415, 115), 0);
      // Drops what the click itself logged, so only the key's event is compared. Keys report a
      // value without begin and end.
      log.events.clear();
    }
    EXPECT_TRUE(frame.onKeyDown(up)) << c.what;
    EXPECT_EQ(log.events, c.events) << c.what;
  }
}

// Two frames with the same views: one redrawn piecewise after changes, one
// drawn whole with the final values.
TEST(GuiFrame, RedrawingChangedViewsMatchesDrawingEverything) {
  Bitmap panel(kPanel), strip(kKnobStrip), marker(kMarker), images(kOnOff);
  auto build = [&](CFrame& frame) {
    frame.setBackground(panel.bitmap);
    frame.addView(new CHorizontalSlider(CRect(30, 110, 254, 116), nullptr, 5, 31, 209, marker.bitmap, panel.bitmap,
                                        CPoint(30, 110), kLeft));
    // It lies over the slider and under the button, and being transparent it shows what is behind
    // it. A change to any one of the three is only right if the overlapping views are drawn again
    // in order.
    auto* knob = new CAnimKnob(CRect(40, 100, 71, 131), nullptr, 1, 140, 31, strip.bitmap);  // overlaps the slider
    knob->setTransparency(true);
    frame.addView(knob);
    frame.addView(new COnOffButton(CRect(60, 105, 68, 112), nullptr, 2, images.bitmap));
    auto* display = new CParamDisplay(CRect(96, 23, 140, 30), panel.bitmap);
    display->setBackOffset(CPoint(90, 23));
    display->setHoriAlign(kLeftText);
    frame.addView(display);
  };
  const float finalValues[] = {0.7f, 0.3f, 1.0f, 0.42f};
  CFrame piecewise(CRect(0, 0, 620, 177), nullptr, nullptr);
  build(piecewise);
  // Draws everything once with the starting values, so that each later idle has only one changed
  // view to bring up to date.
  piecewise.idle();
  for (int step = 0; step < 4; ++step) {
    static_cast<CControl*>(piecewise.getView(step))->setValue(finalValues[step]);
    piecewise.idle();
  }
  CFrame whole(CRect(0, 0, 620, 177), nullptr, nullptr);
  build(whole);
  for (int i = 0; i < 4; ++i) static_cast<CControl*>(whole.getView(i))->setValue(finalValues[i]);
  whole.idle();
  EXPECT_EQ(piecewise.getPixels().pixels, whole.getPixels().pixels);
}

// At scale 2 the text is set in the glyphs rasterised at twice the height,
// one frame pixel (two of the buffer's) in from the left.
TEST(GuiText, LeftTextStartsOnePixelInAndBlendsCoverage) {
  for (const CCoord scale : {1, 2}) {
    SCOPED_TRACE(scale);
    CPixelBuffer buffer;
    buffer.resize(40 * scale, 11 * scale);
    CDrawContext context(buffer, scale);
    // Black text on white makes the expected result a plain grey. The rectangle is in frame
    // pixels, which the context scales to the buffer.
    context.fillRect(CRect(0, 0, 40, 11), kWhiteCColor);
    const CRect rect(5, 0, 40, 11);
    context.drawString("1", rect, kLeftText, kNormalFontVerySmall, kBlackCColor);
    const GlyphSet& font = CDrawContext::glyphsOf(kNormalFontVerySmall, scale);
    // Compares addresses: the context must hand out the very glyph set made for this scale.
    EXPECT_EQ(&font, scale == 2 ? &kSmallFont2x : &kSmallFont);
    const Glyph& one = *font.find('1');
    // Centres the font's full height in the 11 rows, rounding down, then goes down by the ascent
    // to reach the baseline.
    const CCoord baseline = (11 * scale - (font.ascent + font.descent)) / 2 + font.ascent;
    for (CCoord y = 0; y < buffer.height; ++y)
      for (CCoord x = 0; x < buffer.width; ++x) {
        // Position inside the glyph. The text starts at frame pixel 6, so at buffer column 6 or
        // 12, plus the glyph's own left bearing. Outside the glyph the coverage stays 0 and white
        // is expected.
        const CCoord column = x - ((rect.left + 1) * scale + one.left), row = y - (baseline + one.top);
        unsigned coverage = 0;
        if (column >= 0 && column < one.width && row >= 0 && row < one.height)
          coverage = font.coverage[one.offset + static_cast<unsigned>(row * one.width + column)];
        // Black over white, rounded to nearest: coverage 0 gives 255, 128 gives 127 and 255 gives
        // 0. The factor 0x010101 copies the grey into all three channels.
        const unsigned grey = (255 * (255 - coverage) + 127) / 255;
        EXPECT_EQ(buffer.at(x, y), grey * 0x010101u) << x << "," << y;
      }
    // With an empty glyph the loop would accept a blank buffer, so the glyph must have some width.
    EXPECT_GT(one.width, 0);
  }
}

// A frame at scale 2 has twice the pixels each way, draws the pictures made
// at that resolution where the views sit in frame pixels, and hands the
// views input in frame pixels.
TEST(GuiScale, AFrameAtTwiceTheScaleDrawsThePicturesOfThatScaleAndTakesInputInWindowPixels) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows builds carry the pictures of scale 1 only: the VST 2 editor is never scaled";
#endif
  CBitmap* panel = new CBitmap(kPanel, 2);
  CBitmap* strip = new CBitmap(kKnobStrip, 2);
  // getWidth answers in frame pixels, the same at either scale, and getPixelWidth in the picture's
  // own pixels. A view's layout can thus stay the same when the scale changes.
  ASSERT_EQ(panel->getWidth(), 620);
  ASSERT_EQ(panel->getPixelWidth(), 1240);
  ASSERT_EQ(strip->getHeight(), 31 * 140);
  CFrame frame(CRect(0, 0, 620, 177), nullptr, nullptr, 2);
  frame.setBackground(panel);
  Recorder recorder;
  auto* knob = new CAnimKnob(CRect(40, 100, 71, 131), &recorder, 1, 140, 31, strip);
  frame.addView(knob);
  knob->setValue(0.5f);
  frame.idle();
  const CPixelBuffer& pixels = frame.getPixels();
  ASSERT_EQ(pixels.width, 1240);
  ASSERT_EQ(pixels.height, 354);
  // 0.5 * 139 is 69.5, so image 69. At this scale an image is 62 pixels high, so it starts at row
  // 62 * 69 = 4278 of the strip.
  const CCoord image = static_cast<CCoord>(0.5f * 139);
  // Counting mismatches gives one result at the end instead of a failure message for each of up to
  // 438 960 pixels.
  int wrong = 0;
  for (CCoord y = 0; y < pixels.height; ++y)
    for (CCoord x = 0; x < pixels.width; ++x) {
      // The knob's rectangle, 40 to 71 by 100 to 131, doubled. Right and bottom are left out when
      // drawing, though pointInside counts them as inside.
      const bool onKnob = x >= 80 && x < 142 && y >= 200 && y < 262;
      const std::uint32_t expected = onKnob ? strip->pixel(x - 80, y - 200 + 62 * image) : panel->pixel(x, y);
      wrong += pixels.at(x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);

  frame.setKnobMode(kLinearMode);
  // The same drag as in the scale 1 frame below, which serves as the measure: 20 window pixels
  // here are 10 frame pixels there.
  frame.onMouseDown(CPoint(2 * 55, 2 * 115), kLButton);
  frame.onMouseMoved(CPoint(2 * 55, 2 * 105), kLButton);
  frame.onMouseUp(CPoint(2 * 55, 2 * 105), kLButton);
  CFrame once(CRect(0, 0, 620, 177), nullptr, nullptr);
  once.setKnobMode(kLinearMode);
  Recorder atOnce;
  Bitmap stripAtOnce(kKnobStrip);
  auto* knobAtOnce = new CAnimKnob(CRect(40, 100, 71, 131), &atOnce, 1, 140, 31, stripAtOnce.bitmap);
  once.addView(knobAtOnce);
  knobAtOnce->setValue(0.5f);
  once.onMouseDown(CPoint(55, 115), kLButton);
  once.onMouseMoved(CPoint(55, 105), kLButton);
  once.onMouseUp(CPoint(55, 105), kLButton);
  // Two empty lists would be equal as well, so the comparison needs at least one reported value.
  ASSERT_FALSE(atOnce.values.empty());
  EXPECT_EQ(recorder.values, atOnce.values) << "a drag of twice the window pixels moves as far";
  strip->forget();
  panel->forget();
}

// Pictures of another scale than the frame's are left out rather than
// drawn cut or stretched.
TEST(GuiScale, APictureOfAnotherScaleDrawsNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows builds carry the pictures of scale 1 only: the VST 2 editor is never scaled";
#endif
  for (const CCoord scale : {1, 2}) {
    Bitmap panel(kPanel);
    // 3 - scale picks the other of the two scales: 2 for a frame at 1, and 1 for a frame at 2.
    CBitmap* other = new CBitmap(kPanel, 3 - scale);
    CFrame frame(CRect(0, 0, 620, 177), nullptr, nullptr, scale);
    frame.setBackground(other);
    frame.idle();
    const std::vector<std::uint32_t>& pixels = frame.getPixels().pixels;
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), static_cast<long>(pixels.size())) << "scale " << scale;
    other->forget();
  }
}

// A file that cannot be opened gives an empty vector, which the callers' size checks then catch.
std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST(GuiHeadless, WritesTheBufferAsBmpAndPng) {
  CPixelBuffer buffer;
  buffer.resize(3, 2);
  // Row by row from the top as 0xRRGGBB: the first three values are the upper row, the last three
  // the lower.
  buffer.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  const std::string base = ::testing::TempDir() + "gui_headless";
  ASSERT_TRUE(writeImageFile(buffer, base + ".bmp"));
  ASSERT_TRUE(writeImageFile(buffer, base + ".png"));
  const std::vector<unsigned char> bmp = readFile(base + ".bmp");
  // 54 bytes of headers, then two rows. Three pixels take 9 bytes, and BMP pads each row to a
  // multiple of four, so 12.
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  // Bytes 18 and 22 are the low bytes of the little-endian width and height.
  EXPECT_EQ(bmp[18], 3);
  EXPECT_EQ(bmp[22], 2);
  // Rows bottom-up, blue-green-red: the first pixel stored is 0x123456.
  EXPECT_EQ(bmp[54], 0x56);
  EXPECT_EQ(bmp[55], 0x34);
  EXPECT_EQ(bmp[56], 0x12);
  const std::vector<unsigned char> png = readFile(base + ".png");
  // 8 bytes of signature, 25 for the header chunk and 12 for the empty closing chunk. Anything
  // that holds pixels must be longer.
  ASSERT_GT(png.size(), 8u + 25 + 12);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // The closing chunk's checksum is fixed.
  EXPECT_EQ(std::vector<unsigned char>(png.end() - 4, png.end()), (std::vector<unsigned char>{0xAE, 0x42, 0x60, 0x82}));
  std::remove((base + ".bmp").c_str());
  std::remove((base + ".png").c_str());
}

#ifdef MORVEL_TEST_ZLIB
// Each byte is widened to unsigned 32 bits before the shift, since a byte of 128 or more shifted
// by 24 would not fit a signed int. The caller makes sure that four bytes are there.
std::uint32_t bigEndianAt(const std::vector<unsigned char>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// A picture with what the compressor must get right: long flat runs (the
// longest matches), bytes of every value (both lengths of literal code),
// noise that matches nothing, and that noise again from far back (distances
// near the whole window).
CPixelBuffer testPicture() {
  CPixelBuffer picture;
  picture.resize(700, 90);
  // A fixed start gives the same noise on every run. The unsigned multiplication wraps by
  // definition, and the shift by 8 drops the generator's low bits, which repeat soonest, and
  // leaves a 24-bit pixel.
  std::uint32_t noise = 12345;
  for (CCoord y = 0; y < picture.height; ++y)
    for (CCoord x = 0; x < picture.width; ++x) {
      std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      // Rows 0 to 9 are flat, 10 to 39 patterned, 40 to 59 noise and 60 to 89 copies. A PNG row
      // takes 700 * 3 + 1 = 2101 bytes, so the copies lie 21 010 or, in the right half, 31 515
      // bytes back, still inside deflate's window of 32 768. They read only rows already filled.
      if (y < 10)
        p = 0xEDEDED;
      else if (y < 40)
        p = static_cast<std::uint32_t>((x * 7 + (y % 13) * 31) & 0xFF) * 0x010101u + static_cast<std::uint32_t>(y);
      else if (y < 60)
        p = (noise = noise * 1103515245u + 12345u) >> 8;
      else
        p = picture.pixels[static_cast<std::size_t>(x < 350 ? y - 10 : y - 15) * picture.width + x];
    }
  return picture;
}

// Read back by zlib, the PNG holds the buffer's pixels exactly, in chunks
// whose checksums hold, and takes far less room than the pixels themselves.
TEST(GuiHeadless, ThePngIsCompressedAndZlibReadsBackTheExactPixels) {
  const CPixelBuffer picture = testPicture();
  const std::string path = ::testing::TempDir() + "gui_headless_deflate.png";
  ASSERT_TRUE(writeImageFile(picture, path));
  const std::vector<unsigned char> png = readFile(path);
  // Removed before the checks, so a failed assertion leaves no file behind.
  std::remove(path.c_str());
  std::vector<unsigned char> idat;
  // Starts after the 8-byte signature. Each chunk is length, type, data and checksum, so 12 bytes
  // besides its data. The assertion on the length comes before any read that depends on it.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = bigEndianAt(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The checksum covers the type and the data but not the length field, hence at + 4 and 4 +
    // length.
    EXPECT_EQ(crc32(0, png.data() + at + 4, 4 + length), bigEndianAt(png, at + 8 + length)) << type;
    // A PNG may split its pixel data over several of these chunks. Joined in order they form one
    // zlib stream.
    if (type == "IDAT") idat.insert(idat.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8), png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += 12 + length;
  }
  std::vector<unsigned char> expected;
  for (CCoord y = 0; y < picture.height; ++y) {
    // Every row starts with its filter type. Expecting 0 means the writer must store rows
    // unfiltered, and a change to filtered rows has to change this test too.
    expected.push_back(0);
    for (CCoord x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.at(x, y);
      expected.insert(expected.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                       static_cast<unsigned char>(p)});
    }
  }
  // One byte more than expected, so a stream that is a byte too long shows up as a difference in
  // size, and a longer one makes uncompress fail.
  std::vector<unsigned char> decoded(expected.size() + 1);
  uLongf decodedSize = static_cast<uLongf>(decoded.size());
  ASSERT_EQ(uncompress(decoded.data(), &decodedSize, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
  // uncompress takes the room in decodedSize and returns the length it wrote there, so the vector
  // is cut to the real data before the comparison.
  decoded.resize(decodedSize);
  EXPECT_TRUE(decoded == expected) << "the pixels read back differ";
  // The noise rows hold 42 000 of the 189 000 bytes, which no compressor
  // shrinks much; their copies below are matches from up to 31 500 back.
  EXPECT_LT(png.size(), expected.size() / 2);
}
#endif

}  // namespace
