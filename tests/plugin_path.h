// The plug-in library a test loads: MORVEL_PLUGIN when set (an installed
// copy, say), otherwise the one this build made, MORVEL_PLUGIN_PATH.
#pragma once

#include <cstdlib>
#include <string>

inline std::string pluginPath() {
  const char* chosen = std::getenv("MORVEL_PLUGIN");
  return chosen && *chosen ? chosen : MORVEL_PLUGIN_PATH;
}
