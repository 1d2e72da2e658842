/*
 * Compares every byte with a pattern computed from its position, so no second copy of the buffer
 * is needed to find what a request wrote.
 */
#include "guarded_buffer.h"

#include "report.h"

// The top bit keeps each byte above 0x7F. Since 37 is odd, the low bits take all 128 values before
// repeating; bytes 0 and 1 are 0x8B and 0xB0.
char GuardedBuffer::patternAt(int i) { return static_cast<char>(0x80 | ((i * 37 + 11) & 0x7F)); }

void GuardedBuffer::reset() {
  for (int i = 0; i < kSize; ++i) bytes[i] = patternAt(i);
}

int GuardedBuffer::changedExtent() const {
  for (int i = kSize - 1; i >= 0; --i)
    if (bytes[i] != patternAt(i)) return i + 1;
  return 0;
}

std::string GuardedBuffer::text() const {
  std::string result;
  for (int i = 0; i < kSize && bytes[i] != '\0'; ++i) result += bytes[i];
  return result;
}

std::string GuardedBuffer::verifyText(int maxBytes, bool mustWrite) const {
  if (untouched()) return mustWrite ? "nothing written" : "";
  int terminator = -1;
  for (int i = 0; i < kSize && terminator < 0; ++i)
    if (bytes[i] == '\0') terminator = i;
  if (terminator < 0) return "no terminator written";
  // terminator counts from 0, so a limit of 24 allows it at 23 at most.
  if (terminator >= maxBytes)
    return format("%d characters and the terminator, more than the %d bytes allowed", terminator, maxBytes);
  for (int i = 0; i < terminator; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c > 0x7E) return format("byte %d of the text is 0x%02X, not printable", i, c);
  }
  if (changedExtent() > terminator + 1)
    return format("byte %d after the terminator was written", changedExtent() - 1);
  return "";
}
