// The threads a host starts after loading the library begin with the x87
// control word the system gives them, not the one the library's C runtime
// would reset them to: the host's own arithmetic stays as its makers built it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "host/plugin_library.h"

// This program's own C runtime resets each new thread too; the same
// replacement keeps it from hiding what the library does.
extern "C" void _fpreset() {}

namespace {

DWORD WINAPI readControlWord(LPVOID result) {
  std::uint16_t word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  *static_cast<std::uint16_t*>(result) = word;
  return 0;
}

std::uint16_t controlWordOfANewThread() {
  std::uint16_t word = 0;
  const HANDLE thread = CreateThread(nullptr, 0, readControlWord, &word, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return word;
}

TEST(ThreadStart, ThreadsStartedAfterLoadingKeepTheSystemsControlWord) {
  const std::uint16_t before = controlWordOfANewThread();
  ASSERT_NE(before, 0x037F) << "the system's own choice should differ from the runtime's reset";
  PluginLibrary library;
  ASSERT_TRUE(library.open(MORVEL_PLUGIN_PATH)) << library.error();
  EXPECT_EQ(controlWordOfANewThread(), before);
}

}  // namespace
