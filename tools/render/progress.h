// Percent done and the time left on stderr, only when a person is watching.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

// Call advance after each block with the frames just done, and finish once at the end. Nothing is
// printed when the total is not positive or stderr is not a terminal.
class Progress {
 public:
  explicit Progress(std::int64_t total) : total(total), shown(total > 0 && isatty(STDERR_FILENO)) {}

  void advance(std::int64_t frames) {
    done += frames;
    if (!shown) return;
    if (done > total) total = done;  // a header that said too little
    const int percent = static_cast<int>(done * 100 / total);
    const auto now = Clock::now();
    // Redraws when the percentage changes, or else at most once a second so the time left keeps
    // moving.
    if (percent == lastPercent && now - lastShown < std::chrono::seconds(1)) return;
    lastPercent = percent;
    lastShown = now;
    // Assumes the pace so far holds: 10 s for 1000 of 4000 frames leaves 10 * 3000 / 1000 = 30 s,
    // shown as 0:30. The 0.5 rounds to the nearest second.
    const long secondsLeft = static_cast<long>(std::chrono::duration<double>(now - start).count() *
                                               double(total - done) / double(done) + 0.5);
    std::fprintf(stderr, "\rmorvel-render: %3d%%, %ld:%02ld left ", percent, secondsLeft / 60, secondsLeft % 60);
    std::fflush(stderr);
  }

  void finish() {
    // Ends the line that "\r" kept rewriting, if one was drawn.
    if (shown && lastPercent >= 0) std::fputc('\n', stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;

  std::int64_t total;
  std::int64_t done = 0;
  int lastPercent = -1;
  bool shown;
  Clock::time_point start = Clock::now();
  Clock::time_point lastShown = start;
};
