// Shared by the tests of the editor in a window system's child window: the
// parameter values both sides show, and the windowless rendering of them
// that the window's pixels must equal.
#pragma once

#include "tests/editor/editor_fixture.h"

constexpr int kEditorWidth = 620;
constexpr int kEditorHeight = 177;
// The Red Off/On button, which a click toggles.
constexpr int kRedButtonX = 394;
constexpr int kRedButtonY = 53;

// Fixed values, so a factory bank beside either copy changes nothing.
inline void setKnownValues(AEffect* effect) {
  for (VstInt32 i = 0; i < kNumParams; ++i)
    effect->setParameter(effect, i, static_cast<float>((i * 37) % 11) / 10.0f);
  effect->setParameter(effect, kRedOn, 1.0f);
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
