/*
 * Reads the text source line by line into bank entries, while SourceReader holds the programs so
 * far and which parameters the current one has set. A bracketed line opens an entry filled with
 * defaults, and each value line after it overwrites one slot of that entry. A fault throws with
 * its line number, so a caller gets the whole bank or nothing. Parameter and step names must match
 * exactly, case included.
 */
#include "bank/bank_source.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "params/parameters.h"

namespace {

std::string trim(const std::string& text) {
  // Stripping \r as well lets files with CRLF line ends read the same.
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string withoutComment(const std::string& text) { return text.substr(0, text.find('#')); }

std::string programName(const std::string& line, int number) {
  // The first ']' ends the name, and a comment is cut only behind it: [A #1] # x names the program
  // 'A #1'.
  const std::size_t close = line.find(']');
  if (close == std::string::npos) throw BankSourceError(number, "program name without a closing ']'");
  if (!trim(withoutComment(line.substr(close + 1))).empty())
    throw BankSourceError(number, "text after the program name");
  const std::string name = trim(line.substr(1, close - 1));
  if (name.empty()) throw BankSourceError(number, "empty program name");
  if (name.size() > kMaxSourceNameLength)
    throw BankSourceError(number, "program name '" + name + "' is longer than " +
                                      std::to_string(kMaxSourceNameLength) + " characters");
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
      throw BankSourceError(number, "program name '" + name + "' has a character that is not printable ASCII");
  return name;
}

// A stepped parameter's value by the name of its step; -1 if none has it.
int stepByName(const ParameterInfo& parameter, const std::string& text) {
  for (std::size_t step = 0; step < parameter.stepNames.size(); ++step)
    if (text == parameter.stepNames[step]) return static_cast<int>(step);
  return -1;
}

std::string stepList(const ParameterInfo& parameter) {
  std::string list;
  for (const char* name : parameter.stepNames) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

float numberValue(const std::string& text, int number) {
  // strtof sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  // Empty text leaves end at its terminator, so it needs its own test. strtof also takes 'nan' and
  // 'inf', and NaN would slip through the range test below, as both its comparisons are false.
  if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
    throw BankSourceError(number, "'" + text + "' is not a number");
  if (value < 0 || value > 1) throw BankSourceError(number, "value " + text + " lies outside 0..1");
  return value;
}

bool readsAsNumber(const std::string& text) {
  char* end = nullptr;
  std::strtof(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// A number in 0..1, or for a stepped parameter also the name of a step.
float parameterValue(const ParameterInfo& parameter, const std::string& text, int number) {
  // Names come first, so a step whose name looks like a number wins over that number. A plain
  // number is kept as given, not moved to the nearest step.
  const int step = stepByName(parameter, text);
  if (step >= 0) return stepValue(parameter, step);
  // Text like 1.5 goes on to numberValue, which reports the range instead of the list of steps.
  if (!parameter.stepNames.empty() && !readsAsNumber(text))
    throw BankSourceError(number, "'" + text + "' is no step of " + std::string(trimmedName(parameter)) + " (" +
                                      stepList(parameter) + ")");
  return numberValue(text, number);
}

struct SourceReader {
  std::vector<BankEntry> entries;
  std::vector<bool> given;  // per parameter of the current program

  void startProgram(const std::string& name, int number) {
    for (const BankEntry& entry : entries)
      if (entry.name == name) throw BankSourceError(number, "a second program named '" + name + "'");
    if (entries.size() == std::size_t(kNumPrograms))
      throw BankSourceError(number, "more than " + std::to_string(kNumPrograms) + " programs");
    entries.push_back(defaultBankEntry(name));
    given.assign(kNumParams, false);
  }

  void setValue(const std::string& line, int number) {
    // This also guards the lines below: before the first program there is no last entry and given
    // is empty.
    if (entries.empty()) throw BankSourceError(number, "a value before the first [program name]");
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) throw BankSourceError(number, "expected 'Parameter = value'");
    const std::string name = trim(line.substr(0, equals));
    const int index = parameterIndexByName(name);
    if (index < 0) throw BankSourceError(number, "unknown parameter '" + name + "'");
    // Entries start full of defaults, so the stored value cannot show whether the source has
    // already set it.
    if (given[std::size_t(index)]) throw BankSourceError(number, "'" + name + "' given twice");
    given[std::size_t(index)] = true;
    entries.back().values[std::size_t(index)] = parameterValue(kParameters[index], trim(line.substr(equals + 1)), number);
  }
};

}  // namespace

int parameterIndexByName(const std::string& name) {
  for (int i = 0; i < kNumParams; ++i)
    if (trimmedParameterName(i) == name) return i;
  return -1;
}

std::string trimmedParameterName(int index) { return std::string(trimmedName(kParameters[index])); }

std::vector<BankEntry> parseBankSource(std::istream& source) {
  SourceReader reader;
  std::string line;
  // Blank and comment lines count too, so the numbers match the file's lines. A stream that failed
  // to open gives no entries and no error.
  for (int number = 1; std::getline(source, line); ++number) {
    const std::string text = trim(line);
    if (text.empty() || text[0] == '#') continue;
    if (text[0] == '[')
      reader.startProgram(programName(text, number), number);
    else
      reader.setValue(trim(withoutComment(text)), number);
  }
  return reader.entries;
}
