// Values travelling between the effect and the editor: the effect's writes
// move the controls, the user's changes reach the effect and the host.
#include <thread>

#include "editor/value_converters.h"
#include "tests/editor/editor_fixture.h"

namespace {

using EditorSync = EditorFixture;

// Lists the values in the order the frame holds its views, so a view's constant is also its index
// here. The cast is unchecked: each view in the frame has to be a CControl.
std::vector<float> controlValues(CFrame* frame) {
  std::vector<float> values;
  for (int i = 0; i < frame->getNbViews(); ++i) values.push_back(static_cast<CControl*>(frame->getView(i))->getValue());
  return values;
}

struct WriteCase {
  VstInt32 index;
  // Passed on raw and expected back unchanged, even outside 0 to 1.
  float value;
  std::vector<int> views;  // every view that must then hold the value
};

// The cutoff, minimum and maximum frequency are left out, since a write to one of them sets
// several sliders; the next test covers them.
TEST_F(EditorSync, EachParameterMovesItsControlAndDisplay) {
  const WriteCase cases[] = {
      {kDetectVol, 0.3f, {kDetectVolSliderView, kDetectVolDisplayView}},
      {kDetectRel, 0.4f, {kDetectRelSliderView, kDetectRelDisplayView}},
      {kLfoType, 0.3f, {kLfoTypeKnobView}},
      {kLfoFreq, 0.6f, {kLfoFreqSliderView, kLfoFreqDisplayView}},
      {kFilter, 0.7f, {kFilterKnobView}},
      {kResonance, 1.5f, {kResonanceSliderView, kResonanceDisplayView}},  // never clamped
      {kRedOn, 0.7f, {kRedOnButtonView}},
      {kRed, 0.2f, {kRedKnobView}},
      {kRedAmount, 0.3f, {kRedAmountKnobView}},
      {kEqOn, 0.0f, {kEqOnButtonView}},
      {kEqFreq, 0.9f, {kEqFreqKnobView}},
      {kEqAmount, 0.1f, {kEqAmountKnobView}},
      {kIntOn, 1.0f, {kIntOnButtonView}},
      {kInterpol, 0.35f, {kInterpolKnobView}},
      {kMix, 0.45f, {kMixKnobView}},
  };
  openEditor();
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.index);
    // The snapshot is taken before the write and changed only at the listed views, so comparing
    // the whole list also catches a control that moved when it should not have.
    std::vector<float> expected = controlValues(frame());
    for (int v : c.views) expected[static_cast<std::size_t>(v)] = c.value;
    setEffectParameter(c.index, c.value);
    // No idle step comes between: a write from the thread that runs the editor moves the controls
    // at once.
    EXPECT_EQ(controlValues(frame()), expected);
  }
  EXPECT_EQ(knob(kLfoTypeKnobView)->imageIndex(), 1);
  // Values move without redrawing; the pixels checked below are brought up to date by the idle
  // step.
  idle();
  HeldBitmap buttons(126);
  // The raw 0.7 shows the on image, where an open would read back 0.
  EXPECT_EQ(frame()->getPixels().at(392, 52), buttons->pixel(2, 9));
}

// Telling the editor leaves the effect's stored 0.2, 0.8 and 0.5 alone. After the first case shows
// a minimum of 0.1, the second expects 0.2 again, read back from the effect.
TEST_F(EditorSync, AnyCutoffGroupWriteSetsAllThreeSliders) {
  setEffectParameter(kMinFreq, 0.2f);
  setEffectParameter(kMaxFreq, 0.8f);
  setEffectParameter(kCutoff, 0.5f);
  openEditor();
  struct Case {
    VstInt32 index;
    float minFreq, maxFreq, cutoff;
  };
  // The editor is told directly, so the other two can only come from the
  // effect's stored values.
  const Case cases[] = {{kMinFreq, 0.1f, 0.8f, 0.5f}, {kMaxFreq, 0.2f, 0.9f, 0.5f}, {kCutoff, 0.2f, 0.8f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // No case expects -1, so a slider that the call fails to set cannot pass with a value left
    // from the case before.
    for (int v : {kMinFreqSliderView, kMaxFreqSliderView, kCutoffSliderView}) control(v)->setValue(-1);
    editor->setParameter(c.index, c.index == kMinFreq ? c.minFreq : c.index == kMaxFreq ? c.maxFreq : c.cutoff);
    EXPECT_EQ(control(kMinFreqSliderView)->getValue(), c.minFreq);
    EXPECT_EQ(control(kMaxFreqSliderView)->getValue(), c.maxFreq);
    EXPECT_EQ(control(kCutoffSliderView)->getValue(), c.cutoff);
  }
  // The display holds the 0.6 the editor was told last, not the 0.5 the effect still stores.
  EXPECT_EQ(control(kCutoffDisplayView)->getValue(), 0.6f);
}

TEST_F(EditorSync, IndexOutsideTheParametersOnlyRaisesTheUpdateFlag) {
  openEditor();
  ASSERT_FALSE(editor->isUpdatePending());
  const std::vector<float> values = controlValues(frame());
  // Held as a copy, because the idle steps below may redraw the frame's own buffer.
  const CPixelBuffer pixels = frame()->getPixels();
  for (VstInt32 index : {VstInt32{kNumParams}, VstInt32{100}, VstInt32{-1}}) {
    // The indices cover the first one past the end, one far beyond it and a negative one. Each
    // must raise the flag anew, as the idle step clears it every time round.
    setEffectParameter(index, 0.5f);
    EXPECT_TRUE(editor->isUpdatePending()) << index;
    idle();
    EXPECT_FALSE(editor->isUpdatePending());
  }
  EXPECT_EQ(controlValues(frame()), values);
  EXPECT_EQ(frame()->getPixels().pixels, pixels.pixels);
}

// Two different values are written so the reopened panel tells them apart: the effect stores 0.25,
// while the 0.75 given to the closed editor must be dropped, neither kept for later nor flagged as
// an update.
TEST_F(EditorSync, WritesWhileClosedLeaveNoTrace) {
  openEditor();
  dispatch(effEditClose);
  idle();
  for (VstInt32 index : {VstInt32{kNumParams}, VstInt32{kMix}, VstInt32{kCutoff}}) {
    setEffectParameter(index, 0.25f);
    editor->setParameter(index, 0.75f);
  }
  EXPECT_FALSE(editor->isUpdatePending());
  openEditor();
  EXPECT_EQ(control(kMixKnobView)->getValue(), 0.25f);  // read afresh from the effect
}

TEST_F(EditorSync, WritesFromOtherThreadsShowAtTheNextIdleStep) {
  openEditor();
  const float before = control(kMixKnobView)->getValue();
  std::thread([&] {
    setEffectParameter(kMix, 0.25f);
    // The join makes sure both writes are finished before the check, so an unchanged knob means
    // that the values are waiting for the idle step, not that the thread is late.
    setEffectParameter(kCutoff, 0.75f);
  }).join();
  EXPECT_EQ(control(kMixKnobView)->getValue(), before);
  idle();
  EXPECT_EQ(control(kMixKnobView)->getValue(), 0.25f);
  EXPECT_EQ(control(kCutoffSliderView)->getValue(), 0.75f);
  EXPECT_EQ(control(kCutoffDisplayView)->getValue(), 0.75f);
}

TEST_F(EditorSync, ProcessingSendsTheCutoffEveryBlock) {
  openEditor();
  setEffectParameter(kCutoff, 0.4f);
  float in[16] = {}, outLeft[16] = {}, outRight[16] = {};
  float* inputs[] = {in, in};
  float* outputs[] = {outLeft, outRight};
  // The write above has already put 0.4 in the display. Overwriting it with -1 means that only the
  // processed block can bring 0.4 back.
  control(kCutoffDisplayView)->setValue(-1);
  std::thread([&] { descriptor->processReplacing(descriptor, inputs, outputs, 16); }).join();
  EXPECT_EQ(control(kCutoffDisplayView)->getValue(), -1.0f);
  idle();
  // The value at the start of the block; the sweep moves it on within.
  EXPECT_EQ(control(kCutoffDisplayView)->getValue(), 0.4f);
  EXPECT_EQ(control(kCutoffSliderView)->getValue(), 0.4f);
}

TEST_F(EditorSync, DraggingASliderAutomatesEveryStepInsideAnEditGesture) {
  openEditor();
  // Drops what the host heard while the editor opened, so the press must be the first call
  // recorded.
  host.clearCalls();
  frame()->onMouseDown(CPoint(100, 120), kLButton);
  idle();
  for (CCoord x : {120, 150, 150, 190}) {
    frame()->onMouseMoved(CPoint(x, 120), kLButton);
    idle();
    EXPECT_EQ(control(kCutoffDisplayView)->getValue(), control(kCutoffSliderView)->getValue());
  }
  frame()->onMouseUp(CPoint(190, 120), 0);

  const std::vector<HostCall> calls = host.calls();
  // Stops the test before front() and back() could be used on an empty list.
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
  EXPECT_EQ(calls.front().index, kCutoff);
  EXPECT_EQ(calls.back().opcode, audioMasterEndEdit);
  EXPECT_EQ(calls.back().index, kCutoff);
  std::vector<float> automated;
  // Skips the first and last calls, the begin and end of the gesture, so everything between them
  // must be an automation of the cutoff.
  for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[i].index, kCutoff);
    automated.push_back(calls[i].opt);
  }
  // The handle's centre follows the pointer: x - 44 - 6 over 171 pixels;
  // the repeated position changes nothing and sends nothing.
  const std::vector<float> expected = {50 / 171.0f, 70 / 171.0f, 100 / 171.0f, 140 / 171.0f};
  EXPECT_EQ(automated, expected);
  EXPECT_EQ(effect->getParameter(kCutoff), expected.back());
}

TEST_F(EditorSync, ButtonClicksToggleAndReachTheHost) {
  setEffectParameter(kEqOn, 0.0f);
  openEditor();
  // The button now holds a raw 0.7 while the effect holds 0. The first click must still give 1,
  // not 0, and the next two then alternate.
  editor->setParameter(kEqOn, 0.7f);
  const float expected[] = {1.0f, 0.0f, 1.0f};
  for (float value : expected) {
    host.clearCalls();
    click(394, 107);
    EXPECT_EQ(effect->getParameter(kEqOn), value);
    const std::vector<HostCall> automated = host.callsOf(audioMasterAutomate);
    ASSERT_EQ(automated.size(), 1u);
    EXPECT_EQ(automated[0].index, kEqOn);
    EXPECT_EQ(automated[0].opt, value);
  }
}

TEST_F(EditorSync, KnobDragsUpOrRightRaiseTheValue) {
  setEffectParameter(kMix, 0.5f);
  openEditor();
  frame()->onMouseDown(CPoint(555, 130), kLButton);
  // Both directions add up: 40 pixels at 200 for the whole range raise 0.5 by 0.2 to 0.7.
  frame()->onMouseMoved(CPoint(575, 110), kLButton);  // 20 right, 20 up
  frame()->onMouseUp(CPoint(575, 110), 0);
  EXPECT_FLOAT_EQ(effect->getParameter(kMix), 0.7f);
  frame()->onMouseDown(CPoint(555, 130), kLButton);
  // 200 pixels down would take 0.7 to -0.3, so the value stops at 0.
  frame()->onMouseMoved(CPoint(555, 330), kLButton);  // far down: bounded at the minimum
  frame()->onMouseUp(CPoint(555, 330), 0);
  EXPECT_EQ(effect->getParameter(kMix), 0.0f);
}

TEST_F(EditorSync, AltDragTurnsAKnobAroundItsCentre) {
  setEffectParameter(kRed, 0.0f);
  openEditor();
  const CCoord cx = 409 + 15, cy = 62 + 15;
  struct Case {
    CCoord x, y;
    float value;
  };
  // The range spans 270 degrees with 0.5 straight up. A point to the right is 90 degrees on, about
  // 0.833; the lower corners lie 135 degrees to either side, giving 0 and 1. Screen y grows
  // downwards, so cy - 10 is above the centre.
  const Case cases[] = {{cx, cy - 10, 0.5f}, {cx + 10, cy, 0.5f + 90.0f / 270.0f}, {cx - 10, cy + 10, 0.0f},
                        {cx + 10, cy + 10, 1.0f}};
  for (const Case& c : cases) {
    // The press alone sets the value from the pointer's angle; no move is needed.
    frame()->onMouseDown(CPoint(c.x, c.y), kLButton | kAlt);
    frame()->onMouseUp(CPoint(c.x, c.y), 0);
    EXPECT_FLOAT_EQ(effect->getParameter(kRed), c.value) << c.x << "," << c.y;
  }
}

TEST_F(EditorSync, ControlClickSetsTheDefault) {
  // Both start away from 0.5, so that reaching the default shows as a change.
  setEffectParameter(kDetectRel, 0.9f);
  setEffectParameter(kInterpol, 0.1f);
  openEditor();
  click(60, 60, kLButton | kControl);
  click(555, 77, kLButton | kControl);
  EXPECT_EQ(effect->getParameter(kDetectRel), 0.5f);
  EXPECT_EQ(effect->getParameter(kInterpol), 0.5f);
}

TEST_F(EditorSync, ArrowKeysMoveTheLastClickedControlOrElseTheMixKnob) {
  setEffectParameter(kMix, 0.5f);
  setEffectParameter(kResonance, 0.5f);
  openEditor();
  struct Case {
    unsigned char key;
    unsigned char modifier;
    float change;
  };
  // Shift makes the step a tenth as large. From 0.5 the keys give 0.6, 0.7, 0.69 and 0.59, well
  // inside the range, so no step is cut short by a limit.
  const Case cases[] = {{VKEY_UP, 0, 0.1f}, {VKEY_RIGHT, 0, 0.1f}, {VKEY_DOWN, MODIFIER_SHIFT, -0.01f},
                        {VKEY_LEFT, 0, -0.1f}};
  // Mix has to come first: it is the fallback only until a control has been clicked, which the
  // Resonance round does.
  for (VstInt32 target : {kMix, kResonance}) {
    if (target == kResonance) {
      frame()->onMouseDown(CPoint(135, 148), kLButton);  // the handle's centre: no change
      frame()->onMouseUp(CPoint(135, 148), 0);
    }
    for (const Case& c : cases) {
      const float before = effect->getParameter(target);
      // The result 1 tells the host that the editor used the key.
      EXPECT_EQ(dispatch(effEditKeyDown, 0, c.key, nullptr, c.modifier), 1);
      EXPECT_FLOAT_EQ(effect->getParameter(target), before + c.change) << target;
    }
  }
}

TEST_F(EditorSync, DisplaysShowTheirConvertersText) {
  setEffectParameter(kDetectVol, 0.5f);
  setEffectParameter(kLfoFreq, 0.25f);
  openEditor();
  char text[CParamDisplay::kTextSize];
  // Asks the display for its text instead of reading pixels. The cast is unchecked, so the view
  // must be a CParamDisplay, and the buffer must have room for kTextSize characters.
  static_cast<CParamDisplay*>(view(kDetectVolDisplayView))->text(text);
  EXPECT_STREQ(text, "-30 dB");
  static_cast<CParamDisplay*>(view(kLfoFreqDisplayView))->text(text);
  EXPECT_STREQ(text, "2.5 hz");
}

}  // namespace
