// The engine runs a block in chunks of at most kChunk samples. A chunk's
// arrays have room for whole groups of lanes beyond their count; a pass
// fills that room with copies of the last value, so that a group reaching
// past the count computes nothing new, and looks only at the lanes within.
#pragma once

#include "engine/lanes.h"

constexpr int kChunk = 256;
constexpr int kChunkSpace = kChunk + lanes::kWidest;

template <typename T>
inline void padToLanes(T* values, int count) {
  for (int i = count; i < count + lanes::kWidest; ++i) values[i] = values[count - 1];
}

// The bits of laneBits for the lanes of a group that lie within the chunk,
// `left` samples before its end.
template <typename Lanes>
inline int lanesWithin(int left) {
  return left >= Lanes::kWidth ? (1 << Lanes::kWidth) - 1 : (1 << left) - 1;
}
