/*
 * Builds bank images for tests, rewrites words in them, and gives a test a scratch folder plus
 * platform services that answer with it. A test writes an image into a TempFolder, then constructs
 * a RecordingPlatform on that path before anything loads a bank. The folder and the alerts live at
 * file level because the two callbacks receive no object, so the latest RecordingPlatform resets
 * what an earlier one recorded.
 */
#include "tests/bank/bank_fixtures.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bank/bank_format.h"

std::vector<BankEntry> distinctEntries(int count) {
  std::vector<BankEntry> entries;
  for (int i = 0; i < count; ++i) {
    BankEntry entry{"Bank " + std::to_string(i + 1), {}};
    // Dividing by 4096 is exact in a float, so tests can compare for equality: with 18 parameters,
    // program 1 starts at 19/4096.
    for (int k = 0; k < kNumParams; ++k) entry.values.push_back(float(i * kNumParams + k + 1) / 4096.0f);
    entries.push_back(entry);
  }
  return entries;
}

std::size_t programOffset(int number, std::size_t valuesPerProgram) {
  return kBankHeaderSize + std::size_t(number) * (kBankProgramHeaderSize + 4 * valuesPerProgram);
}

void putCode(std::vector<unsigned char>& image, std::size_t offset, const char (&code)[5]) {
  putBigEndian32(image, offset, fourCharCodeOf(code));
}

std::vector<unsigned char> littleEndianCopy(const std::vector<unsigned char>& bigEndian) {
  std::vector<unsigned char> image = bigEndian;
  swapWords(image.data(), kBankHeaderWords);
  // Counts come from the untouched input, since the copy's bank header is already swapped here.
  // They set the offsets unchecked, so the input must be a whole bank.
  const std::int32_t programs = std::int32_t(bigEndian32At(bigEndian.data(), kCountOffset));
  std::size_t offset = kBankHeaderSize;
  for (std::int32_t i = 0; i < programs; ++i) {
    const std::uint32_t values = bigEndian32At(bigEndian.data(), offset + kCountOffset);
    swapWords(image.data() + offset, kBankHeaderWords);
    swapWords(image.data() + offset + kValuesOffset, values);
    offset += kBankProgramHeaderSize + 4 * std::size_t(values);
  }
  return image;
}

// A name no other folder has: create_directory fails on an existing one, and
// the clock and a counter vary the next try.
TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = "morvel-bank-" + std::to_string(stamp % 1000000007) + "-" + std::to_string(counter++);
    if (std::filesystem::create_directory(base / name)) {
      folder = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload reports a failure instead of throwing out of a destructor.
  std::filesystem::remove_all(folder, ignored);
}

void TempFolder::write(const std::string& name, const std::vector<unsigned char>& bytes) const {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

namespace {

std::optional<std::string> recordedFolder;

bool findRecordedFolder(char* folder, std::size_t limit) {
  // The limit includes the terminator: a path of 5 characters needs room for 6.
  if (!recordedFolder || recordedFolder->size() + 1 > limit) return false;
  std::memcpy(folder, recordedFolder->c_str(), recordedFolder->size() + 1);
  return true;
}

void recordAlert(const char* text) { RecordingPlatform::alerts().push_back(text); }

}  // namespace

RecordingPlatform::RecordingPlatform(std::optional<std::filesystem::path> folder) {
  recordedFolder.reset();
  if (folder) recordedFolder = folder->string();
  alerts().clear();
  // Installed last, once the folder and alerts are reset; the services returned here are what the
  // destructor puts back.
  previous = replacePlatformServices({findRecordedFolder, recordAlert});
}

RecordingPlatform::~RecordingPlatform() { replacePlatformServices(previous); }

std::vector<std::string>& RecordingPlatform::alerts() {
  static std::vector<std::string> recorded;
  return recorded;
}
