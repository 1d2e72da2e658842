// morvel-lv2-turtle: writes the Turtle of the LV2 bundle from the parameter
// record and the factory bank's source, so the bundle cannot disagree with
// the code or with the factory bank.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lv2/turtle/turtle_writer.h"
#include "lv2/ui/ui_turtle.h"
#include "lv2/ui/ui_uris.h"
#include "bank/bank_source.h"

namespace {

const char kUsage[] =
    "usage: morvel-lv2-turtle SOURCE BUNDLE BINARY\n"
    "\n"
    "Writes BUNDLE/manifest.ttl, BUNDLE/morvel.ttl, BUNDLE/morvel_ui.ttl and one\n"
    "BUNDLE/presets/<name>.ttl per program of the bank source SOURCE (see\n"
    "morvel-bank --help). BINARY is the plug-in's file name inside the bundle. The\n"
    "ports' defaults are the first program's values.\n";

// Used both as the file's name and as the manifest's rdfs:seeAlso target, which keeps the two in
// step.
constexpr char kPluginTurtle[] = "morvel.ttl";

namespace fs = std::filesystem;

// Returns the exit status 1, so callers can report and leave in one statement; main uses 2 for a
// wrong argument count.
int fail(const std::string& reason) {
  std::fprintf(stderr, "morvel-lv2-turtle: %s\n", reason.c_str());
  return 1;
}

// A failed open needs no test of its own: the stream stays in its failed state through the writes.
// Closing before the test flushes the buffer, so an error that appears only then, such as a full
// disk, is counted too.
bool writeFile(const fs::path& path, const std::function<void(std::ostream&)>& write) {
  std::ofstream out(path, std::ios::trunc);
  write(out);
  out.close();
  return static_cast<bool>(out);
}

// Presets of an earlier source must not outlive their programs.
void clearPresets(const fs::path& folder) {
  // A folder that cannot be opened yields an end iterator, so the loop does not run and nothing is
  // removed.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.path().extension() == ".ttl") fs::remove(entry.path(), ignored);
}

// Returns the process's exit status and stops at the first file that cannot be written. The
// presets are labelled once, before any output, because the preset files and the manifest must use
// the same slugs.
int writeBundle(const std::vector<BankEntry>& entries, const fs::path& bundle, const std::string& binary) {
  float defaults[kNumParams];
  // An empty bank falls back on the parameter record's own defaults; otherwise the first program
  // needs a value for each of the kNumParams parameters.
  for (std::int32_t i = 0; i < kNumParams; ++i)
    defaults[i] = entries.empty() ? kParameters[i].defaultValue : entries[0].values[std::size_t(i)];
  std::vector<std::string> names;
  std::vector<std::vector<float>> values;
  for (const BankEntry& entry : entries) {
    names.push_back(entry.name);
    values.push_back(entry.values);
  }
  const std::vector<LabelledPreset> presets = labelledPresets(names, values);

  std::error_code error;
  // This creates the bundle folder as well, which the later writes need because opening a file
  // does not create its folders. Folders that already exist are no error.
  fs::create_directories(bundle / "presets", error);
  if (error) return fail((bundle / "presets").string() + ": " + error.message());
  clearPresets(bundle / "presets");
  for (const LabelledPreset& preset : presets)
    if (!writeFile(bundle / presetFileName(preset), [&](std::ostream& out) { writePreset(out, preset); }))
      return fail((bundle / presetFileName(preset)).string() + ": cannot write");
  if (!writeFile(bundle / kPluginTurtle, [&](std::ostream& out) { writePluginTurtle(out, defaults); }))
    return fail((bundle / kPluginTurtle).string() + ": cannot write");
  if (!writeFile(bundle / lv2ui::kUiTurtle, writeUiTurtle))
    return fail((bundle / lv2ui::kUiTurtle).string() + ": cannot write");
  // Both parts go through one stream into one file, the plug-ins' entries with the prefixes first
  // and the UI's after them. Opening the file a second time would truncate the first part.
  if (!writeFile(bundle / "manifest.ttl", [&](std::ostream& out) {
        writeManifest(out, binary, kPluginTurtle, presets);
        writeUiManifest(out);
      }))
    return fail((bundle / "manifest.ttl").string() + ": cannot write");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() != 3) {
    std::fprintf(stderr, "morvel-lv2-turtle: expected SOURCE BUNDLE BINARY (see --help)\n");
    return 2;
  }
  std::ifstream source(args[0]);
  if (!source) return fail(args[0] + ": cannot open: " + std::strerror(errno));
  // A parse error gets the source's file name in front. Other exceptions, such as the one
  // turtleDecimal throws for a value that is not finite, are reported by their message alone.
  try {
    return writeBundle(parseBankSource(source), args[1], args[2]);
  } catch (const BankSourceError& error) {
    return fail(args[0] + ":" + error.what());
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}
