// Fills an effect's programs from the factory bank file at construction.
// Failures are shown to the user and never stop construction; programs not
// loaded keep what they held.
#pragma once

#include <cstddef>

#include "bank/bank_format.h"
#include "platform/platform.h"

class AudioEffect;

// The largest file taken for a bank, checked before it is read: the reader
// looks at 128 programs, each as long as the value count it declares, and
// the effect's banks hold 20 values a program. Room for 1024 in each is far
// beyond any bank of this effect; a larger file is "corrupted" without its
// bytes being read (a gigabyte file at the bank path would cost every
// instance that much memory and seconds of reading).
constexpr std::size_t kMostBankValuesPerProgram = 1024;
constexpr std::size_t kLargestBankFile =
    kBankHeaderSize + kNumPrograms * (kBankProgramHeaderSize + 4 * kMostBankValuesPerProgram);

// Applies each program of the bank through the effect's own setProgram,
// setProgramName and setParameter; the current program is left at the last
// one applied. `needsSwap` tells whether the file's words must be
// byte-swapped on this host.
void loadFactoryBank(AudioEffect& effect, bool needsSwap, const PlatformServices& services);
