/*
 * Builds a bank image in one buffer: the total size is added up first, the buffer is filled with
 * zeros, and then header words, names and values are put at their offsets. The zeros matter, as
 * they remain in the name padding and in the rest of the bank header. Size and position of a
 * program both come from programSize, so a change to its layout must go through there.
 */
#include "bank/bank_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "params/parameters.h"
#include "bank/bank_format.h"

namespace {

constexpr std::uint32_t kEffectId = fourCharCodeOf("LKHM");
// Must not exceed kNewestBankVersion, or readBankImage refuses what is written here.
constexpr std::int32_t kFormatVersion = 1;
constexpr std::int32_t kEffectVersion = 1;

// Chunk magic, byte size, kind, version, ID, effect version, count.
void putHeader(std::vector<unsigned char>& image, std::size_t offset, std::uint32_t byteSize, std::uint32_t kind,
               std::size_t count) {
  putBigEndian32(image, offset + kChunkMagicOffset, kChunkMagic);
  putBigEndian32(image, offset + kByteSizeOffset, byteSize);
  putBigEndian32(image, offset + kKindOffset, kind);
  putBigEndian32(image, offset + kVersionOffset, kFormatVersion);
  putBigEndian32(image, offset + kPluginIdOffset, kEffectId);
  putBigEndian32(image, offset + kPluginVersionOffset, kEffectVersion);
  putBigEndian32(image, offset + kCountOffset, static_cast<std::uint32_t>(count));
}

std::size_t programSize(const BankEntry& entry) { return kBankProgramHeaderSize + 4 * entry.values.size(); }

// The byte size field counts what follows the magic and the field itself.
constexpr std::size_t kUncountedBytes = 8;

void putProgram(std::vector<unsigned char>& image, std::size_t offset, const BankEntry& entry) {
  // With 18 values a program takes 56 + 72 = 128 bytes, and its size field says 120.
  const std::size_t size = programSize(entry);
  putHeader(image, offset, static_cast<std::uint32_t>(size - kUncountedBytes), kProgramKind, entry.values.size());
  // A name of 28 bytes or more fills the field and leaves no terminator in the file; programAt
  // adds one when reading.
  const std::size_t nameLength = std::min(entry.name.size(), kBankNameFieldSize);
  std::memcpy(image.data() + offset + kNameOffset, entry.name.data(), nameLength);
  for (std::size_t k = 0; k < entry.values.size(); ++k)
    putBigEndian32(image, offset + kValuesOffset + 4 * k, std::bit_cast<std::uint32_t>(entry.values[k]));
}

}  // namespace

BankEntry defaultBankEntry(const std::string& name) {
  BankEntry entry{name, {}};
  for (const ParameterInfo& parameter : kParameters) entry.values.push_back(parameter.defaultValue);
  return entry;
}

std::vector<unsigned char> writeBank(const std::vector<BankEntry>& entries) {
  std::size_t size = kBankHeaderSize;
  for (const BankEntry& entry : entries) size += programSize(entry);
  std::vector<unsigned char> image(size, 0);
  putHeader(image, 0, static_cast<std::uint32_t>(size - kUncountedBytes), kProgramBankKind, entries.size());
  std::size_t offset = kBankHeaderSize;
  for (const BankEntry& entry : entries) {
    putProgram(image, offset, entry);
    offset += programSize(entry);
  }
  return image;
}

void putBigEndian32(std::vector<unsigned char>& image, std::size_t offset, std::uint32_t word) {
  // at() throws past the end and does not grow the image, so the buffer must have its full size
  // first.
  for (int i = 0; i < 4; ++i) image.at(offset + std::size_t(i)) = static_cast<unsigned char>(word >> (24 - 8 * i));
}

std::uint32_t bigEndian32At(const unsigned char* image, std::size_t offset) {
  const unsigned char* b = image + offset;
  // Each byte is widened before its shift: an unsigned char promotes to int, where 0x80 << 24 does
  // not fit.
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
}
