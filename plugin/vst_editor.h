// The editor as a VST 2 host reaches it: the dispatcher's rectangle, open,
// close, idle, key and knob-mode requests go to the panel, and the panel's
// parameter access goes to the effect.
#pragma once

#include "editor/autofiltereditor.h"
#include "vst/aeffeditor.h"
#include "vst/audioeffect.h"

class VstEditor : public AEffEditor, private EditorParameters {
 public:
  explicit VstEditor(AudioEffectX* effect);

  bool getRect(ERect** editorRect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override { editor.idle(); }
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode&) override { return false; }  // the kit's controls act on presses only
  bool setKnobMode(VstInt32 mode) override;
  void setParameter(VstInt32 index, float value) override { editor.setParameter(index, value); }

  AutoFilterEditor& panel() { return editor; }

 private:
  float getParameter(std::int32_t index) override { return effect->getParameter(index); }
  void editParameter(std::int32_t index, float value) override { effect->setParameterAutomated(index, value); }
  void beginEdit(std::int32_t index) override { effectX->beginEdit(index); }
  void endEdit(std::int32_t index) override { effectX->endEdit(index); }

  AudioEffectX* effectX;
  AutoFilterEditor editor;
  ERect rect{};
};
