// What the VST 2 editor shows and does, for tests that hold the LV2 UI
// against it: an in-process effect's editor, opened without a window, told
// the known values and a Cutoff (as an LV2 host sends its port events once
// the UI is up, the Current Cutoff last), then operated by a gesture.
#pragma once

#include "tests/editor/effect_values.h"
#include "tests/editor/system_window.h"

// The LV2 UI's panel: the VST 2 editor's, with the strip of the ports beyond
// the parameters below it.
constexpr int kLv2UiHeight = 219;

// The extras' values a test's host sends, as their controls show them.
struct ExtraValue {
  PanelExtra extra;
  float control;
};

// A user gesture on the panel, in panel pixels; a press and release at one
// point is a click.
struct Gesture {
  const char* what;
  AutoFilterParameter parameter;
  int fromX, fromY, toX, toY;
};

struct VstReference {
  explicit VstReference(float cutoff) : effect(host.createEffect(createEffectInstance)) {
    effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0);
    setKnownValues(effect);
    effect->setParameter(effect, kCutoff, cutoff);
    idle();
  }
  ~VstReference() { EffectHandle(effect).close(); }
  VstReference(const VstReference&) = delete;
  VstReference& operator=(const VstReference&) = delete;

  CFrame* frame() {
    auto* editor = static_cast<VstEditor*>(static_cast<AudioEffect*>(effect->object)->getEditor());
    return editor->panel().getFrame();
  }
  void idle() { effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0); }
  void perform(const Gesture& g) {
    frame()->onMouseDown(CPoint(g.fromX, g.fromY), kLButton);
    if (g.toX != g.fromX || g.toY != g.fromY) frame()->onMouseMoved(CPoint(g.toX, g.toY), kLButton);
    frame()->onMouseUp(CPoint(g.toX, g.toY), kLButton);
    idle();
  }
  float value(AutoFilterParameter index) { return effect->getParameter(effect, index); }
  std::vector<std::uint32_t> pixels() { return frame()->getPixels().pixels; }
  // The LV2 UI's panel for the mono or the stereo plug-in, drawn at the
  // scale and told what this effect's editor was told: the known values,
  // the Cutoff, then where each of the edited parameters stands now; and
  // the extras' values (the ports' defaults unless given).
  std::vector<std::uint32_t> lv2Pixels(float cutoff, CCoord scale = 1, bool stereo = false,
                                       std::initializer_list<std::int32_t> edited = {},
                                       std::initializer_list<ExtraValue> extras = {}) {
    ExtendedValues values(effect, stereo);
    for (const ExtraValue& e : extras) values.set(e.extra, e.control);
    AutoFilterEditor panel(values, scale);
    panel.open(nullptr);
    for (std::int32_t i = 0; i < kNumParams; ++i) panel.setParameter(i, knownValue(i));
    panel.setParameter(kCutoff, cutoff);
    for (const std::int32_t index : edited) panel.setParameter(index, value(AutoFilterParameter(index)));
    panel.idle();
    return panel.getFrame()->getPixels().pixels;
  }

  TestHost host;
  AEffect* effect;
};
