/*
 * The constructor asks lilv for the plug-in's UIs and keeps the URI, type and paths of one that
 * suil can embed in an X11 host. open() turns those strings and a list of LV2 features into a suil
 * instance, replacing an earlier one. Calls from the UI come back through callbacks that recover
 * the Lv2UiHost from an opaque pointer and store what was sent in its public members. portEvent()
 * and idle() act on the current instance, so they need a successful open() first.
 */
#include "tests/lv2/ui_host.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

namespace {

Lv2UiHost* hostOf(SuilController controller) { return static_cast<Lv2UiHost*>(controller); }

std::string nodeText(const LilvNode* node) { return node ? lilv_node_as_uri(node) : ""; }

// lilv allocates the parsed path, so it is copied before lilv_free; a URI that does not parse
// gives an empty string.
std::string filePath(const LilvNode* node) {
  char* path = lilv_file_uri_parse(lilv_node_as_uri(node), nullptr);
  std::string result = path ? path : "";
  lilv_free(path);
  return result;
}

// Only notes the requested size and resizes no window; returning 0 reports success to the UI.
int recordResize(LV2UI_Feature_Handle self, int width, int height) {
  hostOf(self)->requestedWidth = width;
  hostOf(self)->requestedHeight = height;
  return 0;
}

}  // namespace

Lv2UiHost::Lv2UiHost(Lv2World& world, Display* display, Window parent)
    : world(world),
      display(display),
      parent(parent),
      host(suil_host_new(
          [](SuilController self, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
            // Protocol 0 means a plain float for a control port; writes in other protocols or
            // sizes are dropped.
            if (protocol == 0 && size == sizeof(float))
              hostOf(self)->writes.push_back({port, *static_cast<const float*>(buffer)});
          },
          nullptr, nullptr, nullptr)) {
  suil_host_set_touch_func(host, [](SuilController self, uint32_t port, bool grabbed) {
    hostOf(self)->touches.push_back({port, grabbed});
  });
  // With no plug-in, ui stays empty, which makes open() return false.
  if (!world.plugin()) return;
  LilvUIs* uis = lilv_plugin_get_uis(world.plugin());
  LilvNode* x11 = world.uri(LV2_UI__X11UI);
  LILV_FOREACH(uis, i, uis) {
    const LilvUI* candidate = lilv_uis_get(uis, i);
    const LilvNode* candidateType = nullptr;
    const unsigned rating = lilv_ui_is_supported(candidate, suil_ui_supported, x11, &candidateType);
    // A rating of 0 means suil cannot embed this type. If several UIs are supported, the last one
    // visited is kept.
    if (!rating) continue;
    ui = nodeText(lilv_ui_get_uri(candidate));
    type = nodeText(candidateType);
    bundle = filePath(lilv_ui_get_bundle_uri(candidate));
    binary = filePath(lilv_ui_get_binary_uri(candidate));
    quality = rating;
  }
  lilv_node_free(x11);
  lilv_uis_free(uis);
}

Lv2UiHost::~Lv2UiHost() {
  // The instance goes before the suil host it was created with.
  close();
  suil_host_free(host);
}

bool Lv2UiHost::open(bool offerParent, float scaleFactor, const char* pluginUri) {
  close();
  if (ui.empty()) return false;
  // The parent feature carries the X window ID itself in the data pointer, not the address of a
  // variable.
  const LV2_Feature parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
  const LV2_Feature idleFeature = {LV2_UI__idleInterface, nullptr};
  LV2UI_Resize resize = {this, recordResize};
  const LV2_Feature resizeFeature = {LV2_UI__resize, &resize};
  std::vector<const LV2_Feature*> features = {&idleFeature, &resizeFeature};
  if (offerParent) features.push_back(&parentFeature);
  UridMap& urids = world.urids();
  const LV2_Options_Option options[] = {
      {LV2_OPTIONS_INSTANCE, 0, urids.idOf(LV2_UI__scaleFactor), sizeof scaleFactor, urids.idOf(LV2_ATOM__Float),
       &scaleFactor},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  const LV2_Feature optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
  const LV2_Feature mapFeature = {LV2_URID__map, urids.map()};
  // The option's key and type are URIDs, which the UI can only recognise through the map feature,
  // so both are offered together.
  if (scaleFactor > 0) {
    features.push_back(&optionsFeature);
    features.push_back(&mapFeature);
  }
  // LV2 feature lists end with a null pointer, so this must come after the last optional feature.
  features.push_back(nullptr);
  instance = suil_instance_new(host, this, LV2_UI__X11UI, pluginUri, ui.c_str(), type.c_str(), bundle.c_str(),
                               binary.c_str(), features.data());
  return instance != nullptr;
}

void Lv2UiHost::close() {
  if (instance) suil_instance_free(instance);
  instance = nullptr;
}

Window Lv2UiHost::widget() const {
  return instance ? static_cast<Window>(reinterpret_cast<std::uintptr_t>(suil_instance_get_widget(instance))) : 0;
}

void Lv2UiHost::portEvent(std::uint32_t port, float value) {
  suil_instance_port_event(instance, port, sizeof value, 0, &value);
}

void Lv2UiHost::idle() {
  // A UI without the idle interface returns null here and is simply not idled.
  const auto* interface =
      static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(instance, LV2_UI__idleInterface));
  if (interface) interface->idle(suil_instance_get_handle(instance));
}
