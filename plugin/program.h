// One program of the effect and the table of its eighteen parameters. The
// engine reads the record's fields by name; everything else addresses a value
// by its parameter index, mapped to the record's slot by kParameterField.
#pragma once

#include <cstdint>

enum AutoFilterParameter : std::int32_t {
  kDetectVol = 0,
  kDetectRel,
  kLfoType,
  kLfoFreq,
  kFilter,
  kMinFreq,
  kMaxFreq,
  kCutoff,
  kResonance,
  kRedOn,
  kRed,
  kRedAmount,
  kEqOn,
  kEqFreq,
  kEqAmount,
  kIntOn,
  kInterpol,
  kMix,
  kNumParams
};

constexpr std::int32_t kNumPrograms = 128;
constexpr int kProgramNameSize = 24;  // terminator included

struct AutoFilterProgram {
  AutoFilterProgram();

  // The slots in their declared order; the two spares are never touched.
  float lfoType;
  float detectVol;
  float detectRel;
  float red;
  float filter;
  float redAmount;
  float minFreq;
  float maxFreq;
  float lfoFreq;
  float cutoff;
  float resonance;
  float eqFreq;
  float eqAmount;
  float spare[2];
  float mix;
  float redOn;
  float eqOn;
  float intOn;
  float interpol;
  char name[kProgramNameSize];
};

// How getParameter steps a stored value before capping it at 1.
enum class ReadBack { kValue, kQuarters, kHalves, kWhole };

struct ParameterInfo {
  const char* name;
  float AutoFilterProgram::*field;
  float defaultValue;
  ReadBack readBack;
};

extern const ParameterInfo kParameters[kNumParams];

inline bool isParameterIndex(std::int32_t index) { return index >= 0 && index < kNumParams; }
