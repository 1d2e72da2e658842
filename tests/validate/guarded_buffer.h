// A buffer handed to a string or structure request, filled with a pattern
// the effect has no reason to write (no zero byte, nothing printable), so the
// validator can tell exactly which bytes the effect changed.
#pragma once

#include <string>

class GuardedBuffer {
 public:
  static constexpr int kSize = 512;

  GuardedBuffer() { reset(); }
  void reset();
  char* data() { return bytes; }
  const char* data() const { return bytes; }

  bool untouched() const { return changedExtent() == 0; }
  // One past the last byte that differs from the pattern; 0 when none does.
  int changedExtent() const;
  // Checks a text request: either nothing written (a fault when mustWrite)
  // or printable text and its terminator within maxBytes, and no other byte
  // changed. Empty when all is well, otherwise what is wrong.
  std::string verifyText(int maxBytes, bool mustWrite) const;
  // The text written, up to its terminator.
  std::string text() const;

 private:
  static char patternAt(int i);
  char bytes[kSize];
};
