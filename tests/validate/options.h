// The validator's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Options {
  std::string pluginPath;
  std::uint64_t seed = 0;
  bool seedGiven = false;
  double soakSeconds = 20;
  bool quick = false;
  bool requireInterposer = false;
  bool requireDisplay = false;
  bool help = false;
  bool list = false;
  std::vector<std::string> checks;  // empty: all
};

// Fills options from the arguments and the environment; false with a
// one-line reason on bad input.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
void printUsage(const char* program);
