/*
 * Picks the entry symbol by name; null when neither exists.
 */
#include "host/plugin_library.h"

PluginEntry PluginLibrary::entry() const {
  void* found = symbol("VSTPluginMain");
  if (!found) found = symbol("main");
  return reinterpret_cast<PluginEntry>(found);
}
