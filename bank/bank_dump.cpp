/*
 * Turns a bank file into text by running it through readBankImage with a visitor that prints what
 * it is handed. Header fields come out as # lines, which parseBankSource skips, and programs as a
 * bracketed name with one value line per parameter. The read swaps words in place, so it works on
 * a copy, while fault messages take their numbers from the untouched file. Text gathered before a
 * fault is kept, so a refused file still lists what was read up to there.
 */
#include "bank/bank_dump.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "bank/bank_format.h"
#include "bank/bank_source.h"
#include "bank/bank_writer.h"
#include "params/parameters.h"

namespace {

// One unprintable byte turns the whole word to hex: 0x4678426B gives 'FxBk', but 0x46784200 gives
// 0x46784200. Bytes from 0x80 up fail the test whether char is signed or not.
std::string quotedCode(std::uint32_t code) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<char>((code >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
      return hex;
    }
    text += c;
  }
  return text + "'";
}

// The shortest text that reads back as the same float.
std::string number(float value) {
  char text[32];
  // Nine significant digits tell any two floats apart, so a finite value breaks out by then; 0.1f
  // stops at one digit. NaN equals nothing, so it runs through all nine and keeps the last text.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, double(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

// A stepped parameter's value by its step's name where it is one exactly.
std::string valueText(int index, float value) {
  const ParameterInfo& parameter = kParameters[index];
  // Bits are compared, not values, so -0.0 does not pass for a step at 0.0, and a value just
  // beside a step is printed as a number. Where two steps share a value, the first name wins.
  for (std::size_t step = 0; step < parameter.stepNames.size(); ++step)
    if (std::bit_cast<std::uint32_t>(stepValue(parameter, static_cast<std::int32_t>(step))) ==
        std::bit_cast<std::uint32_t>(value))
      return parameter.stepNames[step];
  return number(value);
}

std::string printable(const char* name) {
  std::string text;
  for (const char* c = name; *c; ++c) text += (*c >= 0x20 && *c <= 0x7E) ? *c : '?';
  return text;
}

class Lister : public BankVisitor {
 public:
  std::string text;

  void header(const BankHeader& h) override {
    text += "# chunk magic      " + quotedCode(h.magic) + "\n";
    text += "# byte size        " + std::to_string(h.byteSize) + "\n";
    text += "# kind             " + quotedCode(h.kind) + "\n";
    text += "# format version   " + std::to_string(h.version) + "\n";
    text += "# plug-in ID       " + quotedCode(h.pluginId) + "\n";
    text += "# plug-in version  " + std::to_string(h.pluginVersion) + "\n";
    text += "# programs         " + std::to_string(h.count) + "\n";
    if (h.count > kNumPrograms)
      text += "# the effect holds " + std::to_string(kNumPrograms) + " programs and ignores the rest\n";
  }

  void program(const BankProgram& p) override {
    text += "\n[" + printable(p.name) + "]\n";
    // The count shown is the declared one, while the loop below lists kNumParams values whatever
    // it says; the read has made sure that many are there.
    text += "# program " + std::to_string(p.number) + " at byte " + std::to_string(p.offset) + ", " +
            std::to_string(p.header.count) + " values\n";
    for (int k = 0; k < kNumParams; ++k) text += trimmedParameterName(k) + " = " + valueText(k, p.values[k]) + "\n";
  }
};

std::string programPrefix(const BankReadResult& result) {
  return "program " + std::to_string(result.program) + " at byte " + std::to_string(result.offset) + ": ";
}

std::string describeFault(const BankReadResult& result, const std::vector<unsigned char>& file) {
  // The offsets used below need no check of their own: the faults listed after kShortHeader mean
  // that the full bank header is there, and those after kShortProgram that the program's header is
  // too.
  const unsigned char* bytes = file.data();
  const std::size_t at = result.offset;
  switch (result.fault) {
    case BankFault::kNone:
      return "";
    case BankFault::kShortHeader:
      return "the file has " + std::to_string(file.size()) + " bytes, fewer than the " +
             std::to_string(kBankHeaderSize) + "-byte bank header";
    case BankFault::kBadMagic:
      return "chunk magic " + quotedCode(bigEndian32At(bytes, kChunkMagicOffset)) + ", not 'CcnK'";
    case BankFault::kNewerVersion:
      return "format version " + std::to_string(std::int32_t(bigEndian32At(bytes, kVersionOffset))) +
             ", newer than 1";
    case BankFault::kNotProgramBank: {
      const std::uint32_t kind = bigEndian32At(bytes, kKindOffset);
      return "kind " + quotedCode(kind) + (kind == kChunkBankKind ? " (one opaque chunk)" : "") +
             ", not 'FxBk' (a bank of programs)";
    }
    case BankFault::kShortProgram:
      return programPrefix(result) + "only " + std::to_string(file.size() - at) + " bytes left, a program needs " +
             std::to_string(kBankMinProgramSize);
    case BankFault::kBadProgramMagic:
      return programPrefix(result) + "chunk magic " + quotedCode(bigEndian32At(bytes, at + kChunkMagicOffset)) +
             ", not 'CcnK'";
    case BankFault::kBadProgramKind:
      return programPrefix(result) + "kind " + quotedCode(bigEndian32At(bytes, at + kKindOffset)) +
             ", not 'FxCk'";
    case BankFault::kNegativeValueCount:
      return programPrefix(result) + "declares " +
             std::to_string(std::int32_t(bigEndian32At(bytes, at + kCountOffset))) + " values";
    case BankFault::kProgramPastEnd: {
      const std::uint32_t count = bigEndian32At(bytes, at + kCountOffset);
      // Widened before multiplying, since 4 * 1073741824 would wrap to 0 in 32 bits. A program at
      // byte 156 that declares 100 values ends at 156 + 56 + 400 = 612.
      return programPrefix(result) + "its " + std::to_string(count) + " values end at byte " +
             std::to_string(std::uint64_t(at) + kBankProgramHeaderSize + 4 * std::uint64_t(count)) +
             ", past the end of the " + std::to_string(file.size()) + "-byte file";
    }
  }
  return "unknown fault";
}

}  // namespace

BankListing listBank(const std::vector<unsigned char>& file) {
  std::vector<unsigned char> image = file;  // read in place, as the effect does
  Lister lister;
  lister.text = "# bank of " + std::to_string(file.size()) + " bytes\n";
  const BankReadResult result =
      readBankImage(image.data(), image.size(), std::endian::native == std::endian::little, lister);
  return {lister.text, describeFault(result, file)};
}
