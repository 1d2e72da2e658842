// Fills an effect's programs from the factory bank file at construction.
// Failures are shown to the user and never stop construction; programs not
// loaded keep what they held.
#pragma once

#include "platform/platform.h"

class AudioEffect;

// Applies each program of the bank through the effect's own setProgram,
// setProgramName and setParameter; the current program is left at the last
// one applied. `needsSwap` tells whether the file's words must be
// byte-swapped on this host.
void loadFactoryBank(AudioEffect& effect, bool needsSwap, const PlatformServices& services);
