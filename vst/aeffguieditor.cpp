/*
 * Connects the host's editor calls to a frame of controls. Raising the update flag only asks for a
 * refresh; the next idle call carries it out and then steps the frame, if there is one. Arrow keys
 * go down to the frame, while edit gestures go up to the effect.
 */
#include "vst/aeffguieditor.h"

#include "common/relaxed.h"
#include "gui/controls.h"
#include "vst/audioeffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
  // The effect's destructor deletes the registered editor, so this object must come from new.
  if (effect) effect->setEditor(this);
}

bool AEffGUIEditor::getRect(ERect** editorRect) {
  *editorRect = &rect;
  return true;
}

bool AEffGUIEditor::open(void* parentWindow) {
  systemWindow = parentWindow;
  postUpdate();
  return true;
}

void AEffGUIEditor::idle() {
  // A control's listener may come back here while the frame is in its step.
  if (inIdle) return;
  inIdle = true;
  if (relaxedLoad(updateFlag)) {
    // Clearing the flag before update() keeps a request raised during update() pending for the
    // next idle call.
    relaxedStore(updateFlag, 0);
    update();
  }
  if (frame) frame->idle();
  inIdle = false;
}

void AEffGUIEditor::postUpdate() { relaxedStore(updateFlag, 1); }

bool AEffGUIEditor::isUpdatePending() const { return relaxedLoad(updateFlag) != 0; }

bool AEffGUIEditor::onKeyDown(VstKeyCode& key) {
  if (!frame) return false;
  CKeyEvent event;
  switch (key.virt) {
    case VKEY_LEFT:
      event.key = CKeyEvent::kLeft;
      break;
    case VKEY_UP:
      event.key = CKeyEvent::kUp;
      break;
    case VKEY_RIGHT:
      event.key = CKeyEvent::kRight;
      break;
    case VKEY_DOWN:
      event.key = CKeyEvent::kDown;
      break;
    default:
      return false;
  }
  event.shift = (key.modifier & MODIFIER_SHIFT) != 0;
  return frame->onKeyDown(event);
}

// The kit's controls act on key presses only.
bool AEffGUIEditor::onKeyUp(VstKeyCode&) { return false; }

// The leading :: reaches the kit's global function; without it the method would call itself.
bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
  ::setKnobMode(mode);
  return true;
}

void AEffGUIEditor::beginEdit(long tag) {
  // The cast yields null for a missing effect or one that is not an AudioEffectX, and the gesture
  // is dropped.
  if (auto* effectX = dynamic_cast<AudioEffectX*>(effect)) effectX->beginEdit(static_cast<VstInt32>(tag));
}

void AEffGUIEditor::endEdit(long tag) {
  if (auto* effectX = dynamic_cast<AudioEffectX*>(effect)) effectX->endEdit(static_cast<VstInt32>(tag));
}
