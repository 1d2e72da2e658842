// A host's audio thread with floating-point flags of its own, set around the
// calls into the plug-in only (the test's own arithmetic keeps the defaults):
// what each form sets, and whether the plug-in handed it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <xmmintrin.h>

struct HostFloatFlags {
  std::string name;
  std::uint32_t csr;  // MXCSR's control bits
  std::uint16_t controlWord;  // the x87 control word
};

// Flush-to-zero and denormals-are-zero, as many hosts run; rounding toward
// zero, which no host means but which changes every sum; and the x87
// precision of the Microsoft runtime, 53 bits, and of single floats.
inline std::vector<HostFloatFlags> hostFloatFlags() {
  constexpr std::uint32_t kMasked = 0x1F80, kFtz = 0x8000, kDaz = 0x0040, kTowardZero = 0x6000;
  return {{"FTZ and DAZ", kMasked | kFtz | kDaz, 0x037F},
          {"rounding toward zero", kMasked | kTowardZero, 0x0F7F},
          {"x87 at 53 bits", kMasked, 0x027F},
          {"x87 at 24 bits with FTZ", kMasked | kFtz, 0x007F}};
}

// Sets the flags while it lives; kept() says whether every call it wrapped
// returned with them as set.
class HostFloatFlagsScope {
 public:
  explicit HostFloatFlagsScope(const HostFloatFlags& flags) : flags(flags), savedCsr(_mm_getcsr()) {
    _mm_setcsr(flags.csr);
    __asm__ __volatile__("fnstcw %0" : "=m"(savedControlWord));
    __asm__ __volatile__("fldcw %0" : : "m"(flags.controlWord));
  }
  ~HostFloatFlagsScope() {
    __asm__ __volatile__("fldcw %0" : : "m"(savedControlWord));
    _mm_setcsr(savedCsr);
  }
  HostFloatFlagsScope(const HostFloatFlagsScope&) = delete;
  HostFloatFlagsScope& operator=(const HostFloatFlagsScope&) = delete;

  // The control bits as the host set them (status flags may have risen).
  bool kept() const {
    constexpr std::uint32_t kStatusBits = 0x3F;
    std::uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return (_mm_getcsr() & ~kStatusBits) == flags.csr && word == flags.controlWord;
  }

 private:
  const HostFloatFlags& flags;
  std::uint32_t savedCsr;
  std::uint16_t savedControlWord = 0;
};
