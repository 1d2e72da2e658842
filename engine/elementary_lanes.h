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

template <typename Lanes, typename Doubles = typename Lanes::Doubles>
inline Doubles lfoSinesInLanes(Doubles phases) {
  const KernelResult<Lanes> result = sineKernel<Lanes>(phases);
  const int open = result.unsettled;
  return open ? settledWhereOpen<Lanes>(phases, result.values, open, settledLfoSine) : r32(result.values);
}

template <typename Lanes, typename Doubles = typename Lanes::Doubles>
inline Doubles resonatorCotangentsInLanes(Doubles f) {
  const KernelResult<Lanes> result = cotangentKernel<Lanes>(f);
  const int open = result.unsettled;
  return open ? settledWhereOpen<Lanes>(f, result.values, open, settledResonatorCotangent) : r32(result.values);
}
