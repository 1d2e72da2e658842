// Audio under every condition a host creates: block sizes from 0 to 4096 and
// random sequences of them, the common sample rates, both processing modes,
// separate and in-place buffers, inputs from silence to NaN, and a sweep of
// filter types, stage combinations, Resonance and Mix. Two instances fed the
// same run, one in place and one with separate buffers, must agree bit for
// bit. Then fixed signals at levels from 1e-30 to 1e30, which must give
// finite output however far they overdrive the filters; hostile parameter
// values and the samples the effect needs to recover from them; and sample
// rates no host means, after which the trigger must count as before.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "block_runner.h"
#include "checks.h"
#include "instance.h"
#include "params.h"
#include "tests/trigger_probe.h"

namespace {

const float kSampleRates[] = {22050, 44100, 48000, 88200, 96000, 192000};
// A schedule is a fixed block size, or -1 for a random sequence of sizes.
const int kSchedules[] = {0, 1, 2, 7, 31, 64, 511, 4096, -1};
constexpr int kZeroBlocks = 8;

// Two instances driven alike, one per buffer layout, and a third that
// accumulates onto zeros, where the wet signal reaches the output alone.
class Twins {
 public:
  Twins(const Context& context, float sampleRate)
      : separate(context.entry), inPlace(context.entry), ontoZeros(context.entry) {
    if (!ok()) return;
    for (Instance* instance : {&separate, &inPlace, &ontoZeros}) instance->start(sampleRate, 512);
    separateRunner = std::make_unique<BlockRunner>(separate.effect(), Layout::kSeparate, context.probe);
    inPlaceRunner = std::make_unique<BlockRunner>(inPlace.effect(), Layout::kInPlace, context.probe);
    ontoZerosRunner =
        std::make_unique<BlockRunner>(ontoZeros.effect(), Layout::kSeparate, context.probe, Held::kZero);
  }

  bool ok() const { return separate.ok() && inPlace.ok() && ontoZeros.ok(); }

  void setParameter(int index, float value) {
    for (Instance* instance : {&separate, &inPlace, &ontoZeros}) instance->effect().setParameter(index, value);
  }

  void writeProgram(Rng& rng) {
    for (int index = 0; index < kEffectParameters; ++index) setParameter(index, inRangeValue(rng, index));
  }

  void run(Mode mode, int count, SignalSource& a, SignalSource& b, SignalSource& c, CheckReport& report,
           const std::string& label) {
    separateRunner->run(mode, count, &a, true, report, label);
    inPlaceRunner->run(mode, count, &b, true, report, label);
    ontoZerosRunner->run(mode, count, &c, true, report, label + ", accumulating onto zeros");
    if (!sameBits(separateRunner->output(), inPlaceRunner->output(), count)) {
      report.fail(label + format(", %s, block of %d: in-place output differs from separate buffers", modeName(mode),
                                 count));
    }
  }

 private:
  Instance separate, inPlace, ontoZeros;
  std::unique_ptr<BlockRunner> separateRunner, inPlaceRunner, ontoZerosRunner;
};

// One case: the twins run samplesPerCase samples of the input in blocks of
// the schedule's size.
void runCase(Twins& twins, Mode mode, int schedule, InputKind kind, float sampleRate, int samplesPerCase, Rng& rng,
             CheckReport& report, const std::string& prefix = "") {
  const Rng sourceRng = rng.fork(7);
  SignalSource a(kind, sourceRng, sampleRate), b(kind, sourceRng, sampleRate), c(kind, sourceRng, sampleRate);
  const std::string label = prefix + format("%s at %g Hz, %s", inputName(kind), double(sampleRate),
                                   schedule < 0 ? "random block sizes" : format("blocks of %d", schedule).c_str());
  if (schedule == 0) {
    for (int block = 0; block < kZeroBlocks; ++block) twins.run(mode, 0, a, b, c, report, label);
    return;
  }
  for (int done = 0; done < samplesPerCase;) {
    const int count = schedule > 0 ? schedule : randomBlockSize(rng);
    twins.run(mode, count, a, b, c, report, label);
    done += count > 0 ? count : 1;
  }
  report.add("cases");
}

void ratesSizesAndInputs(const Context& context, CheckReport& report) {
  Rng rng = checkRng(context.seed, 300);
  const int samplesPerCase = context.quick ? 512 : 4096;
  for (float sampleRate : kSampleRates)
    for (Mode mode : {Mode::kReplacing, Mode::kAccumulating}) {
      Twins twins(context, sampleRate);
      if (!twins.ok()) {
        report.fail("the entry point gave no effect");
        return;
      }
      report.add("instances", 3);
      for (int k = 0; k < kInputKinds; ++k)
        for (int schedule : kSchedules) {
          twins.writeProgram(rng);
          runCase(twins, mode, schedule, static_cast<InputKind>(k), sampleRate, samplesPerCase, rng, report);
        }
    }
}

// Filter types, stage combinations, Resonance, Mix and the cutoff's motion,
// each combination on an input of its own; the other parameters at random.
void parameterSweep(const Context& context, CheckReport& report) {
  static const float kFilters[] = {0.2f, 0.74f, 1.0f};
  static const float kResonances[] = {0, 0.5f, 0.9f, 1};
  static const float kMixes[] = {0, 0.5f, 1};
  Rng rng = checkRng(context.seed, 301);
  const int samplesPerCase = context.quick ? 256 : 2048;
  int caseNumber = 0;
  for (Mode mode : {Mode::kReplacing, Mode::kAccumulating}) {
    Twins twins(context, 44100);
    if (!twins.ok()) return report.fail("the entry point gave no effect");
    report.add("instances", 3);
    for (float filter : kFilters)
      for (int stages = 0; stages < 8; ++stages)
        for (float resonance : kResonances)
          for (float mix : kMixes)
            for (int motion = 0; motion < 3; ++motion) {
              twins.writeProgram(rng);
              twins.setParameter(kFilterIndex, filter);
              twins.setParameter(kRedOnIndex, (stages & 1) ? 1.0f : 0.0f);
              twins.setParameter(kEqOnIndex, (stages & 2) ? 1.0f : 0.0f);
              twins.setParameter(kIntOnIndex, (stages & 4) ? 1.0f : 0.0f);
              twins.setParameter(kResonanceIndex, resonance);
              twins.setParameter(kMixIndex, mix);
              twins.setParameter(kLfoFreqIndex, motion == 2 ? 1.0f : 0.0f);
              if (motion < 2) twins.setParameter(kCutoffIndex, motion == 0 ? 0.0f : 1.0f);
              const auto kind = static_cast<InputKind>(caseNumber++ % kInputKinds);
              const std::string label =
                  format("filter %g, stages %d%d%d, resonance %g, mix %g, %s", double(filter), stages & 1,
                         (stages >> 1) & 1, (stages >> 2) & 1, double(resonance), double(mix),
                         motion == 2 ? "LFO at full rate" : (motion == 0 ? "cutoff 0" : "cutoff 1")) + "; ";
              runCase(twins, mode, -1, kind, 44100, samplesPerCase, rng, report, label);
            }
  }
}
// the sum first.
class SingleRun {
 public:
  explicit SingleRun(int capacity) : input(capacity), output(capacity), spare(capacity) {}

  float* in() { return input.data(); }
  const float* process(const EffectHandle& effect, Mode mode, int offset, int count) {
    float* inputs[] = {input.data() + offset, spare.data()};
    float* outputs[] = {output.data() + offset, spare.data()};
    if (mode == Mode::kReplacing) {
      effect.processReplacing(inputs, outputs, count);
    } else {
      std::copy_n(input.begin() + offset, count, output.begin() + offset);
      effect.process(inputs, outputs, count);
    }
    return output.data() + offset;
  }

 private:
  std::vector<float> input, output, spare;
};

struct Setting {
  int index;
  float value;
};

struct Corner {
  std::string name;
  std::vector<Setting> settings;
};

// Cutoff and Resonance at 0, 0.5 and 1, and four corners with the LFO or
// the other stages running.
std::vector<Corner> sweepCorners() {
  std::vector<Corner> corners;
  for (float cutoff : {0.0f, 0.5f, 1.0f})
    for (float resonance : {0.0f, 0.5f, 1.0f})
      corners.push_back({format("cutoff %g, resonance %g", double(cutoff), double(resonance)),
                         {{kCutoffIndex, cutoff}, {kResonanceIndex, resonance}}});
  corners.push_back({"LFO triangle at full rate over 0..1, resonance 1",
                     {{kLfoTypeIndex, 0.25f}, {kLfoFreqIndex, 1}, {kMaxFreqIndex, 1}, {kResonanceIndex, 1}}});
  corners.push_back({"reducer holding 33 samples, cutoff 1, resonance 1",
                     {{kRedOnIndex, 1}, {kRedIndex, 1}, {kRedAmountIndex, 1}, {kCutoffIndex, 1},
                      {kResonanceIndex, 1}}});
  corners.push_back({"smoothing at Interpol 1, cutoff 1, resonance 1",
                     {{kIntOnIndex, 1}, {kInterpolIndex, 1}, {kCutoffIndex, 1}, {kResonanceIndex, 1}}});
  corners.push_back({"reducer and smoothing, cutoff 0.5, resonance 1, mix 0.5",
                     {{kRedOnIndex, 1}, {kRedIndex, 0.5f}, {kRedAmountIndex, 0.5f}, {kIntOnIndex, 1},
                      {kInterpolIndex, 1}, {kCutoffIndex, 0.5f}, {kResonanceIndex, 1}, {kMixIndex, 0.5f}}});
  return corners;
}

struct SweepCase {
  const char* filterName;
  float filter;
  const Corner* corner;
  bool eqOn;
  Shape shape;
};

struct SweepTally {
  long long levels = 0, levelsWithNonFinite = 0, nonFiniteSamples = 0;
};

void writeSweepParameters(const EffectHandle& effect, const SweepCase& c) {
  for (int index = 0; index < kEffectParameters; ++index) effect.setParameter(index, 0.0f);
  effect.setParameter(kFilterIndex, c.filter);
  effect.setParameter(kMixIndex, 1.0f);
  effect.setParameter(kEqOnIndex, c.eqOn ? 1.0f : 0.0f);
  effect.setParameter(kEqFreqIndex, 0.5f);
  for (const Setting& s : c.corner->settings) effect.setParameter(s.index, s.value);
}

// The non-finite output samples of one level, wherever they fall: the first
// half of the samples replacing, the second accumulating.
int nonFiniteAtLevel(const EffectHandle& effect, const SweepCase& c, float level, SingleRun& run, int samples,
                     Rng& rng, CheckReport& report) {
  for (int n = 0; n < samples; ++n) run.in()[n] = shapeSample(c.shape, n, level, 44100, rng);
  int bad = 0, first = -1;
  const int half = samples / 2;
  for (Mode mode : {Mode::kReplacing, Mode::kAccumulating}) {
    const int offset = mode == Mode::kReplacing ? 0 : half;
    const int count = mode == Mode::kReplacing ? half : samples - half;
    const float* out = run.process(effect, mode, offset, count);
    for (int n = 0; n < count; ++n)
      if (!std::isfinite(out[n])) {
        if (first < 0) first = offset + n;
        ++bad;
      }
  }
  if (bad > 0)
    report.fail(format("%s, %s, EQ %s, %s at %g: %d of %d output samples not finite, the first at sample %d",
                       c.filterName, c.corner->name.c_str(), c.eqOn ? "on" : "off", shapeName(c.shape),
                       double(level), bad, samples, first));
  return bad;
}

// One instance per case, every parameter 0 but the case's, the wet signal
// alone, the levels one after another from the smallest, as a gain turned up.
void sweepLevels(const Context& context, const SweepCase& c, int samples, Rng& rng, SweepTally& tally,
                 CheckReport& report) {
  static const float kLevels[] = {1e-30f, 1e-20f, 1e-10f, 1e-5f, 0.001f, 0.1f, 0.5f, 1,    2,
                                  6.66f,  13,     68.67f, 100,   1000,   1e5f,  1e10f, 1e20f, 1e30f};
  Instance instance(context.entry);
  if (!instance.ok()) return report.fail("the entry point gave no effect");
  instance.start(44100, samples);
  writeSweepParameters(instance.effect(), c);
  SingleRun run(samples);
  for (float level : kLevels) {
    const int bad = nonFiniteAtLevel(instance.effect(), c, level, run, samples, rng, report);
    ++tally.levels;
    tally.levelsWithNonFinite += bad > 0;
    tally.nonFiniteSamples += bad;
    report.add("level sweep samples", samples);
  }
}

// Every filter, corner, EQ setting and shape at every level from far below
// to far beyond full scale: finite input and parameters, so every output
// sample must be finite.
void levelSweep(const Context& context, CheckReport& report) {
  static const struct {
    const char* name;
    float filter;
  } kTypes[] = {{"resonator", 0.0f}, {"fuse", 0.5f}, {"ladder", 1.0f}};
  const int samples = context.quick ? 256 : 4096;
  const std::vector<Corner> corners = sweepCorners();
  Rng rng = checkRng(context.seed, 302);
  for (const auto& type : kTypes) {
    SweepTally tally;
    for (const Corner& corner : corners)
      for (bool eqOn : {false, true})
        for (int shape = 0; shape < kShapes; ++shape)
          sweepLevels(context, {type.name, type.filter, &corner, eqOn, static_cast<Shape>(shape)}, samples, rng,
                      tally, report);
    report.set(format("level sweep, %s: cases with non-finite output, of %lld", type.name, tally.levels),
               tally.levelsWithNonFinite);
    report.set(format("level sweep, %s: non-finite output samples", type.name), tally.nonFiniteSamples);
  }
}

// Two programs in 0..1. Detect-Rel 0 re-arms the trigger after one quiet
// sample; Red 0 captures at every sample, so a hold that has recovered is in
// step with any other.
constexpr float kSweepingProgram[kEffectParameters] = {0.5f, 0,    0.25f, 1,    1, 0.1f, 0.9f, 0.5f, 0.6f,
                                                       1,    0,    0.5f,  0,    0.5f, 0.5f, 0, 0.5f, 0.8f};
constexpr float kStillProgram[kEffectParameters] = {0.5f, 0, 0.25f, 0,    1, 0.1f, 0.9f, 0.3f, 0.6f,
                                                    1,    0, 0.5f,  0,    0.5f, 0.5f, 0, 0.5f, 0.8f};

constexpr int kRecoveryBlock = 512;
constexpr int kReturnSamples = 1024;
constexpr int kFiringAfterReturn = 600;  // later than one block: recovery must not wait for it
constexpr int kFilterChangeAfterReturn = 650;

void writeProgram(const EffectHandle& effect, const float* program) {
  for (int index = 0; index < kEffectParameters; ++index) effect.setParameter(index, program[index]);
}

// Quiet noise under Detect-Vol 0.5, and a loud sample that fires the trigger.
float recoveryInput(Rng& rng, bool loud) { return loud ? 0.9f : rng.uniform(-0.3f, 0.3f); }

struct Recovery {
  int samples = 0;        // after valid values return, until output finite and Cutoff in 0..1 for good
  int unlikeTwinAt = -1;  // after the firing and a filter change, the first sample unlike the twin's
};

// The hostile value in one of two twins for a block while the trigger fires
// and the LFO runs, then valid values again. From then on a sample at a time,
// reading the swept Cutoff back after each; the twin never saw the value.
Recovery hostileCase(const Context& context, const float* program, int index, float value, Rng& rng) {
  Instance hostile(context.entry), twin(context.entry);
  Recovery recovery;
  if (!hostile.ok() || !twin.ok()) return recovery;
  hostile.start(44100, kRecoveryBlock);
  twin.start(44100, kRecoveryBlock);
  writeProgram(hostile.effect(), program);
  writeProgram(twin.effect(), program);
  SingleRun a(kRecoveryBlock), b(kRecoveryBlock);
  for (int block = 0; block < 3; ++block) {
    if (block == 1) hostile.effect().setParameter(index, value);
    for (int n = 0; n < kRecoveryBlock; ++n) a.in()[n] = b.in()[n] = recoveryInput(rng, n % 64 == 0);
    a.process(hostile.effect(), Mode::kReplacing, 0, kRecoveryBlock);
    b.process(twin.effect(), Mode::kReplacing, 0, kRecoveryBlock);
  }
  writeProgram(hostile.effect(), program);
  for (int n = 0; n < kReturnSamples; ++n) {
    if (n == kFilterChangeAfterReturn)
      for (const Instance* instance : {&hostile, &twin}) instance->effect().setParameter(kFilterIndex, 0.7f);
    a.in()[0] = b.in()[0] = recoveryInput(rng, n == kFiringAfterReturn);
    const float out = *a.process(hostile.effect(), Mode::kReplacing, 0, 1);
    const float expected = *b.process(twin.effect(), Mode::kReplacing, 0, 1);
    const float cutoff = hostile.effect().getParameter(kCutoffIndex);
    if (!std::isfinite(out) || !(cutoff >= 0 && cutoff <= 1)) recovery.samples = n + 1;
    if (n >= kFilterChangeAfterReturn && recovery.unlikeTwinAt < 0 && !sameBits(&out, &expected, 1))
      recovery.unlikeTwinAt = n;
  }
  return recovery;
}

// Each parameter at each hostile value, under a sweeping and a still
// program: once every parameter holds its valid value again, the output is
// finite and the Cutoff in range within one block, and after the next firing
// and a filter change the output is the twin's, bit for bit: the trigger
// fires, the LFO sweeps, the glide follows and the reducer holds as before.
void hostileValues(const Context& context, CheckReport& report) {
  static const struct {
    const char* name;
    const float* values;
  } kPrograms[] = {{"sweeping", kSweepingProgram}, {"still", kStillProgram}};
  Rng rng = checkRng(context.seed, 303);
  Instance namer(context.entry);
  if (!namer.ok()) return report.fail("the entry point gave no effect");
  for (const auto& program : kPrograms)
    for (int index = 0; index < kEffectParameters; ++index)
      for (float value : kHostileValues) {
        const Recovery recovery = hostileCase(context, program.values, index, value, rng);
        const std::string what =
            format("%s program, %s = %g", program.name, parameterName(namer.effect(), index).c_str(), double(value));
        report.add("hostile value cases");
        report.raise("most samples to recovery after valid values return (output finite, Cutoff in 0..1)",
                     recovery.samples);
        if (recovery.samples > kRecoveryBlock)
          report.fail(what + format(": not recovered %d samples after valid values returned", recovery.samples));
        if (recovery.unlikeTwinAt >= 0) {
          report.add("hostile value cases unlike a twin after a firing and a filter change");
          report.fail(what + format(": sample %d after valid values returned differs from a twin that never saw "
                                    "the value (after a firing and a filter change)",
                                    recovery.unlikeTwinAt));
        }
      }
  report.add("hostile value cases unlike a twin after a firing and a filter change", 0);
}

constexpr TriggerProbe::Indices kProbeIndices{kDetectVolIndex, kDetectRelIndex, kLfoTypeIndex, kLfoFreqIndex,
                                              kMinFreqIndex,   kMaxFreqIndex,   kCutoffIndex};

// A rate no host means (not a number, infinite, 0, negative, beyond what the
// release count can count down) while the trigger fires, then 44100 Hz: the
// trigger re-arms after the count 44100 Hz gives. And every rate a host can
// mean counts its own release.
void sampleRates(const Context& context, CheckReport& report) {
  const float inf = std::numeric_limits<float>::infinity();
  const float odd[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.0f, -1.0f, 1e9f, 4194304.0f};
  const float usual[] = {8000, 22050, 48000, 96000, 192000, 384000, 768000};
  for (float rate : odd) {
    Instance instance(context.entry);
    if (!instance.ok()) return report.fail("the entry point gave no effect");
    instance.start(44100, 512);
    TriggerProbe probe(instance.effect(), kProbeIndices);
    instance.effect().dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    probe.quietSamplesToRearm();  // fires under the odd rate
    instance.effect().dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    const int quiet = probe.quietSamplesToRearm();
    report.add("odd sample rates tried");
    const std::string figure = format("quiet samples to re-arm after an odd rate, then 44100 Hz (%d expected)",
                                      TriggerProbe::expectedAt(44100));
    report.raise("most " + figure, quiet);
    report.lowest("fewest " + figure, quiet);
    if (quiet != TriggerProbe::expectedAt(44100))
      report.fail(format("setSampleRate(%g) while the trigger fired, then 44100 Hz: the trigger re-armed after %d "
                         "quiet samples, not %d",
                         double(rate), quiet, TriggerProbe::expectedAt(44100)));
  }
  for (float rate : usual) {
    Instance instance(context.entry);
    if (!instance.ok()) return report.fail("the entry point gave no effect");
    instance.start(rate, 512);
    TriggerProbe probe(instance.effect(), kProbeIndices);
    const int quiet = probe.quietSamplesToRearm();
    report.add("usual sample rates tried");
    if (quiet != TriggerProbe::expectedAt(rate))
      report.fail(format("at %g Hz the trigger re-armed after %d quiet samples, not %d", double(rate), quiet,
                         TriggerProbe::expectedAt(rate)));
  }
}

}  // namespace

void checkAudio(const Context& context, CheckReport& report) {
  ratesSizesAndInputs(context, report);
  parameterSweep(context, report);
  levelSweep(context, report);
  hostileValues(context, report);
  sampleRates(context, report);
}
