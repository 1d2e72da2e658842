// The parameter values one block runs with, read from the program record
// once, at the block's start, each a whole relaxed load: a value another
// thread stores while the block runs takes effect at the next block, as the
// values a host sends between blocks do.
#pragma once

#include "common/relaxed.h"
#include "engine/numbers.h"
#include "params/parameters.h"
#include "params/program.h"

// The record's fields under their own names, each parameter's read through
// the parameter record, so that a new parameter reaches the engine with it.
// The name and the spare slots stay clear.
struct ParameterSnapshot : AutoFilterProgram {
  explicit ParameterSnapshot(const AutoFilterProgram& program) : AutoFilterProgram(Unset{}) {
    for (const ParameterInfo& parameter : kParameters) this->*parameter.field = relaxedLoad(program.*parameter.field);
  }
};

// The last finite Cutoff and Mix the engine ran with, which stand in for a
// value that is not finite: such a Mix would carry into every output sample,
// and such a Cutoff, once the LFO stops, would hold the filter silent. Every
// other parameter that is not finite already leaves the output finite, as
// its stage's rules say, and is left to them. Before any finite value, the
// defaults stand in.
struct FiniteParameters {
  float cutoff = kParameters[kCutoff].defaultValue;
  float mix = kParameters[kMix].defaultValue;

  void replaceNonFinite(ParameterSnapshot& values) {
    if (allFinite(values.mix))
      mix = values.mix;
    else
      values.mix = mix;
    if (allFinite(values.cutoff))
      keepCutoff(values.cutoff);
    else
      values.cutoff = cutoff;
  }

  // At a block's end. While the LFO sweeps, the Cutoff it reached goes back
  // into the record, but only from an LFO value in -1..1 and when finite: an
  // Lfo-Freq out of range can drive the phase and the value anywhere, and
  // what they give would stay in the record once the sweep stops; the last
  // finite Cutoff goes back instead. It also replaces a stored Cutoff that
  // was not finite, unless the host has stored another since.
  void writeBackCutoff(float& recordCutoff, bool sweeping, float lfoValue, float reached, float stored) {
    if (sweeping && lfoValue >= -1 && lfoValue <= 1 && allFinite(reached)) keepCutoff(reached);
    if (sweeping)
      relaxedStore(recordCutoff, heldCutoff());
    else if (!allFinite(stored))
      relaxedReplace(recordCutoff, stored, heldCutoff());
  }

  // Read from the host's threads, which may ask for the Cutoff while a
  // block runs.
  void keepCutoff(float value) { relaxedStore(cutoff, value); }
  float heldCutoff() const { return relaxedLoad(cutoff); }
};
