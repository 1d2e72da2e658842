// An effect loaded from its library through host/, as a host loads it: the
// entry point, then open, sample rate, block size and resume. Its host
// callback answers the few questions effects ask while processing without
// recording anything, so it costs the effect nothing to ask.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/plugin_library.h"

class LoadedEffect {
 public:
  // The effect of the library at path, resumed at the given rate and maximum
  // block size; null with the reason in error when it cannot be loaded.
  static std::unique_ptr<LoadedEffect> load(const std::string& path, float sampleRate, int maxBlock,
                                            std::string& error);
  ~LoadedEffect();
  LoadedEffect(const LoadedEffect&) = delete;
  LoadedEffect& operator=(const LoadedEffect&) = delete;

  AEffect* get() const { return effect; }
  void setParameter(int index, float value) const { effect->setParameter(effect, index, value); }
  void processReplacing(float** inputs, float** outputs, int count) const {
    effect->processReplacing(effect, inputs, outputs, count);
  }

  // The library's entry point, for timing construction on its own.
  PluginEntry entry() const { return library.entry(); }
  static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float opt);

 private:
  LoadedEffect() = default;
  PluginLibrary library;
  AEffect* effect = nullptr;
};

// Closes an effect made by entry(), through its dispatcher.
void closeEffect(AEffect* effect);

// The seconds per instance of constructing as many instances as made holds
// through entry, the entry calls alone timed; they are closed afterwards.
double secondsToConstruct(PluginEntry entry, std::vector<AEffect*>& made);

// Walks an effect through the benchmarks' noise block by block, wrapping at
// its end, in replacing mode.
class BlockFeed {
 public:
  explicit BlockFeed(int block);
  void processWith(const LoadedEffect& effect);

 private:
  int block;
  int position = 0;
  std::vector<float> noise, out0, out1;
};
