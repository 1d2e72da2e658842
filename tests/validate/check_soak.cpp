// A long random run: programs, parameters, block sizes, modes, rates,
// suspend and resume, text requests, the editor opened, idled and closed,
// and fresh instances, with every block checked. Two instances get the same
// calls (one in place, one with separate buffers) and must agree bit for
// bit; only the first of them has its editor opened, so an editor that
// changed the sound would show as a difference. A third gets calls of its
// own in between, so state shared between instances would show too.
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "block_runner.h"
#include "checks.h"
#include "guarded_buffer.h"
#include "instance.h"
#include "params.h"

namespace {

const float kSampleRates[] = {22050, 44100, 48000, 88200, 96000, 192000};
// Measured in CPU seconds like the run itself, so on a busy machine the progress lines come
// further apart in real time.
constexpr double kProgressSeconds = 10;

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// One instance with its runner and input.
struct Player {
  // When the entry point gives no effect, the constructor returns early and runner stays null, so
  // instance.ok() has to be asked before the runner is used.
  Player(const Context& context, Layout layout, float sampleRate, Rng sourceRng)
      : instance(context.entry), source(InputKind::kNoise, sourceRng, sampleRate) {
    if (!instance.ok()) return;
    instance.start(sampleRate, 512);
    runner = std::make_unique<BlockRunner>(instance.effect(), layout, context.probe);
  }
  // Declared before runner, so it is destroyed after it: the runner is built on this instance's
  // effect and must go before the effect is closed.
  Instance instance;
  SignalSource source;
  std::unique_ptr<BlockRunner> runner;
};

class Soak {
 public:
  // Keeps references to context and report, which must outlive the soak. The generator is seeded
  // before renew() draws the first rates and layouts from it.
  Soak(const Context& context, CheckReport& report)
      : context(context), report(report), rng(checkRng(context.seed, 600)) {
    renew();
  }

  bool ok() const { return twinA->instance.ok() && twinB->instance.ok() && stranger->instance.ok(); }
  bool hasEditor() const { return twinA->instance.hasEditor(); }
  void step();
  long long steps = 0;

 private:
  void renew();
  // Calls twinA first, then twinB. Whatever is random has to be drawn before both() is called: a
  // draw inside the function would give the twins different values and a false difference.
  void both(const std::function<void(const EffectHandle&)>& call) {
    call(twinA->instance.effect());
    call(twinB->instance.effect());
  }
  void processBlock();
  void switchInput();
  void textRequest();
  void editorAction();
  // The step number places a failure within the run.
  std::string where() const { return format("soak step %lld", steps); }

  const Context& context;
  CheckReport& report;
  Rng rng;
  float sampleRate = 44100;
  // Follows twinA's editor only.
  bool editorOpen = false;
  std::unique_ptr<Player> twinA, twinB, stranger;
};

// Each assignment builds the new player before the old one is destroyed, so old and new instances
// exist side by side for a moment.
void Soak::renew() {
  sampleRate = rng.pick(kSampleRates);
  // One draw decides both layouts, which therefore always differ between the twins.
  const bool aInPlace = rng.chance(0.5);
  // Forked once and passed by value, so both twins' sources start from the same random state.
  const Rng sourceRng = rng.fork(1);
  twinA = std::make_unique<Player>(context, aInPlace ? Layout::kInPlace : Layout::kSeparate, sampleRate, sourceRng);
  twinB = std::make_unique<Player>(context, aInPlace ? Layout::kSeparate : Layout::kInPlace, sampleRate, sourceRng);
  stranger = std::make_unique<Player>(context, Layout::kSeparate, rng.pick(kSampleRates), rng.fork(2));
  // The new twinA starts without an editor, even if the old one was replaced while its editor was
  // open.
  editorOpen = false;
  report.add("instances", 3);
}

void Soak::switchInput() {
  const auto kind = static_cast<InputKind>(rng.below(kInputKinds));
  const Rng sourceRng = rng.fork(3);
  // Built for the rate in force now. A later rate change in step() leaves the sources alone until
  // the next switch.
  twinA->source = SignalSource(kind, sourceRng, sampleRate);
  twinB->source = SignalSource(kind, sourceRng, sampleRate);
}

void Soak::processBlock() {
  // Mode and size are drawn once and used for both twins, or their outputs could not be compared.
  const Mode mode = rng.chance(0.5) ? Mode::kReplacing : Mode::kAccumulating;
  const int count = randomBlockSize(rng);
  const std::string label = where() + ", " + inputName(twinA->source.kind());
  twinA->runner->run(mode, count, &twinA->source, true, report, label);
  twinB->runner->run(mode, count, &twinB->source, true, report, label);
  if (!sameBits(twinA->runner->output(), twinB->runner->output(), count))
    report.fail(label + ": two instances given the same calls gave different output");
  stranger->runner->run(rng.chance(0.5) ? Mode::kReplacing : Mode::kAccumulating, randomBlockSize(rng),
                        &stranger->source, true, report, where() + ", third instance");
}

void Soak::textRequest() {
  // Runs parallel to kMaxBytes: the same index picks the request and its limit.
  static const VstInt32 kOpcodes[] = {effGetParamName, effGetParamDisplay, effGetParamLabel, effGetProgramName};
  static const int kMaxBytes[] = {11, 10, 0, 24};  // labels: none, nothing written
  const int which = rng.below(4);
  // Starts at -1 so that an index below the first parameter is tried as well.
  const int index = rng.between(-1, kEffectParameters);
  both([&](const EffectHandle& effect) {
    GuardedBuffer buffer;
    effect.dispatch(kOpcodes[which], index, 0, buffer.data());
    // An untouched buffer passes here, because labels and bad indices may leave it as it was.
    const std::string problem = buffer.verifyText(kMaxBytes[which], false);
    if (!problem.empty()) report.fail(where() + format(": opcode %d index %d: ", kOpcodes[which], index) + problem);
  });
  report.add("text requests", 2);
}

// Mostly idle steps while open; an instance may be replaced with its editor
// open, which closes the effect under an open editor.
void Soak::editorAction() {
  const EffectHandle& effect = twinA->instance.effect();
  // A closed editor is opened at once. An open one is closed in about one action of ten and idled
  // in the others.
  if (!editorOpen || rng.chance(0.1)) {
    if (editorOpen) effect.dispatch(effEditClose);
    editorOpen = !editorOpen;
    if (editorOpen && effect.dispatch(effEditOpen, 0, 0, nullptr) != 1) report.fail(where() + ": effEditOpen failed");
    report.add(editorOpen ? "editor opened" : "editor closed");
    return;
  }
  effect.dispatch(effEditIdle);
  report.add("editor idle steps");
}

void Soak::step() {
  ++steps;
  const double action = rng.unit();
  // The bounds are running sums: half the steps process a block, a quarter write parameters, 5%
  // switch programs, 2% change the rate, 3% suspend and resume, 5% switch input, 5% go to the
  // editor, 4.8% ask for texts, and the last 0.2%, about one step in 500, make fresh instances.
  if (action < 0.5) {
    processBlock();
  } else if (action < 0.75) {
    const int index = rng.below(kEffectParameters);
    const float value = inRangeValue(rng, index);
    both([&](const EffectHandle& effect) { effect.setParameter(index, value); });
    stranger->instance.effect().setParameter(rng.below(kEffectParameters), static_cast<float>(rng.unit()));
    report.add("parameter writes");
  } else if (action < 0.8) {
    const int program = rng.below(twinA->instance.effect().get()->numPrograms);
    both([&](const EffectHandle& effect) { effect.dispatch(effSetProgram, 0, program); });
    report.add("program switches");
  } else if (action < 0.82) {
    // Stored in the member, not a local, so that switchInput() builds its next sources for the new
    // rate.
    sampleRate = rng.pick(kSampleRates);
    both([&](const EffectHandle& effect) {
      // The rate is changed only between suspend and resume.
      effect.dispatch(effMainsChanged, 0, 0);
      effect.dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
      effect.dispatch(effMainsChanged, 0, 1);
    });
  } else if (action < 0.85) {
    both([&](const EffectHandle& effect) {
      effect.dispatch(effMainsChanged, 0, 0);
      effect.dispatch(effMainsChanged, 0, 1);
    });
  } else if (action < 0.9) {
    switchInput();
  } else if (action < 0.95) {
    editorAction();
  } else if (action < 0.998) {
    textRequest();
  } else {
    renew();
  }
}

}  // namespace

void checkSoak(const Context& context, CheckReport& report) {
  Soak soak(context, report);
  if (!soak.ok()) return report.fail("the entry point gave no effect");
  const double start = cpuSeconds();
  double nextProgress = kProgressSeconds;
  while (true) {
    // The clock is read once per 64 steps, so even a soak of zero seconds runs one batch.
    for (int i = 0; i < 64; ++i) soak.step();
    const double spent = cpuSeconds() - start;
    // Gives up once there are more than 100 failures; a batch under way is still finished, so the
    // report may hold more.
    if (spent >= context.soakSeconds || report.failureCount() > 100) break;
    if (spent >= nextProgress) {
      std::fprintf(stderr, "soak: %.0f of %.0f CPU seconds, %lld steps\n", spent, context.soakSeconds, soak.steps);
      nextProgress += kProgressSeconds;
    }
  }
  report.set("steps", soak.steps);
  // Adding 0.5 before the cut rounds to the nearest second: 59.6 becomes 60.1 and is reported as
  // 60.
  report.set("CPU seconds", static_cast<std::int64_t>(cpuSeconds() - start + 0.5));
  if (!soak.hasEditor()) report.fail("the effect announces no editor");
}
