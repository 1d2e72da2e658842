/*
 * Turns argv into a RenderOptions or throws a UsageError at the first mistake. parseOptions pulls
 * arguments one at a time from an ArgumentReader; applyOption stores each option and asks the same
 * reader for its value when it takes one. Numbers go through the strict parsers at the end, which
 * return no value for bad text, and the callers word the error. Combinations are checked only
 * after the last argument, so options may come in any order.
 */
#include "tools/render/options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

const char kUsage[] =
    "usage: morvel-render [INPUT] [options]\n"
    "\n"
    "Renders an audio file through the morvel plug-in, loaded as a host loads it.\n"
    "With no INPUT it renders a built-in 6-second demo (a sawtooth chord over\n"
    "drum-like pulses) so you hear the filter sweep at once.\n"
    "\n"
    "INPUT is a WAV, AIFF or FLAC file (anything libsndfile reads). The output keeps\n"
    "its rate, and its container and sample format unless the output's extension\n"
    "names another: .wav, .flac, .aif or .aiff, .ogg (where libsndfile writes Ogg\n"
    "Vorbis). The effect is mono: every channel of a multi-channel file runs\n"
    "through its own instance of the effect with the same program and settings,\n"
    "so a stereo file stays stereo.\n"
    "\n"
    "options:\n"
    "  -o OUT              output file; default morvel-demo.wav in the current\n"
    "                      folder for the demo, INPUT-morvel.EXT beside the input\n"
    "  --program N         select program N (0..127) before rendering\n"
    "  --set NAME=VALUE    set a parameter, by its name as --list shows it\n"
    "                      (case-insensitive, trailing blanks ignored), e.g.\n"
    "                      --set Mix=0.5 or --set \"Lfo-Freq=0.8\"; VALUE is the\n"
    "                      host's 0..1 (docs/parameters.md gives the real units);\n"
    "                      applied after --program, in order\n"
    "  --set INDEX=VALUE   the same, by parameter index 0..17\n"
    "  --block N           frames per processing call (1..65536, default 512)\n"
    "  --rate HZ           sample rate of the demo (default 44100; demo only)\n"
    "  --plugin PATH       the plug-in library (default: the morvel.so built with\n"
    "                      this tool)\n"
    "  --list              print the parameters with their display texts and the\n"
    "                      128 program names as a host sees them, then exit\n"
    "  --help              print this text\n"
    "\n"
    "The demo is written as 24-bit WAV. The output is written beside its place\n"
    "under a temporary name and takes the place only when the render succeeded, so\n"
    "an existing file is never lost. A warning names an input that holds less audio\n"
    "than its header says, and the end reports samples past full scale. Progress\n"
    "and the time left go to stderr when it is a terminal. Exit status: 0 on\n"
    "success, 1 when rendering fails, 2 for a bad command line.\n";

// Walks argv once, from front to back. The caller takes an option, then asks for its value if it
// has one; the part after "=" waits in inlineValue between the two calls.
class ArgumentReader {
 public:
  ArgumentReader(int argc, char** argv) : argc(argc), argv(argv) {}

  bool done() const { return next >= argc; }

  // The next argument; a long option's "=value" part is kept for value().
  std::string take() {
    std::string argument = argv[next++];
    inlineValue.reset();
    // The first "=" splits, and only for long options: "--set=Mix=0.5" becomes "--set" with the
    // value "Mix=0.5", while "-o=x" stays whole and ends as an unknown option.
    const auto equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue = argument.substr(equals + 1);
      argument.erase(equals);
    }
    return argument;
  }

  // The inline value wins over the next argument, and clearing it marks it as used. An empty one
  // still counts: "--plugin=" gives an empty text and does not swallow the argument after it.
  std::string value(const std::string& option) {
    if (inlineValue) {
      std::string text = *inlineValue;
      inlineValue.reset();
      return text;
    }
    if (done()) throw UsageError(option + " needs a value");
    // Taken as it stands, even with a leading dash: "-o --list" names an output file "--list".
    return argv[next++];
  }

  bool hasUnusedInlineValue() const { return inlineValue.has_value(); }

 private:
  int argc;
  char** argv;
  // argv[0] is the program's name.
  int next = 1;
  std::optional<std::string> inlineValue;
};

// Both bounds are inclusive. Callers pass bounds that fit an int, which keeps the narrowing at the
// end lossless.
int integerIn(const std::string& option, const std::string& text, long low, long high) {
  const auto number = parseInteger(text);
  if (!number) throw UsageError(option + ": '" + text + "' is not a whole number");
  if (*number < low || *number > high)
    throw UsageError(option + ": " + text + " is out of range " + std::to_string(low) + ".." +
                     std::to_string(high));
  return static_cast<int>(*number);
}

ParameterSetting parseSetting(const std::string& text) {
  // The last "=" splits, because a number never contains one but a name might: "A=B=0.5" sets
  // "A=B" to 0.5. An "=" in first place would leave an empty key and is refused.
  const auto equals = text.rfind('=');
  if (equals == std::string::npos || equals == 0)
    throw UsageError("--set: '" + text + "' is not NAME=VALUE or INDEX=VALUE");
  const std::string valueText = text.substr(equals + 1);
  const auto value = parseFiniteFloat(valueText);
  if (!value) throw UsageError("--set: '" + valueText + "' is not a number");
  // Hosts send 0..1; beyond it the formulas run off their ranges.
  if (*value < 0.0f || *value > 1.0f)
    throw UsageError("--set: " + valueText + " is out of range 0..1 (docs/parameters.md: the real units)");
  return {text.substr(0, equals), *value};
}

void applyOption(RenderOptions& options, const std::string& option, ArgumentReader& reader) {
  if (option == "--help" || option == "-h") {
    options.help = true;
  } else if (option == "--list") {
    options.list = true;
  } else if (option == "-o" || option == "--output") {
    options.output = reader.value(option);
  } else if (option == "--program") {
    // Only the fit into an int is checked here; the 0..127 of the usage text is not enforced at
    // this point.
    options.program = integerIn(option, reader.value(option), INT_MIN, INT_MAX);
  } else if (option == "--set") {
    // Appended, never merged: a parameter named twice is set twice, in command-line order.
    options.settings.push_back(parseSetting(reader.value(option)));
  } else if (option == "--block") {
    options.blockSize = integerIn(option, reader.value(option), 1, kMaxBlockSize);
  } else if (option == "--rate") {
    options.demoRate = integerIn(option, reader.value(option), 1000, 768000);
  } else if (option == "--plugin") {
    options.plugin = reader.value(option);
  } else {
    throw UsageError("unknown option " + option);
  }
  // Options that take a value have cleared the inline one by now, so what is left belongs to a
  // plain switch, as in "--list=yes".
  if (reader.hasUnusedInlineValue()) throw UsageError(option + " takes no value");
}

void checkCombination(const RenderOptions& options) {
  // Help wins over a bad combination, but not over an unknown option or a bad value, which throw
  // earlier, during parsing.
  if (options.help) return;
  if (options.list && (!options.input.empty() || !options.output.empty()))
    throw UsageError("--list renders nothing: it takes no input or output file");
  if (!options.input.empty() && options.demoRate)
    throw UsageError("--rate is for the demo; a file renders at its own rate");
}

}  // namespace

std::optional<long> parseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtol reports overflow only through errno and never resets it, so a value left by an earlier
  // call would reject a good number.
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  // Trailing text stops strtol early: "12x" leaves end at "x". With no digits at all, end stays at
  // the start of the text, which is refused the same way.
  if (errno != 0 || *end != '\0') return std::nullopt;
  return number;
}

std::optional<float> parseFiniteFloat(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const float number = std::strtof(text.c_str(), &end);
  // strtof accepts "inf" and "nan" and turns "1e50" into infinity; the finite check drops all
  // three.
  if (*end != '\0' || !std::isfinite(number)) return std::nullopt;
  return number;
}

RenderOptions parseOptions(int argc, char** argv) {
  RenderOptions options;
  ArgumentReader reader(argc, argv);
  while (!reader.done()) {
    const std::string argument = reader.take();
    // A lone "-" is not an option and counts as an input name.
    if (argument.size() > 1 && argument[0] == '-') {
      applyOption(options, argument, reader);
    } else if (options.input.empty()) {
      options.input = argument;
    } else {
      throw UsageError("more than one input file: '" + options.input + "' and '" + argument + "'");
    }
  }
  checkCombination(options);
  return options;
}

const char* usageText() { return kUsage; }
