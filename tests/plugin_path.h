// The plug-in library a test loads: MORVEL_PLUGIN when set (an installed
// copy, say), otherwise the one this build made, MORVEL_PLUGIN_PATH.
#pragma once

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>

// On Windows the variable is read wide and handed on as UTF-8, the form
// PluginLibrary takes, so an installed copy in a folder of any script loads.
inline std::string pluginPath() {
  const wchar_t* chosen = _wgetenv(L"MORVEL_PLUGIN");
  if (!chosen || !*chosen) return MORVEL_PLUGIN_PATH;
  const int size = WideCharToMultiByte(CP_UTF8, 0, chosen, -1, nullptr, 0, nullptr, nullptr);
  std::string path(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, chosen, -1, path.data(), size, nullptr, nullptr);
  path.resize(static_cast<std::size_t>(size - 1));
  return path;
}
#else
inline std::string pluginPath() {
  const char* chosen = std::getenv("MORVEL_PLUGIN");
  return chosen && *chosen ? chosen : MORVEL_PLUGIN_PATH;
}
#endif
