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

// One instance through every input, block size and mode, with the editor
// open or closed: the block hands the editor its Cutoff value either way,
// by different paths.
void runInstance(const Context& context, Layout layout, bool withEditor, Rng& rng, CheckReport& report) {
  Instance instance(context.entry);
  if (!instance.ok()) return report.fail("the entry point gave no effect");
  instance.start(44100, 512);
  const EffectHandle& effect = instance.effect();
  if (withEditor && effect.dispatch(effEditOpen, 0, 0, nullptr) != 1)
    return report.fail("effEditOpen without a parent window failed");
  const std::string label = withEditor ? "realtime, editor open, " : "realtime, ";
  BlockRunner runner(effect, layout, context.probe);
  const int rounds = context.quick ? 1 : 4;
  for (int round = 0; round < rounds; ++round)
    for (int k = 0; k < kInputKinds; ++k) {
      SignalSource source(static_cast<InputKind>(k), rng.fork(k), 44100);
      for (int size : kBlockSizes)
        for (Mode mode : {Mode::kReplacing, Mode::kAccumulating}) {
          betweenBlocks(effect, rng);
          if (withEditor) effect.dispatch(effEditIdle);
          runner.run(mode, size, &source, true, report, label + inputName(source.kind()));
          runner.run(mode, rng.between(0, 600), &source, true, report, label + inputName(source.kind()));
        }
    }
  if (withEditor) effect.dispatch(effEditClose);
  report.add(withEditor ? "runs with the editor open" : "runs with the editor closed");
}

void workload(const Context& context, CheckReport& report) {
  Rng rng = checkRng(context.seed, 500);
  for (Layout layout : {Layout::kSeparate, Layout::kInPlace})
    for (bool withEditor : {false, true}) runInstance(context, layout, withEditor, rng, report);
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
