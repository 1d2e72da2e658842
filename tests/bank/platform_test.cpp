// Where the loader looks for the bank, and how failures reach a Linux user.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/platform.h"
#include "tests/bank/bank_fixtures.h"

namespace {

// The limit most recently handed to a lookup. It sits at namespace scope because the lookups in
// the table are captureless lambdas converted to plain function pointers, which have no other way
// to report what they received.
std::size_t limitSeen = 0;

// The result is a template argument, so a lambda without captures can still choose it, and a
// lookup can write text and report failure all the same.
template <bool found>
bool writes(char* folder, std::size_t limit, const char* text) {
  limitSeen = limit;
  // strncpy fills the rest of the limit with zeros when the text is shorter and adds no terminator
  // when it is not. The longest case passes limit - 1 characters, which leaves room for exactly
  // one zero.
  std::strncpy(folder, text, limit);
  return found;
}

struct PathCase {
  const char* name;
  bool (*lookup)(char*, std::size_t);
  bool found;
  std::string path;
};

TEST(BankPath, IsTheFolderThenTheFileNameOrTheNameAlone) {
  const std::string longest(kBankFolderLimit - 1, 'f');
  const PathCase cases[] = {
      {"found", [](char* f, std::size_t l) { return writes<true>(f, l, "/opt/morvel"); }, true,
       "/opt/morvel/LKH-morvel-default.fxb"},
      {"not found", [](char*, std::size_t l) { return (limitSeen = l, false); }, false, "/LKH-morvel-default.fxb"},
      {"failed after writing", [](char* f, std::size_t l) { return writes<false>(f, l, "/half/written"); }, false,
       "/LKH-morvel-default.fxb"},
      {"longest folder", [](char* f, std::size_t l) { return writes<true>(f, l, std::string(l - 1, 'f').c_str()); }, true,
       longest + "/LKH-morvel-default.fxb"},
      // A stored value may lack its terminator; the zeroed buffer ends it.
      {"unterminated value", [](char* f, std::size_t l) { return (limitSeen = l, std::memset(f, 'u', l), true); }, true,
       std::string(kBankFolderLimit, 'u') + "/LKH-morvel-default.fxb"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so a lookup that is never called fails the limit check instead of
    // passing on the previous case's value.
    limitSeen = 0;
    char path[kBankPathSize];
    // Starting without a single zero byte means the path ends correctly only if buildBankPath
    // terminates it itself.
    std::memset(path, 'x', sizeof path);
    const bool found = buildBankPath({c.lookup, nullptr}, path);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(std::string(path), c.path);
    EXPECT_EQ(limitSeen, kBankFolderLimit);
  }
}

TEST(LinuxPlatform, FindsTheFolderOfTheLibraryHoldingIt) {
  // Linked into this test program, the code's library is the program itself.
  char folder[kBankPathSize] = {};
  ASSERT_TRUE(kNativePlatformServices.findBankFolder(folder, kBankFolderLimit));
  // Both sides are made canonical, so a symbolic link or another spelling of the same folder still
  // compares equal.
  const auto program = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(std::filesystem::canonical(folder), program.parent_path());

  // A limit of 2 leaves room for one character and a terminator, too little for this program's
  // folder, so the lookup must report failure.
  char tooSmall[kBankPathSize] = {};
  EXPECT_FALSE(kNativePlatformServices.findBankFolder(tooSmall, 2));
}

// One capture spans both alerts, so the comparison also fixes their order, the single newline
// after each and the absence of other output.
TEST(LinuxPlatform, AlertIsOneLineOnStderr) {
  StderrCapture capture;
  kNativePlatformServices.alert(kRegistryMessage.c_str());
  kNativePlatformServices.alert(kCorruptedMessage.c_str());
  EXPECT_EQ(capture.finish(),
            "morvel: Load Error: morvel registry key could not be opened. Please backup and reinstall morvel.\n"
            "morvel: Load Error: Preset file LKH-Morvel-default.fxb is corrupted.\n");
}

}  // namespace
