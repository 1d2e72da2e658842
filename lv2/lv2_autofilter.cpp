#include "lv2/lv2_autofilter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/ieee_environment.h"
#include "common/relaxed.h"

namespace {

float limitedToPortRange(float value) { return std::clamp(value, lv2port::kPortMinimum, lv2port::kPortMaximum); }

std::uint64_t packCutoff(float cutoff, float portValue) {
  return std::uint64_t(std::bit_cast<std::uint32_t>(cutoff)) << 32 | std::bit_cast<std::uint32_t>(portValue);
}

}  // namespace

Lv2AutoFilter::Lv2AutoFilter(double rate) : sampleRate(static_cast<float>(rate)) { activate(); }

void Lv2AutoFilter::activate() {
  program = AutoFilterProgram{};
  engine = AudioEngine{};
  engine.clearFilterState();
  std::fill(std::begin(held), std::end(held), false);
  publishCutoff();
}

void Lv2AutoFilter::connectPort(std::uint32_t port, void* data) {
  if (port == lv2port::kAudioIn) input = static_cast<const float*>(data);
  if (port == lv2port::kAudioOut) output = static_cast<float*>(data);
  if (lv2port::isParameterPort(port)) controls[lv2port::parameterOfPort(port)] = static_cast<const float*>(data);
  if (port == lv2port::kCurrentCutoff) currentCutoff = static_cast<float*>(data);
}

// A port's value reaches the record like a VST 2 setParameter, but only when
// it differs from what the port last held: a Cutoff port at rest must not
// undo the LFO's writes to the record's Cutoff. The values a restore set
// (a session's or a preset's) are checked as the restore's own are.
void Lv2AutoFilter::applyChangedPorts(bool restoring) {
  for (std::int32_t i = 0; i < kNumParams; ++i) {
    if (controls[i] == nullptr) continue;
    const float value = *controls[i];
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    if (held[i] && heldBits[i] == bits) continue;
    held[i] = true;
    heldBits[i] = bits;
    if (!restoring)
      relaxedStore(program.*kParameters[i].field, value);
    else if (std::isfinite(value))
      relaxedStore(program.*kParameters[i].field, limitedToPortRange(value));
  }
}

void Lv2AutoFilter::applyPorts() {
  const bool restoring = restorePending.exchange(false, std::memory_order_acquire);
  if (restoring) std::fill(std::begin(held), std::end(held), false);
  applyChangedPorts(restoring);
  if (restoring && restoreHasCutoff && held[kCutoff] &&
      limitedToPortRange(std::bit_cast<float>(heldBits[kCutoff])) == restoredCutoff.portValue)
    relaxedStore(program.cutoff, restoredCutoff.cutoff);
}

void Lv2AutoFilter::run(std::uint32_t sampleCount) {
  const IeeeEnvironment environment;
  applyPorts();
  for (std::uint32_t done = 0; done < sampleCount;) {
    const auto count = static_cast<std::int32_t>(std::min<std::uint32_t>(sampleCount - done, kMostPerCall));
    const BlockBuffers buffers{input + done, output + done, unusedChannel, count};
    engine.process(program, buffers, true, sampleRate, *this);
    done += static_cast<std::uint32_t>(count);
  }
  publishCutoff();
  // The port declares 0..1, whatever a host stored in the Cutoff.
  if (currentCutoff)
    *currentCutoff = limitedToPortRange(readBackValue(kParameters[kCutoff], engine.finiteCutoffOf(program)));
}

void Lv2AutoFilter::publishCutoff() {
  const float cutoff = engine.finiteCutoffOf(program);
  const float portValue = held[kCutoff] ? std::bit_cast<float>(heldBits[kCutoff]) : cutoff;
  publishedCutoff.store(packCutoff(cutoff, portValue), std::memory_order_relaxed);
}

Lv2AutoFilter::HeldCutoff Lv2AutoFilter::heldCutoff() const {
  const std::uint64_t packed = publishedCutoff.load(std::memory_order_relaxed);
  return {std::bit_cast<float>(std::uint32_t(packed >> 32)), std::bit_cast<float>(std::uint32_t(packed))};
}

void Lv2AutoFilter::restore(const HeldCutoff* held) {
  restoreHasCutoff = held != nullptr && std::isfinite(held->cutoff) && std::isfinite(held->portValue);
  if (restoreHasCutoff) restoredCutoff = {limitedToPortRange(held->cutoff), limitedToPortRange(held->portValue)};
  restorePending.store(true, std::memory_order_release);
}
