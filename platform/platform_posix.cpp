// Linux: the factory bank is installed beside the plug-in library, and
// failures are written to stderr, one line each.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

const char kBankFileName[] = "/LKH-morvel-default.fxb";

namespace {

// The folder of the library that holds this function: the plug-in when the
// code is linked into it.
bool libraryFolder(char* folder, std::size_t limit) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname) return false;
  const std::string file = info.dli_fname;
  const std::size_t slash = file.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : file.substr(0, slash);
  if (directory.size() + 1 > limit) return false;
  std::memcpy(folder, directory.c_str(), directory.size() + 1);
  return true;
}

void writeToStderr(const char* text) {
  std::string line = "morvel: Load Error: ";
  line += text;
  for (char& c : line)
    if (c == '\n') c = ' ';
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

const PlatformServices kNativePlatformServices = {libraryFolder, writeToStderr};
