// The VST 2 bank of programs as the effect reads it: a 156-byte header, then
// one program after another, every 32-bit field big-endian and every value a
// 32-bit IEEE float in parameter-index order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params/program.h"

constexpr std::size_t kBankHeaderSize = 156;
constexpr std::size_t kBankProgramHeaderSize = 56;
constexpr std::size_t kBankNameFieldSize = 28;
// A program's header and the values the effect uses.
constexpr std::size_t kBankMinProgramSize = kBankProgramHeaderSize + 4 * kNumParams;
constexpr int kBankHeaderWords = 7;  // in the bank's header and in each program's

// Offsets of the header words, the same in the bank's header and a program's.
constexpr std::size_t kChunkMagicOffset = 0;
constexpr std::size_t kByteSizeOffset = 4;
constexpr std::size_t kKindOffset = 8;
constexpr std::size_t kVersionOffset = 12;
constexpr std::size_t kPluginIdOffset = 16;
constexpr std::size_t kPluginVersionOffset = 20;
constexpr std::size_t kCountOffset = 24;  // programs in the bank, values in a program
constexpr std::size_t kNameOffset = 28;   // programs only
constexpr std::size_t kValuesOffset = 56;

constexpr std::uint32_t fourCharCodeOf(const char (&text)[5]) {
  return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
         std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

constexpr std::uint32_t kChunkMagic = fourCharCodeOf("CcnK");
constexpr std::uint32_t kProgramBankKind = fourCharCodeOf("FxBk");
constexpr std::uint32_t kChunkBankKind = fourCharCodeOf("FBCh");
constexpr std::uint32_t kProgramKind = fourCharCodeOf("FxCk");
constexpr std::int32_t kNewestBankVersion = 1;

// Why an image is not a bank the effect accepts, in the order of the checks.
enum class BankFault {
  kNone,
  kShortHeader,         // fewer than 156 bytes
  kBadMagic,            // the header's chunk magic is not "CcnK"
  kNewerVersion,        // format version above 1
  kNotProgramBank,      // kind is not "FxBk"
  kShortProgram,        // fewer than 128 bytes left at a program's start
  kBadProgramMagic,     // a program's chunk magic is not "CcnK"
  kBadProgramKind,      // a program's kind is not "FxCk"
  kNegativeValueCount,  // a program declares fewer than no values
  kProgramPastEnd,      // a program's declared values run past the end
};

struct BankHeader {
  std::uint32_t magic;
  std::uint32_t byteSize;
  std::uint32_t kind;
  std::int32_t version;
  std::uint32_t pluginId;
  std::int32_t pluginVersion;
  std::int32_t count;  // programs in a bank, values in a program
};

struct BankProgram {
  int number;
  std::size_t offset;
  BankHeader header;  // the program's own header words
  char name[kBankNameFieldSize + 1];  // the name field, always terminated here
  float values[kNumParams];
};

struct BankReadResult {
  BankFault fault;
  int program;         // the program being read when the fault was found, or -1
  std::size_t offset;  // where that program starts
};

// Receives what a read finds, in file order.
class BankVisitor {
 public:
  virtual void header(const BankHeader&) {}
  virtual void program(const BankProgram& program) = 0;

 protected:
  ~BankVisitor() = default;
};

// Reads a bank image: checks the header, then hands each program of the
// first `maxPrograms` to the visitor as soon as its own checks pass; later
// programs are not looked at. With `needsSwap` every word used is
// byte-swapped in place before it is read.
BankReadResult readBankImage(unsigned char* image, std::size_t length, bool needsSwap, BankVisitor& visitor,
                             int maxPrograms = kNumPrograms);

// Reverses the bytes of `count` 32-bit words in place.
void swapWords(unsigned char* words, std::size_t count);
