/*
 * Scales a control's value in double and prints it into the caller's buffer, which must have room
 * for kTextSize characters; longer text is cut. Each number passes through truncated before it is
 * printed as an integer or counted in steps.
 */
#include "editor/value_converters.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "editor/editor_parameters.h"
#include "gui/controls.h"

namespace {

constexpr int kTextSize = CParamDisplay::kTextSize;

// Truncation toward zero, saturating where the product leaves int's range
// (a NaN gives 0), so no stored value makes the conversion undefined.
int truncated(double x) {
  // Only a NaN differs from itself.
  if (!(x == x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

}  // namespace

void percentStringConvert(float value, char* text) {
  std::snprintf(text, kTextSize, "%d%%", truncated(static_cast<double>(value) * 100.0));
}

void decibelStringConvert(float value, char* text) {
  // A NaN fails this test as well and reads as -oo dB.
  if (value > 0)
    std::snprintf(text, kTextSize, "%d dB", truncated((1.0 - static_cast<double>(value)) * -60.0));
  else
    std::snprintf(text, kTextSize, "-oo dB");
}

void millisecondStringConvert(float value, char* text) {
  std::snprintf(text, kTextSize, "%d ms", truncated(static_cast<double>(value) * 5000.0));
}

void degreeStringConvert(float value, char* text) {
  std::snprintf(text, kTextSize, "%d", truncated(std::round(static_cast<double>(value) * kPhaseRangeDegrees)));
}

void hertzStringConvert(float value, char* text) {
  // Whole hundredths of a hertz: 0.25 gives 250 steps, printed as 2.5.
  const int steps = truncated(static_cast<double>(value) * 1000.0);
  std::snprintf(text, kTextSize, "%g hz", steps * static_cast<double>(0.01f));
}
