// The text source of a bank: one block per program, a name in brackets and
// then values by parameter name; values not given keep their defaults.
//
//   # comment
//   [Slow Sine Sweep]
//   Lfo-Type = Sine     # a stepped parameter by the name of its step
//   Lfo-Freq = 0.05     # a comment may follow a value
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/bank_writer.h"

class BankSourceError : public std::runtime_error {
 public:
  BankSourceError(int line, const std::string& reason)
      : std::runtime_error(std::to_string(line) + ": " + reason), line(line) {}
  int line;
};

constexpr std::size_t kMaxSourceNameLength = kProgramNameSize - 1;

// The programs in source order; throws BankSourceError at the first fault.
std::vector<BankEntry> parseBankSource(std::istream& source);

// The parameter index of a name, compared without trailing blanks; -1 if none.
int parameterIndexByName(const std::string& name);
// The parameter's name without its trailing blanks.
std::string trimmedParameterName(int index);
