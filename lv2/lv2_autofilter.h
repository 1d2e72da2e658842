// The effect as one LV2 instance: one audio input, one audio output, the
// parameters as control ports and the Cutoff the engine holds as a control
// output. It runs the same engine call as the VST 2 shell's replacing
// output, on a program record of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/engine.h"
#include "lv2/ports.h"

class Lv2AutoFilter : public FilterStateOwner {
 public:
  explicit Lv2AutoFilter(double sampleRate);

  void connectPort(std::uint32_t port, void* data);
  // Back to what a fresh instance has: the engine at rest, the record at
  // its defaults, every port applied again at the next run.
  void activate();
  void run(std::uint32_t sampleCount);
  void clearFilterState() override { engine.clearFilterState(); }

  // The record's Cutoff and the Cutoff port value it last took, as one
  // instant: the host may save while run goes on.
  struct HeldCutoff {
    float cutoff;
    float portValue;
  };
  HeldCutoff heldCutoff() const;
  // A restore: at the next run every port is applied again, as a VST 2
  // program switch re-sends every value, and then, when the Cutoff port
  // still holds `held.portValue`, the record's Cutoff becomes `held.cutoff`.
  // A session or preset may have been edited by hand or damaged: values
  // that are not finite are passed over, the others limited to the ports'
  // range.
  void restore(const HeldCutoff* held);

 private:
  // The most samples one engine call takes: its second output channel,
  // which a mono plug-in has no use for, goes to a buffer of this size.
  static constexpr std::int32_t kMostPerCall = 256;

  // The control ports' changes, and after a restore every port and the
  // restored Cutoff.
  void applyPorts();
  void applyChangedPorts(bool restoring);
  void publishCutoff();

  AutoFilterProgram program;
  AudioEngine engine;
  float sampleRate;

  const float* input = nullptr;
  float* output = nullptr;
  const float* controls[kNumParams] = {};
  float* currentCutoff = nullptr;

  // What each control port held when it was last applied.
  bool held[kNumParams] = {};
  std::uint32_t heldBits[kNumParams] = {};

  std::atomic<std::uint64_t> publishedCutoff{0};
  std::atomic<bool> restorePending{false};
  bool restoreHasCutoff = false;
  HeldCutoff restoredCutoff{};

  float unusedChannel[kMostPerCall] = {};
};
