// One record per parameter. The formats, the editor and the tools derive
// names, defaults, read-back, display and port descriptions from it, so a new
// parameter is one record here and its use in the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "params/program.h"

// The LFO's waveforms and the filter types, in the order their steps of the
// stored value run from 0 to 1. The count closes each list and sizes every
// table kept per waveform or per type; the name lists are unsized and
// checked against it, so a type without a name fails the build.
enum LfoWaveform : std::int32_t { kSineWave, kTriangleWave, kSawWave, kRevSawWave, kSquareWave, kNumWaveforms };
enum FilterType : std::int32_t { kResonatorFilter, kFuseFilter, kLadderFilter, kNumFilterTypes };

inline constexpr const char* kWaveformNames[] = {"Sine", "Triangle", "Saw", "Rev-Saw", "Square"};
inline constexpr const char* kFilterTypeNames[] = {"Resonator", "Fuse", "Ladder"};
static_assert(std::size(kWaveformNames) == kNumWaveforms, "one name per waveform");
static_assert(std::size(kFilterTypeNames) == kNumFilterTypes, "one name per filter type");

// Step n of `count` steps evenly from 0 to 1, as a float.
constexpr float evenStep(std::int32_t n, std::int32_t count) {
  return static_cast<float>(n) / static_cast<float>(count - 1);
}

// The waveform a stored Lfo-Type runs: each from its step up to the next
// one's, the last at exactly 1 only, the first below 0. A NaN or a value
// above 1 runs none (kNumWaveforms), which leaves the LFO's value as it was.
constexpr LfoWaveform waveformAt(float stored) {
  for (std::int32_t w = 0; w + 1 < kNumWaveforms; ++w)
    if (stored < evenStep(w + 1, kNumWaveforms)) return LfoWaveform(w);
  return stored == 1 ? LfoWaveform(kNumWaveforms - 1) : kNumWaveforms;
}

// The filter type a stored Filter runs: each from its step up to the next
// one's, the last at exactly 1 only, so a value above 1 runs the one before
// the last; the first below 0 and for a NaN.
constexpr FilterType filterTypeAt(float stored) {
  if (stored == 1) return FilterType(kNumFilterTypes - 1);
  for (std::int32_t t = kNumFilterTypes - 2; t > 0; --t)
    if (stored >= evenStep(t, kNumFilterTypes)) return FilterType(t);
  return FilterType(0);
}

// What a stored value means. A toggle is on only at exactly 1; a stepped
// parameter picks one of its named steps, which lie evenly from 0 to 1.
enum class ParameterKind { kContinuous, kToggle, kStepped };

// A toggle's stored value switches its stage on only at exactly 1.
constexpr bool isOn(float toggle) { return toggle == 1.0f; }

// How the host's display text shows the stored value.
enum class DisplayKind { kNumber, kDoubledNumber, kStepName, kOnOff };

struct ParameterInfo {
  const char* name;    // as the host receives it, blanks included
  const char* symbol;  // identifier-safe, for formats that name parameters so
  float AutoFilterProgram::*field;
  float defaultValue;
  ParameterKind kind;
  DisplayKind display;
  std::span<const char* const> stepNames = {};  // a stepped parameter's steps
};

inline constexpr ParameterInfo kParameters[kNumParams] = {
    {"Detect-Vol", "detect_vol", &AutoFilterProgram::detectVol, 0.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"Detect-Rel", "detect_rel", &AutoFilterProgram::detectRel, 0.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"Lfo-Type", "lfo_type", &AutoFilterProgram::lfoType, 0.0f, ParameterKind::kStepped, DisplayKind::kStepName,
     kWaveformNames},
    {"Lfo-Freq", "lfo_freq", &AutoFilterProgram::lfoFreq, 0.25f, ParameterKind::kContinuous,
     DisplayKind::kDoubledNumber},
    {"Filter", "filter", &AutoFilterProgram::filter, 0.0f, ParameterKind::kStepped, DisplayKind::kNumber,
     kFilterTypeNames},
    {"Min-Freq", "min_freq", &AutoFilterProgram::minFreq, 0.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"Max-Freq", "max_freq", &AutoFilterProgram::maxFreq, 1.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"Cutoff", "cutoff", &AutoFilterProgram::cutoff, 1.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"Resonance", "resonance", &AutoFilterProgram::resonance, 0.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"Red Off/On", "red_on", &AutoFilterProgram::redOn, 1.0f, ParameterKind::kToggle, DisplayKind::kOnOff},
    {"Red", "red", &AutoFilterProgram::red, 1.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"Red-Amount", "red_amount", &AutoFilterProgram::redAmount, 0.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"EQ Off/On", "eq_on", &AutoFilterProgram::eqOn, 0.0f, ParameterKind::kToggle, DisplayKind::kOnOff},
    {"EQ-Freq", "eq_freq", &AutoFilterProgram::eqFreq, 1.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"EQ-Amount", "eq_amount", &AutoFilterProgram::eqAmount, 0.5f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"Int Off/On", "int_on", &AutoFilterProgram::intOn, 1.0f, ParameterKind::kToggle, DisplayKind::kOnOff},
    {"Interpol", "interpol", &AutoFilterProgram::interpol, 0.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
    {"Mix     ", "mix", &AutoFilterProgram::mix, 1.0f, ParameterKind::kContinuous, DisplayKind::kNumber},
};

// A name without the blanks that pad it for hosts ("Mix     "), for formats
// and files that show names as they are.
constexpr std::string_view trimmedName(const ParameterInfo& parameter) {
  const std::string_view name = parameter.name;
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// The grid getParameter steps a stored value onto before capping it at 1:
// trunc(n × v) / n, or none (0) for a continuous parameter.
constexpr std::int32_t readBackSteps(const ParameterInfo& parameter) {
  switch (parameter.kind) {
    case ParameterKind::kToggle:
      return 1;
    case ParameterKind::kStepped:
      return static_cast<std::int32_t>(parameter.stepNames.size()) - 1;
    case ParameterKind::kContinuous:
      break;
  }
  return 0;
}

// The value a host reads back for the stored one: stepped, then capped at 1.
float readBackValue(const ParameterInfo& parameter, float stored);

// The value of step n of a stepped parameter, as getParameter reads it back.
constexpr float stepValue(const ParameterInfo& parameter, std::int32_t step) {
  return evenStep(step, readBackSteps(parameter) + 1);
}

// True when the indices name every parameter exactly once: for the tables
// that must cover them all.
template <std::size_t N>
constexpr bool coversEveryParameter(const std::int32_t (&indices)[N]) {
  if (N != kNumParams) return false;
  bool seen[kNumParams] = {};
  for (const std::int32_t index : indices) {
    if (!isParameterIndex(index) || seen[index]) return false;
    seen[index] = true;
  }
  return true;
}
