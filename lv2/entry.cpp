// The LV2 entry point and the C callbacks of the descriptor and the state
// interface, each handing over to Lv2AutoFilter.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/core/lv2_util.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "lv2/lv2_autofilter.h"

namespace {

// The instance and the URIDs its state is stored under; the state interface
// is offered only when the host maps URIs.
struct Instance {
  Instance(double rate, int channels, const LV2_URID_Map* map) : effect(rate, channels, map) {}
  Lv2AutoFilter effect;
  LV2_URID intType = 0;
  LV2_URID heldCutoffKey[2] = {};
  LV2_URID cutoffPortValueKey[2] = {};
};

Instance* instanceOf(LV2_Handle handle) { return static_cast<Instance*>(handle); }

int channelsOf(const LV2_Descriptor* descriptor) {
  return std::strcmp(descriptor->URI, lv2port::kStereoPluginUri) == 0 ? 2 : 1;
}

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char*,
                       const LV2_Feature* const* features) {
  // An instance keeps its rate for life, and the level trigger cannot count
  // at a rate that is not finite, not above 0 or too large: refuse it.
  if (!isUsableSampleRate(static_cast<float>(rate))) return nullptr;
  const auto* map = static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
  auto* instance = new (std::nothrow) Instance(rate, channelsOf(descriptor), map);
  if (!instance) return nullptr;
  if (map) {
    instance->intType = map->map(map->handle, LV2_ATOM__Int);
    const char* const heldKeys[] = {lv2port::kHeldCutoffUri, lv2port::kHeldCutoffRightUri};
    const char* const portValueKeys[] = {lv2port::kCutoffPortValueUri, lv2port::kCutoffPortValueRightUri};
    for (int c = 0; c < 2; ++c) {
      instance->heldCutoffKey[c] = map->map(map->handle, heldKeys[c]);
      instance->cutoffPortValueKey[c] = map->map(map->handle, portValueKeys[c]);
    }
  }
  return instance;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) { instanceOf(handle)->effect.connectPort(port, data); }

void activate(LV2_Handle handle) { instanceOf(handle)->effect.activate(); }

// Nothing to let go of: activate resets all there is.
void deactivate(LV2_Handle) {}

void run(LV2_Handle handle, uint32_t sampleCount) { instanceOf(handle)->effect.run(sampleCount); }

void cleanup(LV2_Handle handle) { delete instanceOf(handle); }

LV2_State_Status storeFloatBits(LV2_State_Store_Function store, LV2_State_Handle state, LV2_URID key, LV2_URID intType,
                            float value) {
  const auto bits = std::bit_cast<std::int32_t>(value);
  return store(state, key, &bits, sizeof bits, intType, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*) {
  const Instance& instance = *instanceOf(handle);
  if (!instance.intType) return LV2_STATE_ERR_NO_FEATURE;
  for (int c = 0; c < instance.effect.channelCount(); ++c) {
    const Lv2AutoFilter::HeldCutoff held = instance.effect.heldCutoff(c);
    LV2_State_Status status = storeFloatBits(store, state, instance.heldCutoffKey[c], instance.intType, held.cutoff);
    if (status == LV2_STATE_SUCCESS)
      status = storeFloatBits(store, state, instance.cutoffPortValueKey[c], instance.intType, held.portValue);
    if (status != LV2_STATE_SUCCESS) return status;
  }
  return LV2_STATE_SUCCESS;
}

bool retrieveFloatBits(LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, LV2_URID key, LV2_URID intType,
                   float& value) {
  size_t size = 0;
  uint32_t foundType = 0;
  uint32_t flags = 0;
  const void* data = retrieve(state, key, &size, &foundType, &flags);
  std::int32_t bits = 0;
  if (!data || size != sizeof bits || foundType != intType) return false;
  std::memcpy(&bits, data, sizeof bits);
  value = std::bit_cast<float>(bits);
  return true;
}

// A state without the values of every channel (a factory preset, an older
// session) still re-applies every port.
LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*) {
  Instance& instance = *instanceOf(handle);
  Lv2AutoFilter::HeldCutoff held[2] = {};
  bool found = instance.intType != 0;
  for (int c = 0; found && c < instance.effect.channelCount(); ++c)
    found = retrieveFloatBits(retrieve, state, instance.heldCutoffKey[c], instance.intType, held[c].cutoff) &&
            retrieveFloatBits(retrieve, state, instance.cutoffPortValueKey[c], instance.intType, held[c].portValue);
  instance.effect.restore(found ? held : nullptr);
  return LV2_STATE_SUCCESS;
}

const LV2_State_Interface kStateInterface = {save, restore};

const void* extensionData(const char* uri) {
  return std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

const LV2_Descriptor kDescriptors[] = {
    {lv2port::kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData},
    {lv2port::kStereoPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData}};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index < 2 ? &kDescriptors[index] : nullptr;
}
