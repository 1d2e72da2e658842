// The editor's window: its rectangle, the bitmaps it holds while open, the
// views it builds from the effect's values and where clicks go.
#include "tests/editor/editor_fixture.h"
#include "tests/editor/effect_values.h"

namespace {

// 318 by 113 pixels, the size of the piece of bitmap 132 that the panel shows.
const CRect kAboutShown(145, 50, 463, 163);

using EditorLayout = EditorFixture;

// The opcode fills in a pointer to a rectangle the caller does not allocate. The frame is still
// null afterwards, so asking for the size must not build the window.
TEST_F(EditorLayout, RectangleIsKnownBeforeTheFirstOpen) {
  ERect* rect = nullptr;
  ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 177);
  EXPECT_EQ(rect->right, 620);
  EXPECT_NE(descriptor->flags & effFlagsHasEditor, 0);
  EXPECT_EQ(frame(), nullptr);
}

TEST_F(EditorLayout, OpenCloseAndReopenReloadTheTwelveBitmapsButNotThePanel) {
  // Bitmap 118, the panel, is left out: its load count must stay the same across both rounds,
  // while these twelve are loaded by each open and released by each close.
  const long ids[] = {119, 120, 121, 122, 123, 124, 125, 126, 128, 130, 131, 132};
  const int panelLoads = CBitmap::loadsOf(118);
  const int bitmapsBefore = CBitmap::instances();
  for (int round = 1; round <= 2; ++round) {
    std::vector<int> loadsBefore;
    // Load counts keep growing, so they are taken afresh each round and each must rise by exactly
    // one.
    for (long id : ids) loadsBefore.push_back(CBitmap::loadsOf(id));
    // The mix differs per round, 0.125 and then 0.25, so a knob still holding the first round's
    // value would fail. Both are exact as floats and can be compared with EXPECT_EQ.
    setEffectParameter(kMix, 0.125f * static_cast<float>(round));
    openEditor();
    EXPECT_EQ(CBitmap::instances(), bitmapsBefore + 12) << "round " << round;
    for (std::size_t i = 0; i < std::size(ids); ++i)
      EXPECT_EQ(CBitmap::loadsOf(ids[i]), loadsBefore[i] + 1) << "bitmap " << ids[i] << " round " << round;
    ASSERT_EQ(frame()->getNbViews(), kViewCount);
    EXPECT_EQ(control(kMixKnobView)->getValue(), 0.125f * static_cast<float>(round));
    dispatch(effEditClose);
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(CBitmap::instances(), bitmapsBefore);
  }
  EXPECT_EQ(CBitmap::loadsOf(118), panelLoads);
}

// Two opens must hold 12 bitmaps and not 24, and one close must bring the count back to the start.
// The second open therefore has to release what the first one held.
TEST_F(EditorLayout, SecondOpenWithoutCloseReplacesTheFirstWindow) {
  const int bitmapsBefore = CBitmap::instances();
  openEditor();
  openEditor();
  EXPECT_EQ(CBitmap::instances(), bitmapsBefore + 12);
  dispatch(effEditClose);
  EXPECT_EQ(CBitmap::instances(), bitmapsBefore);
}

// Covers a close before any open as well as a second close in a row; the open between them must
// still work.
TEST_F(EditorLayout, CloseOnAClosedEditorChangesNothing) {
  dispatch(effEditClose);
  openEditor();
  dispatch(effEditClose);
  dispatch(effEditClose);
  EXPECT_EQ(frame(), nullptr);
}

struct OpenValueCase {
  VstInt32 parameter;
  float stored;
  int view;
  long image;  // knob image, or for a button 0 off and 1 on
};

TEST_F(EditorLayout, ControlsShowTheEffectsReadBackValuesAfterOpen) {
  const OpenValueCase cases[] = {
      {kLfoType, 0.8f, kLfoTypeKnobView, 3},  // read back as 0.75
      {kFilter, 0.7f, kFilterKnobView, 1},    // read back as 0.5
      {kRed, 0.5f, kRedKnobView, 69},
      {kMix, 1.0f, kMixKnobView, 139},
      {kEqFreq, 0.0f, kEqFreqKnobView, 0},
      {kRedOn, 0.7f, kRedOnButtonView, 0},  // read back as 0
      {kEqOn, 1.0f, kEqOnButtonView, 1},
  };
  // The values are stored before the editor opens, so what the controls show comes from the open
  // reading the effect and not from later updates.
  for (const OpenValueCase& c : cases) setEffectParameter(c.parameter, c.stored);
  openEditor();
  for (const OpenValueCase& c : cases) {
    SCOPED_TRACE(c.parameter);
    EXPECT_EQ(control(c.view)->getValue(), effect->getParameter(c.parameter));
    // In ViewIndex the knobs come before the buttons, and this table holds no other kinds. The
    // split matters because knob() is an unchecked cast and must not be used on a button.
    if (c.view < kRedOnButtonView)
      EXPECT_EQ(knob(c.view)->imageIndex(), c.image);
    else
      EXPECT_EQ(control(c.view)->getValue() != 0, c.image == 1);
  }
  const int sliders[] = {kMinFreqSliderView, kMaxFreqSliderView, kCutoffSliderView, kDetectVolSliderView,
                         kDetectRelSliderView, kLfoFreqSliderView, kResonanceSliderView};
  // Runs in step with the sliders array. None of these parameters is in the table above, so the
  // sliders are checked with the values the effect started with.
  const VstInt32 sliderTags[] = {kMinFreq, kMaxFreq, kCutoff, kDetectVol, kDetectRel, kLfoFreq, kResonance};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(control(sliders[i])->getTag(), sliderTags[i]);
    EXPECT_EQ(control(sliders[i])->getValue(), effect->getParameter(sliderTags[i]));
  }
}

// The frame's pixels are the panel with each control's bitmap piece laid on
// it, so a region can be predicted from the bitmaps alone.
TEST_F(EditorLayout, KnobsAndButtonsDrawTheirImageOverThePanel) {
  setEffectParameter(kRed, 0.5f);
  setEffectParameter(kLfoType, 0.8f);
  setEffectParameter(kIntOn, 1.0f);
  openEditor();
  HeldBitmap panel(118), knobs(128), waves(130), buttons(126);
  Picture expected = Picture::of(*panel);
  // A knob strip stacks images 31 pixels high, so image 69, for the value 0.5, starts at row 69 x
  // 31 = 2139. White is skipped so that the panel shows around the knob.
  expected.paste(*knobs, 409, 62, 0, 69 * 31, 31, 31, true);
  expected.paste(*waves, 273, 62, 0, 3 * 31, 31, 31, true);
  // The on image is the second in its strip and starts at row 7. It is pasted whole, white
  // included.
  expected.paste(*buttons, 526, 50, 0, 7, 8, 7, false);
  const Picture shown = Picture::of(frame()->getPixels());
  EXPECT_EQ(differingPixels(shown, expected, CRect(409, 62, 440, 93)), 0);
  // This region is 33 pixels wide but the image only 31, so the last two columns must still show
  // the bare panel.
  EXPECT_EQ(differingPixels(shown, expected, CRect(273, 62, 306, 93)), 0);
  EXPECT_EQ(differingPixels(shown, expected, CRect(526, 50, 534, 57)), 0);
}

TEST_F(EditorLayout, SlidersDrawTheirHandleWhereTheValuePutsIt) {
  setEffectParameter(kResonance, 0.5f);
  openEditor();
  HeldBitmap panel(118), handle(123);
  Picture expected = Picture::of(*panel);
  // The slider is 184 pixels wide and its handle 13, which leaves 171 of travel. Half of that is
  // 85.5, cut to 85.
  const CCoord left = 44 + 85;  // floor(0.5 x (214 - 43))
  expected.paste(*handle, left, 138, 0, 0, 13, 20, true);
  EXPECT_EQ(slider(kResonanceSliderView)->handleLeft(), left);
  // The whole slider is compared and not just the handle, so a second handle left at another
  // position would be found.
  EXPECT_EQ(differingPixels(Picture::of(frame()->getPixels()), expected, CRect(44, 138, 228, 158)), 0);
}

// Which view a click reaches, told by the edit gesture it starts.
struct ClickCase {
  CCoord x, y;
  VstInt32 gestureTag;  // -1: no control takes the click
};

TEST_F(EditorLayout, ClicksGoToTheLastCreatedViewUnderThePointer) {
  // Cutoff is created after Min-Freq and Max-Freq and wins the rows they share: 116 and 125 go to
  // it, while 110 and 126 go to its neighbours. Columns 44 and 228 both still hit Cutoff, and 43
  // falls through to Min-Freq.
  const ClickCase cases[] = {
      {100, 116, kCutoff},     // the row shared with Min-Freq
      {44, 116, kCutoff},      {228, 116, kCutoff}, {43, 116, kMinFreq}, {100, 110, kMinFreq},
      {100, 125, kCutoff},     // shared with Max-Freq
      {100, 126, kMaxFreq},    {254, 132, kMaxFreq}, {100, 30, kDetectVol},  // the display above takes no clicks
      {100, 25, -1},           {228, 50, kDetectVol}, {390, 50, kRedOn},     {398, 57, kRedOn},
      {290, 80, kLfoType},     {306, 147, kFilter},   {555, 130, kMix},      {10, 10, -1},
  };
  openEditor();
  for (const ClickCase& c : cases) {
    // The log is emptied before each click, otherwise the gestures of earlier cases would be
    // counted too.
    host.clearCalls();
    click(c.x, c.y);
    const std::vector<HostCall> begins = host.callsOf(audioMasterBeginEdit);
    if (c.gestureTag < 0) {
      EXPECT_TRUE(begins.empty()) << c.x << "," << c.y;
    } else {
      ASSERT_EQ(begins.size(), 1u) << c.x << "," << c.y;
      EXPECT_EQ(begins[0].index, c.gestureTag) << c.x << "," << c.y;
    }
  }
}

TEST_F(EditorLayout, AboutPanelIsModalWhileShownAndSendsNothing) {
  openEditor();
  // Kept to show at the end that hiding the panel restores the whole window.
  const Picture before = Picture::of(frame()->getPixels());
  const float redOn = effect->getParameter(kRedOn);
  host.clearCalls();

  // The point lies in the panel's small hidden-state rectangle, (256, 1) to (619, 44), and the
  // click makes it grow to kAboutShown.
  click(300, 20);
  idle();
  CView* about = view(kAboutPanelView);
  EXPECT_EQ(frame()->getModalView(), about);
  EXPECT_EQ(about->getViewSize(), kAboutShown);
  HeldBitmap image(132);
  // Starting from the frame's own pixels is enough here: the image is pasted opaque and covers the
  // whole compared region, so nothing of the start remains in it.
  Picture expected = Picture::of(frame()->getPixels());
  expected.paste(*image, 145, 50, 0, 0, 318, 113, false);
  EXPECT_EQ(differingPixels(Picture::of(frame()->getPixels()), expected, kAboutShown), 0);

  // This is the Red-On button, which would toggle its parameter if the modal panel let the click
  // through.
  click(394, 53);   // a button outside the panel
  click(300, 20);   // the panel's own small rectangle, now outside it
  idle();
  EXPECT_EQ(frame()->getModalView(), about);
  EXPECT_EQ(effect->getParameter(kRedOn), redOn);

  click(200, 100);  // inside: hides it
  idle();
  EXPECT_EQ(frame()->getModalView(), nullptr);
  EXPECT_EQ(about->getViewSize(), CRect(256, 1, 619, 44));
  EXPECT_EQ(differingPixels(Picture::of(frame()->getPixels()), before, CRect(0, 0, 620, 177)), 0);
  // The log was cleared before the first click, so this covers showing the panel, the blocked
  // clicks and hiding it.
  EXPECT_TRUE(host.calls().empty());
}

// The panel at twice the scale, for HiDPI screens, is the same panel in
// finer pixels: over every control each 2 x 2 block averages to the pixel
// of the panel at scale 1, all but a few edge pixels; text is set anew in
// the larger font, so it differs more. And its pixels are not doubled.
TEST_F(EditorLayout, AtTwiceTheScaleThePanelIsTheSamePanelInFinerPixels) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows builds carry the pictures of scale 1 only: the VST 2 editor is never scaled";
#endif
  for (VstInt32 i = 0; i < kNumParams; ++i) setEffectParameter(i, static_cast<float>((i * 7) % 11) / 10);
  openEditor();
  EffectValues values(descriptor);
  AutoFilterEditor scaled(values, 2);
  ASSERT_TRUE(scaled.open(nullptr));
  scaled.idle();
  EXPECT_EQ(scaled.getWindowWidth(), 1240);
  EXPECT_EQ(scaled.getWindowHeight(), 354);
  const CPixelBuffer& once = frame()->getPixels();
  const CPixelBuffer& twice = scaled.getFrame()->getPixels();
  ASSERT_EQ(twice.width, 2 * once.width);
  ASSERT_EQ(twice.height, 2 * once.height);
  for (int v = kMinFreqSliderView; v <= kIntOnButtonView; ++v) {
    const CRect r = view(v)->getViewSize();
    EXPECT_LE(clearlyDifferentPixels(once, twice, r), r.width() * r.height() / 100) << "view " << v;
  }
  const int all = once.width * once.height;
  EXPECT_LT(clearlyDifferentPixels(once, twice, CRect(0, 0, once.width, once.height)), all / 25);
  EXPECT_LT(doubledBlocks(twice, CRect(0, 0, once.width, once.height)), all * 9 / 10) << "the panel at twice the scale looks like doubled pixels";
}

}  // namespace
