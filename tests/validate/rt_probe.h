// The validator's side of the real-time interposer: raising the flag around
// each process call and reading what was counted. Without the preloaded
// interposer the probe is unavailable and every operation does nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

class RtProbe {
 public:
  RtProbe();

  bool available() const { return enterFn != nullptr; }
  void enter() const {
    if (enterFn) enterFn();
  }
  void leave() const {
    if (leaveFn) leaveFn();
  }
  void reset() const {
    if (resetFn) resetFn();
  }
  unsigned long long total() const;
  // The functions called under the flag since the last reset, with counts.
  std::vector<std::pair<std::string, unsigned long long>> counted() const;
  // Makes forbidden calls under the flag and answers, for each kind of call
  // made, whether the interposer counted it.
  std::vector<std::pair<std::string, bool>> selfTest() const;
  // How to get the interposer loaded, for the report.
  static const char* howToEnable();

 private:
  void (*enterFn)() = nullptr;
  void (*leaveFn)() = nullptr;
  void (*resetFn)() = nullptr;
  int (*functionsFn)() = nullptr;
  const char* (*nameFn)(int) = nullptr;
  unsigned long long (*countFn)(int) = nullptr;
};

// "malloc x2, write x1"
std::string describeCounts(const std::vector<std::pair<std::string, unsigned long long>>& counts);
