// The floating-point environment the engine's results are defined in, for
// the length of one entry from the host. Hosts run their audio threads with
// flags of their own: flush-to-zero and denormals-are-zero change results
// (a subnormal input that the level trigger must see as above 0, a filter
// that decays through subnormals), and the x87 control word sets the
// precision and rounding of the library's elementary functions where they
// use the x87 unit (32-bit x86, and some of mingw's also on x86-64). The
// host's values, status flags included, come back when the entry returns.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define MORVEL_HAS_MXCSR 1
#endif
#if defined(__i386__) || defined(__x86_64__)
#define MORVEL_HAS_X87 1
#endif

class IeeeEnvironment {
 public:
  // Round to nearest, no flush-to-zero, no denormals-are-zero, every
  // exception masked, no status flag raised.
  static constexpr std::uint32_t kIeeeCsr = 0x1F80;
#ifdef MORVEL_HAS_X87
  // What the C runtime gives each thread it starts: extended precision,
  // round to nearest, every exception masked. The elementary functions the
  // engine calls were checked with it.
  static constexpr std::uint16_t kRuntimeControlWord = 0x037F;
#endif

  IeeeEnvironment() {
#ifdef MORVEL_HAS_MXCSR
    hostCsr = _mm_getcsr();
    _mm_setcsr(kIeeeCsr);
#endif
#ifdef MORVEL_HAS_X87
    __asm__ __volatile__("fnstcw %0" : "=m"(hostControlWord));
    const std::uint16_t runtime = kRuntimeControlWord;
    __asm__ __volatile__("fldcw %0" : : "m"(runtime));
#endif
  }

  ~IeeeEnvironment() {
#ifdef MORVEL_HAS_X87
    __asm__ __volatile__("fldcw %0" : : "m"(hostControlWord));
#endif
#ifdef MORVEL_HAS_MXCSR
    _mm_setcsr(hostCsr);
#endif
  }

  IeeeEnvironment(const IeeeEnvironment&) = delete;
  IeeeEnvironment& operator=(const IeeeEnvironment&) = delete;

 private:
#ifdef MORVEL_HAS_MXCSR
  std::uint32_t hostCsr = 0;
#endif
#ifdef MORVEL_HAS_X87
  std::uint16_t hostControlWord = 0;
#endif
};
