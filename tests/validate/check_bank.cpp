// What lies at the bank path: nothing, the factory bank, something that is
// no plain file (a FIFO, a folder, a device), a file of a gigabyte, or the
// factory bank with values no program should hold. A copy of the library in
// a folder of the check's own finds each in turn; the effect must say
// exactly that the file cannot be opened for what is no file, that a
// gigabyte is corrupted (without reading it: the memory the process holds
// at its peak barely grows), and never wait (a FIFO's open would wait for a
// writer, so a helper thread plays one: a library that opened the FIFO
// reads an empty file and says "corrupted"). The program with hostile
// values must play finite output with its Cutoff read back in 0..1.
#include "checks.h"

#ifdef _WIN32

void checkBank(const Context&, CheckReport& report) {
  report.notRun("on Windows the registry names the bank's folder; the Windows start-up tests cover it");
}

#else

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "bank/bank_format.h"
#include "instance.h"
#include "params.h"
#include "tests/posix_fixtures.h"

namespace {

namespace fs = std::filesystem;

const char kBankFile[] = "LKH-morvel-default.fxb";
const std::string kOpenLine =
    "morvel: Load Error: morvel preset file LKH-Morvel-default.fxb could not be opened. "
    "Please backup and reinstall morvel.\n";
const std::string kCorruptedLine = "morvel: Load Error: Preset file LKH-Morvel-default.fxb is corrupted.\n";

// A fresh folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "morvel-validate-bank-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return folder; }

 private:
  fs::path folder;
};

std::string oneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

struct BankCase {
  const char* label;
  std::function<bool(const fs::path& bank)> make;  // false: the case cannot be set up here
  const std::string& said;                          // what the effect must say; empty for nothing
  // Run on the constructed effect, for cases that must also sound right.
  std::function<void(const EffectHandle&, CheckReport&)> play = nullptr;
};

const char* messageName(const std::string& said) {
  if (said.empty()) return "no message";
  return said == kOpenLine ? "open message" : "corrupted message";
}

long peakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void runCase(const BankCase& c, PluginEntry entry, const fs::path& bank, const fs::path& log, CheckReport& report) {
  std::error_code ignored;
  fs::remove_all(bank, ignored);
  if (!c.make(bank)) {
    report.note(format("%s: could not be set up here; skipped", c.label));
    return;
  }
  const bool fifo = fs::is_fifo(bank);
  std::optional<FifoWriter> writer;
  if (fifo) writer.emplace(bank);
  StderrToFile capture(log);
  const long memoryBefore = peakMemoryKb();
  const auto start = std::chrono::steady_clock::now();
  Instance instance(entry);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const long grown = peakMemoryKb() - memoryBefore;
  const std::string said = capture.finish();
  writer.reset();
  report.add("cases");
  report.raise("slowest construction (us)", static_cast<std::int64_t>(ms * 1000));
  report.raise("most growth of the peak memory at a construction (KB)", grown);
  constexpr long kMostGrowthKb = 64 * 1024;  // a bank is at most half a megabyte
  if (grown > kMostGrowthKb)
    report.fail(format("%s: the peak memory grew by %ld KB at construction", c.label, grown));
  const std::string& expected = c.said;
  if (!instance.ok())
    report.fail(format("%s: the entry point gave no effect", c.label));
  else if (said != expected)
    report.fail(format("%s: the effect said \"%s\" instead of \"%s\"%s", c.label, oneLine(said).c_str(),
                       oneLine(expected).c_str(), fifo ? " (it opened the FIFO: with no writer it waits for good)" : ""));
  else
    report.note(format("%s: %s, constructed in %.2f ms", c.label, messageName(expected), ms));
  if (instance.ok() && c.play) c.play(instance.effect(), report);
}

// The factory bank with its first program's Cutoff NaN, Mix infinite and
// the LFO still, as a hand-edited or damaged bank may hold them.
bool hostileFactoryBank(const fs::path& factory, const fs::path& bank) {
  std::ifstream in(factory, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t values = kBankHeaderSize + kValuesOffset;
  if (bytes.size() < values + 4 * kEffectParameters) return false;
  const auto put = [&](int index, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int k = 0; k < 4; ++k) bytes[values + 4 * std::size_t(index) + std::size_t(k)] = char(bits >> (24 - 8 * k));
  };
  put(kCutoffIndex, std::numeric_limits<float>::quiet_NaN());
  put(kMixIndex, std::numeric_limits<float>::infinity());
  put(kLfoFreqIndex, 0);
  std::ofstream out(bank, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return out.good();
}

void playsFinite(const EffectHandle& effect, CheckReport& report) {
  std::vector<float> in(512), out(512), spare(512);
  float* inputs[] = {in.data(), spare.data()};
  float* outputs[] = {out.data(), spare.data()};
  long long notFinite = 0, outOfRange = 0;
  for (int block = 0; block < 20; ++block) {
    for (std::size_t n = 0; n < in.size(); ++n) in[n] = 0.5f * std::sin(0.05f * float(n + 512 * std::size_t(block)));
    effect.processReplacing(inputs, outputs, 512);
    for (float sample : out) notFinite += !std::isfinite(sample);
    const float cutoff = effect.getParameter(kCutoffIndex);
    outOfRange += !(cutoff >= 0 && cutoff <= 1);
  }
  report.add("hostile bank program: non-finite samples", notFinite);
  report.add("hostile bank program: blocks with the Cutoff read back not in 0..1", outOfRange);
  if (notFinite || outOfRange)
    report.fail(format("the bank's program with Cutoff NaN and Mix inf: %lld non-finite samples, %lld blocks with "
                       "the Cutoff out of 0..1",
                       notFinite, outOfRange));
}

}  // namespace

void checkBank(const Context& context, CheckReport& report) {
  std::error_code error;
  const fs::path library = fs::canonical(context.pluginPath, error);
  ScratchFolder scratch;
  if (error || scratch.path().empty()) {
    report.fail("cannot find the library or make a scratch folder");
    return;
  }
  // A copy, so the library's folder is ours to fill; a separate file, so it
  // loads as a library of its own.
  const fs::path copy = scratch.path() / library.filename();
  fs::copy_file(library, copy, error);
  PluginLibrary copied;
  if (error || !copied.open(copy.string()) || !copied.entry()) {
    report.fail("cannot copy and load the library: " + copied.error());
    return;
  }
  const fs::path factory = library.parent_path() / kBankFile;
  const std::string nothing;
  const BankCase cases[] = {
      {"no file", [](const fs::path&) { return true; }, kOpenLine},
      {"the factory bank",
       [&](const fs::path& bank) { return fs::exists(factory) && fs::copy_file(factory, bank, error); }, nothing},
      {"a FIFO", [](const fs::path& bank) { return mkfifo(bank.c_str(), 0600) == 0; }, kOpenLine},
      {"a folder", [](const fs::path& bank) { return fs::create_directory(bank); }, kOpenLine},
      {"a device (/dev/zero)",
       [&](const fs::path& bank) { return fs::create_symlink("/dev/zero", bank, error), !error; }, kOpenLine},
      // Sparse: no disk is spent on it.
      {"the factory bank followed by a gigabyte",
       [&](const fs::path& bank) {
         if (!fs::exists(factory) || !fs::copy_file(factory, bank, error)) return false;
         fs::resize_file(bank, std::uintmax_t(1) << 30, error);
         return !error;
       },
       kCorruptedLine},
      {"the factory bank, its first program with Cutoff NaN and Mix inf",
       [&](const fs::path& bank) { return fs::exists(factory) && hostileFactoryBank(factory, bank); }, nothing,
       playsFinite},
  };
  for (const BankCase& c : cases) runCase(c, copied.entry(), scratch.path() / kBankFile, scratch.path() / "stderr", report);
}

#endif
