// Helpers for bank tests: programs that differ from each other and from the
// defaults, edits of written images, a temporary folder and platform
// services that point the loader there and record its alerts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "bank/bank_writer.h"

#ifndef _WIN32
#include "tests/posix_fixtures.h"
#endif

// `count` programs named "Bank 1", "Bank 2", ..., every value distinct.
std::vector<BankEntry> distinctEntries(int count);

// Where program `number` starts in a bank whose programs hold
// `valuesPerProgram` values each.
std::size_t programOffset(int number, std::size_t valuesPerProgram = kNumParams);

void putCode(std::vector<unsigned char>& image, std::size_t offset, const char (&code)[5]);

// The same bank with every word the loader reads in little-endian order.
std::vector<unsigned char> littleEndianCopy(const std::vector<unsigned char>& bigEndian);

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return folder; }
  void write(const std::string& name, const std::vector<unsigned char>& bytes) const;

 private:
  std::filesystem::path folder;
};

// While alive, the loader finds its folder here (or nothing, for nullopt)
// and its alerts are recorded instead of shown.
class RecordingPlatform {
 public:
  explicit RecordingPlatform(std::optional<std::filesystem::path> folder);
  ~RecordingPlatform();
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  static std::vector<std::string>& alerts();
  const PlatformServices& services() const { return platformServices(); }

 private:
  PlatformServices previous;
};

inline const std::string kBankFile = "LKH-morvel-default.fxb";
inline const std::string kRegistryMessage =
    "morvel registry key could not be opened.\nPlease backup and reinstall morvel.";
inline const std::string kOpenMessage =
    "morvel preset file LKH-Morvel-default.fxb could not be opened.\nPlease backup and reinstall morvel.";
inline const std::string kCorruptedMessage = "Preset file LKH-Morvel-default.fxb is corrupted.";

#ifndef _WIN32
// Collects what is written to the process's stderr while alive; on Windows
// the effect shows message boxes instead.
class StderrCapture {
 public:
  StderrCapture() : capture(folder.path() / "stderr") {
    if (!capture.capturing()) throw std::runtime_error("cannot capture stderr");
  }
  // Ends the capture and returns the text.
  std::string finish() { return capture.finish(); }

 private:
  TempFolder folder;
  StderrToFile capture;
};
#endif
