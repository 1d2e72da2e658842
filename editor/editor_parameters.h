// What the editor asks of the plug-in format it runs in. Each format
// implements it; the editor knows nothing else of any format.
#pragma once

#include <cstdint>

#include "params/parameters.h"

// Values a format may have beyond the parameters, which the editor then
// shows on a strip below the panel: tempo sync, and a stereo link with the
// right channel's phase. They travel as the parameters do, each as its
// control's 0..1 (a switch 0 or 1, the division the step of its cell, the
// phase a fraction of kPhaseRangeDegrees), at indices after the parameters'
// and the about panel's tag.
enum PanelExtra : std::int32_t {
  kSyncExtra = kNumParams + 1,
  kDivisionExtra,
  kLinkExtra,
  kPhaseExtra,
  kEditorValueEnd
};
constexpr bool isPanelExtra(std::int32_t index) { return index >= kSyncExtra && index < kEditorValueEnd; }
// Every index the editor exchanges values at.
constexpr bool isEditorValue(std::int32_t index) { return isParameterIndex(index) || isPanelExtra(index); }

// The division switch's steps, one cell each; the phase knob's whole turn.
inline constexpr long kDivisionSteps = 14;
inline constexpr float kPhaseRangeDegrees = 180;

class EditorParameters {
 public:
  // The value of a parameter as a host reads it back, or of an extra.
  virtual float getParameter(std::int32_t index) = 0;
  // The user set a value. The format stores it, tells the host, and hands
  // it back to the editor's setParameter, as for any other change.
  virtual void editParameter(std::int32_t index, float value) = 0;
  // Around the edits of one drag; the index may be any control's tag.
  virtual void beginEdit(std::int32_t index) = 0;
  virtual void endEdit(std::int32_t index) = 0;
  // Whether this format has the extra; a format without any keeps the panel
  // as it is.
  virtual bool hasExtra(PanelExtra) { return false; }

 protected:
  ~EditorParameters() = default;
};
