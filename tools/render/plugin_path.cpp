/*
 * Derives the default library path from the folder of the running executable, so the tool can be
 * started from anywhere.
 */
#include "tools/render/plugin_path.h"

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path executableFolder() {
  std::error_code error;
  // If the link cannot be read, the current folder stands in.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace

std::string defaultPluginPath() {
  const auto folder = executableFolder();
  const auto beside = folder / MORVEL_PLUGIN_FILE;
  if (std::filesystem::exists(beside)) return beside.string();
  return (folder / MORVEL_PLUGIN_FROM_TOOL / MORVEL_PLUGIN_FILE).lexically_normal().string();
}
