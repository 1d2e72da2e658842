#include "lv2/ui/lv2_editor.h"

#include "lv2/ports.h"

Lv2Editor::Lv2Editor(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
                     CCoord scale)
    : write(write), controller(controller), touchFeature(touch), editor(*this, scale) {
  // Until the host's first port events, the ports' defaults.
  for (std::int32_t i = 0; i < kNumParams; ++i) values[i] = kParameters[i].defaultValue;
}

LV2UI_Widget Lv2Editor::widget() const {
  const CFrame* frame = editor.getFrame();
  return frame ? frame->getSystemWindow() : nullptr;
}

void Lv2Editor::portEvent(std::uint32_t port, float value) {
  if (port == lv2port::kCurrentCutoff) {
    show(kCutoff, value);
  } else if (lv2port::isParameterPort(port)) {
    show(lv2port::parameterOfPort(port), value);
  }
}

void Lv2Editor::show(std::int32_t index, float value) {
  values[index] = value;
  editor.setParameter(index, value);
}

float Lv2Editor::getParameter(std::int32_t index) {
  return isParameterIndex(index) ? readBackValue(kParameters[index], values[index]) : 0.0f;
}

void Lv2Editor::editParameter(std::int32_t index, float value) {
  write(controller, lv2port::parameterPort(index), sizeof value, 0, &value);
  show(index, value);
}

void Lv2Editor::touch(std::int32_t index, bool grabbed) {
  if (touchFeature && isParameterIndex(index))
    touchFeature->touch(touchFeature->handle, lv2port::parameterPort(index), grabbed);
}
