// The engine's sine and cotangent for one group of lanes, inline, for the
// passes that take them among other work: the arguments and results are
// float values held as doubles. A lane the fast path leaves open takes the
// slow path alone.
#pragma once

#include "engine/elementary.h"
#include "engine/elementary_kernels.h"
#include "engine/lanes.h"

template <typename Lanes, typename Doubles = typename Lanes::Doubles>
inline Doubles settledWhereOpen(Doubles arguments, Doubles values, int open, float (*settled)(float)) {
  float in[Lanes::kWidth], out[Lanes::kWidth];
  Lanes::storeFloats(in, arguments);
  Lanes::storeFloats(out, values);
  for (int i = 0; i < Lanes::kWidth; ++i)
    if (open & (1 << i)) out[i] = settled(in[i]);
  return Lanes::loadFloats(out);
}

// The decided lanes' doubles round to normal floats, or are floats already
// (a sine at a tiny phase is the phase), as the settled lanes are.
template <typename Lanes, typename Doubles = typename Lanes::Doubles>
inline Doubles lfoSinesInLanes(Doubles phases) {
  const KernelResult<Lanes> result = sineKernel<Lanes>(phases);
  const int open = result.unsettled;
  return open ? settledWhereOpen<Lanes>(phases, result.values, open, settledLfoSine) : r32Normal(result.values);
}

// The cotangents before their rounding to float, for a pass that stores
// them (which rounds them), with the lanes the fast path left open added to
// `opened`: where it left none, every cotangent lies in the domain's range.
template <typename Lanes, typename Doubles = typename Lanes::Doubles>
inline Doubles resonatorCotangentsToRound(Doubles f, int& opened) {
  const KernelResult<Lanes> result = cotangentKernel<Lanes>(f);
  const int open = result.unsettled;
  opened |= open;
  return open ? settledWhereOpen<Lanes>(f, result.values, open, settledResonatorCotangent) : result.values;
}

template <typename Lanes, typename Doubles = typename Lanes::Doubles>
inline Doubles resonatorCotangentsInLanes(Doubles f) {
  int opened = 0;
  const Doubles values = resonatorCotangentsToRound<Lanes>(f, opened);
  return opened ? values : r32Normal(values);
}
