// Parameters written from the audio thread between blocks and, at the same
// time, from a second thread that also switches programs and reads texts
// while the blocks run, and from a third that holds the editor open (with no
// parent window: drawn, not shown), idles it, presses its keys and closes
// and reopens it now and then. Built with ThreadSanitizer, this is the race
// check.
#include <atomic>
#include <thread>

#include "block_runner.h"
#include "checks.h"
#include "instance.h"
#include "params.h"

namespace {

// Mostly a parameter's index, now and then one the effect must ignore (it
// still hands it on to the editor).
int writableIndex(Rng& rng) {
  static const int kIgnored[] = {-1, kEffectParameters, 1000, 0x7FFFFFFF};
  return rng.chance(0.02) ? rng.pick(kIgnored) : rng.below(kEffectParameters);
}

struct ThreadCounts {
  std::atomic<long long> parameterWrites{0};
  std::atomic<long long> programSwitches{0};
  std::atomic<long long> textRequests{0};
  std::atomic<long long> editorWrites{0};
  std::atomic<long long> editorIdles{0};
  std::atomic<long long> editorReopens{0};
};

// The host's user-interface thread: automation, program changes, displays.
void userInterfaceThread(const EffectHandle& effect, Rng rng, const std::atomic<bool>& stop, ThreadCounts& counts) {
  const VstInt32 programs = effect.get()->numPrograms;
  while (!stop.load(std::memory_order_relaxed)) {
    const double action = rng.unit();
    const int index = writableIndex(rng);
    if (action < 0.02) {
      effect.dispatch(effSetProgram, 0, rng.below(programs));
      counts.programSwitches.fetch_add(1, std::memory_order_relaxed);
    } else if (action < 0.1) {
      char text[256];
      effect.dispatch(effGetParamDisplay, index, 0, text);
      effect.dispatch(effGetProgramName, 0, 0, text);
      counts.textRequests.fetch_add(1, std::memory_order_relaxed);
    } else {
      effect.setParameter(index, inRangeValue(rng, index));
      effect.getParameter(index);
      counts.parameterWrites.fetch_add(1, std::memory_order_relaxed);
    }
  }
}

// The window thread: the editor lives here, as it does on a host's
// user-interface thread.
void editorThread(const EffectHandle& effect, Rng rng, const std::atomic<bool>& stop, ThreadCounts& counts) {
  static const unsigned char kKeys[] = {VKEY_LEFT, VKEY_UP, VKEY_RIGHT, VKEY_DOWN};
  effect.dispatch(effEditOpen, 0, 0, nullptr);
  while (!stop.load(std::memory_order_relaxed)) {
    const double action = rng.unit();
    if (action < 0.01) {
      effect.dispatch(effEditClose);
      effect.dispatch(effEditOpen, 0, 0, nullptr);
      counts.editorReopens.fetch_add(1, std::memory_order_relaxed);
    } else if (action < 0.3) {
      effect.dispatch(effEditIdle);
      counts.editorIdles.fetch_add(1, std::memory_order_relaxed);
    } else if (action < 0.35) {
      effect.dispatch(effEditKeyDown, 0, rng.pick(kKeys), nullptr, 0);
    } else {
      const int index = writableIndex(rng);
      effect.setParameter(index, inRangeValue(rng, index));
      counts.editorWrites.fetch_add(1, std::memory_order_relaxed);
    }
  }
  effect.dispatch(effEditClose);
}

void audioThread(const Context& context, Instance& instance, Rng& rng, CheckReport& report) {
  const int blocks = context.quick ? 600 : 4000;
  BlockRunner runner(instance.effect(), rng.chance(0.5) ? Layout::kSeparate : Layout::kInPlace, context.probe);
  SignalSource sources[] = {SignalSource(InputKind::kNoise, rng.fork(1), 48000),
                            SignalSource(InputKind::kSquare, rng.fork(2), 48000),
                            SignalSource(InputKind::kNonFinite, rng.fork(3), 48000)};
  for (int block = 0; block < blocks; ++block) {
    const int writes = rng.below(4);
    for (int i = 0; i < writes; ++i) {
      const int index = rng.below(kEffectParameters);
      instance.effect().setParameter(index, inRangeValue(rng, index));
    }
    report.add("parameter writes from the audio thread", writes);
    const Mode mode = rng.chance(0.5) ? Mode::kReplacing : Mode::kAccumulating;
    runner.run(mode, rng.between(0, 1024), &sources[rng.below(3)], true, report, "threads");
  }
}

}  // namespace

void checkThreads(const Context& context, CheckReport& report) {
  Instance instance(context.entry);
  if (!instance.ok()) return report.fail("the entry point gave no effect");
  instance.start(48000, 1024);
  Rng rng = checkRng(context.seed, 400);
  std::atomic<bool> stop{false};
  ThreadCounts counts;
  std::thread second(userInterfaceThread, instance.effect(), rng.fork(9), std::cref(stop), std::ref(counts));
  std::thread third;
  if (instance.hasEditor())
    third = std::thread(editorThread, instance.effect(), rng.fork(10), std::cref(stop), std::ref(counts));
  else
    report.fail("the effect announces no editor: the third thread has none to open");
  audioThread(context, instance, rng, report);
  stop.store(true);
  second.join();
  if (third.joinable()) third.join();
  report.add("parameter writes from a second thread", counts.parameterWrites.load());
  report.add("program switches from a second thread", counts.programSwitches.load());
  report.add("text requests from a second thread", counts.textRequests.load());
  report.add("parameter writes from a third thread with the editor open", counts.editorWrites.load());
  report.add("editor idle steps", counts.editorIdles.load());
  report.add("editor closed and reopened", counts.editorReopens.load());
}
