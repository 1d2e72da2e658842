#include "lv2/ui/lv2_editor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "lv2/ports.h"

namespace {

// The extras' ports; a plug-in without the port (the mono one has no Link
// or Phase) shows no control for it.
struct ExtraPort {
  PanelExtra extra;
  lv2port::Port port;
  float defaultValue;
};
constexpr ExtraPort kExtraPorts[] = {
    {kSyncExtra, lv2port::kSyncPort, lv2port::kDefaultSync},
    {kDivisionExtra, lv2port::kDivisionPort, lv2port::kDefaultDivision},
    {kLinkExtra, lv2port::kLinkPort, lv2port::kDefaultLink},
    {kPhaseExtra, lv2port::kPhasePort, lv2port::kDefaultPhase},
};
static_assert(std::size(kExtraPorts) == kEditorValueEnd - kSyncExtra, "every extra has a port");
static_assert(std::size(lv2port::kDivisions) == kDivisionSteps, "one cell of the division switch per division");
static_assert(lv2port::kMostPhase == kPhaseRangeDegrees, "the phase knob turns over the port's range");

const ExtraPort& extraPort(std::int32_t index) { return kExtraPorts[index - kSyncExtra]; }

// The division nearest to beats, by ratio; below the shortest (NaN included)
// the shortest, as the plug-in reads such a value.
long nearestDivision(float beats) {
  const long shortest = kDivisionSteps - 1;
  if (!(beats > 0)) return shortest;
  long best = shortest;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (long i = 0; i < kDivisionSteps; ++i) {
    const lv2port::Division& d = lv2port::kDivisions[i];
    const double distance = std::fabs(std::log(beats * double(d.denominator) / d.numerator));
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// An extra's port value as its control's 0..1, and back.
float controlValue(PanelExtra extra, float port) {
  switch (extra) {
    case kSyncExtra:
    case kLinkExtra:
      return port > 0.5f ? 1.0f : 0.0f;  // as the plug-in reads a switch
    case kDivisionExtra:
      return static_cast<float>(nearestDivision(port)) / static_cast<float>(kDivisionSteps - 1);
    case kPhaseExtra:
      return port > 0 ? std::min(port, lv2port::kMostPhase) / lv2port::kMostPhase : 0.0f;
    case kEditorValueEnd:
      break;
  }
  return 0;
}

float portValue(PanelExtra extra, float control) {
  switch (extra) {
    case kSyncExtra:
    case kLinkExtra:
      return control > 0.5f ? 1.0f : 0.0f;
    case kDivisionExtra:
      return lv2port::kDivisions[std::lround(std::clamp(control, 0.0f, 1.0f) * (kDivisionSteps - 1))].portValue;
    case kPhaseExtra:
      return std::clamp(control, 0.0f, 1.0f) * lv2port::kMostPhase;
    case kEditorValueEnd:
      break;
  }
  return 0;
}

// The index in the plug-in's layout of the port an editor index stands for.
std::uint32_t portOf(const lv2port::PortLayout& layout, std::int32_t index) {
  return layout.indexOf(isParameterIndex(index) ? lv2port::parameter(index) : extraPort(index).port);
}

}  // namespace

Lv2Editor::Lv2Editor(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
                     CCoord scale, const lv2port::PortLayout& layout)
    : write(write), controller(controller), touchFeature(touch), layout(layout), editor(*this, scale) {
  // Until the host's first port events, the ports' defaults.
  for (std::int32_t i = 0; i < kNumParams; ++i) values[i] = kParameters[i].defaultValue;
  for (const ExtraPort& p : kExtraPorts) values[p.extra] = p.defaultValue;
}

LV2UI_Widget Lv2Editor::widget() const {
  const CFrame* frame = editor.getFrame();
  return frame ? frame->getSystemWindow() : nullptr;
}

bool Lv2Editor::hasExtra(PanelExtra extra) { return isPanelExtra(extra) && layout.has(extraPort(extra).port); }

// The panel shows one Cutoff: the left channel's, as the engine holds it.
void Lv2Editor::portEvent(std::uint32_t index, float value) {
  if (index >= layout.size()) return;
  const lv2port::Port port = layout.ports[index];
  if (port == lv2port::currentCutoff(0)) show(kCutoff, value);
  if (port.role == lv2port::PortRole::kParameter) show(port.of, value);
  for (const ExtraPort& p : kExtraPorts)
    if (p.port == port) show(p.extra, value);
}

void Lv2Editor::show(std::int32_t index, float portValue) {
  values[index] = portValue;
  editor.setParameter(index, isPanelExtra(index) ? controlValue(PanelExtra(index), portValue) : portValue);
}

float Lv2Editor::getParameter(std::int32_t index) {
  if (isParameterIndex(index)) return readBackValue(kParameters[index], values[index]);
  return isPanelExtra(index) ? controlValue(PanelExtra(index), values[index]) : 0.0f;
}

void Lv2Editor::editParameter(std::int32_t index, float value) {
  if (!isEditorValue(index)) return;
  const float written = isPanelExtra(index) ? portValue(PanelExtra(index), value) : value;
  write(controller, portOf(layout, index), sizeof written, 0, &written);
  show(index, written);
}

void Lv2Editor::touch(std::int32_t index, bool grabbed) {
  if (touchFeature && isEditorValue(index))
    touchFeature->touch(touchFeature->handle, portOf(layout, index), grabbed);
}
