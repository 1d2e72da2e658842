// The parameter values one block runs with, read from the program record
// once, at the block's start, each a whole relaxed load: a value another
// thread stores while the block runs takes effect at the next block, as the
// values a host sends between blocks do.
#pragma once

#include "common/relaxed.h"
#include "params/program.h"

struct ParameterSnapshot {
  explicit ParameterSnapshot(const AutoFilterProgram& program)
      : detectVol(relaxedLoad(program.detectVol)),
        detectRel(relaxedLoad(program.detectRel)),
        lfoType(relaxedLoad(program.lfoType)),
        lfoFreq(relaxedLoad(program.lfoFreq)),
        filter(relaxedLoad(program.filter)),
        minFreq(relaxedLoad(program.minFreq)),
        maxFreq(relaxedLoad(program.maxFreq)),
        cutoff(relaxedLoad(program.cutoff)),
        resonance(relaxedLoad(program.resonance)),
        redOn(relaxedLoad(program.redOn)),
        red(relaxedLoad(program.red)),
        redAmount(relaxedLoad(program.redAmount)),
        eqOn(relaxedLoad(program.eqOn)),
        eqFreq(relaxedLoad(program.eqFreq)),
        intOn(relaxedLoad(program.intOn)),
        interpol(relaxedLoad(program.interpol)),
        mix(relaxedLoad(program.mix)) {}

  // EQ-Amount is read by nothing in the engine.
  float detectVol, detectRel, lfoType, lfoFreq, filter, minFreq, maxFreq, cutoff, resonance;
  float redOn, red, redAmount, eqOn, eqFreq, intOn, interpol, mix;
};
