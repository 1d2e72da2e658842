// Writes the fuzzer's seed corpus: valid banks and one of each kind of
// damage the loader must refuse or survive.
//   morvel-bank-seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "bank/bank_format.h"
#include "tests/bank/bank_fixtures.h"

namespace {

using Edit = std::function<void(std::vector<unsigned char>&)>;

// The lambda copies offset and value, because it runs long after this call has returned.
Edit word(std::size_t offset, std::uint32_t value) {
  return [=](std::vector<unsigned char>& image) { putBigEndian32(image, offset, value); };
}

Edit cut(std::size_t length) {
  return [=](std::vector<unsigned char>& image) { image.resize(length); };
}

// An empty edit leaves the bank valid. The program count is what writeBank lays out, before the
// edit damages it.
struct Seed {
  const char* name;
  int programs;
  Edit edit;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: morvel-bank-seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  // 0xFFFFFFFF reads as -1 in a signed 32-bit count. 0x40000012 times four wraps to 72 in 32 bits,
  // so a byte size computed that way would look small. The cuts stop one byte short of a full
  // program or header.
  const Seed seeds[] = {
      {"valid-3", 3, nullptr},
      {"valid-128", 128, nullptr},
      {"surplus-130", 130, nullptr},
      {"no-programs", 3, word(kCountOffset, 0)},
      {"negative-programs", 3, word(kCountOffset, 0xFFFFFFFFu)},
      {"chunk-bank", 3, word(kKindOffset, fourCharCodeOf("FBCh"))},
      {"version-2", 3, word(kVersionOffset, 2)},
      {"third-program-bank-kind", 3, word(programOffset(2) + kKindOffset, fourCharCodeOf("FxBk"))},
      {"values-past-end", 3, word(programOffset(2) + kCountOffset, kNumParams + 1)},
      {"negative-values", 3, word(programOffset(1) + kCountOffset, 0xFFFFFFFFu)},
      {"huge-values", 3, word(programOffset(0) + kCountOffset, 0x40000012u)},
      {"short-program", 3, cut(programOffset(2) + kBankMinProgramSize - 1)},
      {"short-header", 3, cut(kBankHeaderSize - 1)},
      {"empty", 3, cut(0)},
  };
  for (const Seed& seed : seeds) {
    // Each seed asks for at least three programs, so entries[0] exists even for the seed whose
    // stored count is later set to 0.
    std::vector<BankEntry> entries = distinctEntries(seed.programs);
    // At 28 characters this is longer than the 23 a program name may keep after loading.
    entries[0].name = "Twenty-eight characters, no.";
    std::vector<unsigned char> image = writeBank(entries);
    // Calling an empty std::function would throw, hence the test.
    if (seed.edit) seed.edit(image);
    std::ofstream out(dir / (std::string(seed.name) + ".fxb"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    if (!out) {
      std::fprintf(stderr, "morvel-bank-seeds: cannot write %s\n", seed.name);
      return 1;
    }
  }
  return 0;
}
