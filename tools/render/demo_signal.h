// The built-in demo: a few seconds of a rich test signal, a band-limited
// sawtooth chord progression over kick and hi-hat pulses, so the filter's
// sweep is heard at once.
#pragma once

#include <cstdint>

class DemoSignal {
 public:
  static constexpr double kSeconds = 6.0;

  explicit DemoSignal(int sampleRate);

  std::int64_t frames() const { return totalFrames; }
  // The next frames samples (mono); fewer only at the end.
  std::int64_t read(float* samples, std::int64_t frames);

 private:
  double sample(std::int64_t index);
  double chord(double t);
  double kick(double sinceBeat);
  double hat(double sinceBeat);

  double rate;
  std::int64_t totalFrames;
  std::int64_t position = 0;
  double sawPhase[4] = {0, 0, 0, 0};
  double kickPhase = 0;
  double lastSinceBeat = 0;
  std::uint32_t noise = 22222;
};
