/*
 * Walks a bank image from front to back, swapping words in place where asked and passing the
 * header and programs to a visitor. A program must have room for kNumParams values, but its
 * declared count alone decides where the next one starts. The visitor sees the header before it is
 * checked, and a program before its declared end is. A swapped image stays swapped, so it cannot
 * be read the same way twice.
 */
#include "bank/bank_format.h"

#include <cstring>

namespace {

std::uint32_t wordAt(const unsigned char* image, std::size_t offset) {
  std::uint32_t word;
  std::memcpy(&word, image + offset, sizeof word);
  return word;
}

std::int32_t signedWordAt(const unsigned char* image, std::size_t offset) {
  return static_cast<std::int32_t>(wordAt(image, offset));
}

// The seven header words, in native order once any swap is done.
BankHeader headerAt(unsigned char* image, std::size_t offset, bool needsSwap) {
  unsigned char* words = image + offset;
  // Seven words are bytes 0 to 27, so the swap stops right before a program's name at 28, which
  // has no byte order.
  if (needsSwap) swapWords(words, kBankHeaderWords);
  return {wordAt(words, kChunkMagicOffset),   wordAt(words, kByteSizeOffset),
          wordAt(words, kKindOffset),         signedWordAt(words, kVersionOffset),
          wordAt(words, kPluginIdOffset),     signedWordAt(words, kPluginVersionOffset),
          signedWordAt(words, kCountOffset)};
}

// The order decides which fault a doubly wrong header reports. The version is signed, so 0 and
// negative versions pass; byte size, plug-in ID and count are not tested.
BankFault checkBankHeader(const BankHeader& header) {
  if (header.magic != kChunkMagic) return BankFault::kBadMagic;
  if (header.version > kNewestBankVersion) return BankFault::kNewerVersion;
  if (header.kind != kProgramBankKind) return BankFault::kNotProgramBank;
  return BankFault::kNone;
}

// Checks and decodes the program at `offset`; its values are swapped too.
BankFault programAt(unsigned char* image, std::size_t length, bool needsSwap, BankProgram& program) {
  // The offset never exceeds the length, so the subtraction cannot wrap. A bank of 283 bytes
  // leaves its first program 283 - 156 = 127, one short.
  if (length - program.offset < kBankMinProgramSize) return BankFault::kShortProgram;
  program.header = headerAt(image, program.offset, needsSwap);
  if (program.header.magic != kChunkMagic) return BankFault::kBadProgramMagic;
  if (program.header.kind != kProgramKind) return BankFault::kBadProgramKind;

  unsigned char* values = image + program.offset + kValuesOffset;
  if (needsSwap) swapWords(values, kNumParams);
  std::memcpy(program.values, values, sizeof program.values);
  // The name field may fill all 28 bytes without a zero; the cleared 29th byte ends it.
  std::memset(program.name, 0, sizeof program.name);
  std::memcpy(program.name, image + program.offset + kNameOffset, kBankNameFieldSize);
  return BankFault::kNone;
}

// The next program's start, in 64 bits so that no declared count can wrap it.
BankFault nextProgramOffset(const BankProgram& program, std::size_t length, std::size_t& next) {
  const std::int32_t valueCount = program.header.count;
  if (valueCount < 0) return BankFault::kNegativeValueCount;
  const std::uint64_t position = std::uint64_t(program.offset) + kBankProgramHeaderSize + 4 * std::uint64_t(valueCount);
  // Ending exactly at the length is accepted, as the last program of a bank does.
  if (position > length) return BankFault::kProgramPastEnd;
  next = static_cast<std::size_t>(position);
  return BankFault::kNone;
}

}  // namespace

void swapWords(unsigned char* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char* w = words + 4 * i;
    const unsigned char b0 = w[0], b1 = w[1];
    w[0] = w[3];
    w[1] = w[2];
    w[2] = b1;
    w[3] = b0;
  }
}

BankReadResult readBankImage(unsigned char* image, std::size_t length, bool needsSwap, BankVisitor& visitor,
                             int maxPrograms) {
  if (length < kBankHeaderSize) return {BankFault::kShortHeader, -1, 0};
  const BankHeader header = headerAt(image, 0, needsSwap);
  visitor.header(header);
  if (const BankFault fault = checkBankHeader(header); fault != BankFault::kNone) return {fault, -1, 0};

  BankProgram program{};
  program.offset = kBankHeaderSize;
  // A zero or negative count skips the loop and reads as a bank without programs or fault.
  for (int i = 0; i < header.count && i < maxPrograms; ++i) {
    program.number = i;
    if (const BankFault fault = programAt(image, length, needsSwap, program); fault != BankFault::kNone)
      return {fault, i, program.offset};
    // The same object is refilled for the next program, so a visitor must copy what it wants to
    // keep.
    visitor.program(program);
    std::size_t next = 0;
    if (const BankFault fault = nextProgramOffset(program, length, next); fault != BankFault::kNone)
      return {fault, i, program.offset};
    program.offset = next;
  }
  return {BankFault::kNone, -1, 0};
}
