// Writes VST 2 banks of programs: big-endian, version 1, the effect's ID.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "params/program.h"

struct BankEntry {
  std::string name;           // up to 28 bytes are written; shorter names are zero-padded
  std::vector<float> values;  // in parameter-index order; usually kNumParams of them
};

// A program with every parameter at its default.
BankEntry defaultBankEntry(const std::string& name);

// The bank file's bytes: the header, then each entry as a program.
std::vector<unsigned char> writeBank(const std::vector<BankEntry>& entries);

// Big-endian words, for writing and patching images.
void putBigEndian32(std::vector<unsigned char>& image, std::size_t offset, std::uint32_t word);
std::uint32_t bigEndian32At(const unsigned char* image, std::size_t offset);
