#include "tools/render/demo_signal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5;         // 120 beats per minute
constexpr double kChordLength = 1.5;  // three beats a chord
constexpr double kFade = 0.01;        // seconds, against clicks at both ends

// Bass and three voices of Am, F, C and G, in Hz.
constexpr double kChords[4][4] = {
    {55.00, 220.00, 261.63, 329.63},
    {43.65, 174.61, 220.00, 261.63},
    {65.41, 196.00, 261.63, 329.63},
    {49.00, 196.00, 246.94, 293.66},
};

// The polynomial band-limited step correction, which keeps the saw's edge
// from aliasing.
double polyBlep(double phase, double increment) {
  if (phase < increment) {
    const double t = phase / increment;
    return t + t - t * t - 1;
  }
  if (phase > 1 - increment) {
    const double t = (phase - 1) / increment;
    return t * t + t + t + 1;
  }
  return 0;
}

}  // namespace

DemoSignal::DemoSignal(int sampleRate)
    : rate(sampleRate), totalFrames(static_cast<std::int64_t>(std::llround(kSeconds * sampleRate))) {}

std::int64_t DemoSignal::read(float* samples, std::int64_t frames) {
  const std::int64_t count = std::min(frames, totalFrames - position);
  for (std::int64_t i = 0; i < count; ++i) samples[i] = static_cast<float>(sample(position++));
  return count;
}

double DemoSignal::sample(std::int64_t index) {
  const double t = static_cast<double>(index) / rate;
  const double sinceBeat = std::fmod(t, kBeat);
  const double value = 0.3 * chord(t) + 0.55 * kick(sinceBeat) + 0.12 * hat(sinceBeat);
  const double remaining = static_cast<double>(totalFrames - index) / rate;
  return value * std::min({1.0, t / kFade, remaining / kFade});
}

double DemoSignal::chord(double t) {
  const auto& notes = kChords[static_cast<int>(t / kChordLength) % 4];
  double sum = 0;
  for (int voice = 0; voice < 4; ++voice) {
    const double increment = notes[voice] / rate;
    sawPhase[voice] += increment;
    if (sawPhase[voice] >= 1) sawPhase[voice] -= 1;
    sum += (2 * sawPhase[voice] - 1) - polyBlep(sawPhase[voice], increment);
  }
  return sum * 0.25;
}

// A sine that falls from 150 Hz to 45 Hz and dies away within the beat.
double DemoSignal::kick(double sinceBeat) {
  if (sinceBeat < lastSinceBeat) kickPhase = 0;
  lastSinceBeat = sinceBeat;
  kickPhase += (45 + 105 * std::exp(-sinceBeat * 30)) / rate;
  return std::exp(-sinceBeat * 9) * std::sin(2 * kPi * kickPhase);
}

// A short burst of noise on the off-beat.
double DemoSignal::hat(double sinceBeat) {
  noise = noise * 1664525u + 1013904223u;
  const double white = static_cast<double>(noise >> 8) / double(1 << 23) - 1;
  const double sinceOffBeat = sinceBeat - kBeat / 2;
  return sinceOffBeat < 0 ? 0 : white * std::exp(-sinceOffBeat * 60);
}
