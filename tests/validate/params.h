// Parameter values a host may write: values in 0..1, with the stepped
// values and the values right at and below each threshold well represented,
// and values outside 0..1 for the checks that allow them.
#pragma once

#include <limits>

#include "rng.h"

constexpr int kEffectParameters = 18;

// The indices of the parameters as the effect numbers them.
constexpr int kDetectVolIndex = 0;
constexpr int kDetectRelIndex = 1;
constexpr int kLfoTypeIndex = 2;
constexpr int kFilterIndex = 4;
constexpr int kResonanceIndex = 8;
constexpr int kRedOnIndex = 9;
constexpr int kEqOnIndex = 12;
constexpr int kIntOnIndex = 15;
constexpr int kMixIndex = 17;
constexpr int kCutoffIndex = 7;
constexpr int kLfoFreqIndex = 3;
constexpr int kMinFreqIndex = 5;
constexpr int kMaxFreqIndex = 6;
constexpr int kRedIndex = 10;
constexpr int kRedAmountIndex = 11;
constexpr int kEqFreqIndex = 13;
constexpr int kInterpolIndex = 16;

// Values a careless host or a damaged bank writes: not numbers, infinite,
// huge and negative.
inline constexpr float kHostileValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity(),
                                           1e30f, -1e30f, 1e7f, -0.5f};

float inRangeValue(Rng& rng, int index);
// In or out of 0..1: far outside, huge, subnormal, NaN and infinities.
float anyValue(Rng& rng, int index);

// A value in 0..1 for each parameter.
void writeRandomProgram(Rng& rng, const class EffectHandle& effect);
