// What hosts and careless users really do, each against a twin that runs
// the same blocks the ordinary way: an LFO stopped right after a hostile
// rate (only Lfo-Freq set back, so nothing else replaces the Cutoff it
// left), a Mix that is not finite for many blocks, one buffer handed for
// both outputs (and for the input too), and an audio thread that runs with
// flush-to-zero, denormals-are-zero or another rounding.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "block_runner.h"
#include "checks.h"
#include "instance.h"
#include "params.h"
#include "tests/host_float_flags.h"

namespace {

constexpr int kBlock = 512;
constexpr int kBlocksAfter = 200;
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A sweeping program in 0..1: Detect-Vol 0.5 under noise of 0.3, so the
// trigger fires only at the loud samples.
constexpr float kProgram[kEffectParameters] = {0.5f, 0, 0.25f, 0.8f, 1, 0.1f, 0.9f, 0.5f, 0.6f,
                                               1,    0, 0.5f,  0,    0.5f, 0.5f, 0, 0.5f, 0.8f};

struct Setting {
  int index;
  float value;
};

void writeProgram(const EffectHandle& effect) {
  for (int index = 0; index < kEffectParameters; ++index) effect.setParameter(index, kProgram[index]);
}

// One block of replacing output for a given input, with separate buffers
// or with the output buffers aliased as asked.
enum class Buffers { kSeparate, kBothOutputsOne, kAllOne };

std::vector<float> processBlock(const EffectHandle& effect, const std::vector<float>& input, Buffers buffers,
                                bool replacing = true) {
  std::vector<float> in = input, out0(input.size(), 0.25f), out1(input.size(), 0.5f), in1(input.size(), 0);
  float* inputs[] = {in.data(), in1.data()};
  float* outputs[] = {out0.data(), out1.data()};
  if (buffers == Buffers::kBothOutputsOne) outputs[1] = out0.data();
  if (buffers == Buffers::kAllOne) outputs[0] = outputs[1] = in.data();
  const auto count = static_cast<VstInt32>(input.size());
  replacing ? effect.processReplacing(inputs, outputs, count) : effect.process(inputs, outputs, count);
  return buffers == Buffers::kAllOne ? in : out0;
}

std::vector<float> noiseBlock(Rng& rng) {
  std::vector<float> block(kBlock);
  for (int n = 0; n < kBlock; ++n) block[std::size_t(n)] = n % 128 == 0 ? 0.9f : rng.uniform(-0.3f, 0.3f);
  return block;
}

float peakOf(const std::vector<float>& block) {
  float peak = 0;
  for (float sample : block) peak = std::fmax(peak, std::fabs(sample));
  return peak;
}

long long nonFinite(const std::vector<float>& block) {
  long long count = 0;
  for (float sample : block) count += !std::isfinite(sample);
  return count;
}

long long differing(const std::vector<float>& a, const std::vector<float>& b) {
  long long count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += !sameBits(&a[i], &b[i], 1);
  return count;
}

bool cutoffInRange(const EffectHandle& effect) {
  const float cutoff = effect.getParameter(kCutoffIndex);
  return cutoff >= 0 && cutoff <= 1;
}

// Each waveform at each hostile Lfo-Freq for one block, then Lfo-Freq 0
// alone: the Cutoff read back stays finite and in range, and the filter
// keeps sounding as a twin set to that Cutoff from the start does (with Mix
// at 1, so that the dry input does not hide a silent filter): a block below
// half the twin's peak counts as silent.
void lfoStoppedAfterHostileRate(const Context& context, CheckReport& report) {
  const float waveforms[] = {0, 0.25f, 0.5f, 0.75f, 1};
  Rng rng = checkRng(context.seed, 401);
  for (float waveform : waveforms)
    for (float hostile : {kInf, -kInf, kNaN, 1e30f, -1e30f}) {
      Instance instance(context.entry);
      if (!instance.ok()) return report.fail("the entry point gave no effect");
      instance.start(44100, kBlock);
      const EffectHandle& effect = instance.effect();
      writeProgram(effect);
      effect.setParameter(kLfoTypeIndex, waveform);
      effect.setParameter(kMixIndex, 1);  // the filter alone is heard
      for (int block = 0; block < 3; ++block) processBlock(effect, noiseBlock(rng), Buffers::kSeparate);
      effect.setParameter(kLfoFreqIndex, hostile);
      processBlock(effect, noiseBlock(rng), Buffers::kSeparate);
      effect.setParameter(kLfoFreqIndex, 0);
      Instance twin(context.entry);
      if (!twin.ok()) return report.fail("the entry point gave no effect");
      twin.start(44100, kBlock);
      writeProgram(twin.effect());
      const float left = effect.getParameter(kCutoffIndex);
      const Setting twinSettings[] = {{kLfoTypeIndex, waveform}, {kMixIndex, 1}, {kLfoFreqIndex, 0},
                                      {kCutoffIndex, std::isfinite(left) ? left : kProgram[kCutoffIndex]}};
      for (const Setting& s : twinSettings) twin.effect().setParameter(s.index, s.value);
      long long silent = 0, outOfRange = 0, notFinite = 0;
      for (int block = 0; block < kBlocksAfter; ++block) {
        const std::vector<float> input = noiseBlock(rng);
        const std::vector<float> out = processBlock(effect, input, Buffers::kSeparate);
        notFinite += nonFinite(out);
        silent += !(peakOf(out) >= 0.5f * peakOf(processBlock(twin.effect(), input, Buffers::kSeparate)));
        outOfRange += !cutoffInRange(effect);
      }
      report.add("LFO stopped after a hostile Lfo-Freq: cases");
      report.add("LFO stopped after a hostile Lfo-Freq: silent blocks after", silent);
      report.add("LFO stopped after a hostile Lfo-Freq: blocks with the Cutoff read back not in 0..1", outOfRange);
      report.add("LFO stopped after a hostile Lfo-Freq: non-finite samples after", notFinite);
      if (silent || outOfRange || notFinite)
        report.fail(format("Lfo-Type %g, Lfo-Freq %g for one block, then 0: of %d blocks, %lld silent, %lld with "
                           "the Cutoff out of 0..1, %lld non-finite samples",
                           double(waveform), double(hostile), kBlocksAfter, silent, outOfRange, notFinite));
    }
}

// Mix held at a value that is not finite, in both modes: finite output,
// the same as a twin that kept the last finite Mix.
void mixNotFinite(const Context& context, CheckReport& report) {
  Rng rng = checkRng(context.seed, 402);
  for (float hostile : {kNaN, kInf, -kInf})
    for (const bool replacing : {true, false}) {
      Instance instance(context.entry), twin(context.entry);
      if (!instance.ok() || !twin.ok()) return report.fail("the entry point gave no effect");
      for (Instance* i : {&instance, &twin}) {
        i->start(44100, kBlock);
        writeProgram(i->effect());
      }
      const std::vector<float> first = noiseBlock(rng);
      processBlock(instance.effect(), first, Buffers::kSeparate, replacing);
      processBlock(twin.effect(), first, Buffers::kSeparate, replacing);
      instance.effect().setParameter(kMixIndex, hostile);
      long long notFinite = 0, unlike = 0;
      for (int block = 0; block < 20; ++block) {
        const std::vector<float> input = noiseBlock(rng);
        const std::vector<float> out = processBlock(instance.effect(), input, Buffers::kSeparate, replacing);
        notFinite += nonFinite(out);
        unlike += differing(out, processBlock(twin.effect(), input, Buffers::kSeparate, replacing));
      }
      report.add("Mix not finite: cases");
      report.add("Mix not finite: non-finite samples", notFinite);
      report.add("Mix not finite: samples unlike the twin with the last finite Mix", unlike);
      if (notFinite || unlike)
        report.fail(format("Mix %g for 20 blocks, %s: %lld non-finite samples, %lld unlike the last finite Mix",
                           double(hostile), replacing ? "replacing" : "accumulating", notFinite, unlike));
    }
}

// One buffer for both outputs, and one for the input and both outputs.
void aliasedOutputs(const Context& context, CheckReport& report) {
  Rng rng = checkRng(context.seed, 403);
  for (const Buffers buffers : {Buffers::kBothOutputsOne, Buffers::kAllOne}) {
    Instance instance(context.entry), twin(context.entry);
    if (!instance.ok() || !twin.ok()) return report.fail("the entry point gave no effect");
    for (Instance* i : {&instance, &twin}) {
      i->start(44100, kBlock);
      writeProgram(i->effect());
    }
    long long unlike = 0;
    for (int block = 0; block < 20; ++block) {
      const std::vector<float> input = noiseBlock(rng);
      unlike += differing(processBlock(instance.effect(), input, buffers),
                          processBlock(twin.effect(), input, Buffers::kSeparate));
    }
    const char* what = buffers == Buffers::kAllOne ? "input and both outputs one buffer" : "both outputs one buffer";
    report.add(format("%s: samples of channel 0 unlike separate buffers", what), unlike);
    if (unlike) report.fail(format("%s: %lld samples of channel 0 unlike separate buffers", what, unlike));
  }
}

// Subnormal input now and then, which only the trigger tells from silence,
// under each set of host flags around every call.
void hostFlags(const Context& context, CheckReport& report) {
  Rng rng = checkRng(context.seed, 404);
  for (const HostFloatFlags& flags : hostFloatFlags()) {
    Instance instance(context.entry), twin(context.entry);
    if (!instance.ok() || !twin.ok()) return report.fail("the entry point gave no effect");
    for (Instance* i : {&instance, &twin}) {
      i->start(44100, kBlock);
      writeProgram(i->effect());
      i->effect().setParameter(kDetectVolIndex, 0);
    }
    long long unlike = 0, lost = 0;
    for (int block = 0; block < 40; ++block) {
      std::vector<float> input = noiseBlock(rng);
      if (block % 2)
        for (float& x : input) x = std::numeric_limits<float>::denorm_min() * float(1 + rng.below(100));
      const bool replacing = block % 4 < 2;
      std::vector<float> out;
      {
        const HostFloatFlagsScope scope(flags);
        out = processBlock(instance.effect(), input, Buffers::kSeparate, replacing);
        lost += !scope.kept();
      }
      unlike += differing(out, processBlock(twin.effect(), input, Buffers::kSeparate, replacing));
    }
    report.add(format("host flags %s: samples unlike default flags", flags.name.c_str()), unlike);
    report.add(format("host flags %s: calls that returned other flags", flags.name.c_str()), lost);
    if (unlike || lost)
      report.fail(format("host flags %s: %lld samples unlike default flags, %lld calls returned other flags",
                         flags.name.c_str(), unlike, lost));
  }
}

}  // namespace

void checkHosts(const Context& context, CheckReport& report) {
  lfoStoppedAfterHostileRate(context, report);
  mixNotFinite(context, report);
  aliasedOutputs(context, report);
  hostFlags(context, report);
}
