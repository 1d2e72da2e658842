// One program of the effect: twenty float slots, eighteen of them holding the
// parameters, and a name. The engine reads the record's fields by name;
// everything else addresses a value by its parameter index.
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
  // Parameter fields left unset, for a copy that fills them itself; the
  // spares and the name are cleared.
  struct Unset {};
  explicit AutoFilterProgram(Unset) : spare{}, name{} {}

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

constexpr bool isParameterIndex(std::int32_t index) { return index >= 0 && index < kNumParams; }
