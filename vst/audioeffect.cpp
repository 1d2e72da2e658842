/*
 * Bridges a C-style plug-in descriptor and C++ virtual methods. The host calls function pointers
 * in the descriptor; each finds the object through the descriptor's back pointer and forwards the
 * call. Dispatcher opcodes pass through up to three switches: the extended class, the base class,
 * then the editor. Calls the other way use the audioMaster callback, which may be null. The close
 * opcode ends the object's life, and its editor's with it.
 */
#include "vst/audioeffect.h"

#include <limits>

#include "common/relaxed.h"
#include "vst/aeffeditor.h"
#include "vst/float2string.h"

namespace {

AudioEffect* effectOf(AEffect* e) { return static_cast<AudioEffect*>(e->object); }

// On effClose the virtual close() runs first, while the derived object is still whole, and the
// delete follows. The descriptor is a member of that object, so e dangles once this call returns.
VstIntPtr VSTCALLBACK dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt) {
  AudioEffect* effect = effectOf(e);
  const VstIntPtr result = effect->dispatcher(opcode, index, value, ptr, opt);
  if (opcode == effClose) {
    delete effect;
    return 1;
  }
  return result;
}

void VSTCALLBACK processEffect(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
  effectOf(e)->process(inputs, outputs, sampleFrames);
}

void VSTCALLBACK processReplacingEffect(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
  effectOf(e)->processReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK setParameterEffect(AEffect* e, VstInt32 index, float value) {
  effectOf(e)->setParameter(index, value);
}

float VSTCALLBACK getParameterEffect(AEffect* e, VstInt32 index) { return effectOf(e)->getParameter(index); }

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEffect;
  cEffect.process = processEffect;
  cEffect.setParameter = setParameterEffect;
  cEffect.getParameter = getParameterEffect;
  cEffect.processReplacing = processReplacingEffect;
  // The descriptor gets its own copies of both counts. The dispatcher checks program numbers
  // against the member, so a later change must reach both.
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.flags = 0;
  cEffect.ioRatio = 1.0f;
  // Stored as an AudioEffect pointer, the same type effectOf casts back to, which a trip through
  // void* requires.
  cEffect.object = this;
  cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
  cEffect.version = 1;
}

// Derived parts are already gone here, so a virtual call made on the effect by the editor's
// destructor would reach AudioEffect's own versions.
AudioEffect::~AudioEffect() { delete editor; }

// Sets the value before notifying, so a host that reads the parameter back inside the callback
// finds the change already applied.
void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  if (audioMaster) audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getProgram() { return relaxedLoad(curProgram); }

void AudioEffect::setProgram(VstInt32 program) { relaxedStore(curProgram, program); }

// The audio thread reads these while the host may set them from another.
void AudioEffect::setSampleRate(float newSampleRate) { relaxedStore(sampleRate, newSampleRate); }

void AudioEffect::setBlockSize(VstInt32 newBlockSize) { relaxedStore(blockSize, newBlockSize); }

// Takes ownership, since the destructor deletes the stored pointer. The flag follows the pointer,
// so passing null also clears it.
void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::float2string(float value, char* text) { ::float2string(value, text); }

void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state)
    cEffect.flags |= flag;
  else
    cEffect.flags &= ~flag;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      return 0;
    // With 16 programs, 16 fails the upper test. So does 4294967297, which a 32-bit cast would
    // turn into 1, because the comparison comes before the cast. The answer is 0 whether or not
    // the program changed.
    case effSetProgram:
      // Only numbers the effect can hold are passed on; a 64-bit value that
      // a 32-bit cast would fold into range is refused as well.
      if (value < numPrograms && value >= std::numeric_limits<VstInt32>::min())
        setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    // For this and the other text opcodes a null buffer skips the call, so overrides reached from
    // here need no null check.
    case effSetProgramName:
      if (text) setProgramName(text);
      return 0;
    case effGetProgramName:
      if (text) getProgramName(text);
      return 0;
    case effGetParamLabel:
      if (text) getParameterLabel(index, text);
      return 0;
    case effGetParamDisplay:
      if (text) getParameterDisplay(index, text);
      return 0;
    case effGetParamName:
      if (text) getParameterName(index, text);
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      if (value)
        resume();
      else
        suspend();
      return 0;
    case effIdentify:
      return kIdentifyAnswer;
    default:
      return dispatchEditor(opcode, index, value, ptr, opt);
  }
}

VstIntPtr AudioEffect::dispatchEditor(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (!editor) return 0;
  switch (opcode) {
    case effEditGetRect:
      if (!ptr) return 0;
      return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      return editor->open(ptr) ? 1 : 0;
    case effEditClose:
      editor->close();
      return 0;
    case effEditIdle:
      editor->idle();
      return 0;
    case effEditKeyDown:
    case effEditKeyUp: {
      // The key event arrives spread over the dispatcher's arguments: character in index, virtual
      // key in value, modifier bits in opt. An opt of 1.0f becomes modifier 1.
      VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
      const bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
      return used ? 1 : 0;
    }
    case effSetEditKnobMode:
      return editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    default:
      return 0;
  }
}

// Sees an opcode before the base class does; whatever it does not handle goes on to the base,
// which tries the editor last.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed:
      // The category travels in value and the program in index, so the two swap places in this
      // call.
      return text && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effGetEffectName:
      return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
      return text && getVendorString(text) ? 1 : 0;
    case effGetProductString:
      return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effCanDo:
      // Passes the number through unchanged, so an override can answer more than yes or no.
      return text ? canDo(text) : 0;
    case effGetTailSize:
      return getGetTailSize();
    case effGetVstVersion:
      return getVstVersion();
    default:
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

// False means either that there is no callback or that the host answered 0.
bool AudioEffectX::beginEdit(VstInt32 index) {
  return audioMaster && audioMaster(&cEffect, audioMasterBeginEdit, index, 0, nullptr, 0) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index) {
  return audioMaster && audioMaster(&cEffect, audioMasterEndEdit, index, 0, nullptr, 0) != 0;
}
