/*
 * Runs the filter engine on the buffers and control values an LV2 host connects. Each run first
 * copies changed ports into the program record, then processes the block in pieces, then publishes
 * the record's Cutoff together with the port value behind it. heldCutoff reads that pair from one
 * atomic word, and restore leaves its values behind a flag that the next run picks up.
 */
#include "lv2/lv2_autofilter.h"

#include <algorithm>
#include <bit>

#include "common/relaxed.h"

namespace {

std::uint64_t packCutoff(float cutoff, float portValue) {
  // Cutoff takes the high 32 bits and the port value the low 32, so a single atomic store moves
  // both and no reader sees a mixed pair.
  return std::uint64_t(std::bit_cast<std::uint32_t>(cutoff)) << 32 | std::bit_cast<std::uint32_t>(portValue);
}

}  // namespace

Lv2AutoFilter::Lv2AutoFilter(double rate) : sampleRate(static_cast<float>(rate)) {
  engine.clearFilterState();
  // Without this, heldCutoff would return zeros until the first run.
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
// undo the LFO's writes to the record's Cutoff.
void Lv2AutoFilter::applyChangedPorts() {
  for (std::int32_t i = 0; i < kNumParams; ++i) {
    if (controls[i] == nullptr) continue;
    const float value = *controls[i];
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // Comparing bits makes a resting NaN count as unchanged, which a float comparison would not.
    if (held[i] && heldBits[i] == bits) continue;
    held[i] = true;
    heldBits[i] = bits;
    relaxedStore(program.*kParameters[i].field, value);
  }
}

void Lv2AutoFilter::applyPorts() {
  // The acquire pairs with the release in restore: once the flag reads true, the restored values
  // are visible too.
  const bool restoring = restorePending.exchange(false, std::memory_order_acquire);
  if (restoring) std::fill(std::begin(held), std::end(held), false);
  applyChangedPorts();
  // This must follow the ports, because applying the Cutoff port would overwrite the restored
  // value.
  if (restoring && restoreHasCutoff && held[kCutoff] &&
      heldBits[kCutoff] == std::bit_cast<std::uint32_t>(restoredCutoff.portValue))
    relaxedStore(program.cutoff, restoredCutoff.cutoff);
}

void Lv2AutoFilter::run(std::uint32_t sampleCount) {
  applyPorts();
  for (std::uint32_t done = 0; done < sampleCount;) {
    // A block of 600 samples goes through as 256, 256 and 88.
    const auto count = static_cast<std::int32_t>(std::min<std::uint32_t>(sampleCount - done, kMostPerCall));
    const BlockBuffers buffers{input + done, output + done, unusedChannel, count};
    engine.process(program, buffers, true, sampleRate, *this);
    done += static_cast<std::uint32_t>(count);
  }
  publishCutoff();
  if (currentCutoff) *currentCutoff = readBackValue(kParameters[kCutoff], relaxedLoad(program.cutoff));
}

void Lv2AutoFilter::publishCutoff() {
  const float portValue = held[kCutoff] ? std::bit_cast<float>(heldBits[kCutoff]) : relaxedLoad(program.cutoff);
  publishedCutoff.store(packCutoff(relaxedLoad(program.cutoff), portValue), std::memory_order_relaxed);
}

Lv2AutoFilter::HeldCutoff Lv2AutoFilter::heldCutoff() const {
  const std::uint64_t packed = publishedCutoff.load(std::memory_order_relaxed);
  return {std::bit_cast<float>(std::uint32_t(packed >> 32)), std::bit_cast<float>(std::uint32_t(packed))};
}

void Lv2AutoFilter::restore(const HeldCutoff* held) {
  restoreHasCutoff = held != nullptr;
  if (held) restoredCutoff = *held;
  restorePending.store(true, std::memory_order_release);
}
