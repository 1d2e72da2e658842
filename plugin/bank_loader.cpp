/*
 * Reads the factory bank file into memory in one piece and plays its programs into the effect
 * through the same calls a host would use. The path is built and opened by the platform layer, the
 * size is checked before anything is allocated, and the bank reader then hands each program to a
 * visitor that applies it. Failures end in an alert, not an exception or a result.
 */
#include "plugin/bank_loader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "bank/bank_format.h"
#include "vst/audioeffect.h"

namespace {

const char kRegistryMessage[] = "morvel registry key could not be opened.\nPlease backup and reinstall morvel.";
const char kOpenMessage[] =
    "morvel preset file LKH-Morvel-default.fxb could not be opened.\nPlease backup and reinstall morvel.";
const char kCorruptedMessage[] = "Preset file LKH-Morvel-default.fxb is corrupted.";

class ProgramApplier : public BankVisitor {
 public:
  explicit ProgramApplier(AudioEffect& effect) : effect(effect) {}

  void program(const BankProgram& program) override {
    // Selecting comes first because the name and the values go to whichever program is current.
    effect.setProgram(program.number);
    // setProgramName takes a writable pointer and the visited program is const, so the name goes
    // through a local copy.
    char name[sizeof program.name];
    std::memcpy(name, program.name, sizeof name);
    effect.setProgramName(name);
    for (int k = 0; k < kNumParams; ++k) effect.setParameter(k, program.values[k]);
  }

 private:
  AudioEffect& effect;
};

// The whole file in memory, or null when seeking, allocating or reading
// fails or the file is larger than any bank.
std::unique_ptr<unsigned char[]> readWholeFile(std::FILE* file, std::size_t& length) {
  if (std::fseek(file, 0, SEEK_END) != 0) return nullptr;
  const long end = std::ftell(file);
  // ftell reports failure as -1, which must be caught before the cast to unsigned would turn it
  // into a huge size.
  if (end < 0 || static_cast<unsigned long>(end) > kLargestBankFile) return nullptr;
  std::rewind(file);
  length = static_cast<std::size_t>(end);
  std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[length]);
  // An empty file passes: a zero-length array is not null and fread returns 0, so it is left to
  // the bank reader to judge. A short read counts as failure.
  if (!image || std::fread(image.get(), 1, length, file) != length) return nullptr;
  return image;
}

// True when the file is a bank and every program it holds was applied.
bool applyBankFile(std::FILE* file, AudioEffect& effect, bool needsSwap) {
  std::size_t length = 0;
  const std::unique_ptr<unsigned char[]> image = readWholeFile(file, length);
  if (!image) return false;
  ProgramApplier applier(effect);
  // The image has to outlive this call, as the reader works directly on its bytes. On a fault,
  // programs already applied are not rolled back here.
  return readBankImage(image.get(), length, needsSwap, applier).fault == BankFault::kNone;
}

}  // namespace

void loadFactoryBank(AudioEffect& effect, bool needsSwap, const PlatformServices& services) {
  char path[kBankPathSize];
  if (!buildBankPath(services, path)) services.alert(kRegistryMessage);

  std::FILE* file = openBankFile(path);
  if (!file) {
    services.alert(kOpenMessage);
    return;
  }
  const bool loaded = applyBankFile(file, effect, needsSwap);
  std::fclose(file);
  // This covers a file that is too large or cannot be read in full as well as one with a malformed
  // bank, since applyBankFile reports them all as false.
  if (!loaded) services.alert(kCorruptedMessage);
}
