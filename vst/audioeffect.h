// The effect base classes: they fill the descriptor the host holds, route the
// host's dispatcher calls to virtual operations and give the answers a plug-in
// that overrides nothing gives.
#pragma once

#include "vst/aeffect.h"

class AEffEditor;

// Must be created with new, because dispatchEffect deletes it when the host closes the plug-in.
// Every virtual operation has a default body, so a subclass overrides only what it needs.
class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect();
  // A copy would carry a descriptor whose object pointer names the original, and both would delete
  // the same editor.
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
  virtual float getParameter(VstInt32 /*index*/) { return 0; }
  // Calls setParameter itself, so an override of setParameter that called this would recurse
  // without end.
  virtual void setParameterAutomated(VstInt32 index, float value);

  AEffect* getAeffect() { return &cEffect; }
  AEffEditor* getEditor() { return editor; }
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}
  virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}

  virtual VstInt32 getProgram();
  virtual void setProgram(VstInt32 program);
  virtual void setProgramName(char* /*name*/) {}
  // Ends the string at once, so the caller reads an empty name instead of old buffer content. The
  // three parameter text defaults below leave the buffer as it was.
  virtual void getProgramName(char* name) { *name = '\0'; }
  virtual void getParameterLabel(VstInt32 /*index*/, char* /*label*/) {}
  virtual void getParameterDisplay(VstInt32 /*index*/, char* /*text*/) {}
  virtual void getParameterName(VstInt32 /*index*/, char* /*text*/) {}
  virtual void setSampleRate(float newSampleRate);
  virtual void setBlockSize(VstInt32 newBlockSize);

  void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  // Changes the descriptor only; no callback tells the host.
  void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
  void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
  void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
  void canMono(bool state) { setFlag(effFlagsCanMono, state); }
  void setEditor(AEffEditor* newEditor);
  void float2string(float value, char* text);

 protected:
  void setFlag(VstInt32 flag, bool state);

  // Holds until the host sends its own rate, as blockSize does for the block length.
  float sampleRate = 44100.0f;
  // Null until setEditor is called; while it is null, editor opcodes answer 0.
  AEffEditor* editor = nullptr;
  audioMasterCallback audioMaster;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  VstInt32 blockSize = 1024;
  // The host works through this member's address, which is valid just as long as the effect
  // itself.
  AEffect cEffect{};

 private:
  VstIntPtr dispatchEditor(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
};

// An effect must derive from this class for a GUI editor's edit gestures to reach the host,
// because the editor looks for it with dynamic_cast.
class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
      : AudioEffect(audioMaster, numPrograms, numParams) {}

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  // Returning false makes the dispatcher answer 0, and the buffer stays untouched.
  virtual bool getEffectName(char* /*name*/) { return false; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) {
    return false;
  }
  virtual VstInt32 canDo(char* /*text*/) { return 0; }
  virtual VstInt32 getPlugCategory() { return 0; }
  virtual VstInt32 getGetTailSize() { return 0; }
  virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
  virtual VstInt32 getVstVersion() { return 2200; }

  bool beginEdit(VstInt32 index);
  bool endEdit(VstInt32 index);
};
