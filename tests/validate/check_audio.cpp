// Audio under every condition a host creates: block sizes from 0 to 4096 and
// random sequences of them, the common sample rates, both processing modes,
// separate and in-place buffers, inputs from silence to NaN, and a sweep of
// filter types, stage combinations, Resonance and Mix. Two instances fed the
// same run, one in place and one with separate buffers, must agree bit for
// bit.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "block_runner.h"
#include "checks.h"
#include "instance.h"
#include "params.h"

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

// Whether a constant input of this amplitude gives a non-finite output
// within 16384 samples, on a fresh instance with only the filter running.
bool overflowsAt(const Context& context, float filter, float cutoff, float resonance, float amplitude) {
  Instance instance(context.entry);
  if (!instance.ok()) return false;
  instance.start(44100, 512);
  const EffectHandle& effect = instance.effect();
  for (int index = 0; index < kEffectParameters; ++index) effect.setParameter(index, 0.0f);
  effect.setParameter(kFilterIndex, filter);
  effect.setParameter(kCutoffIndex, cutoff);
  effect.setParameter(kResonanceIndex, resonance);
  effect.setParameter(kMixIndex, 1.0f);
  std::vector<float> input(1024, amplitude), output(1024), second(1024);
  float* inputs[] = {input.data(), second.data()};
  float* outputs[] = {output.data(), second.data()};
  for (int block = 0; block < 16; ++block) {
    effect.processReplacing(inputs, outputs, 1024);
    for (float y : output)
      if (!std::isfinite(y)) return true;
  }
  return false;
}

// The smallest constant input beyond full scale that makes each filter's
// formulas give out: a figure to know, not a verdict. Full scale itself must
// hold. Far past the threshold the clip may catch an infinity again, so the
// amplitude climbs in steps to the first that fails, then the last step is
// halved down.
float firstOverflow(const Context& context, float filter, float cutoff, float resonance) {
  float low = 1.0f;
  for (float high = 1.25f; std::isfinite(high); high = high < 1e4f ? high * 1.25f : high * 100.0f) {
    if (overflowsAt(context, filter, cutoff, resonance, high)) {
      for (int step = 0; step < 12 && high / low > 1.005f; ++step) {
        const float middle = static_cast<float>(std::sqrt(double(low) * double(high)));
        (overflowsAt(context, filter, cutoff, resonance, middle) ? high : low) = middle;
      }
      return high;
    }
    low = high;
  }
  return overflowsAt(context, filter, cutoff, resonance, std::numeric_limits<float>::max())
             ? std::numeric_limits<float>::max()
             : 0.0f;
}

void overRangeThresholds(const Context& context, CheckReport& report) {
  static const struct { const char* name; float filter; } kFilters[] = {
      {"resonator", 0.0f}, {"fuse", 0.5f}, {"ladder", 1.0f}};
  for (const auto& type : kFilters)
    for (float cutoff : {0.0f, 1.0f})
      for (float resonance : {0.0f, 1.0f}) {
        const std::string what = format("%s, cutoff %g, resonance %g", type.name, double(cutoff), double(resonance));
        if (overflowsAt(context, type.filter, cutoff, resonance, 1.0f) ||
            overflowsAt(context, type.filter, cutoff, resonance, -1.0f)) {
          report.fail(what + ": a constant full-scale input gives non-finite output");
          continue;
        }
        const float threshold = firstOverflow(context, type.filter, cutoff, resonance);
        if (threshold > 0)
          report.lowest("constant input from which the output is not finite: " + what, double(threshold));
        else
          report.note(what + ": finite output for every constant input up to the float maximum");
      }
}

}  // namespace

void checkAudio(const Context& context, CheckReport& report) {
  ratesSizesAndInputs(context, report);
  parameterSweep(context, report);
  overRangeThresholds(context, report);
}
