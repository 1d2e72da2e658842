// Loads a plug-in library and finds its VST 2 entry point, as a host does.
// One implementation file per platform.
#pragma once

#include <string>

#include "vst/aeffect.h"

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback);

class PluginLibrary {
 public:
  PluginLibrary() = default;
  explicit PluginLibrary(const std::string& path) { open(path); }
  ~PluginLibrary() { close(); }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool open(const std::string& path);
  void close();
  bool isOpen() const { return handle != nullptr; }
  // The OS's handle of the loaded library: an HMODULE on Windows.
  void* nativeHandle() const { return handle; }
  // The symbol of that name, or null.
  void* symbol(const char* name) const;
  // VSTPluginMain if the library has it, otherwise main.
  PluginEntry entry() const;
  const std::string& error() const { return lastError; }

 private:
  void* handle = nullptr;
  std::string lastError;
};
