// The filter section: type selection, when a change of type clears the
// state (through AutoFilter's virtual), how each filter settles on silence,
// and the fuse's damping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/filters.h"
#include "plugin/autofilter.h"
#include "tests/engine/engine_rig.h"

namespace {

TEST(FilterSection, TypeSelectionBounds) {
  const struct {
    float filter;
    FilterType type;
  } cases[] = {
      {1.0f, kLadderFilter},
      {std::nextafter(1.0f, 0.0f), kFuseFilter},
      {0.5f, kFuseFilter},
      {1.5f, kFuseFilter},
      {std::nextafter(0.5f, 0.0f), kResonatorFilter},
      {0.0f, kResonatorFilter},
      {-1.0f, kResonatorFilter},
      {std::numeric_limits<float>::quiet_NaN(), kResonatorFilter},
  };
  for (const auto& c : cases) EXPECT_EQ(filterTypeAt(c.filter), c.type) << "Filter " << c.filter;
}

VstIntPtr VSTCALLBACK answeringHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The chain reaches clearFilterState through the virtual, so a subclass sees
// every clear.
class CountingAutoFilter : public AutoFilter {
 public:
  CountingAutoFilter() : AutoFilter(&answeringHost) {}
  void clearFilterState() override {
    ++clears;
    AutoFilter::clearFilterState();
  }
  float run(float x) {
    float in0 = x, in1 = 0, out0 = 0, out1 = 0;
    float* inputs[2] = {&in0, &in1};
    float* outputs[2] = {&out0, &out1};
    process(inputs, outputs, 1);
    return out0;
  }
  int clears = 0;
};

// The filters on their own, as a clear would leave or keep them.
struct ExpectedFilters {
  LadderFilter ladder;
  FuseFilter fuse;
  ResonatorFilter resonator;
  double step(FilterType type, float u, float resonance) {
    switch (type) {
      case kLadderFilter:
        return ladder.step(u, 0, resonance);
      case kFuseFilter:
        return fuse.step(u, 0, resonance);
      case kResonatorFilter:
      case kNumFilterTypes:
        break;
    }
    return resonator.step(u, 0, resonance);
  }
};

TEST(FilterSection, ChangeOfTypeClearsThroughTheVirtual) {
  CountingAutoFilter effect;
  const float params[][2] = {{kLfoFreq, 0}, {kCutoff, 0}, {kResonance, 0.8f}, {kRedOn, 0},
                             {kEqOn, 0},    {kIntOn, 0},  {kMix, 1}};
  for (const auto& p : params) effect.setParameter(static_cast<VstInt32>(p[0]), p[1]);

  const struct {
    const char* what;
    float filter;
    bool clears;
  } steps[] = {
      {"the first sample clears", 0.6f, true},
      {"the fuse runs on", 0.6f, false},
      {"0.6 to 0.9 keeps the fuse state", 0.9f, false},
      {"0.9 to 1.0 clears, the ladder starts from zero", 1.0f, true},
      {"the ladder runs on", 1.0f, false},
      {"back to 0.9 starts the fuse from zero", 0.9f, true},
      {"to the resonator", 0.2f, true},
      {"0.2 to 0.4999 keeps the resonator state", 0.4999f, false},
  };
  ExpectedFilters expected;
  int clears = 0;
  int sample = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    effect.setParameter(kFilter, step.filter);
    for (int i = 0; i < 5; ++i, ++sample) {
      const auto x = static_cast<float>(0.3 * std::sin(sample * 0.7));
      const auto u = static_cast<float>(double(x) + double(0.0001f));
      if (i == 0 && step.clears) {
        expected = {};
        ++clears;
      }
      const double wanted = expected.step(filterTypeAt(step.filter), u, 0.8f);
      EXPECT_EQ(effect.run(x), wanted) << "sample " << i;
    }
    EXPECT_EQ(effect.clears, clears);
  }
}

TEST(FilterSection, DirectClearKeepsTheType) {
  CountingAutoFilter effect;
  effect.setParameter(kFilter, 0.7f);
  effect.run(0.5f);
  ASSERT_EQ(effect.clears, 1);
  effect.clearFilterState();
  ASSERT_EQ(effect.clears, 2);
  EXPECT_EQ(effect.audioEngine().filterSection().type, kFuseFilter);
  EXPECT_EQ(effect.audioEngine().filterSection().filter<kFuseFilter>().low, 0);
  effect.run(0.5f);
  EXPECT_EQ(effect.clears, 2) << "the same type must not clear again";
}

// With silent input the filters see the constant offset and settle on it,
// each with its own output gain.
TEST(FilterSection, SilentInputSettles) {
  const struct {
    const char* what;
    float filter, cutoff, resonance;
    double settled, tolerance;
  } cases[] = {
      {"resonator, R 0", 0, 0.5f, 0, 0.0001, 1e-9},
      {"resonator, R 0.5", 0, 0.5f, 0.5f, 0.0001, 1e-9},
      {"resonator, R 1", 0, 0.5f, 1, 0.0001, 1e-9},
      {"fuse, R 0", 0.5f, 0.5f, 0, 0.0001, 1e-9},
      {"fuse, R 0.5", 0.5f, 0.5f, 0.5f, 0.0001 * (1 - 0.3 * 0.5), 1e-9},
      {"fuse, R 1", 0.5f, 0.5f, 1, 0.0001 * 0.7, 1e-9},
      {"ladder, R 0", 1, 0.5f, 0, 0.0001, 1e-9},
      {"ladder, c 0.5, R 0.5", 1, 0.5f, 0.5f, 7.97e-5, 0.005e-5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EngineRig rig;
    rig.plainFilter(c.filter, c.cutoff, c.resonance);
    float out = 0;
    for (int i = 0; i < 200000; ++i) out = rig.run(0);
    EXPECT_NEAR(out, c.settled, c.tolerance);
  }
}

// The fuse's damping from one step on zero state with u = 1 and c = 1
// (f = 0.29): the band value is f (2 - f q - f^2), so q follows from it.
double fuseDamping(float resonance) {
  FuseFilter fuse;
  fuse.step(1.0, 1.0, resonance);
  const double f = static_cast<float>(1.0 * double(0.28f) + double(0.01f));
  return (2 * f - f * f * f - fuse.band) / (f * f);
}

TEST(FuseFilter, Damping) {
  const struct {
    float resonance;
    double q;
  } cases[] = {
      {0, 2},
      {1, 0.02548},
      {0.5f, 2 * (1 - std::pow(0.5 * 0.95, 0.25))},
      {-0.5f, 2},  // a power term that is not a number leaves the damping at m
  };
  for (const auto& c : cases) EXPECT_NEAR(fuseDamping(c.resonance), c.q, 2e-5) << "Resonance " << c.resonance;
}

}  // namespace
