/*
 * Turns the environment and the command line into an Options value. parseOptions settles the
 * default plug-in path first, then reads the arguments from left to right, so a later argument
 * overrides an earlier setting. Values go through small helpers that accept a text only as a
 * whole, and check names are looked up in the table of checks. The first bad argument ends parsing
 * with a reason in error, and options may then be partly filled.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>

#include "checks.h"

#ifndef MORVEL_DEFAULT_PLUGIN
#define MORVEL_DEFAULT_PLUGIN ""
#endif

namespace {

bool knownCheck(const std::string& name) {
  for (const CheckInfo& check : kChecks)
    if (name == check.name) return true;
  return false;
}

// The checks named in "audio,strings".
bool addChecks(const std::string& list, Options& options, std::string& error) {
  std::size_t start = 0;
  // The bound includes list.size() so that an empty name after a trailing comma is looked up too.
  // For "audio,strings" the comma is at 5, the first name is "audio", start becomes 6, and the
  // second search finds no comma and takes the rest.
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!knownCheck(name)) {
      error = "unknown check '" + name + "' (--list shows the checks)";
      return false;
    }
    options.checks.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

bool parseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The end pointer must reach the terminator, so "20s" is refused. Empty text needs its own test,
  // because there the end pointer is at the terminator from the start.
  return !text.empty() && end && *end == '\0';
}

bool parseSeed(const std::string& text, std::uint64_t& seed) {
  char* end = nullptr;
  // Base 10 only: "1e3" stops at the e and is refused.
  seed = std::strtoull(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0';
}

}  // namespace

void printUsage(const char* program) {
  std::printf(
      "usage: %s [options]\n"
      "Loads the plug-in as a hostile host would and checks what it does.\n\n"
      "  --plugin PATH    the plug-in library (default: $MORVEL_PLUGIN, else the build's own)\n"
      "  --seed N         repeat the run of seed N (a run prints its seed)\n"
      "  --check A,B      run only these checks (default: all)\n"
      "  --seconds N      CPU seconds of the soak (default 20)\n"
      "  --quick          shorter runs, as the test suite uses\n"
      "  --require-interposer  fail the realtime check when the interposer is not loaded\n"
      "  --require-display     fail the editor check when no X server can be had ($DISPLAY or Xvfb)\n"
      "  --list           list the checks\n"
      "  --help           this text\n",
      program);
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
  // Read before the arguments so that --plugin wins. A variable that is set but empty falls
  // through to the built-in default.
  if (const char* fromEnvironment = std::getenv("MORVEL_PLUGIN")) options.pluginPath = fromEnvironment;
  if (options.pluginPath.empty()) options.pluginPath = MORVEL_DEFAULT_PLUGIN;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An option that needs a value but comes last matches no branch below and ends in the final
    // error, hence its "unknown or incomplete".
    const bool hasValue = i + 1 < argc;
    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--list") {
      options.list = true;
    } else if (argument == "--quick") {
      options.quick = true;
    } else if (argument == "--require-interposer") {
      options.requireInterposer = true;
    } else if (argument == "--require-display") {
      options.requireDisplay = true;
    } else if (argument == "--plugin" && hasValue) {
      options.pluginPath = argv[++i];
    } else if (argument == "--seed" && hasValue) {
      if (!parseSeed(argv[++i], options.seed)) {
        error = std::string("--seed needs a whole number, not '") + argv[i] + "'";
        return false;
      }
      options.seedGiven = true;
    } else if (argument == "--seconds" && hasValue) {
      if (!parseNumber(argv[++i], options.soakSeconds) || options.soakSeconds < 0) {
        error = std::string("--seconds needs a number of seconds, not '") + argv[i] + "'";
        return false;
      }
    } else if (argument == "--check" && hasValue) {
      // Repeated options add up: --check audio --check strings selects both.
      if (!addChecks(argv[++i], options, error)) return false;
    } else {
      error = "unknown or incomplete option '" + argument + "' (--help shows the options)";
      return false;
    }
  }
  return true;
}
