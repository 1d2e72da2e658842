// The block-structured engine against the chain's plain per-sample form,
// every output sample and every block's Cutoff write-back bit for bit: each
// filter type with each waveform, the parameters automated at random
// between blocks (switches, program changes, values in and out of range,
// hostile ones), trigger firings, both output modes, sample rate changes and
// block sizes from 1 to 4096.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/lanes.h"
#include "params/parameters.h"
#include "tests/engine/lane_builds.h"
#include "tests/engine/per_sample/per_sample_engine.h"
#include "tests/sample_bits.h"

namespace {

constexpr int kPrograms = 3;
constexpr int kBlocksPerCase = 400;
constexpr int kLongestBlock = 4096;

struct EngineUnderTest : FilterStateOwner {
  AudioEngine engine;
  void clearFilterState() override { engine.clearFilterState(); }
};

// The random draws of one case, the same on every platform.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : generator(seed) {}

  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(generator() % n); }
  bool chance(double p) { return below(1000000) < p * 1000000; }
  float unit() { return static_cast<float>(generator() >> 8) / 16777216.0f; }

  template <typename T, std::size_t N>
  T pick(const T (&values)[N]) {
    return values[below(N)];
  }

  // Mostly in range, with the bounds of the engine's classes, out-of-range
  // and hostile values now and then.
  float parameterValue() {
    static const float kEdges[] = {0, 1, 0.25f, 0.5f, 0.75f, std::nextafter(1.0f, 0.0f),
                                   std::nextafter(0.5f, 0.0f), std::nextafter(0.25f, 0.0f)};
    static const float kOutOfRange[] = {1.5f, -0.5f, 2, 1e7f, -1e7f, -0.0f};
    static const float kHostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
    const std::uint32_t kind = below(100);
    if (kind < 60) return unit();
    if (kind < 85) return pick(kEdges);
    if (kind < 95) return pick(kOutOfRange);
    return pick(kHostile);
  }

  int blockSize() {
    static const int kAroundChunks[] = {63, 64, 65, 127, 128, 129, 511, 512, 513};
    const std::uint32_t kind = below(100);
    if (kind < 30) return 1 + int(below(8));
    if (kind < 50) return pick(kAroundChunks);
    if (kind < 95) return 1 + int(below(700));
    return 1 + int(below(kLongestBlock));
  }

 private:
  std::mt19937 generator;
};

// Noise, silence, DC, bursts that fire the trigger, and now and then a
// sample that is not finite.
std::vector<float> blockInput(Draws& draws, int count) {
  static const float kLevels[] = {1e-3f, 0.1f, 0.5f, 1, 3};
  const float level = draws.pick(kLevels);
  const std::uint32_t shape = draws.below(4);
  std::vector<float> input(count);
  for (int i = 0; i < count; ++i) {
    switch (shape) {
      case 0:
        input[i] = level * (2 * draws.unit() - 1);
        break;
      case 1:
        input[i] = 0;
        break;
      case 2:
        input[i] = level;
        break;
      default:
        input[i] = (i / 37) % 3 ? 0.0f : level * (2 * draws.unit() - 1);
        break;
    }
  }
  if (draws.chance(0.02)) {
    static const float kNonFinite[] = {std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(), 3e38f};
    input[draws.below(count)] = draws.pick(kNonFinite);
  }
  return input;
}

// A filter value and an LFO type; the label only seeds the case's draws, the
// name comes from what the record makes of the two values.
struct Case {
  const char* seedLabel;
  float filter;
  float lfoType;
};

std::string caseName(const Case& c) {
  const LfoWaveform waveform = waveformAt(c.lfoType);
  std::string name = std::string(kFilterTypeNames[filterTypeAt(c.filter)]) + "_" +
                     (waveform == kNumWaveforms ? "NoWaveform" : kWaveformNames[waveform]);
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}

void PrintTo(const Case& c, std::ostream* out) { *out << caseName(c); }

class BlockEngine : public ::testing::TestWithParam<Case> {};

void runCase(const Case& c);

TEST_P(BlockEngine, EqualsThePerSampleChain) {
  inEachLaneBuild([] { runCase(GetParam()); });
}

void runCase(const Case& c) {
  std::uint32_t seed = 2166136261u;
  for (const char* n = c.seedLabel; *n; ++n) seed = (seed ^ std::uint8_t(*n)) * 16777619u;
  Draws draws(seed);
  AutoFilterProgram blockPrograms[kPrograms], plainPrograms[kPrograms];
  for (AutoFilterProgram& p : blockPrograms) {
    p.filter = c.filter;
    p.lfoType = c.lfoType;
    p.lfoFreq = draws.unit();
    p.detectVol = 0.3f * draws.unit();
  }
  for (int i = 0; i < kPrograms; ++i) plainPrograms[i] = blockPrograms[i];
  EngineUnderTest blocks;
  PerSampleEngine plain;
  float sampleRate = 44100;
  int current = 0;

  for (int block = 0; block < kBlocksPerCase; ++block) {
    const int changes = int(draws.below(4));
    for (int n = 0; n < changes; ++n) {
      const int index = int(draws.below(kNumParams));
      float value = draws.parameterValue();
      // Filter and Lfo-Type come back to the case's type half the time.
      if (index == kFilter && draws.chance(0.5)) value = c.filter;
      if (index == kLfoType && draws.chance(0.5)) value = c.lfoType;
      blockPrograms[current].*kParameters[index].field = value;
      plainPrograms[current].*kParameters[index].field = value;
    }
    if (draws.chance(0.05)) current = int(draws.below(kPrograms));
    static const float kRates[] = {22050, 44100, 48000, 96000, 192000};
    if (draws.chance(0.03)) sampleRate = draws.pick(kRates);

    const int count = draws.blockSize();
    const bool replacing = draws.chance(0.5);
    const std::vector<float> input = blockInput(draws, count);
    std::vector<float> blockOut0(count), plainOut0(count), blockOut1(count, 0.25f), plainOut1(count, 0.25f);
    for (int i = 0; i < count; ++i) blockOut0[i] = plainOut0[i] = 2 * draws.unit() - 1;

    blocks.engine.process(blockPrograms[current], BlockBuffers{input.data(), blockOut0.data(), blockOut1.data(), count},
                          replacing, sampleRate, blocks);
    plain.process(plainPrograms[current], BlockBuffers{input.data(), plainOut0.data(), plainOut1.data(), count},
                  replacing, sampleRate);

    SCOPED_TRACE(::testing::Message() << "block " << block << " of " << count << " samples, "
                                      << (replacing ? "replacing" : "accumulating"));
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(bitsOf(blockOut0[i]), bitsOf(plainOut0[i])) << "sample " << i << ": " << blockOut0[i] << " against "
                                                            << plainOut0[i];
      ASSERT_EQ(bitsOf(blockOut1[i]), bitsOf(plainOut1[i])) << "channel 1, sample " << i;
    }
    ASSERT_EQ(bitsOf(blockPrograms[current].cutoff), bitsOf(plainPrograms[current].cutoff)) << "the Cutoff left";
    ASSERT_EQ(bitsOf(blocks.engine.lfo().lfoPhase), bitsOf(plain.oscillator.lfoPhase));
    ASSERT_EQ(bitsOf(blocks.engine.lfo().lfoValue), bitsOf(plain.oscillator.lfoValue));
    ASSERT_EQ(bitsOf(blocks.engine.levelTrigger().releaseCounter), bitsOf(plain.trigger.releaseCounter));
    ASSERT_EQ(bitsOf(blocks.engine.glidedCutoff()), bitsOf(plain.glide.glidedCutoff));
    ASSERT_EQ(bitsOf(blocks.engine.wetSignal()), bitsOf(plain.wet));
  }
}

// A value stored while a block runs (here from inside it, where a change of
// filter type calls out) takes effect at the next block; with the LFO off
// the block leaves it in place, with the LFO on it writes its own over it.
TEST(BlockSnapshot, AStoreDuringTheBlockTakesEffectAtTheNext) {
  struct StoringOwner : FilterStateOwner {
    AudioEngine engine;
    AutoFilterProgram* program = nullptr;
    void clearFilterState() override {
      engine.clearFilterState();
      program->cutoff = 0.9f;
    }
  };
  for (const float lfoFreq : {0.0f, 0.5f}) {
    SCOPED_TRACE(::testing::Message() << "Lfo-Freq " << lfoFreq);
    StoringOwner owner;
    AutoFilterProgram program;
    owner.program = &program;
    program.lfoFreq = lfoFreq;
    program.cutoff = 0.2f;
    std::vector<float> input(100, 0.1f), out0(100), out1(100);
    owner.engine.process(program, BlockBuffers{input.data(), out0.data(), out1.data(), 100}, true, 44100, owner);
    if (lfoFreq > 0) {
      EXPECT_NE(program.cutoff, 0.9f) << "the LFO's value is written over it";
    } else {
      EXPECT_EQ(program.cutoff, 0.9f);
      EXPECT_EQ(owner.engine.glidedCutoff(), 0.2f) << "the block ran with the value at its start";
    }
  }
}

const Case kCases[] = {
    {"resonator_sine", 0, 0},      {"resonator_triangle", 0.3f, 0.25f}, {"resonator_saw", 0, 0.5f},
    {"resonator_rev_saw", 0, 0.75f}, {"resonator_square", 0.2f, 1},     {"resonator_none", 0, 1.5f},
    {"fuse_sine", 0.5f, 0.1f},     {"fuse_triangle", 0.7f, 0.25f},      {"fuse_saw", 0.5f, 0.6f},
    {"fuse_rev_saw", 0.9f, 0.75f},   {"fuse_square", 0.5f, 1},          {"fuse_none", 1.5f, 2},
    {"ladder_sine", 1, 0},         {"ladder_triangle", 1, 0.4f},        {"ladder_saw", 1, 0.5f},
    {"ladder_rev_saw", 1, 0.99f},    {"ladder_square", 1, 1},           {"ladder_none", 1, 1.5f},
};

// With the place in the table, as two values may name the same pair.
std::string testName(const ::testing::TestParamInfo<Case>& info) {
  return caseName(info.param) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(FilterAndWaveform, BlockEngine, ::testing::ValuesIn(kCases), testName);

}  // namespace
