// The strip below the panel for the extras a format has (the LV2 plug-ins'
// Sync and Division, and the stereo one's Link and Phase): what it adds, that
// the panel above keeps its pixels, and how its controls show and edit the
// extras. The VST 2 editor, which has none, is the panel the other tests check.
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "tests/editor/editor_fixture.h"
#include "tests/editor/effect_values.h"

namespace {

constexpr CCoord kDivisionCell = (kDivisionRow.right - kDivisionRow.left) / kDivisionSteps;

// How many pixels of rect at scale 1 are not simply repeated in their 2 x 2
// block at scale 2 (none, were the pixels doubled).
int blocksNotDoubledFrom(const CPixelBuffer& once, const CPixelBuffer& twice, const CRect& rect) {
  int count = 0;
  for (CCoord y = rect.top; y < rect.bottom; ++y)
    for (CCoord x = rect.left; x < rect.right; ++x)
      for (int k = 0; k < 4; ++k)
        if (twice.at(2 * x + k % 2, 2 * y + k / 2) != once.at(x, y)) {
          ++count;
          break;
        }
  return count;
}

class PanelStrip : public EditorFixture {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows builds carry the VST 2 editor's pictures only";
#endif
    EditorFixture::SetUp();
    for (VstInt32 i = 0; i < kNumParams; ++i) setEffectParameter(i, static_cast<float>((i * 7) % 11) / 10);
  }
  AutoFilterEditor& openPanel(bool stereo, CCoord scale = 1) {
    panel.reset();
    values = std::make_unique<ExtendedValues>(descriptor, stereo);
    return reopenPanel(scale);
  }
  // A new panel on the same values.
  AutoFilterEditor& reopenPanel(CCoord scale = 1) {
    panel.reset();
    panel = std::make_unique<AutoFilterEditor>(*values, scale);
    values->panel = panel.get();
    EXPECT_TRUE(panel->open(nullptr));
    panel->idle();
    return *panel;
  }
  // The strip's views follow the panel's, in the order they are made.
  CView* stripView(int index) const { return panel->getFrame()->getView(kViewCount + index); }
  CControl* stripControl(int index) const { return static_cast<CControl*>(stripView(index)); }
  // At (x, y) in the window's pixels.
  void clickPanel(CCoord x, CCoord y) {
    panel->getFrame()->onMouseDown(CPoint(x, y), kLButton);
    panel->getFrame()->onMouseUp(CPoint(x, y), 0);
  }
  const CPixelBuffer& pixels() const { return panel->getFrame()->getPixels(); }

  std::unique_ptr<ExtendedValues> values;
  std::unique_ptr<AutoFilterEditor> panel;
  void TearDown() override {
    panel.reset();
    EditorFixture::TearDown();
  }
};

TEST_F(PanelStrip, ExtrasMakeThePanelTallerAndLeaveThePanelAboveAsTheVstEditorDrawsIt) {
  const struct {
    bool stereo;
    CCoord scale;
    int views;
  } cases[] = {{false, 1, kStereoPicture}, {true, 1, kStripViews}, {false, 2, kStereoPicture}, {true, 2, kStripViews}};
  openEditor();
  EffectValues plain(descriptor);
  AutoFilterEditor plainAt2x(plain, 2);
  ASSERT_TRUE(plainAt2x.open(nullptr));
  plainAt2x.idle();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.stereo ? "stereo" : "mono") << " at " << c.scale << "x");
    const AutoFilterEditor& extended = openPanel(c.stereo, c.scale);
    EXPECT_EQ(extended.getWidth(), 620);
    EXPECT_EQ(extended.getHeight(), 219);
    EXPECT_EQ(extended.getWindowHeight(), 219 * c.scale);
    EXPECT_EQ(panel->getFrame()->getNbViews(), kViewCount + c.views);
    const CPixelBuffer& vst = c.scale == 1 ? frame()->getPixels() : plainAt2x.getFrame()->getPixels();
    const std::size_t above = static_cast<std::size_t>(kStripTop * c.scale * vst.width);
    ASSERT_EQ(pixels().width, vst.width);
    EXPECT_TRUE(std::equal(vst.pixels.begin(), vst.pixels.begin() + above, pixels().pixels.begin()))
        << "the panel above the strip changed";
  }
  EXPECT_EQ(editor->getHeight(), 177) << "the VST 2 editor has no extras";
}

// Where the mono plug-in has no Link or Phase the strip shows its backdrop;
// at twice the scale the strip is drawn anew, not its pixels doubled.
TEST_F(PanelStrip, TheStereoGroupShowsOnlyWhereTheFormatHasItsExtras) {
  const CRect group(kStereoGroupPosition.h, kStereoGroupPosition.v, 617, 208);
  openPanel(true);
  const Picture stereo = Picture::of(pixels());
  openPanel(false);
  const Picture mono = Picture::of(pixels());
  HeldBitmap strip(kStripBitmapId), stereoGroup(kStereoGroupBitmapId);
  Picture expectedMono = mono, expectedStereo = stereo;
  expectedMono.paste(*strip, 0, kStripTop, 0, 0, 620, 219 - kStripTop, false);
  EXPECT_EQ(differingPixels(mono, expectedMono, group), 0);
  expectedStereo.paste(*stereoGroup, group.left, group.top, 0, 0, group.width(), group.height(), false);
  // Only the controls drawn over the group's picture differ from it.
  const int controls = kLinkButton.width() * kLinkButton.height() + kPhaseKnob.width() * kPhaseKnob.height() +
                       kPhaseDisplay.width() * kPhaseDisplay.height();
  EXPECT_LE(differingPixels(stereo, expectedStereo, group), controls);
  EXPECT_GT(differingPixels(stereo, mono, group), group.width() * group.height() / 10);

  openPanel(true);
  const CPixelBuffer once = pixels();
  openPanel(true, 2);
  const CRect wholeStrip(0, kStripTop, 620, 219);
  EXPECT_LT(clearlyDifferentPixels(once, pixels(), wholeStrip), wholeStrip.width() * wholeStrip.height() / 25);
  EXPECT_GT(blocksNotDoubledFrom(once, pixels(), wholeStrip), wholeStrip.width() * wholeStrip.height() / 20)
      << "the strip at twice the scale looks like its pixels doubled";
}

TEST_F(PanelStrip, EachExtraMovesItsControlAsAParameterMovesItsOwn) {
  openPanel(true);
  const struct {
    PanelExtra extra;
    float value;
    int view;
    long shown;  // button 0 off 1 on, the division's cell, the knob's image
    const char* text;
  } cases[] = {
      {kSyncExtra, 1.0f, kSyncButtonView, 1, nullptr},
      {kSyncExtra, 0.0f, kSyncButtonView, 0, nullptr},
      {kDivisionExtra, 0.0f, kDivisionView, 0, nullptr},
      {kDivisionExtra, 10.0f / 13, kDivisionView, 10, nullptr},
      {kDivisionExtra, 1.0f, kDivisionView, 13, nullptr},
      {kLinkExtra, 0.0f, kLinkButtonView, 0, nullptr},
      {kPhaseExtra, 0.5f, kPhaseKnobView, 69, "90"},
      {kPhaseExtra, 1.0f, kPhaseKnobView, 139, "180"},
      {kPhaseExtra, 0.25f, kPhaseKnobView, 34, "45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.extra << " at " << c.value);
    panel->setParameter(c.extra, c.value);
    EXPECT_EQ(stripControl(c.view)->getValue(), c.value);
    long shown = static_cast<long>(stripControl(c.view)->getValue());  // a button
    if (c.view == kDivisionView) shown = static_cast<CSegmentSwitch*>(stripView(c.view))->segmentIndex();
    if (c.view == kPhaseKnobView) shown = static_cast<CAnimKnob*>(stripView(c.view))->imageIndex();
    EXPECT_EQ(shown, c.shown);
    if (c.text) {
      char text[CParamDisplay::kTextSize] = {};
      static_cast<CParamDisplay*>(stripView(kPhaseDisplayView))->text(text);
      EXPECT_STREQ(text, c.text);
    }
  }
  // From another thread, the value waits for the window's idle step.
  std::thread([&] { panel->setParameter(kDivisionExtra, 3.0f / 13); }).join();
  EXPECT_EQ(stripControl(kDivisionView)->getValue(), 1.0f);
  panel->idle();
  EXPECT_EQ(stripControl(kDivisionView)->getValue(), 3.0f / 13);
}

TEST_F(PanelStrip, ClicksAndDragsOnTheStripEditTheExtras) {
  using Edit = ExtendedValues::Edit;
  openPanel(true);
  const CCoord cellMiddle = kDivisionRow.left + 10 * kDivisionCell + kDivisionCell / 2;
  clickPanel(kSyncButton.left + 3, kSyncButton.top + 3);
  clickPanel(cellMiddle, kDivisionRow.top + 8);
  clickPanel(kLinkButton.left + 3, kLinkButton.top + 3);
  // A knob follows a drag up, 200 pixels for its whole turn.
  CFrame* f = panel->getFrame();
  f->onMouseDown(CPoint(kPhaseKnob.left + 15, kPhaseKnob.top + 15), kLButton);
  f->onMouseMoved(CPoint(kPhaseKnob.left + 15, kPhaseKnob.top - 35), kLButton);
  f->onMouseUp(CPoint(kPhaseKnob.left + 15, kPhaseKnob.top - 35), 0);
  EXPECT_EQ(values->edits, (std::vector<Edit>{{kSyncExtra, 1.0f},
                                              {kDivisionExtra, 10.0f / 13},
                                              {kLinkExtra, 0.0f},
                                              {kPhaseExtra, 0.25f}}));
  panel->idle();
  char text[CParamDisplay::kTextSize] = {};
  static_cast<CParamDisplay*>(stripView(kPhaseDisplayView))->text(text);
  EXPECT_STREQ(text, "45");

  openPanel(false);
  clickPanel(kLinkButton.left + 3, kLinkButton.top + 3);
  clickPanel(kPhaseKnob.left + 15, kPhaseKnob.top + 15);
  EXPECT_TRUE(values->edits.empty()) << "the mono plug-in has no Link or Phase to edit";
}

// Which of the frame's views wait for the next redraw.
std::vector<int> dirtyViews(const CFrame& frame) {
  std::vector<int> dirty;
  for (int i = 0; i < frame.getNbViews(); ++i)
    if (frame.getView(i)->isDirty()) dirty.push_back(i);
  return dirty;
}

std::vector<int> stripViews(std::initializer_list<int> views) {
  std::vector<int> indices;
  for (int view : views) indices.push_back(kViewCount + view);
  return indices;
}

// Division is dimmed while Sync is off and Phase while Link is off, from the
// dimmed pictures the artwork draws for them, and shows as before once its
// switch is on again, whichever way the switch turned: a click on its lamp,
// a host's value, or a value from another thread at the next idle step.
TEST_F(PanelStrip, DivisionAndPhaseAreDimmedWhileTheirSwitchIsOff) {
  for (const CCoord scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << scale << "x");
    openPanel(true, scale);
    const auto cellShows = [&](long id) {
      HeldBitmap cells(id + (scale == 2 ? 1000 : 0));
      const CCoord left = (kDivisionRow.left + 5 * kDivisionCell) * scale, top = kDivisionRow.top * scale;
      for (CCoord y = 0; y < 16 * scale; ++y)
        for (CCoord x = 0; x < kDivisionCell * scale; ++x)
          if (pixels().at(left + x, top + y) != cells->pixel(5 * kDivisionCell * scale + x, y)) return false;
      return true;
    };
    const auto knobShows = [&](long id) {
      HeldBitmap strip(id + (scale == 2 ? 1000 : 0));
      for (CCoord y = 0; y < 31 * scale; ++y)
        for (CCoord x = 0; x < 31 * scale; ++x) {
          const std::uint32_t p = strip->pixel(x, y);  // image 0: Phase at 0
          if (p != 0xFFFFFF && pixels().at(kPhaseKnob.left * scale + x, kPhaseKnob.top * scale + y) != p) return false;
        }
      return true;
    };
    const auto expect = [&](bool divisionDimmed, bool phaseDimmed) {
      panel->idle();
      EXPECT_EQ(stripView(kDivisionView)->isDimmed(), divisionDimmed);
      EXPECT_EQ(stripView(kPhaseKnobView)->isDimmed(), phaseDimmed);
      EXPECT_TRUE(cellShows(divisionDimmed ? kDivisionCellsDimmedBitmapId : kDivisionCellsBitmapId));
      EXPECT_TRUE(knobShows(phaseDimmed ? kKnobStripDimmedBitmapId : kEditorBitmapIds[kKnobStrip]));
      EXPECT_FALSE(stripView(kSyncButtonView)->isDimmed() || stripView(kLinkButtonView)->isDimmed());
    };
    expect(true, false);  // the defaults: Sync off, Link on
    clickPanel((kSyncButton.left + 3) * scale, (kSyncButton.top + 3) * scale);
    expect(false, false);
    panel->setParameter(kLinkExtra, 0);
    expect(false, true);
    std::thread([&] { panel->setParameter(kSyncExtra, 0); }).join();
    EXPECT_FALSE(stripView(kDivisionView)->isDimmed()) << "a value from another thread waits for the idle step";
    expect(true, true);
    clickPanel((kLinkButton.left + 3) * scale, (kLinkButton.top + 3) * scale);
    expect(true, false);
    // Opened again, the panel starts from the switches' values.
    values->set(kSyncExtra, 1);
    values->set(kLinkExtra, 0);
    reopenPanel(scale);
    EXPECT_FALSE(stripView(kDivisionView)->isDimmed());
    EXPECT_TRUE(stripView(kPhaseKnobView)->isDimmed());
  }
}

// A dimmed control still takes edits, which show dimmed: a musician may
// pick the division or the phase before turning its switch on.
TEST_F(PanelStrip, DimmedControlsStillTakeEdits) {
  using Edit = ExtendedValues::Edit;
  openPanel(true);
  panel->setParameter(kLinkExtra, 0);
  panel->idle();
  clickPanel(kDivisionRow.left + 10 * kDivisionCell + 3, kDivisionRow.top + 8);
  CFrame* f = panel->getFrame();
  f->onMouseDown(CPoint(kPhaseKnob.left + 15, kPhaseKnob.top + 15), kLButton);
  f->onMouseMoved(CPoint(kPhaseKnob.left + 15, kPhaseKnob.top - 35), kLButton);
  f->onMouseUp(CPoint(kPhaseKnob.left + 15, kPhaseKnob.top - 35), 0);
  panel->idle();
  EXPECT_EQ(values->edits, (std::vector<Edit>{{kDivisionExtra, 10.0f / 13}, {kPhaseExtra, 0.25f}}));
  EXPECT_EQ(static_cast<CSegmentSwitch*>(stripView(kDivisionView))->segmentIndex(), 10);
  EXPECT_TRUE(stripView(kDivisionView)->isDimmed() && stripView(kPhaseKnobView)->isDimmed());
}

// A switch's change marks for redrawing only the views it dims and its own
// lamp, and a value it already has marks none; the pixels outside the
// dimmed group stay as they were, and the piecewise redraw gives what a
// panel opened at the new values draws whole.
TEST_F(PanelStrip, ASwitchRedrawsOnlyWhatItDims) {
  const CRect divisionBox(kDivisionDimmedPosition.h, kDivisionDimmedPosition.v,
                          kDivisionDimmedPosition.h + bitmapSize(kDivisionDimmedBitmapId).width,
                          kDivisionDimmedPosition.v + bitmapSize(kDivisionDimmedBitmapId).height);
  const CRect stereoBox(kStereoGroupPosition.h, kStereoGroupPosition.v,
                        kStereoGroupPosition.h + bitmapSize(kStereoGroupDimmedBitmapId).width,
                        kStereoGroupPosition.v + bitmapSize(kStereoGroupDimmedBitmapId).height);
  const struct {
    PanelExtra toggled;
    float value;
    std::vector<int> redrawn;
    CRect changes;
  } cases[] = {
      {kSyncExtra, 1, stripViews({kDivisionDimmedView, kSyncButtonView, kDivisionView}), divisionBox},
      {kSyncExtra, 1, {}, {}},
      {kLinkExtra, 0, stripViews({kStereoPicture, kLinkButtonView, kPhaseKnobView, kPhaseDisplayView}), stereoBox},
      {kLinkExtra, 0, {}, {}},
      {kSyncExtra, 0, stripViews({kDivisionDimmedView, kSyncButtonView, kDivisionView}), divisionBox},
      {kLinkExtra, 1, stripViews({kStereoPicture, kLinkButtonView, kPhaseKnobView, kPhaseDisplayView}), stereoBox},
  };
  openPanel(true);
  panel->setParameter(kPhaseExtra, 0.5f);  // digits to dim
  values->set(kPhaseExtra, 0.5f);
  panel->idle();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.toggled << " to " << c.value);
    const Picture before = Picture::of(pixels());
    panel->setParameter(c.toggled, c.value);
    values->set(c.toggled, c.value);
    EXPECT_EQ(dirtyViews(*panel->getFrame()), c.redrawn);
    panel->idle();
    const Picture after = Picture::of(pixels());
    const CRect whole(0, 0, 620, 219);
    EXPECT_EQ(differingPixels(before, after, whole), differingPixels(before, after, c.changes));
    EXPECT_EQ(differingPixels(before, after, c.changes) > 0, !c.redrawn.empty());
  }
  const Picture piecewise = Picture::of(pixels());
  reopenPanel();
  EXPECT_EQ(differingPixels(piecewise, Picture::of(pixels()), CRect(0, 0, 620, 219)), 0);
}

// Before any click the arrow keys move the panel's Mix knob, not the strip's
// Phase knob made after it.
TEST_F(PanelStrip, ArrowKeysBeforeAnyClickMoveTheMixKnobNotThePhaseKnob) {
  AutoFilterEditor& stereo = openPanel(true);
  const float mix = static_cast<CControl*>(stereo.getFrame()->getView(kMixKnobView))->getValue();
  EXPECT_TRUE(stereo.onKeyDown(CKeyEvent{CKeyEvent::kUp, false}));
  EXPECT_FLOAT_EQ(static_cast<CControl*>(stereo.getFrame()->getView(kMixKnobView))->getValue(), mix + 0.1f);
  EXPECT_EQ(stripControl(kPhaseKnobView)->getValue(), 0.0f);
  EXPECT_TRUE(values->edits.empty()) << "an extra moved";
}

}  // namespace
