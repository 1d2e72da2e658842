// Fuzzes the factory bank loader: each input is the bank file the effect
// finds beside it at construction.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "plugin/autofilter.h"
#include "platform/platform.h"

namespace {

VstIntPtr VSTCALLBACK silentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

// A private folder for the bank file, in memory where the system has a
// tmpfs at /dev/shm, removed when the run ends. The file stays open so each
// input costs two system calls to put in place.
struct FuzzFolder {
  std::string path;
  int bank = -1;

  FuzzFolder() {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "morvel-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path = pattern;
    bank = open((path + "/LKH-morvel-default.fxb").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  }
  ~FuzzFolder() {
    if (bank >= 0) close(bank);
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }

  bool holdBank(const std::uint8_t* data, std::size_t size) const {
    return bank >= 0 && ftruncate(bank, 0) == 0 && pwrite(bank, data, size, 0) == ssize_t(size);
  }
};

FuzzFolder folder;
int alertCount = 0;

bool findFuzzFolder(char* target, std::size_t limit) {
  if (folder.path.size() + 1 > limit) return false;
  std::memcpy(target, folder.path.c_str(), folder.path.size() + 1);
  return true;
}

void countAlert(const char*) { ++alertCount; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!folder.holdBank(data, size)) __builtin_trap();
  replacePlatformServices({findFuzzFolder, countAlert});
  alertCount = 0;

  AutoFilter effect(silentHost);

  // The file is always found: at most the corrupted message, program 0
  // current, and every name a terminated text of at most 23 characters.
  if (alertCount > 1 || effect.getProgram() != 0) __builtin_trap();
  for (int i = 0; i < kNumPrograms; ++i)
    if (strnlen(effect.program(i).name, kProgramNameSize) >= std::size_t(kProgramNameSize)) __builtin_trap();
  return 0;
}
