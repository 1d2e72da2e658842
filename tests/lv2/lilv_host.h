// A small LV2 host on lilv for the tests: it loads the bundle this build
// made (or MORVEL_LV2_BUNDLE), finds the plug-in by its URI and runs
// instances of it block by block, as a host does.
#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lv2/ports.h"

// URIs to URIDs and back, for the instances and for lilv's state functions.
class UridMap {
 public:
  UridMap();
  LV2_URID_Map* map() { return &mapFeatureData; }
  LV2_URID_Unmap* unmap() { return &unmapFeatureData; }
  LV2_URID idOf(const char* uri);
  const char* uriOf(LV2_URID id) const;

 private:
  std::vector<std::string> uris;
  LV2_URID_Map mapFeatureData;
  LV2_URID_Unmap unmapFeatureData;
};

class Lv2World {
 public:
  explicit Lv2World(const std::string& bundle = bundlePath(), const char* pluginUri = lv2port::kPluginUri);
  ~Lv2World();
  Lv2World(const Lv2World&) = delete;
  Lv2World& operator=(const Lv2World&) = delete;

  static std::string bundlePath();

  LilvWorld* world() const { return lilvWorld; }
  // The plug-in by its URI; null when the bundle does not describe it.
  const LilvPlugin* plugin() const { return found; }
  // Where that plug-in has each of its ports.
  const lv2port::PortLayout& layout() const { return *ports; }
  LilvNode* uri(const char* text) const;  // caller frees
  UridMap& urids() { return map; }
  const LV2_Feature* const* features() const { return featureList; }

 private:
  LilvWorld* lilvWorld;
  const LilvPlugin* found = nullptr;
  const lv2port::PortLayout* ports;
  UridMap map;
  LV2_Feature mapFeature;
  LV2_Feature unmapFeature;
  const LV2_Feature* featureList[3];
};

// One property of a time:Position event, as a host writes it: the time:
// property's URI, the value and its atom type (LV2_ATOM__Float, __Double,
// __Int or __Long).
struct PositionProperty {
  const char* key;
  double value;
  const char* type;
};

// One instance with its control values; each run hands it one block and the
// events queued for it.
class Lv2Instance {
 public:
  Lv2Instance(Lv2World& world, double sampleRate);
  ~Lv2Instance();
  Lv2Instance(const Lv2Instance&) = delete;
  Lv2Instance& operator=(const Lv2Instance&) = delete;

  bool loaded() const { return instance != nullptr; }
  LilvInstance* lilvInstance() const { return instance; }

  void setControl(std::uint32_t index, float value) { controls[index] = value; }
  float control(std::uint32_t index) const { return controls[index]; }
  // By what the port carries, in this instance's plug-in.
  void setControl(lv2port::Port port, float value) { setControl(world.layout().indexOf(port), value); }
  float control(lv2port::Port port) const { return control(world.layout().indexOf(port)); }
  void setParameter(std::int32_t index, float value) { setControl(lv2port::parameter(index), value); }
  float currentCutoff() const { return control(lv2port::currentCutoff(0)); }

  // In place when input == output.
  void run(const float* input, float* output, std::uint32_t count);
  // The stereo plug-in's left and right channels.
  void run(const float* const (&inputs)[2], float* const (&outputs)[2], std::uint32_t count);
  // A time:Position event at a frame of the next run's block.
  void sendPosition(std::uint32_t frame, const std::vector<PositionProperty>& properties);

  // The host's side of a session: the state with the port values, as text,
  // and back into this instance.
  std::string saveState();
  bool restoreState(const std::string& text);
  // A preset as hosts apply one (lilv_state_restore); false if not found.
  bool applyPreset(const char* presetUri);

 private:
  bool restore(LilvState* state);

  void runEvents(std::uint32_t count);

  Lv2World& world;
  LilvInstance* instance = nullptr;
  float controls[lv2port::kMostPorts + 1] = {};  // and one for a port the plug-in lacks
  // The control port's sequence (its forge kept out of this header, whose
  // users may have Xlib's macros).
  struct Events;
  std::unique_ptr<Events> events;
};

// The port's lv2:default, 0 when it has none.
float portDefault(const LilvPlugin* plugin, const LilvPort* port);
