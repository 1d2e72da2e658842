// Shared by the tests of the editor in a window system's child window: the
// parameter values both sides show, the windowless rendering of them that
// the window's pixels must equal, and the wheel notches sent to it.
#pragma once

#include "tests/editor/editor_fixture.h"

constexpr int kEditorWidth = 620;
constexpr int kEditorHeight = 177;
// The Red Off/On button, which a click toggles.
constexpr int kRedButtonX = 394;
constexpr int kRedButtonY = 53;

// Fixed values, so a factory bank beside either copy changes nothing.
inline float knownValue(VstInt32 index) {
  return index == kRedOn ? 1.0f : static_cast<float>((index * 37) % 11) / 10.0f;
}

inline void setKnownValues(AEffect* effect) {
  for (VstInt32 i = 0; i < kNumParams; ++i) effect->setParameter(effect, i, knownValue(i));
}

// The same values drawn by an effect of this program, with no window.
inline CPixelBuffer headlessRendering() {
  TestHost host;
  AEffect* effect = host.createEffect(createEffectInstance);
  setKnownValues(effect);
  effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0);
  effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
  AutoFilterEditor* editor = &static_cast<VstEditor*>(static_cast<AudioEffect*>(effect->object)->getEditor())->panel();
  CPixelBuffer pixels = editor->getFrame()->getPixels();
  EffectHandle(effect).close();
  return pixels;
}

// Wheel notches over controls, and what each must do to its parameter.
struct WheelCase {
  const char* what;
  int x, y;
  VstInt32 tag;
  int notches;  // up is positive
  bool shift;
  float change;
};

inline constexpr WheelCase kWheelCases[] = {
    {"up over the Mix knob", 555, 131, kMix, 1, false, 0.1f},
    {"down over the Mix knob", 555, 131, kMix, -1, false, -0.1f},
    {"Shift and up over the Cutoff slider", 136, 120, kCutoff, 1, true, 0.01f},
    {"Shift and down over the Resonance slider", 136, 148, kResonance, -1, true, -0.01f},
};

// The host heard one user edit of the case's parameter: beginEdit, the
// value moved by the case's change from before, endEdit.
inline void expectWheelEdit(const TestHost& host, const WheelCase& c, float before) {
  std::vector<HostCall> edit;
  for (const HostCall& call : host.calls())
    if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterAutomate || call.opcode == audioMasterEndEdit)
      edit.push_back(call);
  ASSERT_EQ(edit.size(), 3u) << c.what << ": the host heard no begin, value and end";
  EXPECT_EQ(edit[0].opcode, audioMasterBeginEdit) << c.what;
  EXPECT_EQ(edit[1].opcode, audioMasterAutomate) << c.what;
  EXPECT_EQ(edit[2].opcode, audioMasterEndEdit) << c.what;
  for (const HostCall& call : edit) EXPECT_EQ(call.index, c.tag) << c.what;
  EXPECT_FLOAT_EQ(edit[1].opt, before + c.change) << c.what;
}
