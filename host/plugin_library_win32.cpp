/*
 * Implements loading over LoadLibrary; opening again first frees the library held so far.
 */
#include <windows.h>

#include "host/plugin_library.h"

bool PluginLibrary::open(const std::string& path) {
  close();
  handle = LoadLibraryA(path.c_str());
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
