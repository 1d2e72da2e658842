#include "plugin/vst_editor.h"

VstEditor::VstEditor(AudioEffectX* effect) : AEffEditor(effect), effectX(effect), editor(*this) {}

// The size is the panel bitmap's, which is decoded when first asked for.
bool VstEditor::getRect(ERect** editorRect) {
  // The host receives a pointer to this member, so it must outlive the call; top and left stay
  // zero.
  rect.bottom = static_cast<VstInt16>(editor.getHeight());
  rect.right = static_cast<VstInt16>(editor.getWidth());
  *editorRect = &rect;
  return true;
}

bool VstEditor::open(void* parentWindow) {
  AEffEditor::open(parentWindow);
  return editor.open(parentWindow);
}

void VstEditor::close() {
  editor.close();
  AEffEditor::close();
}

bool VstEditor::onKeyDown(VstKeyCode& key) {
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
      // Keys other than the four arrows are reported as not handled.
      return false;
  }
  event.shift = (key.modifier & MODIFIER_SHIFT) != 0;
  return editor.onKeyDown(event);
}

// For the open panel; each open sets the panel's own mode again.
bool VstEditor::setKnobMode(VstInt32 mode) {
  if (CFrame* frame = editor.getFrame()) frame->setKnobMode(mode);
  return true;
}
