// The effect: a resonant auto-filter for one channel inside a two-in,
// two-out shell, with 18 parameters and a bank of 128 programs.
#pragma once

#include <memory>
#include <mutex>

#include "engine/engine.h"
#include "params/program.h"
#include "vst/audioeffect.h"

class AutoFilter : public AudioEffectX, public FilterStateOwner {
 public:
  explicit AutoFilter(audioMasterCallback audioMaster);
  ~AutoFilter() override;

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void setSampleRate(float newSampleRate) override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  bool getVendorString(char* text) override;

  void clearFilterState() override;
  virtual void detectByteOrder();

  bool hasPrograms() const { return programs != nullptr; }
  const AutoFilterProgram& program(VstInt32 number) const { return programs[number]; }
  const AudioEngine& audioEngine() const { return engine; }
  bool bankNeedsSwap() const { return needsSwap; }

 protected:
  AutoFilterProgram& currentProgram() { return programs[relaxedCurrentProgram()]; }
  VstInt32 relaxedCurrentProgram() const;

  std::unique_ptr<AutoFilterProgram[]> programs;
  bool needsSwap = false;

 private:
  void resetEngine();

  AudioEngine engine;
  float replaceOutput = 0;
  // Program names are set and read by the host's other threads, never by
  // audio: a lock between those keeps each name whole.
  std::mutex nameLock;
};

// Set when the constructor could not allocate what the effect needs; main
// then deletes the effect and gives the host nothing.
extern bool outOfMemory;
