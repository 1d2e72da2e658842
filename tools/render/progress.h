// Percent done on stderr, only when a person is watching it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>

class Progress {
 public:
  // A total of zero or less also hides the display, which keeps advance() from dividing by zero.
  explicit Progress(std::int64_t total) : total(total), shown(total > 0 && isatty(STDERR_FILENO)) {}

  void advance(std::int64_t frames) {
    done += frames;
    if (!shown) return;
    const int percent = static_cast<int>(done * 100 / total);
    // Small blocks often leave the whole percent unchanged; the line is redrawn only when it
    // moves.
    if (percent == lastPercent) return;
    lastPercent = percent;
    std::fprintf(stderr, "\rmorvel-render: %3d%%", percent);
    std::fflush(stderr);
  }

  void finish() {
    if (shown && lastPercent >= 0) std::fputc('\n', stderr);
  }

 private:
  std::int64_t total;
  std::int64_t done = 0;
  int lastPercent = -1;
  bool shown;
};
