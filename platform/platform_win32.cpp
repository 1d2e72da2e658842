// Windows: the installer records the plug-in's folder in the registry, and
// failures are shown in modal message boxes.
#include <sys/stat.h>
#include <windows.h>

#include <cwchar>

#include "platform/platform.h"

const char kBankFileName[] = "\\LKH-morvel-default.fxb";

namespace {

// The value "path" of the product's key; read-only access is all we need.
// The folder may be named in any script, so the value is read as UTF-16 and
// handed on as UTF-8, which openBankFile turns back; at most `limit` bytes.
bool registryFolder(char* folder, std::size_t limit) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\larkhollow\\morvel Demo", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  wchar_t wide[kBankFolderLimit] = {};
  DWORD size = sizeof wide;
  const LONG read = RegQueryValueExW(key, L"path", nullptr, nullptr, reinterpret_cast<LPBYTE>(wide), &size);
  const LONG closed = RegCloseKey(key);
  if (read != ERROR_SUCCESS || closed != ERROR_SUCCESS) return false;
  // A stored value may lack its terminator, as the caller's zeroed buffer
  // allows: only the characters go across.
  const int length = static_cast<int>(wcsnlen(wide, kBankFolderLimit));
  return length == 0 ||
         WideCharToMultiByte(CP_UTF8, 0, wide, length, folder, static_cast<int>(limit), nullptr, nullptr) > 0;
}

void messageBox(const char* text) { MessageBoxA(nullptr, text, "morvel: Load Error", MB_OK | MB_ICONERROR); }

}  // namespace

const PlatformServices kNativePlatformServices = {registryFolder, messageBox};

// The path comes as UTF-8 and is opened through the wide API, which names
// files in every script. A folder cannot be opened here at all; the type
// check refuses whatever else is not a plain file.
std::FILE* openBankFile(const char* path) {
  wchar_t wide[kBankPathSize];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, static_cast<int>(kBankPathSize)) == 0)
    return nullptr;
  std::FILE* file = _wfopen(wide, L"rb");
  if (!file) return nullptr;
  struct _stat64 status {};
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}
