// The committed golden samples, embedded at build time.
#pragma once

#include <cstddef>
#include <cstdint>

struct GoldenData {
  const char* name;  // the scenario's name; null ends the table
  const std::uint32_t* bits;
  std::size_t count;
};

extern const GoldenData kGoldenData[];
