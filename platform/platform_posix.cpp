// Linux: the factory bank is installed beside the plug-in library, and
// failures are written to stderr, one line each.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

const char kBankFileName[] = "/LKH-morvel-default.fxb";

namespace {

std::string folderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// Where the library that holds this code lies, found while it loads: the
// host may load it by a relative path and change folder afterwards, or load
// it through a symbolic link to the real file.
struct LibraryLocation {
  std::string realFolder;    // of the file itself, links resolved
  std::string loadedFolder;  // of the path the host used, made absolute
};

LibraryLocation locateLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&locateLibrary), &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  std::string loaded = info.dli_fname;
  char cwd[PATH_MAX];
  if (loaded[0] != '/' && getcwd(cwd, sizeof cwd)) loaded = std::string(cwd) + "/" + loaded;
  LibraryLocation location{folderOf(loaded), folderOf(loaded)};
  if (char* real = realpath(loaded.c_str(), nullptr)) {
    location.realFolder = folderOf(real);
    std::free(real);
  }
  return location;
}

const LibraryLocation kLibraryLocation = locateLibrary();

bool holdsBank(const std::string& folder) {
  struct stat status{};
  return stat((folder + kBankFileName).c_str(), &status) == 0;
}

// The folder of the library's real file; should the bank not be there but
// beside the link the host loaded, that one (both files linked into a
// plug-in folder).
bool libraryFolder(char* folder, std::size_t limit) {
  const LibraryLocation& location = kLibraryLocation;
  const bool besideLink = !holdsBank(location.realFolder) && holdsBank(location.loadedFolder);
  const std::string& chosen = besideLink ? location.loadedFolder : location.realFolder;
  if (chosen.empty() || chosen.size() + 1 > limit) return false;
  std::memcpy(folder, chosen.c_str(), chosen.size() + 1);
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

// Non-blocking, so a FIFO's open does not wait for a writer; the type is
// checked on the opened file, so nothing can be swapped in between.
std::FILE* openBankFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status{};
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}
