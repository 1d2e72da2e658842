// An effect's values as a host reads them back, for a panel built apart
// from the effect's own editor (at another scale, say). Edits go nowhere.
#pragma once

#include <cstdint>

#include "editor/editor_parameters.h"
#include "vst/aeffect.h"

class EffectValues final : public EditorParameters {
 public:
  explicit EffectValues(AEffect* effect) : effect(effect) {}
  float getParameter(std::int32_t index) override { return effect->getParameter(effect, index); }
  void editParameter(std::int32_t, float) override {}
  void beginEdit(std::int32_t) override {}
  void endEdit(std::int32_t) override {}

 private:
  AEffect* effect;
};
