/*
 * Draws the parameter values that checks feed to the effect. inRangeValue mixes hand-picked values
 * near thresholds with uniform ones, anyValue adds values from the hostile table, and
 * writeRandomProgram sets all parameters in index order. All draws come from the caller's Rng, so
 * adding or reordering a draw changes what a given seed produces.
 */
#include "params.h"

#include <limits>

#include "host/test_host.h"

namespace {

// The nearest floats below 1 and 0.5.
constexpr float kBelowOne = 0.99999994f;
constexpr float kBelowHalf = 0.49999997f;

const float kLfoTypeValues[] = {0, 0.2f, 0.24999999f, 0.25f, 0.4f, 0.5f, 0.6f, 0.74999994f, 0.75f, 0.8f, kBelowOne, 1};
const float kFilterValues[] = {0, 0.3f, kBelowHalf, 0.5f, 0.74f, 0.9f, kBelowOne, 1};
// The repeated 1 is a weight: pick is uniform, so 1 comes up three times in seven.
const float kSwitchValues[] = {0, 0.5f, 0.99f, kBelowOne, 1, 1, 1};
const float kEdgeValues[] = {0, 1, 0.5f, kBelowOne, 1e-7f, 0.03125f, 0.999f};

const float kOutOfRange[] = {1.7f, -0.3f, 12.5f, -1.0f, 2.0f, 9999999.0f, 99999999.0f, 1e9f, -9999999.0f,
                             -1e8f, 1e30f, -0.0f, std::numeric_limits<float>::denorm_min(), 1e-40f,
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};

}  // namespace

float inRangeValue(Rng& rng, int index) {
  switch (index) {
    case kLfoTypeIndex:
      if (rng.chance(0.7)) return rng.pick(kLfoTypeValues);
      break;
    case kFilterIndex:
      if (rng.chance(0.7)) return rng.pick(kFilterValues);
      break;
    case kRedOnIndex:
    case kEqOnIndex:
    case kIntOnIndex:
      if (rng.chance(0.8)) return rng.pick(kSwitchValues);
      break;
    default:
      if (rng.chance(0.3)) return rng.pick(kEdgeValues);
      break;
  }
  // Reached whenever the chance above fails, whichever case was taken.
  return static_cast<float>(rng.unit());
}

float anyValue(Rng& rng, int index) {
  if (rng.chance(0.4)) return rng.pick(kOutOfRange);
  return inRangeValue(rng, index);
}

void writeRandomProgram(Rng& rng, const EffectHandle& effect) {
  for (int index = 0; index < kEffectParameters; ++index) effect.setParameter(index, inRangeValue(rng, index));
}
