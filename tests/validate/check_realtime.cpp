// Real-time safety: no heap, no lock, no system call inside process and
// processReplacing. The interposer counts the calls; its self-test first
// makes sure it can see them at all, so a silent interposer cannot pass.
#include "block_runner.h"
#include "checks.h"
#include "instance.h"
#include "params.h"

namespace {

const int kBlockSizes[] = {0, 1, 2, 7, 31, 64, 511, 4096};
const float kSampleRates[] = {22050, 44100, 96000, 192000};

// Everything that may change between blocks: parameters, type changes,
// stage switches, programs, the sample rate, suspend and resume.
void betweenBlocks(const EffectHandle& effect, Rng& rng) {
  const double action = rng.unit();
  if (action < 0.05) {
    effect.dispatch(effSetProgram, 0, rng.below(effect.get()->numPrograms));
  } else if (action < 0.08) {
    effect.dispatch(effMainsChanged, 0, 0);
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, rng.pick(kSampleRates));
    effect.dispatch(effMainsChanged, 0, 1);
  } else {
    writeRandomProgram(rng, effect);
  }
}

void workload(const Context& context, CheckReport& report) {
  Rng rng = checkRng(context.seed, 500);
  const int rounds = context.quick ? 2 : 8;
  for (Layout layout : {Layout::kSeparate, Layout::kInPlace}) {
    Instance instance(context.entry);
    if (!instance.ok()) return report.fail("the entry point gave no effect");
    instance.start(44100, 512);
    BlockRunner runner(instance.effect(), layout, context.probe);
    for (int round = 0; round < rounds; ++round)
      for (int k = 0; k < kInputKinds; ++k) {
        SignalSource source(static_cast<InputKind>(k), rng.fork(k), 44100);
        for (int size : kBlockSizes)
          for (Mode mode : {Mode::kReplacing, Mode::kAccumulating}) {
            betweenBlocks(instance.effect(), rng);
            runner.run(mode, size, &source, true, report, format("realtime, %s", inputName(source.kind())));
            runner.run(mode, rng.between(0, 600), &source, true, report, format("realtime, %s", inputName(source.kind())));
          }
      }
  }
}

}  // namespace

void checkRealtime(const Context& context, CheckReport& report) {
  if (!context.probe.available()) {
    if (context.requireInterposer)
      report.fail(std::string("the real-time interposer is not loaded: ") + RtProbe::howToEnable());
    else
      report.notRun(std::string("the real-time interposer is not loaded; ") + RtProbe::howToEnable());
    return;
  }
  for (const auto& [name, counted] : context.probe.selfTest()) {
    if (counted)
      report.add("self-test: forbidden calls made and counted");
    else
      report.fail("self-test: a call to " + name + " under the flag was not counted");
  }
  context.probe.reset();
  workload(context, report);
  report.set("forbidden calls", report.figure("forbidden calls"));
}
