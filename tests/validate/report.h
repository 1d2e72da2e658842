// What one check found: its verdict, its figures (blocks processed, samples
// checked, ...), the faults it saw and the notes worth a reader's attention.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

std::string format(const char* pattern, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

class CheckReport {
 public:
  enum class Status { kPass, kFail, kNotRun };

  explicit CheckReport(std::string name) : checkName(std::move(name)) {}

  void fail(const std::string& what);
  void note(const std::string& what);
  void notRun(const std::string& why);
  void add(const std::string& figure, std::int64_t amount = 1);
  void set(const std::string& figure, std::int64_t value);
  void raise(const std::string& figure, std::int64_t value);  // keeps the largest
  // A measured quantity, not a count: keeps the smallest value given.
  void lowest(const std::string& measure, double value);
  std::int64_t figure(const std::string& name) const;

  Status status() const;
  const std::string& name() const { return checkName; }
  std::size_t failureCount() const { return failures; }
  void print(std::ostream& out) const;

 private:
  std::int64_t& slot(const std::string& figure);

  std::string checkName;
  std::vector<std::pair<std::string, std::int64_t>> figures;
  std::vector<std::pair<std::string, double>> measures;
  std::vector<std::string> listedFailures;
  std::vector<std::string> notes;
  std::string notRunReason;
  std::size_t failures = 0;
};
