// An effect's values as a host reads them back, for a panel built apart
// from the effect's own editor (at another scale, say). Edits go nowhere.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/autofiltereditor.h"
#include "vst/aeffect.h"

class EffectValues : public EditorParameters {
 public:
  explicit EffectValues(AEffect* effect) : effect(effect) {}
  float getParameter(std::int32_t index) override { return effect->getParameter(effect, index); }
  void editParameter(std::int32_t, float) override {}
  void beginEdit(std::int32_t) override {}
  void endEdit(std::int32_t) override {}

 private:
  AEffect* effect;
};

// The same with the extras of a format that has them (those of the LV2
// plug-ins: Sync and Division, and on the stereo one Link and Phase), each
// at the value set here; edits of the extras are recorded and, as a format
// does, handed back to the panel they came from, once it is known.
class ExtendedValues final : public EffectValues {
 public:
  ExtendedValues(AEffect* effect, bool stereo) : EffectValues(effect), stereo(stereo) {}
  bool hasExtra(PanelExtra extra) override { return extra == kSyncExtra || extra == kDivisionExtra || stereo; }
  float getParameter(std::int32_t index) override {
    return isPanelExtra(index) ? extras[index - kSyncExtra] : EffectValues::getParameter(index);
  }
  void editParameter(std::int32_t index, float value) override {
    if (!isPanelExtra(index)) return;
    edits.push_back({index, extras[index - kSyncExtra] = value});
    if (panel) panel->setParameter(index, value);
  }
  AutoFilterEditor* panel = nullptr;
  void set(PanelExtra extra, float value) { extras[extra - kSyncExtra] = value; }

  struct Edit {
    std::int32_t index;
    float value;
    bool operator==(const Edit&) const = default;
  };
  std::vector<Edit> edits;

 private:
  bool stereo;
  // Sync off, Division 1/4, Link on, Phase 0: the ports' defaults.
  float extras[kEditorValueEnd - kSyncExtra] = {0.0f, 5.0f / (kDivisionSteps - 1), 1.0f, 0.0f};
};
