#include "vst/float2string.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kWidth = 8;

// Integer digits, least significant first.
int integerDigits(std::uint64_t value, char* digits) {
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return count;
}

}  // namespace

void float2string(float value, char* text) {
  const double v = value;
  if (std::isnan(v)) return;
  const bool negative = v < 0;
  const double magnitude = negative ? -v : v;
  if (magnitude > (negative ? 9999999.0 : 99999999.0)) return;

  char out[kWidth + 1];
  int length = 0;
  if (negative) out[length++] = '-';

  char digits[20];
  const double whole = std::floor(magnitude);
  int count = integerDigits(static_cast<std::uint64_t>(whole), digits);
  const int room = kWidth - 1 - length;  // the point always fits
  if (count > room) count = room;        // leading digits are dropped
  while (count > 0) out[length++] = digits[--count];
  out[length++] = '.';

  // The fraction of a float has at most 24 significant bits and 10^6 adds
  // 14 more, so the scaled fraction is exact in double: truncating it cuts
  // the digits from the float's exact value.
  const int fractionLength = kWidth - length;
  double scale = 1.0;
  for (int i = 0; i < fractionLength; ++i) scale *= 10.0;
  auto fraction = static_cast<std::uint64_t>((magnitude - whole) * scale);
  for (int i = kWidth - 1; i >= length; --i) {
    out[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out[kWidth] = '\0';
  for (int i = 0; i <= kWidth; ++i) text[i] = out[i];
}
