// The LV2 UI's entry point and the C callbacks of its descriptor and idle
// interface, each handing over to Lv2Editor.
#include <lv2/core/lv2.h>
#include <lv2/core/lv2_util.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <new>

#include "lv2/ports.h"
#include "lv2/ui/lv2_editor.h"
#include "lv2/ui/ui_uris.h"

namespace {

// The handle is the Lv2Editor pointer that instantiate returned, so each callback can cast it
// straight back.
Lv2Editor* editorOf(LV2UI_Handle handle) { return static_cast<Lv2Editor*>(handle); }

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
  void* parent = lv2_features_data(features, LV2_UI__parent);
  // A null return tells the host there is no UI; without a parent window or a write function the
  // editor could neither be placed nor change a port.
  if (std::strcmp(pluginUri, lv2port::kPluginUri) != 0 || !parent || !write) return nullptr;
  // Null when the host does not offer touch, which is optional, unlike the parent.
  const auto* touch = static_cast<const LV2UI_Touch*>(lv2_features_data(features, LV2_UI__touch));
  auto* editor = new (std::nothrow) Lv2Editor(write, controller, touch);
  if (!editor) return nullptr;
  editor->open(parent);
  *widget = editor->widget();
  // The widget decides whether opening worked; on failure the editor is deleted here, as the host
  // gets no handle to clean up.
  if (!*widget) {
    delete editor;
    return nullptr;
  }
  if (const auto* resize = static_cast<const LV2UI_Resize*>(lv2_features_data(features, LV2_UI__resize)))
    resize->ui_resize(resize->handle, editor->getWidth(), editor->getHeight());
  return editor;
}

void cleanup(LV2UI_Handle handle) { delete editorOf(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  // Format 0 is LV2's plain float protocol; the size is checked before the buffer is read as one.
  if (format == 0 && size == sizeof(float)) editorOf(handle)->portEvent(port, *static_cast<const float*>(buffer));
}

int idle(LV2UI_Handle handle) {
  editorOf(handle)->idle();
  // Zero keeps the host calling; a non-zero value would report the UI as closed.
  return 0;
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
  return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {lv2ui::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  // Hosts count the index up from 0 until they get null, so this library offers one UI.
  return index == 0 ? &kDescriptor : nullptr;
}
