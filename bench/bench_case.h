// One configuration of the chain to measure: filter type, the three stages
// behind it on or off, a sweeping or a static cutoff, and the block size.
#pragma once

#include <string>

enum class FilterKind { kResonator, kFuse, kLadder };

struct BenchCase {
  FilterKind filter;
  bool stages;
  bool sweep;
  int block;

  std::string name() const {
    static const char* const kFilterNames[] = {"resonator", "fuse", "ladder"};
    return std::string(kFilterNames[static_cast<int>(filter)]) + "/stages:" + (stages ? "on" : "off") +
           "/lfo:" + (sweep ? "sweep" : "static") + "/block:" + std::to_string(block);
  }
};
