// Base of an editor built on the project's GUI kit: holds the editor
// rectangle, the frame while the window is open and the update flag, runs
// the kit's idle step and passes keys and edit gestures on.
#pragma once

#include "gui/cframe.h"
#include "vst/aeffeditor.h"

class AEffGUIEditor : public AEffEditor, public CFrameOwner {
 public:
  explicit AEffGUIEditor(AudioEffect* effect);

  bool getRect(ERect** editorRect) override;
  bool open(void* parentWindow) override;
  void idle() override;
  virtual void update() {}
  virtual void postUpdate();
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;
  bool setKnobMode(VstInt32 mode) override;

  void beginEdit(long tag) override;
  void endEdit(long tag) override;

  CFrame* getFrame() const { return frame; }
  AudioEffect* getEffect() const { return effect; }
  // Raised by postUpdate, cleared by the idle step; any thread may raise it.
  bool isUpdatePending() const;

 protected:
  ERect rect{};
  CFrame* frame = nullptr;

 private:
  int updateFlag = 0;
  bool inIdle = false;
};
