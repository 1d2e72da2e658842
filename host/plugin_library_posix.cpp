/*
 * Implements loading over dlopen; opening again first closes the library held so far.
 */
#include <dlfcn.h>

#include "host/plugin_library.h"

bool PluginLibrary::open(const std::string& path) {
  close();
  handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* message = dlerror();
    // dlerror may return null, which a std::string cannot be built from.
    lastError = message ? message : "cannot load " + path;
  }
  return handle != nullptr;
}

void PluginLibrary::close() {
  if (handle) dlclose(handle);
  handle = nullptr;
}

void* PluginLibrary::symbol(const char* name) const { return handle ? dlsym(handle, name) : nullptr; }
