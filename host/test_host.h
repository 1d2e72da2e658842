// A host for tests and tools: creates effects from a loaded library, records
// every callback the effect makes and answers the version query with a value
// the caller sets.
#pragma once

#include <mutex>
#include <vector>

#include "host/plugin_library.h"

struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
};

class TestHost {
 public:
  explicit TestHost(VstIntPtr versionAnswer = 2400) : versionAnswer(versionAnswer) {}
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // Calls the entry point; the descriptor, or null when the effect refused.
  AEffect* createEffect(PluginEntry entry);

  VstIntPtr versionAnswer;
  std::vector<HostCall> calls() const;
  std::vector<HostCall> callsOf(VstInt32 opcode) const;
  void clearCalls();

  static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float opt);

 private:
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt);

  mutable std::mutex mutex;
  std::vector<HostCall> recorded;
};

// A thin view of a descriptor, calling it only as a host does.
class EffectHandle {
 public:
  explicit EffectHandle(AEffect* effect) : effect(effect) {}
  AEffect* get() const { return effect; }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0) const {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  void setParameter(VstInt32 index, float value) const { effect->setParameter(effect, index, value); }
  float getParameter(VstInt32 index) const { return effect->getParameter(effect, index); }
  void process(float** in, float** out, VstInt32 frames) const { effect->process(effect, in, out, frames); }
  void processReplacing(float** in, float** out, VstInt32 frames) const {
    effect->processReplacing(effect, in, out, frames);
  }
  void close() {
    if (effect) dispatch(effClose);
    effect = nullptr;
  }

 private:
  AEffect* effect;
};
