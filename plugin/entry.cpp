// The plug-in's entry point: the host calls it once per instance with its
// callback and receives the new effect's descriptor, or null.
#include <new>

#include "plugin/autofilter.h"
#include "plugin/entry.h"

AEffect* createEffectInstance(audioMasterCallback audioMaster) {
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  // The flag speaks of this construction only; one failure must not keep
  // every later instance from loading.
  outOfMemory = false;
  auto* effect = new (std::nothrow) AutoFilter(audioMaster);
  if (!effect) return nullptr;
  if (outOfMemory) {
    delete effect;
    return nullptr;
  }
  return effect->getAeffect();
}
