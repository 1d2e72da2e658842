#include "lv2/tempo_sync.h"

#include <cmath>

#include "lv2/ports.h"

namespace {

bool usable(const TransportUpdate::Value& v) { return v.set && std::isfinite(v.value); }

double fractionOf(double x) { return x - std::floor(x); }

}  // namespace

void TempoSync::apply(const TransportUpdate& update) {
  if (usable(update.beatsPerMinute) && update.beatsPerMinute.value > 0) beatsPerMinute = update.beatsPerMinute.value;
  if (usable(update.speed)) speed = update.speed.value;
  if (usable(update.beatsPerBar) && update.beatsPerBar.value > 0) beatsPerBar = update.beatsPerBar.value;
  if (usable(update.bar)) lastBar = update.bar.value;
  // A host that counts beats from the song's start says so in time:beat;
  // else bar and beat in the bar give it, while the metre stands.
  if (usable(update.beat))
    song = update.beat.value;
  else if (usable(update.barBeat))
    song = lastBar * beatsPerBar + update.barBeat.value;
  else if (usable(update.bar))
    song = lastBar * beatsPerBar;
  if (rolling()) lfoBeat = song;
}

void TempoSync::advance(std::uint32_t frames, double sampleRate) {
  if (!tempoKnown()) return;
  const double beats = frames * (beatsPerMinute / 60 / sampleRate);
  song += beats * speed;
  lfoBeat = rolling() ? song : lfoBeat + beats;
}

TempoSync::Cycle TempoSync::cycle(double division, double sampleRate) const {
  const double perSample = beatsPerMinute / 60 / sampleRate / division;
  // Backwards the phase only jumps back at each update; in between it stands.
  const double pace = rolling() ? (speed > 0 ? speed : 0) : 1;
  return {fractionOf(lfoBeat / division), perSample * pace};
}

double divisionBeats(float portValue) {
  for (const lv2port::Division& d : lv2port::kDivisions) {
    const double exact = double(d.numerator) / d.denominator;
    if (std::fabs(portValue - exact) <= exact * 1e-3) return exact;
  }
  const double lowest = 0.125, highest = 16;
  if (!(portValue >= lowest)) return lowest;  // NaN included
  return portValue > highest ? highest : portValue;
}
