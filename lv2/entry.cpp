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
  explicit Instance(double rate) : effect(rate) {}
  Lv2AutoFilter effect;
  LV2_URID intType = 0;
  LV2_URID heldCutoffKey = 0;
  LV2_URID cutoffPortValueKey = 0;
};

Instance* instanceOf(LV2_Handle handle) { return static_cast<Instance*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
  // An instance keeps its rate for life, and the level trigger cannot count
  // at a rate that is not finite, not above 0 or too large: refuse it.
  if (!isUsableSampleRate(static_cast<float>(rate))) return nullptr;
  auto* instance = new (std::nothrow) Instance(rate);
  if (!instance) return nullptr;
  if (const auto* map = static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map))) {
    instance->intType = map->map(map->handle, LV2_ATOM__Int);
    instance->heldCutoffKey = map->map(map->handle, lv2port::kHeldCutoffUri);
    instance->cutoffPortValueKey = map->map(map->handle, lv2port::kCutoffPortValueUri);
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
  const Lv2AutoFilter::HeldCutoff held = instance.effect.heldCutoff();
  const LV2_State_Status status = storeFloatBits(store, state, instance.heldCutoffKey, instance.intType, held.cutoff);
  if (status != LV2_STATE_SUCCESS) return status;
  return storeFloatBits(store, state, instance.cutoffPortValueKey, instance.intType, held.portValue);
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

// A state without the two values (a factory preset, an older session)
// still re-applies every port.
LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*) {
  Instance& instance = *instanceOf(handle);
  Lv2AutoFilter::HeldCutoff held{};
  const bool found = instance.intType &&
                     retrieveFloatBits(retrieve, state, instance.heldCutoffKey, instance.intType, held.cutoff) &&
                     retrieveFloatBits(retrieve, state, instance.cutoffPortValueKey, instance.intType, held.portValue);
  instance.effect.restore(found ? &held : nullptr);
  return LV2_STATE_SUCCESS;
}

const LV2_State_Interface kStateInterface = {save, restore};

const void* extensionData(const char* uri) {
  return std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

const LV2_Descriptor kDescriptor = {lv2port::kPluginUri, instantiate, connectPort, activate, run, deactivate,
                                    cleanup, extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
