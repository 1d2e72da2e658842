// The factory bank as a user gets it: built or installed beside the plug-in,
// loaded by the real library without a message, and every program audibly
// doing something of its own on a test signal.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>

#include "host/test_host.h"
#include "tests/bank/bank_fixtures.h"
#include "tests/plugin_path.h"
#include "tests/startup_guard.h"
#include "bank/bank_source.h"

namespace {

std::vector<BankEntry> factoryPrograms() {
  std::ifstream source(MORVEL_FACTORY_SOURCE);
  return parseBankSource(source);
}

// One effect of the built plug-in, closed when done.
class PluginEffect {
 public:
  PluginEffect() : library(pluginPath()), guard(library), handle(host.createEffect(library.entry())) {}
  ~PluginEffect() { handle.close(); }
  PluginEffect(const PluginEffect&) = delete;
  PluginEffect& operator=(const PluginEffect&) = delete;

  const EffectHandle& operator*() const { return handle; }
  const EffectHandle* operator->() const { return &handle; }
  bool valid() const { return handle.get() != nullptr; }

  std::string programName() const {
    char name[64] = {};
    handle.dispatch(effGetProgramName, 0, 0, name);
    return name;
  }

 private:
  PluginLibrary library;
  StartupGuard guard;
  TestHost host;
  EffectHandle handle;
};

TEST(FactoryBank, LoadsThroughThePluginWithoutAMessage) {
  const std::vector<BankEntry> programs = factoryPrograms();
#ifdef _WIN32
  PluginEffect effect;
  EXPECT_TRUE(StartupRecorder::messageBoxes().empty());
#else
  StderrCapture capture;
  PluginEffect effect;
  EXPECT_EQ(capture.finish(), "");
#endif
  ASSERT_TRUE(effect.valid());
  EXPECT_EQ(effect->dispatch(effGetProgram), 0);

  for (int i = 0; i < kNumPrograms; ++i) {
    SCOPED_TRACE("program " + std::to_string(i));
    effect->dispatch(effSetProgram, 0, i);
    const bool fromBank = std::size_t(i) < programs.size();
    EXPECT_EQ(effect.programName(), fromBank ? programs[std::size_t(i)].name : "Init " + std::to_string(i + 1));
    const BankEntry expected = fromBank ? programs[std::size_t(i)] : defaultBankEntry("Init");
    // The source gives stepped parameters at their steps, so they read back unchanged.
    for (int k = 0; k < kNumParams; ++k) EXPECT_EQ(effect->getParameter(k), expected.values[std::size_t(k)]) << k;
  }
}

TEST(FactoryBank, HasEnoughDistinctPrograms) {
  const std::vector<BankEntry> programs = factoryPrograms();
  EXPECT_GE(programs.size(), 32u);
  for (std::size_t a = 0; a < programs.size(); ++a)
    for (std::size_t b = a + 1; b < programs.size(); ++b)
      EXPECT_NE(programs[a].values, programs[b].values) << programs[a].name << " and " << programs[b].name;
}

constexpr float kSampleRate = 44100;
constexpr int kSeconds = 3;
constexpr int kBlock = 512;

// Two sawtooth notes under a drum hit every 0.375 s: sustained harmonics for
// the sweeps, transients for the level trigger.
std::vector<float> testSignal() {
  std::vector<float> signal(std::size_t(kSampleRate) * kSeconds);
  std::uint32_t noise = 1;
  const int beat = int(kSampleRate * 0.375f);
  for (std::size_t n = 0; n < signal.size(); ++n) {
    const double t = double(n) / kSampleRate;
    const double saws = 0.15 * (std::fmod(t * 110, 1.0) * 2 - 1) + 0.15 * (std::fmod(t * 164.8, 1.0) * 2 - 1);
    noise = noise * 1664525u + 1013904223u;
    const double white = double(noise >> 8) / double(1u << 24) * 2 - 1;
    const double sinceHit = double(int(n) % beat) / kSampleRate;
    const double hit = std::exp(-sinceHit / 0.03) * (0.5 * std::sin(2 * std::numbers::pi * 60 * sinceHit) + 0.3 * white);
    signal[n] = float(saws + hit);
  }
  return signal;
}

// The program's output on the test signal, from a fresh effect; program -1
// renders the default program's values.
std::vector<float> render(int program, const std::vector<float>& input) {
  PluginEffect effect;
  if (!effect.valid()) return {};
  effect->dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
  effect->dispatch(effSetProgram, 0, program < 0 ? 0 : program);
  if (program < 0)
    for (int k = 0; k < kNumParams; ++k) effect->setParameter(k, defaultBankEntry("Init").values[std::size_t(k)]);
  std::vector<float> output(input.size()), silent(kBlock);
  for (std::size_t start = 0; start < input.size(); start += kBlock) {
    float* in[2] = {const_cast<float*>(input.data() + start), const_cast<float*>(input.data() + start)};
    float* out[2] = {output.data() + start, silent.data()};
    effect->processReplacing(in, out, VstInt32(std::min<std::size_t>(kBlock, input.size() - start)));
  }
  return output;
}

double rms(const std::vector<float>& a, const std::vector<float>* minus = nullptr) {
  double sum = 0;
  for (std::size_t n = 0; n < a.size(); ++n) {
    const double d = double(a[n]) - (minus ? double((*minus)[n]) : 0.0);
    sum += d * d;
  }
  return std::sqrt(sum / double(a.size()));
}

TEST(FactoryBank, EveryProgramSoundsAndDiffersFromInit) {
  const std::vector<BankEntry> programs = factoryPrograms();
  const std::vector<float> input = testSignal();
  const std::vector<float> init = render(-1, input);
  ASSERT_FALSE(init.empty());
  const double initLevel = rms(init);
  ASSERT_GT(initLevel, 0.01);

  for (std::size_t i = 0; i < programs.size(); ++i) {
    SCOPED_TRACE(programs[i].name);
    const std::vector<float> output = render(int(i), input);
    ASSERT_EQ(output.size(), input.size());
    for (float sample : output) ASSERT_TRUE(std::isfinite(sample));
    EXPECT_GT(rms(output), 0.01) << "silent";  // -40 dB
    // At least -20 dB of difference to Init is plainly audible.
    EXPECT_GT(rms(output, &init) / initLevel, 0.1) << "sounds like Init";
  }
}

}  // namespace
