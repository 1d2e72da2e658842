// What lies at the bank path: nothing, the factory bank, or something that
// is no plain file (a FIFO, a folder, a device). A copy of the library in a
// folder of the check's own finds each in turn; the effect must say exactly
// that the file cannot be opened for all but the bank, and never wait (a
// FIFO's open would wait for a writer, so a helper thread plays one: a
// library that opened the FIFO reads an empty file and says "corrupted").
#include "checks.h"

#ifdef _WIN32

void checkBank(const Context&, CheckReport& report) {
  report.notRun("on Windows the registry names the bank's folder; the Windows start-up tests cover it");
}

#else

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "instance.h"
#include "tests/posix_fixtures.h"

namespace {

namespace fs = std::filesystem;

const char kBankFile[] = "LKH-morvel-default.fxb";
const std::string kOpenLine =
    "morvel: Load Error: morvel preset file LKH-Morvel-default.fxb could not be opened. "
    "Please backup and reinstall morvel.\n";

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
  bool loads;                                      // the effect says nothing
};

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
  const auto start = std::chrono::steady_clock::now();
  Instance instance(entry);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const std::string said = capture.finish();
  writer.reset();
  report.add("cases");
  report.raise("slowest construction (us)", static_cast<std::int64_t>(ms * 1000));
  const std::string expected = c.loads ? "" : kOpenLine;
  if (!instance.ok())
    report.fail(format("%s: the entry point gave no effect", c.label));
  else if (said != expected)
    report.fail(format("%s: the effect said \"%s\" instead of \"%s\"%s", c.label, oneLine(said).c_str(),
                       oneLine(expected).c_str(), fifo ? " (it opened the FIFO: with no writer it waits for good)" : ""));
  else
    report.note(format("%s: %s, constructed in %.2f ms", c.label, c.loads ? "loaded, no message" : "open message",
                       ms));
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
  const BankCase cases[] = {
      {"no file", [](const fs::path&) { return true; }, false},
      {"the factory bank",
       [&](const fs::path& bank) { return fs::exists(factory) && fs::copy_file(factory, bank, error); }, true},
      {"a FIFO", [](const fs::path& bank) { return mkfifo(bank.c_str(), 0600) == 0; }, false},
      {"a folder", [](const fs::path& bank) { return fs::create_directory(bank); }, false},
      {"a device (/dev/zero)",
       [&](const fs::path& bank) { return fs::create_symlink("/dev/zero", bank, error), !error; }, false},
  };
  for (const BankCase& c : cases) runCase(c, copied.entry(), scratch.path() / kBankFile, scratch.path() / "stderr", report);
}

#endif
