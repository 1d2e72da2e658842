#include "platform/platform.h"

#include <cstring>

namespace {
// Zero-initialised, so nothing depends on the order of static construction.
PlatformServices replacement{};
bool replaced = false;
}  // namespace

const PlatformServices& platformServices() { return replaced ? replacement : kNativePlatformServices; }

PlatformServices replacePlatformServices(const PlatformServices& services) {
  const PlatformServices previous = platformServices();
  replacement = services;
  replaced = true;
  return previous;
}

bool buildBankPath(const PlatformServices& services, char (&path)[kBankPathSize]) {
  std::memset(path, 0, sizeof path);
  const bool found = services.findBankFolder(path, kBankFolderLimit);
  // A lookup may fail after writing part of a value; the path is then the
  // bare name. A found folder of up to the limit is terminated by the zeroed
  // rest of the buffer, even when the stored value carries no terminator.
  if (!found) std::memset(path, 0, sizeof path);
  std::strcat(path, kBankFileName);
  return found;
}
