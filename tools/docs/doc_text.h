// Small helpers the generated pages share for the numbers they print.
#pragma once

#include <cstdio>
#include <string>

#include "engine/filters.h"
#include "params/parameters.h"

// One number through a printf format.
inline std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

