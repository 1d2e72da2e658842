// One instance of the plug-in per audio channel, driven through the host
// library exactly as a host drives it: dispatcher calls, setParameter and
// processReplacing on the descriptor.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/plugin_library.h"
#include "host/test_host.h"

// A failure while loading or driving the plug-in, or reading or writing audio.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EffectRack {
 public:
  EffectRack(const std::string& pluginPath, int channels);
  ~EffectRack();
  EffectRack(const EffectRack&) = delete;
  EffectRack& operator=(const EffectRack&) = delete;

  // What a host does before the first block: open, sample rate, largest
  // block size, and switching the effect on.
  void prepare(float sampleRate, int maxBlockSize);
  void selectProgram(int program);
  void setParameter(int index, float value);
  // The index of a parameter given by name or by index text. A program or a
  // parameter the plug-in does not have is a mistake on the command line.
  int findParameter(const std::string& key) const;

  int numParameters() const { return effects.front().get()->numParams; }
  int numPrograms() const { return effects.front().get()->numPrograms; }
  int currentProgram() const;
  std::string parameterName(int index) const;
  std::string parameterDisplay(int index) const;
  float parameterValue(int index) const { return effects.front().getParameter(index); }
  // The name the host reads for a program; leaves that program selected.
  std::string programName(int program);
  std::string currentProgramName() const;

  // Runs input channel c through instance c into output channel c.
  void process(float* const* channelsIn, float* const* channelsOut, int frames);

 private:
  std::string dispatchText(int opcode, int index) const;

  PluginLibrary library;
  TestHost host;
  std::vector<EffectHandle> effects;
  std::vector<float> silence, discard;
  bool running = false;
};
