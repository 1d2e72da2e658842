// Where the plug-in under test lies: MORVEL_PLUGIN from the environment, or
// the build's own DLL.
#pragma once

#include <cstdlib>
#include <string>

inline std::string pluginPath() {
  const char* fromEnvironment = std::getenv("MORVEL_PLUGIN");
  return fromEnvironment && *fromEnvironment ? fromEnvironment : MORVEL_PLUGIN_FILE;
}
