// The OS services the effect needs at start-up: the folder that holds the
// factory bank, and a way to tell the user that loading failed. The services
// are a table of plain functions so tests can put their own in place.
#pragma once

#include <cstddef>
#include <cstdio>

struct PlatformServices {
  // Writes the bank's folder into `folder`, at most `limit` bytes with the
  // terminator; false when the folder cannot be found.
  bool (*findBankFolder)(char* folder, std::size_t limit);
  // Shows a start-up failure to the user; "\n" in the text is a line break.
  void (*alert)(const char* text);
};

// The services of the OS this library was built for.
extern const PlatformServices kNativePlatformServices;

// The services in use: the native ones unless a test replaced them.
const PlatformServices& platformServices();
// Puts `services` in place and returns the ones that were in use.
PlatformServices replacePlatformServices(const PlatformServices& services);

constexpr std::size_t kBankPathSize = 256;
constexpr std::size_t kBankFolderLimit = 200;  // terminator included

// The file name with its leading separator, as appended to the folder.
extern const char kBankFileName[];

// Opens the bank file for reading as raw bytes, or returns null. Anything at
// the path that is not a regular file (a FIFO, a folder, a device) cannot be
// opened, and opening never waits.
std::FILE* openBankFile(const char* path);

// Builds the bank file's path: the folder, then the file name; after a
// failed lookup the file name alone. Returns whether the lookup succeeded.
bool buildBankPath(const PlatformServices& services, char (&path)[kBankPathSize]);
