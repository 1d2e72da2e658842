// Windows: the installer records the plug-in's folder in the registry, and
// failures are shown in modal message boxes.
#include <sys/stat.h>
#include <windows.h>

#include "platform/platform.h"

const char kBankFileName[] = "\\LKH-morvel-default.fxb";

namespace {

// The value "path" of the product's key; read-only access is all we need.
bool registryFolder(char* folder, std::size_t limit) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\larkhollow\\morvel Demo", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  DWORD size = static_cast<DWORD>(limit);
  const LONG read = RegQueryValueExA(key, "path", nullptr, nullptr, reinterpret_cast<LPBYTE>(folder), &size);
  const LONG closed = RegCloseKey(key);
  return read == ERROR_SUCCESS && closed == ERROR_SUCCESS;
}

void messageBox(const char* text) { MessageBoxA(nullptr, text, "morvel: Load Error", MB_OK | MB_ICONERROR); }

}  // namespace

const PlatformServices kNativePlatformServices = {registryFolder, messageBox};

// A folder cannot be opened here at all; the type check refuses whatever
// else is not a plain file.
std::FILE* openBankFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  struct _stat64 status {};
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}
