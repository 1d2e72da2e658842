// The command line of morvel-render.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A mistake on the command line; main reports it with a pointer to --help.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A parameter to set: by its name as the plug-in reports it, or by index.
struct ParameterSetting {
  std::string key;
  float value;
};

struct RenderOptions {
  std::string input;   // empty: render the built-in demo
  std::string output;  // empty: the default for the input
  std::string plugin;  // empty: the library built beside the tool
  std::optional<int> program;
  std::vector<ParameterSetting> settings;
  int blockSize = 512;
  std::optional<int> demoRate;
  bool list = false;
  bool help = false;
};

constexpr int kMaxBlockSize = 65536;
constexpr int kDefaultDemoRate = 44100;

RenderOptions parseOptions(int argc, char** argv);
const char* usageText();

// Strict number parsers: the whole text must be the number.
std::optional<long> parseInteger(const std::string& text);
std::optional<float> parseFiniteFloat(const std::string& text);
