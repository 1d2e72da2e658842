// The effect as one LV2 instance, mono or stereo: per channel an audio input
// and output, a program record and an engine; the parameters as control
// ports shared by the channels; each channel's Cutoff as a control output;
// tempo sync from the host's time:Position events. Each channel runs the
// same engine call as the VST 2 shell's replacing output, on a program
// record of its own.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <optional>

#include "engine/engine.h"
#include "lv2/ports.h"
#include "lv2/tempo_sync.h"
#include "lv2/time_position.h"

class Lv2AutoFilter {
 public:
  // Without a URID map the control port's events cannot be read and the LFO
  // never syncs.
  Lv2AutoFilter(double sampleRate, int channels, const LV2_URID_Map* map);

  // The port of that index in this plug-in's layout; an index it lacks is
  // passed over.
  void connectPort(std::uint32_t index, void* data);
  // Back to what a fresh instance has: the engines at rest, the records at
  // their defaults, every port applied again at the next run. What the host
  // said of its transport stays: it is the host's, and a host may send it
  // only when it changes.
  void activate();
  void run(std::uint32_t sampleCount);

  // A channel's record Cutoff and the Cutoff port value it last took, as one
  // instant: the host may save while run goes on.
  struct HeldCutoff {
    float cutoff;
    float portValue;
  };
  HeldCutoff heldCutoff(int channel) const;
  int channelCount() const { return channels; }
  // A restore: at the next run every port is applied again, as a VST 2
  // program switch re-sends every value, and then, when the Cutoff port
  // still holds the value a channel's record took it from, that record's
  // Cutoff becomes the one held. `held` has one entry per channel, or is
  // null. A session or preset may have been edited by hand or damaged:
  // values that are not finite are passed over, the others limited to the
  // ports' range.
  void restore(const HeldCutoff* held);

 private:
  // The most samples one engine call takes, the room of the buffer for a
  // linked pair's louder channel: a host's usual block in one call, whose
  // own work (the block's values, the runs chosen) then comes once.
  static constexpr std::int32_t kMostPerCall = 1024;

  struct Channel final : FilterStateOwner {
    void clearFilterState() override { engine.clearFilterState(); }
    void publishCutoff(float portValue);

    AutoFilterProgram program;
    AudioEngine engine;
    const float* input = nullptr;
    float* output = nullptr;
    float* currentCutoff = nullptr;
    std::atomic<std::uint64_t> publishedCutoff{0};
    HeldCutoff restoredCutoff{};
  };

  // The control ports' changes, and after a restore every port and the
  // restored Cutoff.
  void applyPorts();
  void applyChangedPorts(bool restoring);
  bool isLinked() const;
  void linkChannels();
  // The audio from `from` to `to`; returns `to`.
  std::uint32_t runAudio(std::uint32_t from, std::uint32_t to, bool syncing);
  void driveLfos(bool syncing);
  void runChannels(std::uint32_t at, std::int32_t count, bool linked);
  void publishCutoffs();

  int channels;
  // Where this plug-in has each of its ports.
  const lv2port::PortLayout& layout;
  Channel channel[2];
  float sampleRate;

  const float* controls[kNumParams] = {};
  const float* syncPort = nullptr;
  const float* divisionPort = nullptr;
  const float* linkPort = nullptr;
  const float* phasePort = nullptr;
  const LV2_Atom_Sequence* controlPort = nullptr;

  // What each control port held when it was last applied.
  bool held[kNumParams] = {};
  std::uint32_t heldBits[kNumParams] = {};

  std::atomic<bool> restorePending{false};
  bool restoreHasCutoff = false;

  std::optional<TimeUris> timeUris;
  TempoSync tempo;
  bool wasLinked = false;

  float louder[kMostPerCall] = {};
};
