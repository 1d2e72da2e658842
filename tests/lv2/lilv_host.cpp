/*
 * Plays the host to an LV2 plug-in loaded through lilv from one bundle. The world owns the URI map
 * and the feature list its instances borrow, so it must outlive them. An instance connects its
 * control ports once to floats of its own; setting a control only writes memory, which the plug-in
 * reads at its next run. Events gather in a sequence that stays open between runs. Saving and
 * restoring state go through the same floats by way of two callbacks.
 */
#include "tests/lv2/lilv_host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include <cstdlib>
#include <cstring>

// Both features carry this object's address as their handle, so a UridMap must stay where it was
// built: a copy's features would still call into the first one.
UridMap::UridMap() {
  mapFeatureData = {this, [](LV2_URID_Map_Handle self, const char* uri) {
                      return static_cast<UridMap*>(self)->idOf(uri);
                    }};
  unmapFeatureData = {this, [](LV2_URID_Unmap_Handle self, LV2_URID id) {
                        return static_cast<UridMap*>(self)->uriOf(id);
                      }};
}

// An id is the URI's place in the list plus one, since LV2 keeps 0 for no URID. The first URI
// asked for gets 1, the second 2, and asking for the first again returns 1.
LV2_URID UridMap::idOf(const char* uri) {
  for (std::size_t i = 0; i < uris.size(); ++i)
    if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
  uris.emplace_back(uri);
  return static_cast<LV2_URID>(uris.size());
}

const char* UridMap::uriOf(LV2_URID id) const {
  return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

std::string Lv2World::bundlePath() {
  const char* chosen = std::getenv("MORVEL_LV2_BUNDLE");
  return chosen && *chosen ? chosen : MORVEL_LV2_BUNDLE_PATH;
}

Lv2World::Lv2World(const std::string& bundle, const char* pluginUri)
    : lilvWorld(lilv_world_new()), ports(lv2port::layoutOf(pluginUri)) {
  // This bundle only: an installed copy elsewhere must not stand in for it.
  LilvNode* bundleUri = lilv_new_file_uri(lilvWorld, nullptr, (bundle + "/").c_str());
  // lilv expects a bundle URI to end in a slash, hence the one added to the path.
  lilv_world_load_bundle(lilvWorld, bundleUri);
  lilv_node_free(bundleUri);

  LilvNode* wanted = uri(pluginUri);
  found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lilvWorld), wanted);
  lilv_node_free(wanted);

  // The list ends with a null, as LV2 requires, and points at members, so it is good only while
  // this object lives.
  mapFeature = {LV2_URID__map, map.map()};
  unmapFeature = {LV2_URID__unmap, map.unmap()};
  featureList[0] = &mapFeature;
  featureList[1] = &unmapFeature;
  featureList[2] = nullptr;
}

Lv2World::~Lv2World() { lilv_world_free(lilvWorld); }

LilvNode* Lv2World::uri(const char* text) const { return lilv_new_uri(lilvWorld, text); }

float portDefault(const LilvPlugin* plugin, const LilvPort* port) {
  LilvNode* value = nullptr;
  lilv_port_get_range(plugin, port, &value, nullptr, nullptr);
  const float result = value ? lilv_node_as_float(value) : 0.0f;
  lilv_node_free(value);
  return result;
}

struct Lv2Instance::Events {
  explicit Events(LV2_URID_Map* map) {
    lv2_atom_forge_init(&forge, map);
    start();
  }
  // Rewinds to the head of the same buffer, so the port connected to it needs no new connection.
  // The events of one block must fit in its 8192 bytes, headers included.
  void start() {
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
  }
  alignas(8) std::uint8_t buffer[8192] = {};
  LV2_Atom_Forge forge;
  LV2_Atom_Forge_Frame sequence;
};

// When the plug-in is missing or fails to instantiate, instance stays null and run() must not be
// called. Audio ports are left to run(), which is given buffers for each block.
Lv2Instance::Lv2Instance(Lv2World& owner, double sampleRate)
    : world(owner), events(std::make_unique<Events>(owner.urids().map())) {
  const LilvPlugin* plugin = world.plugin();
  if (!plugin) return;
  instance = lilv_plugin_instantiate(plugin, sampleRate, world.features());
  if (!instance) return;
  LilvNode* controlClass = world.uri(LV2_CORE__ControlPort);
  LilvNode* atomClass = world.uri(LV2_ATOM__AtomPort);
  for (std::uint32_t port = 0; port < lilv_plugin_get_num_ports(plugin); ++port) {
    const LilvPort* described = lilv_plugin_get_port_by_index(plugin, port);
    if (lilv_port_is_a(plugin, described, controlClass)) {
      controls[port] = portDefault(plugin, described);
      // Output controls are connected here too, which is how currentCutoff() sees what the plug-in
      // wrote.
      lilv_instance_connect_port(instance, port, &controls[port]);
    }
    if (lilv_port_is_a(plugin, described, atomClass)) lilv_instance_connect_port(instance, port, events->buffer);
  }
  lilv_node_free(controlClass);
  lilv_node_free(atomClass);
  lilv_instance_activate(instance);
}

Lv2Instance::~Lv2Instance() {
  if (!instance) return;
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
}

// Call with equal or rising frames: events are appended as they come, and a sequence must be in
// time order.
void Lv2Instance::sendPosition(std::uint32_t frame, const std::vector<PositionProperty>& properties) {
  UridMap& urids = world.urids();
  LV2_Atom_Forge& forge = events->forge;
  LV2_Atom_Forge_Frame objectFrame;
  lv2_atom_forge_frame_time(&forge, frame);
  lv2_atom_forge_object(&forge, &objectFrame, 0, urids.idOf(LV2_TIME__Position));
  for (const PositionProperty& p : properties) {
    lv2_atom_forge_key(&forge, urids.idOf(p.key));
    const std::string type = p.type;
    if (type == LV2_ATOM__Float) lv2_atom_forge_float(&forge, static_cast<float>(p.value));
    if (type == LV2_ATOM__Double) lv2_atom_forge_double(&forge, p.value);
    if (type == LV2_ATOM__Int) lv2_atom_forge_int(&forge, static_cast<std::int32_t>(p.value));
    if (type == LV2_ATOM__Long) lv2_atom_forge_long(&forge, static_cast<std::int64_t>(p.value));
  }
  lv2_atom_forge_pop(&forge, &objectFrame);
}

// The sequence is started afresh after the run, so an event reaches one block only; with none
// queued the plug-in gets an empty sequence.
void Lv2Instance::runEvents(std::uint32_t count) {
  lv2_atom_forge_pop(&events->forge, &events->sequence);
  lilv_instance_run(instance, count);
  events->start();
}

void Lv2Instance::run(const float* input, float* output, std::uint32_t count) {
  const lv2port::PortLayout& layout = world.layout();
  lilv_instance_connect_port(instance, layout.indexOf(lv2port::audioIn(0)), const_cast<float*>(input));
  lilv_instance_connect_port(instance, layout.indexOf(lv2port::audioOut(0)), output);
  runEvents(count);
}

void Lv2Instance::run(const float* const (&inputs)[2], float* const (&outputs)[2], std::uint32_t count) {
  const lv2port::PortLayout& layout = world.layout();
  lilv_instance_connect_port(instance, layout.indexOf(lv2port::audioIn(1)), const_cast<float*>(inputs[1]));
  lilv_instance_connect_port(instance, layout.indexOf(lv2port::audioOut(1)), outputs[1]);
  run(inputs[0], outputs[0], count);
}

namespace {

struct PortValues {
  Lv2Instance* instance;
  const LilvPlugin* plugin;
  LilvWorld* world;
  LV2_URID floatType;
};

std::uint32_t portIndexOf(const PortValues& values, const char* symbol) {
  LilvNode* node = lilv_new_string(values.world, symbol);
  const LilvPort* port = lilv_plugin_get_port_by_symbol(values.plugin, node);
  lilv_node_free(node);
  // kMostPorts is the index of the spare last element of the controls, so even a failed lookup
  // stays inside the array.
  return port ? lilv_port_get_index(values.plugin, port) : lv2port::kMostPorts;
}

const void* portValue(const char* symbol, void* data, uint32_t* size, uint32_t* type) {
  auto& values = *static_cast<PortValues*>(data);
  const std::uint32_t index = portIndexOf(values, symbol);
  // The caller reads the value through the returned pointer, so it cannot be a plain local; the
  // next call on the same thread overwrites it.
  static thread_local float value;
  value = values.instance->control(index);
  *size = sizeof value;
  *type = values.floatType;
  return &value;
}

void setPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
  auto& values = *static_cast<PortValues*>(data);
  const std::uint32_t index = portIndexOf(values, symbol);
  // lilv restores input control ports only; an unknown symbol has no index.
  if (index >= lv2port::kMostPorts || size != sizeof(float) || type != values.floatType) return;
  float number;
  std::memcpy(&number, value, sizeof number);
  // Stored as given, with no limiting: a 7 for a port that ends at 1 reaches the plug-in as 7.
  values.instance->setControl(index, number);
}

}  // namespace

std::string Lv2Instance::saveState() {
  PortValues values{this, world.plugin(), world.world(), world.urids().idOf(LV2_ATOM__Float)};
  LilvState* state = lilv_state_new_from_instance(world.plugin(), instance, world.urids().map(), nullptr, nullptr,
                                                  nullptr, nullptr, portValue, &values, 0, world.features());
  char* text = lilv_state_to_string(world.world(), world.urids().map(), world.urids().unmap(), state,
                                    "urn:morvel-test:session", nullptr);
  std::string result = text ? text : "";
  lilv_free(text);
  lilv_state_free(state);
  return result;
}

// Takes ownership of the state and frees it. False means only that there was no state; whether the
// plug-in accepted its contents is not reported.
bool Lv2Instance::restore(LilvState* state) {
  if (!state) return false;
  PortValues values{this, world.plugin(), world.world(), world.urids().idOf(LV2_ATOM__Float)};
  lilv_state_restore(state, instance, setPortValue, &values, 0, world.features());
  lilv_state_free(state);
  return true;
}

bool Lv2Instance::restoreState(const std::string& text) {
  return restore(lilv_state_new_from_string(world.world(), world.urids().map(), text.c_str()));
}

bool Lv2Instance::applyPreset(const char* presetUri) {
  LilvNode* preset = world.uri(presetUri);
  // Brings the preset's own data into the world, from which the state is then built.
  lilv_world_load_resource(world.world(), preset);
  LilvState* state = lilv_state_new_from_world(world.world(), world.urids().map(), preset);
  lilv_node_free(preset);
  return restore(state);
}
