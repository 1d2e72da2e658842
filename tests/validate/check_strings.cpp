// Every text request the host can make, answered into a buffer with guard
// bytes: the text and its terminator must fit the documented maximum and no
// other byte may change.
#include <cmath>
#include <cstring>
#include <limits>

#include "checks.h"
#include "guarded_buffer.h"
#include "instance.h"
#include "params.h"

namespace {

// The most each request may write, terminator included.
constexpr int kNameBytes = 11;
// Nine characters and the terminator.
constexpr int kDisplayBytes = 10;
// With a limit of zero verifyText() accepts only an untouched buffer, since even a lone terminator
// at byte 0 is over it.
constexpr int kLabelBytes = 0;  // no unit labels: the host's buffer keeps what it held
constexpr int kProgramNameBytes = 24;
constexpr int kVendorBytes = 64;
// No effect name, product string or program names by index: the host's
// buffer keeps what it held.
constexpr int kProductBytes = 0;
constexpr int kEffectNameBytes = 0;
constexpr int kIndexedProgramNameBytes = 0;

const float kValues[] = {0,     1,     0.5f,  0.25f, 0.75f, 0.2f,  0.4f,  0.6f,  0.8f, 0.19999999f, 0.39999998f,
                         0.49999997f, 0.59999996f, 0.79999995f, 0.99999994f, 0.74f, 0.99f, 0.7f, 0.1f, 1e-7f,
                         1.7f,  -0.3f, 12.5f, -0.0f, 1e-40f, 9999999.0f, 12345678.0f, 99999999.0f, 1e9f,
                         -9999999.0f, -1e8f, -123.456f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
const VstInt32 kBadIndices[] = {-1, std::numeric_limits<VstInt32>::min(), kEffectParameters, 1000,
                                std::numeric_limits<VstInt32>::max()};
const VstInt32 kProgramsInDepth[] = {0, 1, 64, 127};

// NaN fails both comparisons and counts as outside, while -0.0 equals zero and counts as inside.
bool inUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

// One request into a fresh guarded buffer, checked.
void request(const EffectHandle& effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, int maxBytes,
             bool mustWrite, const std::string& what, CheckReport& report) {
  // A new buffer for each request, so text left by an earlier one cannot pass for an answer.
  GuardedBuffer buffer;
  effect.dispatch(opcode, index, value, buffer.data(), 0);
  report.add("text requests");
  report.add("buffer bytes checked", GuardedBuffer::kSize);
  const std::string problem = buffer.verifyText(maxBytes, mustWrite);
  if (!problem.empty()) report.fail(what + ": " + problem + " (text \"" + buffer.text() + "\")");
}

void parameterTexts(const EffectHandle& effect, VstInt32 index, float value, CheckReport& report) {
  // Nine significant digits tell any two floats apart, so the message names the exact value that
  // failed.
  const std::string what = format("parameter %d holding %.9g", index, double(value));
  request(effect, effGetParamName, index, 0, kNameBytes, true, what + ", name", report);
  request(effect, effGetParamLabel, index, 0, kLabelBytes, false, what + ", label", report);
  // A value outside 0..1 may leave the display unwritten, but whatever is written must still fit.
  request(effect, effGetParamDisplay, index, 0, kDisplayBytes, inUnitRange(value), what + ", display", report);
}

// Each parameter gets the 35 fixed values and 6 random ones, and each value three text requests:
// 123 requests per parameter and program.
void parameterValues(const EffectHandle& effect, Rng& rng, CheckReport& report) {
  for (VstInt32 program : kProgramsInDepth) {
    effect.dispatch(effSetProgram, 0, program);
    for (VstInt32 index = 0; index < kEffectParameters; ++index) {
      for (float value : kValues) {
        effect.setParameter(index, value);
        report.add("parameter values written");
        parameterTexts(effect, index, value, report);
      }
      for (int i = 0; i < 6; ++i) {
        // The first three draws come from inRangeValue(), the last three from anyValue().
        const float value = i < 3 ? inRangeValue(rng, index) : anyValue(rng, index);
        effect.setParameter(index, value);
        report.add("parameter values written");
        parameterTexts(effect, index, value, report);
      }
    }
  }
}

// Outside 0..17 the name is "Error"; display and label leave the buffer be.
void badIndexTexts(const EffectHandle& effect, CheckReport& report) {
  for (VstInt32 index : kBadIndices) {
    const std::string what = format("index %d", index);
    // Done without request(), which checks the form of a text but not its wording.
    GuardedBuffer name;
    effect.dispatch(effGetParamName, index, 0, name.data());
    report.add("text requests");
    const std::string problem = name.verifyText(kNameBytes, true);
    // A fault in the buffer is reported ahead of a wrong word, since the text may then be
    // unreadable.
    if (!problem.empty() || name.text() != "Error")
      report.fail(what + ", name: " + (problem.empty() ? "\"" + name.text() + "\" instead of \"Error\"" : problem));
    request(effect, effGetParamLabel, index, 0, kLabelBytes, false, what + ", label", report);
    // The limit is 0, not kDisplayBytes: for a bad index not even a short text is accepted.
    request(effect, effGetParamDisplay, index, 0, 0, false, what + ", display", report);
  }
}

void everyProgram(const EffectHandle& effect, CheckReport& report) {
  // The count comes from the effect, so the loop follows whatever number of programs it announces.
  const VstInt32 programs = effect.get()->numPrograms;
  for (VstInt32 program = 0; program < programs; ++program) {
    effect.dispatch(effSetProgram, 0, program);
    report.add("programs visited");
    const std::string what = format("program %d", program);
    request(effect, effGetProgramName, 0, 0, kProgramNameBytes, true, what + ", name", report);
    for (VstIntPtr category : {-1, 0})
      request(effect, effGetProgramNameIndexed, program, category, kIndexedProgramNameBytes, false,
              what + ", indexed name", report);
    // The stored values are not looked at here, so an unwritten display passes and only the form
    // of a written one is checked.
    for (VstInt32 index = 0; index < kEffectParameters; ++index)
      request(effect, effGetParamDisplay, index, 0, kDisplayBytes, false,
              what + format(", display of parameter %d", index), report);
  }
}

// Names of every length a host may send, read back within 24 bytes as the
// start of what was sent.
void programNames(const EffectHandle& effect, CheckReport& report) {
  // The lengths 22, 23 and 24 lie around the limit: 23 characters and the terminator just fill 24
  // bytes, while a name of 24 must read back cut to 23.
  const std::string kNames[] = {"", "A", "Ambient Sweep", std::string(22, 'x'), std::string(23, 'y'),
                                std::string(24, 'z'), std::string(30, 'w'), std::string(300, 'v'), "  padded  "};
  for (VstInt32 program : {5, 127}) {
    effect.dispatch(effSetProgram, 0, program);
    for (const std::string& name : kNames) {
      // The request takes a writable pointer, so it gets a copy; comparing that copy with name
      // afterwards shows whether the effect changed it.
      std::string sent = name;
      effect.dispatch(effSetProgramName, 0, 0, sent.data());
      GuardedBuffer buffer;
      effect.dispatch(effGetProgramName, 0, 0, buffer.data());
      report.add("text requests");
      const std::string what = format("program %d named with %d characters", program, int(name.size()));
      const std::string problem = buffer.verifyText(kProgramNameBytes, true);
      if (!problem.empty())
        report.fail(what + ": " + problem);
      else if (buffer.text() != name.substr(0, kProgramNameBytes - 1))
        report.fail(what + ": reads back as \"" + buffer.text() + "\"");
      if (sent != name) report.fail(what + ": the effect wrote into the name it was given");
    }
  }
}

void vendorTexts(const EffectHandle& effect, CheckReport& report) {
  GuardedBuffer buffer;
  // Sent directly because request() drops the return value, which must be 1 here.
  if (effect.dispatch(effGetVendorString, 0, 0, buffer.data()) != 1) report.fail("effGetVendorString does not answer 1");
  const std::string problem = buffer.verifyText(kVendorBytes, true);
  if (!problem.empty()) report.fail("vendor: " + problem);
  report.add("text requests");
  request(effect, effGetProductString, 0, 0, kProductBytes, false, "product", report);
  request(effect, effGetEffectName, 0, 0, kEffectNameBytes, false, "effect name", report);
}

}  // namespace

void checkStrings(const Context& context, CheckReport& report) {
  Instance instance(context.entry);
  if (!instance.ok()) {
    report.fail("the entry point gave no effect");
    return;
  }
  instance.start(44100, 512);
  // Only parameterValues() draws from this generator; the other checks are the same for every
  // seed.
  Rng rng = checkRng(context.seed, 200);
  vendorTexts(instance.effect(), report);
  badIndexTexts(instance.effect(), report);
  // Runs before the two functions that write parameters and names, so it sees the programs as the
  // effect starts with them.
  everyProgram(instance.effect(), report);
  parameterValues(instance.effect(), rng, report);
  programNames(instance.effect(), report);
}
