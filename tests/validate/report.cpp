/*
 * Collects what one check finds and prints it. Figures and measures are small lists searched by
 * name, so they print in the order they were first used. Faults are all counted but only the first
 * few are kept as text, and the verdict is worked out from the count and the not-run reason when
 * asked for.
 */
#include "report.h"

#include <cstdio>
#include <ostream>

namespace {

// Faults beyond these are counted, not listed: one fault tends to repeat.
constexpr std::size_t kListedFailures = 12;
constexpr std::size_t kListedNotes = 24;

}  // namespace

std::string format(const char* pattern, ...) {
  // Longer text is cut to 1023 characters.
  char text[1024];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

void CheckReport::fail(const std::string& what) {
  ++failures;
  if (listedFailures.size() < kListedFailures) listedFailures.push_back(what);
}

void CheckReport::note(const std::string& what) {
  // Repeated notes are dropped, and so are new ones once the list is full, without being counted.
  for (const std::string& existing : notes)
    if (existing == what) return;
  if (notes.size() < kListedNotes) notes.push_back(what);
}

void CheckReport::notRun(const std::string& why) { notRunReason = why; }

// Creates a missing figure at 0. The reference holds only until another figure is added, so
// callers use it at once.
std::int64_t& CheckReport::slot(const std::string& figure) {
  for (auto& entry : figures)
    if (entry.first == figure) return entry.second;
  figures.emplace_back(figure, 0);
  return figures.back().second;
}

void CheckReport::add(const std::string& figure, std::int64_t amount) { slot(figure) += amount; }
void CheckReport::set(const std::string& figure, std::int64_t value) { slot(figure) = value; }

// A new figure starts at 0, so a negative value leaves it at 0.
void CheckReport::raise(const std::string& figure, std::int64_t value) {
  std::int64_t& current = slot(figure);
  if (value > current) current = value;
}

void CheckReport::lowest(const std::string& measure, double value) {
  for (auto& entry : measures)
    if (entry.first == measure) {
      if (value < entry.second) entry.second = value;
      return;
    }
  // The first value is stored as it is, unlike in raise, where 0 is the floor.
  measures.emplace_back(measure, value);
}

std::int64_t CheckReport::figure(const std::string& name) const {
  for (const auto& entry : figures)
    if (entry.first == name) return entry.second;
  // An unknown name reads as 0 and is not added to the report.
  return 0;
}

CheckReport::Status CheckReport::status() const {
  // A fault outranks a not-run reason.
  if (failures > 0) return Status::kFail;
  if (!notRunReason.empty()) return Status::kNotRun;
  return Status::kPass;
}

void CheckReport::print(std::ostream& out) const {
  // Indexed by Status, so the order must match the enum.
  static const char* const kLabels[] = {"PASS", "FAIL", "NOT RUN"};
  out << "[" << kLabels[static_cast<int>(status())] << "] " << checkName << "\n";
  if (!notRunReason.empty()) out << "    not run: " << notRunReason << "\n";
  for (const auto& [name, value] : figures) out << "    " << name << ": " << value << "\n";
  for (const auto& [name, value] : measures) out << "    " << name << ": " << format("%.4g", value) << "\n";
  for (const std::string& text : notes) out << "    note: " << text << "\n";
  for (const std::string& text : listedFailures) out << "    FAULT: " << text << "\n";
  // With 15 faults, 12 are listed and this line reports 3 more.
  if (failures > listedFailures.size())
    out << "    ... and " << (failures - listedFailures.size()) << " more faults\n";
}
