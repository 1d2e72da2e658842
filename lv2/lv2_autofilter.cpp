/*
 * Runs the effect for one plug-in instance: the host's port pointers are kept as given, and each
 * run reads them, moves changed values into the per-channel records, then has the engines process
 * the audio. A run goes in a fixed order: ports, link, audio and transport clock, published
 * Cutoffs. Restore and heldCutoff may be called beside a run, so they meet it only through
 * atomics: a pending flag that the next run takes, and one packed word per channel that each run
 * leaves behind.
 */
#include "lv2/lv2_autofilter.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/ieee_environment.h"
#include "common/relaxed.h"
#include "engine/modulation.h"

namespace {

// A NaN passes through clamp unchanged, so the restoring paths test for finite values themselves.
float limitedToPortRange(float value) { return std::clamp(value, lv2port::kPortMinimum, lv2port::kPortMaximum); }

// Cutoff in the high 32 bits, port value in the low 32: one atomic word, so a reader can never
// pair one run's Cutoff with another's port value.
std::uint64_t packCutoff(float cutoff, float portValue) {
  return std::uint64_t(std::bit_cast<std::uint32_t>(cutoff)) << 32 | std::bit_cast<std::uint32_t>(portValue);
}

bool isOn(const float* port) { return port && *port > 0.5f; }

float phaseDegrees(const float* port) {
  if (!port || !(*port > 0)) return 0;  // NaN included
  return std::min(*port, lv2port::kMostPhase);
}

// The LFO's phase and its advance per sample for a place in its cycle: the
// sine's cycle is 2 pi of phase, the other waveforms' 360.
struct DrivenPhase {
  float phase;
  double increment;
};

// A position of 0.25 gives 90, or about 1.571 for the sine. A position just below 1 can round up
// to the full length as a float; that is the cycle's start again, so it becomes 0.
DrivenPhase drivenPhase(const TempoSync::Cycle& cycle, float lfoType) {
  constexpr double kTwoPi = 6.283185307179586;
  const double length = Lfo::isSine(lfoType) ? kTwoPi : 360;
  const auto phase = static_cast<float>(cycle.position * length);
  return {phase < length ? phase : 0, cycle.perSample * length};
}

}  // namespace

Lv2AutoFilter::Lv2AutoFilter(double rate, int channelCount, const LV2_URID_Map* map)
    : channels(channelCount), layout(lv2port::layoutFor(channelCount)), sampleRate(static_cast<float>(rate)) {
  if (map) timeUris.emplace(*map);
  activate();
}

void Lv2AutoFilter::activate() {
  for (Channel& c : channel) {
    // The record and engine are renewed before publishing, which reads both. No port has been
    // applied yet, so the record's own Cutoff stands in for the port value. A restore still
    // pending is left for the next run.
    c.program = AutoFilterProgram{};
    c.engine = AudioEngine{};
    c.engine.clearFilterState();
    c.publishCutoff(c.engine.finiteCutoffOf(c.program));
  }
  std::fill(std::begin(held), std::end(held), false);
  wasLinked = false;
}

void Lv2AutoFilter::connectPort(std::uint32_t index, void* data) {
  using lv2port::PortRole;
  if (index >= layout.size()) return;
  const lv2port::Port port = layout.ports[index];
  const auto audio = static_cast<float*>(data);
  const auto value = static_cast<const float*>(data);
  switch (port.role) {
    case PortRole::kAudioIn: channel[port.of].input = audio; break;
    case PortRole::kAudioOut: channel[port.of].output = audio; break;
    case PortRole::kParameter: controls[port.of] = value; break;
    case PortRole::kCurrentCutoff: channel[port.of].currentCutoff = audio; break;
    case PortRole::kControl: controlPort = static_cast<const LV2_Atom_Sequence*>(data); break;
    case PortRole::kSync: syncPort = value; break;
    case PortRole::kDivision: divisionPort = value; break;
    case PortRole::kLink: linkPort = value; break;
    case PortRole::kPhase: phasePort = value; break;
  }
}

// A port's value reaches the records like a VST 2 setParameter, but only
// when it differs from what the port last held: a Cutoff port at rest must
// not undo the LFO's writes to the records' Cutoff. The values a restore set
// (a session's or a preset's) are checked as the restore's own are.
void Lv2AutoFilter::applyChangedPorts(bool restoring) {
  for (std::int32_t i = 0; i < kNumParams; ++i) {
    if (controls[i] == nullptr) continue;
    const float value = *controls[i];
    // Compared as bits, because a NaN never equals itself as a float and would be applied again at
    // every run.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    if (held[i] && heldBits[i] == bits) continue;
    // Noted before the finite check: a value passed over in a restore then counts as seen, and is
    // not applied by the next ordinary run either.
    held[i] = true;
    heldBits[i] = bits;
    if (restoring && !std::isfinite(value)) continue;
    const float applied = restoring ? limitedToPortRange(value) : value;
    for (int c = 0; c < channels; ++c) relaxedStore(channel[c].program.*kParameters[i].field, applied);
  }
}

void Lv2AutoFilter::applyPorts() {
  // The acquire pairs with the release in restore, so the restored values written before the flag
  // are visible here. The exchange makes each restore count once.
  const bool restoring = restorePending.exchange(false, std::memory_order_acquire);
  if (restoring) std::fill(std::begin(held), std::end(held), false);
  applyChangedPorts(restoring);
  if (!restoring || !restoreHasCutoff || !held[kCutoff]) return;
  // Limited just as restore limited the saved value, so the two can be compared exactly. With 0.73
  // saved for a port at 0.5, a port still at 0.5 gives the record 0.73; a port now at 0.6 leaves
  // it at 0.6.
  const float portValue = limitedToPortRange(std::bit_cast<float>(heldBits[kCutoff]));
  for (int c = 0; c < channels; ++c)
    if (portValue == channel[c].restoredCutoff.portValue)
      relaxedStore(channel[c].program.cutoff, channel[c].restoredCutoff.cutoff);
}

bool Lv2AutoFilter::isLinked() const { return channels == 2 && isOn(linkPort); }

// Linked, one trigger, LFO and glide drive both channels: the right one's
// start as copies of the left one's and, fed the same, stay so.
void Lv2AutoFilter::linkChannels() {
  const bool linked = isLinked();
  // Only on the change to linked: copying at every run would be needless, as both channels then
  // get the same detection signal.
  if (linked && !wasLinked) {
    channel[1].engine.followModulationOf(channel[0].engine);
    relaxedStore(channel[1].program.cutoff, relaxedLoad(channel[0].program.cutoff));
  }
  wasLinked = linked;
  if (channels == 2) channel[1].engine.setLfoPhaseOffset(linked ? phaseDegrees(phasePort) : 0);
}

// While synced, the audio is run in spans between the events, the LFO
// taking its phase afresh from the song position at the start of each;
// without sync the events only move the transport's clock on.
void Lv2AutoFilter::run(std::uint32_t sampleCount) {
  const IeeeEnvironment environment;
  // Ports come before the link, which copies the left record's Cutoff over the right's and so
  // needs this run's value, restored or not.
  applyPorts();
  linkChannels();
  const bool syncing = isOn(syncPort);
  std::uint32_t audioDone = 0, clockDone = 0;
  if (controlPort && timeUris) {
    LV2_ATOM_SEQUENCE_FOREACH(controlPort, event) {
      TransportUpdate update;
      if (!readPosition(event->body, *timeUris, update)) continue;
      // Kept between the last event and the block's end, so that a late or out-of-order time
      // cannot make the unsigned differences below wrap.
      const auto at = static_cast<std::uint32_t>(std::clamp<std::int64_t>(event->time.frames, clockDone, sampleCount));
      // The audio before the event runs first, while the clock still stands at the span's start.
      // Events at 100 and 300 in a block of 512 give spans 0 to 100, 100 to 300 and 300 to 512.
      // Without sync audioDone stays 0 and the whole block runs after the loop.
      if (syncing) audioDone = runAudio(audioDone, at, true);
      tempo.advance(at - clockDone, sampleRate);
      tempo.apply(update);
      clockDone = at;
    }
  }
  runAudio(audioDone, sampleCount, syncing);
  tempo.advance(sampleCount - clockDone, sampleRate);
  publishCutoffs();
}

std::uint32_t Lv2AutoFilter::runAudio(std::uint32_t from, std::uint32_t to, bool syncing) {
  // Empty when two events share a frame or one falls at frame 0.
  if (from >= to) return to;
  // Once per span, not per call: 2500 samples go as 1024, 1024 and 452, and the LFO carries its
  // phase across them.
  driveLfos(syncing);
  const bool linked = isLinked();
  for (std::uint32_t done = from; done < to;) {
    const auto count = static_cast<std::int32_t>(std::min<std::uint32_t>(to - done, kMostPerCall));
    runChannels(done, count, linked);
    done += static_cast<std::uint32_t>(count);
  }
  return to;
}

void Lv2AutoFilter::driveLfos(bool syncing) {
  // Until the host has told a tempo the LFO runs free, even with sync on.
  const bool driven = syncing && tempo.tempoKnown();
  const TempoSync::Cycle cycle =
      driven ? tempo.cycle(divisionBeats(divisionPort ? *divisionPort : lv2port::kDefaultDivision), sampleRate)
             : TempoSync::Cycle{};
  for (int c = 0; c < channels; ++c) {
    AudioEngine& engine = channel[c].engine;
    if (!driven) {
      engine.freeLfo();
      continue;
    }
    const DrivenPhase lfo = drivenPhase(cycle, relaxedLoad(channel[c].program.lfoType));
    engine.driveLfo(lfo.increment);
    engine.setLfoPhase(lfo.phase);
  }
}

void Lv2AutoFilter::runChannels(std::uint32_t at, std::int32_t count, bool linked) {
  // Taken before either channel writes its output, since LV2 lets a host use one buffer for input
  // and output.
  if (linked) AudioEngine::louderOf(channel[0].input + at, channel[1].input + at, count, louder);
  const float* detection = linked ? louder : nullptr;
  const BlockBuffers left{channel[0].input + at, channel[0].output + at, nullptr, count};
  if (channels == 1) return channel[0].engine.process(channel[0].program, left, true, sampleRate, channel[0], detection);
  const BlockBuffers right{channel[1].input + at, channel[1].output + at, nullptr, count};
  AudioEngine::processPair(channel[0].engine, {channel[0].program, left, channel[0], detection}, channel[1].engine,
                           {channel[1].program, right, channel[1], detection}, true, sampleRate);
}

// The ports declare 0..1, whatever a host stored in the Cutoff.
void Lv2AutoFilter::publishCutoffs() {
  for (int c = 0; c < channels; ++c) {
    Channel& ch = channel[c];
    const float cutoff = ch.engine.finiteCutoffOf(ch.program);
    // Until a Cutoff port has been applied, the record's Cutoff is given as the port value too.
    ch.publishCutoff(held[kCutoff] ? std::bit_cast<float>(heldBits[kCutoff]) : cutoff);
    if (ch.currentCutoff) *ch.currentCutoff = limitedToPortRange(readBackValue(kParameters[kCutoff], cutoff));
  }
}

void Lv2AutoFilter::Channel::publishCutoff(float portValue) {
  publishedCutoff.store(packCutoff(engine.finiteCutoffOf(program), portValue), std::memory_order_relaxed);
}

Lv2AutoFilter::HeldCutoff Lv2AutoFilter::heldCutoff(int c) const {
  const std::uint64_t packed = channel[c].publishedCutoff.load(std::memory_order_relaxed);
  return {std::bit_cast<float>(std::uint32_t(packed >> 32)), std::bit_cast<float>(std::uint32_t(packed))};
}

void Lv2AutoFilter::restore(const HeldCutoff* held) {
  restoreHasCutoff = held != nullptr;
  // One value that is not finite, in either channel, drops the Cutoffs of both; the ports are
  // still applied again.
  for (int c = 0; held && c < channels; ++c)
    restoreHasCutoff = restoreHasCutoff && std::isfinite(held[c].cutoff) && std::isfinite(held[c].portValue);
  for (int c = 0; restoreHasCutoff && c < channels; ++c)
    channel[c].restoredCutoff = {limitedToPortRange(held[c].cutoff), limitedToPortRange(held[c].portValue)};
  // Set last, so that a run which sees the flag also sees the values above.
  restorePending.store(true, std::memory_order_release);
}
