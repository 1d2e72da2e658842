// The LV2 UI's entry point and the C callbacks of its descriptor and idle
// interface, each handing over to Lv2Editor.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>

#include "lv2/ports.h"
#include "lv2/ui/lv2_editor.h"
#include "lv2/ui/ui_uris.h"

namespace {

// The handle is the Lv2Editor pointer that instantiate returned, so each callback can cast it
// straight back.
Lv2Editor* editorOf(LV2UI_Handle handle) { return static_cast<Lv2Editor*>(handle); }

// The host's ui:scaleFactor among its options, or 1 when it gives none.
float hostScaleFactor(const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
  const auto* options = static_cast<const LV2_Options_Option*>(lv2_features_data(features, LV2_OPTIONS__options));
  if (!map || !options) return 1;
  const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
  const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
  for (const LV2_Options_Option* option = options; option->key; ++option)
    if (option->key == scaleFactor && option->type == atomFloat && option->size == sizeof(float) && option->value)
      return *static_cast<const float*>(option->value);
  return 1;
}

// The panel comes drawn at 1x and at 2x; a factor from 1.5 up takes the
// larger, so it is never drawn smaller than the host's other text.
CCoord panelScale(float factor) { return factor >= 1.5f ? 2 : 1; }

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
  void* parent = lv2_features_data(features, LV2_UI__parent);
  // One panel serves both plug-ins, each through its own port layout (the
  // stereo one's with its Link and Phase).
  const lv2port::PortLayout* layout = pluginUri ? lv2port::layoutOf(pluginUri) : nullptr;
  if (!layout || !parent || !write) return nullptr;
  const auto* touch = static_cast<const LV2UI_Touch*>(lv2_features_data(features, LV2_UI__touch));
  auto* editor = new (std::nothrow) Lv2Editor(write, controller, touch, panelScale(hostScaleFactor(features)), *layout);
  if (!editor) return nullptr;
  editor->open(parent);
  *widget = editor->widget();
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
