#include <windows.h>

#include "host/plugin_library.h"

namespace {

// A path is taken as UTF-8, so a library in a folder named in any script
// loads; one that is not UTF-8 is read in the ANSI code page, as Windows'
// own narrow calls read it.
HMODULE loadLibrary(const std::string& path) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
  if (length == 0) return LoadLibraryA(path.c_str());
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide.data(), length);
  return LoadLibraryW(wide.c_str());
}

}  // namespace

bool PluginLibrary::open(const std::string& path) {
  close();
  handle = loadLibrary(path);
  if (!handle) lastError = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
  return handle != nullptr;
}

void PluginLibrary::close() {
  if (handle) FreeLibrary(static_cast<HMODULE>(handle));
  handle = nullptr;
}

void* PluginLibrary::symbol(const char* name) const {
  // GetProcAddress returns a function pointer, so it needs a cast to fit void*.
  return handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)) : nullptr;
}
