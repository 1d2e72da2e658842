/*
 * Ties the host's calls to a bank of programs, an engine and an editor. Parameter writes land
 * unclamped in the current program's record and are passed to the editor; the engine works from
 * that same record, and stepping and capping happen only on read-back. The constructor needs its
 * order: allocate programs, select one, reset the engine, find the byte order, load the bank, then
 * return to program 0. Both processing entry points share one path, told apart by a flag that
 * lasts for a single call.
 */
#include "plugin/autofilter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/ieee_environment.h"
#include "common/relaxed.h"
#include "params/parameters.h"
#include "plugin/bank_loader.h"
#include "plugin/vst_editor.h"
#include "vst/aeffeditor.h"

bool outOfMemory = false;

namespace {

// setProgram re-sends the values of the new program in this order.
constexpr VstInt32 kResendOrder[] = {kMinFreq,  kMaxFreq, kLfoFreq, kLfoType,   kDetectVol, kDetectRel,
                                     kCutoff,   kRed,     kFilter,  kRedAmount, kResonance, kEqFreq,
                                     kEqAmount, kMix,     kRedOn,   kEqOn,      kIntOn,     kInterpol};
// A parameter left out of the list would keep its old value in the editor after a program change,
// so an incomplete list stops the build.
static_assert(coversEveryParameter(kResendOrder));

// The display splits 0..1 into as many equal ranges as the parameter has
// named steps (at the 32-bit floats 0.2, 0.4, 0.6 and 0.8 for five); a
// threshold belongs to the range above it, and a NaN shows the last name.
const char* shownStepName(const ParameterInfo& parameter, float v) {
  const auto count = static_cast<std::int32_t>(parameter.stepNames.size());
  // With five names, 0.5 passes 0.2 and 0.4 and stops below 0.6, giving step 2. Negative values
  // stay at step 0. The negated comparison is what sends a NaN to the last name.
  std::int32_t step = 0;
  while (step + 1 < count && !(v < static_cast<float>(step + 1) / static_cast<float>(count))) ++step;
  return parameter.stepNames[static_cast<std::size_t>(step)];
}

}  // namespace

AutoFilter::AutoFilter(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
  // Without an editor the effect still runs; setEditor then clears the flag.
  setEditor(new (std::nothrow) VstEditor(this));

  programs.reset(new (std::nothrow) AutoFilterProgram[kNumPrograms]);
  if (programs)
    setProgram(0);
  else
    outOfMemory = true;

  // Needed even when the allocation failed, since it does not touch the programs.
  resetEngine();

  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(fourCharCode('L', 'K', 'H', 'M'));
  canMono(true);
  canProcessReplacing(true);

  detectByteOrder();
  // Each program in the bank is applied through setProgram and setParameter, which write into the
  // array, so nothing may be loaded without it.
  if (programs) {
    loadFactoryBank(*this, needsSwap, platformServices());
    // Loading leaves the last applied program selected; the host should start on the first.
    setProgram(0);
  }
}

AutoFilter::~AutoFilter() = default;

void AutoFilter::resetEngine() {
  engine = AudioEngine{};
  replaceOutput = 0;
  // The qualified call skips virtual dispatch, so an override in a derived class is not run from
  // here.
  AutoFilter::clearFilterState();
}

void AutoFilter::clearFilterState() { engine.clearFilterState(); }

void AutoFilter::detectByteOrder() {
  std::uint32_t native = 0;
  std::memcpy(&native, "CcnK", sizeof native);
  // The bytes 43 63 6E 4B read as 0x43636E4B on a big-endian host and as 0x4B6E6343 on a
  // little-endian one, where the bank's words then need swapping.
  needsSwap = native != 0x43636E4Bu;
}

VstInt32 AutoFilter::relaxedCurrentProgram() const { return relaxedLoad(curProgram); }

void AutoFilter::setParameter(VstInt32 index, float value) {
  // The raw value is kept: 0.6 for Lfo-Type stays 0.6 here although getParameter reports 0.5. An
  // index outside the table stores nothing.
  if (isParameterIndex(index)) relaxedStore(currentProgram().*kParameters[index].field, value);
  if (editor) editor->setParameter(index, value);
}

float AutoFilter::getParameter(VstInt32 index) {
  if (!isParameterIndex(index)) return 0;
  const ParameterInfo& parameter = kParameters[index];
  AutoFilterProgram& record = currentProgram();
  // The stored cutoff may have been set to something not finite, so it is read through the engine,
  // which supplies a finite one.
  const float stored = index == kCutoff ? engine.finiteCutoffOf(record) : relaxedLoad(record.*parameter.field);
  return readBackValue(parameter, stored);
}

void AutoFilter::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms) return;
  // The switch must come before the resend, because setParameter writes to the current program.
  // This way each value is written back over itself and the editor learns it; the other way round,
  // the new values would overwrite the program being left.
  relaxedStore(curProgram, program);
  AutoFilterProgram& record = programs[program];
  for (VstInt32 index : kResendOrder) setParameter(index, relaxedLoad(record.*kParameters[index].field));
}

void AutoFilter::setProgramName(char* name) {
  const std::lock_guard<std::mutex> lock(nameLock);
  char* target = currentProgram().name;
  int length = 0;
  // At most 23 characters are taken, leaving room for the terminator. The test on the source stops
  // at its end, so a short name is not read past.
  while (length < kProgramNameSize - 1 && name[length] != '\0') {
    target[length] = name[length];
    ++length;
  }
  target[length] = '\0';
}

void AutoFilter::getProgramName(char* name) {
  // The number is read once, so the name and the number appended to it belong to the same program
  // even if the selection changes meanwhile.
  const VstInt32 number = relaxedCurrentProgram();
  const std::lock_guard<std::mutex> lock(nameLock);
  const char* stored = programs[number].name;
  // Only the exact name "Init" is numbered, counting from 1: program 4 shows "Init 5", while a
  // stored "Init 3" is shown unchanged.
  if (std::strcmp(stored, "Init") == 0)
    std::snprintf(name, kProgramNameSize, "Init %d", number + 1);
  else
    std::strcpy(name, stored);
}

void AutoFilter::getParameterLabel(VstInt32, char*) {}

void AutoFilter::getParameterDisplay(VstInt32 index, char* text) {
  if (!isParameterIndex(index)) return;
  const ParameterInfo& parameter = kParameters[index];
  // The text comes from the stored value, not the stepped read-back: a Filter of 0.9 displays as
  // 0.899999 while getParameter returns 0.5.
  const float v = relaxedLoad(currentProgram().*parameter.field);
  switch (parameter.display) {
    case DisplayKind::kStepName:
      // Padded with blanks to nine characters, as hosts have always shown them.
      std::snprintf(text, 10, "%-9s", shownStepName(parameter, v));
      break;
    case DisplayKind::kOnOff:
      std::strcpy(text, v < 1.0f ? "Off" : "On");
      break;
    case DisplayKind::kDoubledNumber:
      float2string(2.0f * v, text);
      break;
    case DisplayKind::kNumber:
      float2string(v, text);
      break;
  }
}

void AutoFilter::getParameterName(VstInt32 index, char* text) {
  std::strcpy(text, isParameterIndex(index) ? kParameters[index].name : "Error");
}

bool AutoFilter::getVendorString(char* text) {
  std::strcpy(text, "larkhollow");
  return true;
}

void AutoFilter::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  // Declared first so that it covers the whole call and is undone last, on return.
  const IeeeEnvironment environment;
  AutoFilterProgram& program = currentProgram();
  if (editor) editor->setParameter(kCutoff, engine.finiteCutoffOf(program));
  if (sampleFrames > 0) {
    // Only input 0 is used, while both outputs are handed over. The channel pointers are not
    // looked at for an empty or negative block.
    const BlockBuffers buffers{inputs[0], outputs[0], outputs[1], sampleFrames};
    engine.process(program, buffers, replaceOutput == 1.0f, relaxedLoad(sampleRate), *this);
  }
  // Cleared after empty blocks too, so a later direct call to process accumulates.
  replaceOutput = 0;
}

// A rate the level trigger cannot count with (not finite, not above 0, or so
// high its release count no longer counts down) keeps the rate the effect had.
void AutoFilter::setSampleRate(float newSampleRate) {
  if (isUsableSampleRate(newSampleRate)) AudioEffectX::setSampleRate(newSampleRate);
}

void AutoFilter::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  replaceOutput = 1.0f;
  process(inputs, outputs, sampleFrames);
}
