// Call-order abuse: hosts that open twice, set the rate before opening,
// never resume or resume as a panic button, poke the editor that is not
// open, send opcodes the effect does not know, indices out of range and null
// pointers. A run of blocks under each abuse must give, bit for bit, the
// output the same run gives under a well-behaved host.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>

#include "block_runner.h"
#include "checks.h"
#include "guarded_buffer.h"
#include "instance.h"
#include "params.h"

namespace {

// Both the hook between blocks and the full sweep draw on this list. Each opcode here is expected
// to answer 0 and to leave the host's buffer alone, so one that the effect starts to answer has to
// leave the list.
constexpr VstInt32 kUnknownOpcodes[] = {9,  16, 17, 18, 21, 28, 30, 31, 32, 36, 37, 38, 39, 40, 41, 42, 43,
                                        46, 54, 55, 62, 63, 64, 65, 66, 69, 70, 73, 74, 75, 76, 77, 78, 79,
                                        80, 1000, -1};
// Valid indices run from 0 to kEffectParameters - 1, so -1 and kEffectParameters sit right at the
// two edges, where an off-by-one test would let them through.
constexpr VstInt32 kBadIndices[] = {-1, std::numeric_limits<VstInt32>::min(), kEffectParameters, 1000,
                                    std::numeric_limits<VstInt32>::max()};
constexpr VstIntPtr kOddValues[] = {0, 1, -1, 0x7FFFFFFF, static_cast<VstIntPtr>(INTPTR_MAX)};
constexpr int kScriptBlocks = 48;

using Setup = std::function<void(Instance&)>;
using Hook = std::function<void(Instance&, Rng&, CheckReport&)>;

// The setup runs once on a fresh instance, the hook before each block, and a null hook means the
// abuse lies in the setup alone. Neither may leave the effect sounding different from a host at
// 44100 Hz, since the output is compared bit for bit.
struct Variant {
  const char* label;
  Setup setup;
  Hook between;
};

// The reference run and the variants whose abuse lies only in their hook share this start, so a
// change here moves both sides of the comparison together.
void wellBehaved(Instance& instance) { instance.start(44100, 512); }

// The same blocks, parameter writes and input for every variant; the hook
// runs before each block. Answers channel 0 of every block, end to end.
std::vector<float> runScript(const Context& context, const Variant& variant, std::uint64_t seed,
                             CheckReport& report) {
  Instance instance(context.entry);
  if (!instance.ok()) {
    report.fail(std::string(variant.label) + ": the entry point gave no effect");
    // An empty result differs in length from a complete reference, which makes
    // compareWithReference return without a second failure for the same cause.
    return {};
  }
  variant.setup(instance);
  // The hook draws from a fork of its own. If it drew from rng, a variant with a hook would get
  // other parameter writes, modes and block lengths than the reference, and the outputs would
  // differ for no fault of the effect. Both forks are taken in every run, hook or not, so rng
  // stands at the same point when the blocks begin.
  Rng rng(seed);
  Rng hookRng = rng.fork(2);
  SignalSource source(InputKind::kNoise, rng.fork(1), 44100);
  BlockRunner runner(instance.effect(), Layout::kSeparate, context.probe);
  std::vector<float> output;
  for (int block = 0; block < kScriptBlocks; ++block) {
    if (variant.between) variant.between(instance, hookRng, report);
    for (int write = 0; write < 2; ++write) {
      const int index = rng.below(kEffectParameters);
      instance.effect().setParameter(index, inRangeValue(rng, index));
    }
    const Mode mode = rng.chance(0.5) ? Mode::kReplacing : Mode::kAccumulating;
    // About one block in ten has no samples and adds nothing to the output. The others may be as
    // long as 700 samples, beyond the 512 the well-behaved host announces, so the effect cannot
    // rely on the announced size as a limit.
    const int count = rng.chance(0.1) ? 0 : rng.between(1, 700);
    runner.run(mode, count, &source, true, report, variant.label);
    output.insert(output.end(), runner.output(), runner.output() + count);
  }
  return output;
}

// Samples are compared by their bits, so a NaN matches the same NaN while 0 and -0 count as
// different. Only the first difference is reported, because one early deviation usually carries
// through the rest of the run. Nine significant digits are enough to tell any two different finite
// floats apart in the message.
void compareWithReference(const std::vector<float>& reference, const std::vector<float>& output,
                          const char* label, CheckReport& report) {
  if (output.size() != reference.size()) return;  // the run itself failed and said so
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (!sameBits(&output[i], &reference[i], 1)) {
      report.fail(format("%s: output differs from the well-behaved host's at sample %lu (%.9g instead of %.9g)",
                         label, static_cast<unsigned long>(i), double(output[i]), double(reference[i])));
      return;
    }
  }
  report.add("runs matching the well-behaved host");
}

void expectUntouched(const GuardedBuffer& buffer, const std::string& what, CheckReport& report) {
  if (!buffer.untouched()) report.fail(what + format(": %d bytes of the host's buffer written", buffer.changedExtent()));
}

void unknownOpcodesBetweenBlocks(Instance& instance, Rng& rng, CheckReport& report) {
  // A new buffer for each request ties a stray write to the opcode just sent.
  GuardedBuffer buffer;
  const VstInt32 opcode = rng.pick(kUnknownOpcodes);
  const VstIntPtr answer = instance.effect().dispatch(opcode, rng.pick(kBadIndices), rng.pick(kOddValues),
                                                      buffer.data(), 0.5f);
  if (answer != 0) report.fail(format("unknown opcode %d answered %lld", opcode, static_cast<long long>(answer)));
  expectUntouched(buffer, format("unknown opcode %d", opcode), report);
}

// Requests a host sends to an editor it never opened, or closed already.
void editorRequestsBetweenBlocks(Instance& instance, Rng&, CheckReport&) {
  const EffectHandle& effect = instance.effect();
  // The rectangle is never read. This hook reports nothing itself: a harmful request shows up as a
  // crash or as a difference from the reference output.
  ERect* rect = nullptr;
  effect.dispatch(effEditGetRect, 0, 0, &rect);
  effect.dispatch(effEditIdle);
  effect.dispatch(effEditIdle);
  effect.dispatch(effEditClose);
  effect.dispatch(effEditTop);
  effect.dispatch(effEditKeyDown, 0, VKEY_UP, nullptr, 0);
  effect.dispatch(effEditKeyUp, 'a', 0, nullptr, 0);
}

// An editor opened twice without a close, idled, now and then closed and
// opened again; the audio must not hear any of it.
void openEditorTwice(Instance& instance) {
  wellBehaved(instance);
  // Both calls pass a null parent window, and no answer is checked, so the variant holds whether
  // or not an editor really appears.
  instance.effect().dispatch(effEditOpen, 0, 0, nullptr);
  instance.effect().dispatch(effEditOpen, 0, 0, nullptr);
}

void editorBusyBetweenBlocks(Instance& instance, Rng& rng, CheckReport&) {
  const EffectHandle& effect = instance.effect();
  effect.dispatch(effEditIdle);
  // Over the 48 blocks this closes and reopens the editor about ten times (48 * 0.2 = 9.6). The
  // idle between the two requests reaches the effect while its editor is closed.
  if (rng.chance(0.2)) {
    effect.dispatch(effEditClose);
    effect.dispatch(effEditIdle);
    effect.dispatch(effEditOpen, 0, 0, nullptr);
  }
  effect.dispatch(effEditIdle);
}

void readRequestsBetweenBlocks(Instance& instance, Rng& rng, CheckReport&) {
  const EffectHandle& effect = instance.effect();
  char text[256];
  const int index = rng.below(kEffectParameters);
  effect.dispatch(effGetParamName, index, 0, text);
  effect.dispatch(effGetParamDisplay, index, 0, text);
  effect.dispatch(effGetParamLabel, index, 0, text);
  effect.dispatch(effGetProgramName, 0, 0, text);
  effect.dispatch(effGetVendorString, 0, 0, text);
  effect.getParameter(index);
  // Selecting the program that is already current must not reload its stored values: the script
  // has been changing parameters since the start, and losing those changes would alter the output.
  effect.dispatch(effSetProgram, 0, effect.dispatch(effGetProgram));
  // Both numbers lie just outside the valid range, -1 below it and numPrograms one past the last
  // program. If either were accepted, the following blocks would play another program and leave
  // the reference.
  effect.dispatch(effSetProgram, 0, rng.chance(0.5) ? -1 : effect.get()->numPrograms);
}


// The sequence always ends with the effect switched on, so the next block is processed in the
// resumed state. A repeated 0 or 1 must do no more than the first. For the output to match, going
// off and on must also leave everything that can be heard as it was.
void mainsTogglesBetweenBlocks(Instance& instance, Rng& rng, CheckReport&) {
  const EffectHandle& effect = instance.effect();
  effect.dispatch(effMainsChanged, 0, 0);
  if (rng.chance(0.3)) effect.dispatch(effMainsChanged, 0, 0);
  effect.dispatch(effMainsChanged, 0, 1);
  if (rng.chance(0.3)) effect.dispatch(effMainsChanged, 0, 1);
}

const Variant kVariants[] = {
    {"effOpen twice",
     [](Instance& instance) {
       // The label counts on start sending effOpen as well, which makes this the first of two.
       instance.effect().dispatch(effOpen);
       instance.start(44100, 512);
     },
     nullptr},
    {"rate and block size before effOpen",
     [](Instance& instance) {
       // Nothing repeats the rate after effOpen, so this variant matches only if opening does not
       // replace it with one that sounds different.
       const EffectHandle& effect = instance.effect();
       effect.dispatch(effSetSampleRate, 0, 0, nullptr, 44100);
       effect.dispatch(effSetBlockSize, 0, 512);
       effect.dispatch(effOpen);
       effect.dispatch(effMainsChanged, 0, 1);
     },
     nullptr},
    {"no effMainsChanged",
     [](Instance& instance) {
       // The effect hears neither a block size nor a resume here, so its processing must not
       // depend on having received them. The next variant goes further and sends nothing at all,
       // which matches only if a fresh effect already behaves as it does at 44100 Hz.
       instance.effect().dispatch(effOpen);
       instance.effect().dispatch(effSetSampleRate, 0, 0, nullptr, 44100);
     },
     nullptr},
    {"processing straight after the entry point", [](Instance&) {}, nullptr},
    {"effMainsChanged 0 then 1 between blocks", wellBehaved, mainsTogglesBetweenBlocks},
    {"editor requests with no editor open", wellBehaved, editorRequestsBetweenBlocks},
    {"effEditOpen twice, idle, close and open between blocks", openEditorTwice, editorBusyBetweenBlocks},
    {"unknown opcodes between blocks", wellBehaved, unknownOpcodesBetweenBlocks},
    {"read requests and refused program numbers between blocks", wellBehaved, readRequestsBetweenBlocks},
};

void checkAgainstReference(const Context& context, CheckReport& report) {
  // The seed is drawn once and handed to each run by value, so all of them replay the same script.
  // Drawing it again per variant would make the outputs incomparable.
  const std::uint64_t seed = checkRng(context.seed, 101).next();
  const std::vector<float> reference = runScript(context, {"well-behaved host", wellBehaved, nullptr}, seed, report);
  for (const Variant& variant : kVariants)
    compareWithReference(reference, runScript(context, variant, seed, report), variant.label, report);
}

// What the host reads back of the effect: parameters, displays, program.
std::vector<std::string> snapshot(const EffectHandle& effect) {
  // The state is kept as text, so a NaN parameter equals itself when two snapshots are compared.
  // The buffers start zeroed, so a request the effect leaves unanswered gives an empty string
  // rather than leftover stack bytes.
  std::vector<std::string> state;
  for (int index = 0; index < kEffectParameters; ++index) {
    char text[256] = {};
    effect.dispatch(effGetParamDisplay, index, 0, text);
    state.push_back(format("%.9g %s", double(effect.getParameter(index)), text));
  }
  char name[256] = {};
  effect.dispatch(effGetProgramName, 0, 0, name);
  state.push_back(format("%lld %s", static_cast<long long>(effect.dispatch(effGetProgram)), name));
  return state;
}

// The caller takes the first snapshot before its requests, and the second is taken here. It runs
// once after a whole group, so the message names the kind of request, not the single one that
// caused the change.
void expectSameState(const std::vector<std::string>& before, const EffectHandle& effect, const std::string& after,
                     CheckReport& report) {
  if (snapshot(effect) != before) report.fail(after + " changed a parameter, a display or the program");
}

// Unlike kBadIndices, the indices here include the valid 0, so an opcode that acts only on a good
// index is caught too. Each opcode is sent 5 * 5 * 2 = 50 times, which for the 37 opcodes makes
// 1850 requests.
void unknownOpcodeSweep(const EffectHandle& effect, CheckReport& report) {
  const auto before = snapshot(effect);
  for (VstInt32 opcode : kUnknownOpcodes)
    for (VstInt32 index : {0, -1, kEffectParameters, 1000, std::numeric_limits<VstInt32>::max()})
      for (VstIntPtr value : kOddValues)
        for (bool withBuffer : {false, true}) {
          GuardedBuffer buffer;
          const VstIntPtr answer = effect.dispatch(opcode, index, value, withBuffer ? buffer.data() : nullptr, 1.0f);
          report.add("unknown opcode requests");
          if (answer != 0) report.fail(format("unknown opcode %d answered %lld", opcode, static_cast<long long>(answer)));
          expectUntouched(buffer, format("unknown opcode %d, index %d", opcode, index), report);
        }
  expectSameState(before, effect, "an unknown opcode", report);
}

// Opcodes that take an index, with the bytes each may write.
struct IndexedRequest {
  VstInt32 opcode;
  int maxBytes;  // 0: must write nothing for an index out of range
};

// A limit above 0 allows an answer even for a bad index: effGetParamName may change up to 11
// bytes, and an extent of 12 fails. The 0 given for effString2Parameter is not consulted, as
// badIndices compares that buffer's contents instead.
constexpr IndexedRequest kIndexedRequests[] = {
    {effGetParamLabel, 0},      {effGetParamDisplay, 0},       {effGetParamName, 11},
    {effCanBeAutomated, 0},     {effString2Parameter, 0},      {effGetProgramNameIndexed, 24},
    {effGetInputProperties, 128}, {effGetOutputProperties, 128}, {effGetParameterProperties, 152},
    {effEditKeyDown, 0},        {effEditKeyUp, 0},
};

void badIndices(const EffectHandle& effect, CheckReport& report) {
  const auto before = snapshot(effect);
  for (VstInt32 index : kBadIndices) {
    for (const IndexedRequest& request : kIndexedRequests) {
      GuardedBuffer buffer;
      // The text is a readable number, so an effect that failed to check the index would have a
      // value to store, and the snapshot could then show it.
      if (request.opcode == effString2Parameter) std::snprintf(buffer.data(), 8, "0.5");
      // The copy is taken after the text is written, since the buffer no longer counts as
      // untouched by then. Comparing with the copy isolates what the effect itself wrote.
      const GuardedBuffer given = buffer;
      effect.dispatch(request.opcode, index, 0, buffer.data(), 0);
      report.add("bad-index requests");
      if (request.opcode == effString2Parameter) {
        if (std::memcmp(buffer.data(), given.data(), GuardedBuffer::kSize) != 0)
          report.fail(format("effString2Parameter with index %d wrote into the text it was given", index));
      } else if (buffer.changedExtent() > request.maxBytes) {
        report.fail(format("opcode %d with index %d wrote %d bytes, at most %d allowed", request.opcode, index,
                           buffer.changedExtent(), request.maxBytes));
      }
    }
    // If this write landed on a real parameter, the snapshot at the end would show it. The read
    // that follows must give 0, and a NaN fails as well because it compares unequal to 0.
    effect.setParameter(index, 0.77f);
    if (effect.getParameter(index) != 0.0f)
      report.fail(format("getParameter(%d) gives %.9g, not 0", index, double(effect.getParameter(index))));
  }
  expectSameState(before, effect, "a request with an index out of range", report);
}

void refusedPrograms(const EffectHandle& effect, CheckReport& report) {
  // Starting from program 3 makes a refusal visible: an effect that fell back to program 0 or
  // clamped to the last one would no longer answer 3.
  effect.dispatch(effSetProgram, 0, 3);
  const auto before = snapshot(effect);
  std::vector<VstIntPtr> values = {-1, 128, 1000, std::numeric_limits<VstInt32>::max(),
                                   std::numeric_limits<VstInt32>::min()};
  if (sizeof(VstIntPtr) > 4) {
    // Cut to 32 bits, wide becomes 0 and both wide + 5 and -wide + 5 become 5, which look like
    // ordinary program numbers, so the effect must test the full value before narrowing it.
    // Writing the shift with sizeof gives 16 where pointers have 32 bits, which keeps it valid in
    // the branch that is skipped there.
    const auto wide = static_cast<VstIntPtr>(1) << (4 * sizeof(VstIntPtr));  // 2^32 where pointers have 64 bits
    values.insert(values.end(), {wide, wide + 5, -wide + 5, static_cast<VstIntPtr>(INTPTR_MIN)});
  }
  for (VstIntPtr value : values) {
    effect.dispatch(effSetProgram, 0, value);
    report.add("refused program numbers");
    if (effect.dispatch(effGetProgram) != 3)
      report.fail(format("effSetProgram with %lld changed the program to %lld", static_cast<long long>(value),
                         static_cast<long long>(effect.dispatch(effGetProgram))));
  }
  expectSameState(before, effect, "a refused program number", report);
  // Later checks on the same instance start from program 0 again.
  effect.dispatch(effSetProgram, 0, 0);
}

// The answers are not judged. Each of the 19 opcodes goes out with three indices, 57 requests in
// all, and must neither crash nor alter the state, including the program name that
// effSetProgramName would set.
void nullPointers(const EffectHandle& effect, CheckReport& report) {
  static const VstInt32 kPointerRequests[] = {
      effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay, effGetParamName,
      effEditGetRect, effGetChunk, effSetChunk, effProcessEvents, effString2Parameter,
      effGetProgramNameIndexed, effGetInputProperties, effGetOutputProperties, effGetEffectName,
      effGetVendorString, effGetProductString, effVendorSpecific, effCanDo, effGetParameterProperties};
  const auto before = snapshot(effect);
  for (VstInt32 opcode : kPointerRequests)
    for (VstInt32 index : {0, 17, -1}) {
      effect.dispatch(opcode, index, 0, nullptr, 0);
      report.add("null-pointer requests");
    }
  expectSameState(before, effect, "a request with a null pointer", report);
}

// Rates and block sizes no host should send; the output must stay sound.
void oddRatesAndSizes(const Context& context, Instance& instance, CheckReport& report) {
  // The 7 rates and 4 sizes make 28 pairs of 4 blocks each, all on one instance, so whatever an
  // odd rate leaves behind is carried into the next pair. The ordinary 44100 comes last, which
  // shows whether the effect recovers and is the rate in force for the negative counts below.
  const float kRates[] = {0.0f, -44100.0f, 1.0f, 1e9f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), 44100.0f};
  const VstIntPtr kSizes[] = {0, -1, 1, std::numeric_limits<VstInt32>::max()};
  Rng rng = checkRng(context.seed, 102);
  BlockRunner runner(instance.effect(), Layout::kSeparate, context.probe);
  SignalSource source(InputKind::kSquare, rng.fork(1), 44100);
  for (float rate : kRates)
    for (VstIntPtr size : kSizes) {
      instance.effect().dispatch(effSetSampleRate, 0, 0, nullptr, rate);
      instance.effect().dispatch(effSetBlockSize, 0, size);
      // The random program is written first, because the two fixed parameter writes below must
      // have the last word.
      writeRandomProgram(rng, instance.effect());
      instance.effect().setParameter(0, 0.0f);  // let the level trigger fire
      instance.effect().setParameter(1, rng.chance(0.5) ? 0.0f : 1.0f);
      for (int block = 0; block < 4; ++block)
        runner.run(rng.chance(0.5) ? Mode::kReplacing : Mode::kAccumulating, rng.between(1, 300), &source, true,
                   report, format("sample rate %g, block size %lld", double(rate), static_cast<long long>(size)));
    }
  // The smallest int has no positive counterpart, so code that negates the count instead of
  // testing its sign would overflow on it.
  for (int count : {-1, -4096, std::numeric_limits<int>::min()})
    for (Mode mode : {Mode::kReplacing, Mode::kAccumulating})
      runner.run(mode, count, &source, true, report, "negative sample count");
}

void closeSequences(const Context& context, CheckReport& report) {
  // Each sequence gets a fresh instance and stops at a different point of the usual start-up, from
  // nothing sent at all to a resume without effOpen and a suspend with no resume before it.
  const std::function<void(const EffectHandle&)> kBeforeClose[] = {
      [](const EffectHandle&) {},
      [](const EffectHandle& effect) { effect.dispatch(effOpen); },
      [](const EffectHandle& effect) {
        effect.dispatch(effOpen);
        effect.dispatch(effMainsChanged, 0, 1);
      },
      [](const EffectHandle& effect) { effect.dispatch(effMainsChanged, 0, 1); },
      [](const EffectHandle& effect) { effect.dispatch(effMainsChanged, 0, 0); },
  };
  for (const auto& steps : kBeforeClose) {
    Instance instance(context.entry);
    if (!instance.ok()) {
      report.fail("the entry point gave no effect");
      continue;
    }
    steps(instance.effect());
    instance.close();
    // The count goes up only after close has returned.
    report.add("instances closed early");
  }
}

}  // namespace

// The first two checks make their own instances, while the others share one in a deliberate order.
// Each takes its own snapshot, so it needs no particular starting values, but oddRatesAndSizes
// leaves random parameters and an extreme block size behind and therefore runs last.
void checkCallOrder(const Context& context, CheckReport& report) {
  checkAgainstReference(context, report);
  closeSequences(context, report);
  Instance instance(context.entry);
  if (!instance.ok()) {
    report.fail("the entry point gave no effect");
    return;
  }
  instance.start(44100, 512);
  unknownOpcodeSweep(instance.effect(), report);
  badIndices(instance.effect(), report);
  refusedPrograms(instance.effect(), report);
  nullPointers(instance.effect(), report);
  oddRatesAndSizes(context, instance, report);
}
