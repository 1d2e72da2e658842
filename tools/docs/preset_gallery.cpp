// morvel-preset-gallery PLUGIN FACTORY_SOURCE DESCRIPTIONS [--images DIR] OUT.md:
// writes the preset gallery: for each factory program its name, its line from
// DESCRIPTIONS and its settings in real units, and with --images, into DIR,
// a sonogram of the render tool's demo through it with the cutoff over
// time. A program without a description, or a description of no program, is
// an error: the gallery covers the factory bank exactly.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/bank_source.h"
#include "engine/filters.h"
#include "engine/parameter_units.h"
#include "engine/stages.h"
#include "gui/platform/headless.h"
#include "params/parameters.h"
#include "tools/docs/gallery_picture.h"
#include "tools/docs/sonogram.h"
#include "tools/docs/doc_text.h"
#include "tools/docs/whole_file.h"
#include "tools/render/demo_signal.h"
#include "tools/render/effect_rack.h"

namespace {

constexpr double kRate = 44100;
// Every picture uses this grid, and renderProgram picks one cutoff per column, so the line and the
// sonogram share a time axis. The demo's 264600 samples over 420 columns make 630 samples a
// column.
constexpr int kColumns = 420, kRows = 120;
constexpr double kLowHz = 40, kHighHz = 20000;
// Also the time step of the cutoff line: 64 samples at 44.1 kHz is about 1.5 ms, so nearly ten
// readings fall within one column.
constexpr int kBlock = 64;
constexpr char kTestSignalImage[] = "test-signal.png";

struct Options {
  std::string plugin, source, descriptions, images, page;
};

// Positional arguments keep their order wherever --images stands among them. An --images with
// nothing after it counts as positional, so after four others it makes five and brings up the
// usage error.
Options parseArguments(int argc, char** argv) {
  std::vector<std::string> positional;
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--images") == 0 && i + 1 < argc) options.images = argv[++i];
    else positional.push_back(argv[i]);
  }
  if (positional.size() != 4)
    throw std::invalid_argument("usage: morvel-preset-gallery PLUGIN FACTORY_SOURCE DESCRIPTIONS [--images DIR] OUT.md");
  options.plugin = positional[0];
  options.source = positional[1];
  options.descriptions = positional[2];
  options.page = positional[3];
  return options;
}

// An entry's position in the result is its program number: writePictures selects program i in the
// plug-in for entry i, so the source must list programs in the plug-in's order.
std::vector<BankEntry> factoryPrograms(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return parseBankSource(in);
}

// "[Name]" lines, each followed by its description on the next line.
std::map<std::string, std::string> readDescriptions(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::map<std::string, std::string> descriptions;
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // "[Pad]" has five characters, so substr(1, 3) gives "Pad". The name stays current until the
    // next bracketed line: a second text line under it replaces the first, and text before the
    // first name is dropped.
    if (line.front() == '[' && line.back() == ']') name = line.substr(1, line.size() - 2);
    else if (!name.empty()) descriptions[name] = line;
  }
  return descriptions;
}

// Checks both directions and throws at the first mismatch. pageOf relies on it, since its
// descriptions.at would throw for a program without an entry.
void checkCoverage(const std::vector<BankEntry>& programs, const std::map<std::string, std::string>& descriptions,
                   const std::string& path) {
  // Filled completely by the first loop before the second one looks for descriptions that match no
  // program.
  std::set<std::string> named;
  for (size_t i = 0; i < programs.size(); ++i) {
    named.insert(programs[i].name);
    if (!descriptions.count(programs[i].name))
      throw std::runtime_error(path + " has no line for program " + std::to_string(i) + " \"" + programs[i].name + "\"");
  }
  for (const auto& [name, line] : descriptions)
    if (!named.count(name)) throw std::runtime_error(path + " describes \"" + name + "\", which is no factory program");
}

// The page's links and the picture files both get their names here, so they agree. Each run of
// other characters becomes one hyphen, with none at either end: "Acid Bass #2" gives
// "acid-bass-2".
std::string slugOf(const std::string& name) {
  std::string slug;
  // The character functions are undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (const unsigned char c : name) {
    if (std::isalnum(c)) slug += static_cast<char>(std::tolower(c));
    else if (!slug.empty() && slug.back() != '-') slug += '-';
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug;
}

// The limit is tested twice so that format and value change together: 440 gives "440 Hz", 1500
// gives "1.50 kHz".
std::string hertz(double hz) { return formatted(hz >= 1000 ? "%.2f kHz" : "%.0f Hz", hz >= 1000 ? hz / 1000 : hz); }

const char* waveformOf(float lfoType) {
  // The range below 1 splits into quarters, so 0.6 gives index 2. A value of 1 would give index 4,
  // so it is caught here first.
  if (lfoType >= 1) return kWaveformNames[kSquareWave];
  return kWaveformNames[static_cast<int>(lfoType * 4)];
}

// The settings that shape the sound, in real units at 44.1 kHz.
std::string settingsOf(const std::vector<float>& v) {
  // The same parameter value converts to a different cutoff depending on the filter type, so the
  // type is passed to each cutoff conversion below.
  const FilterType type = filterTypeAt(v[kFilter]);
  std::vector<std::string> parts;
  parts.push_back(std::string(kFilterTypeNames[type]) + " filter");
  // An LFO rate of zero means a fixed cutoff, so only then is the cutoff parameter itself quoted.
  // renderProgram makes the same test before it fills the cutoff line; keep the two alike.
  if (v[kLfoFreq] > 0)
    parts.push_back(std::string(waveformOf(v[kLfoType])) + " LFO at " +
                    formatted("%.2f Hz", units::lfoRateHz(v[kLfoType], v[kLfoFreq], kRate)) + ", sweeping " +
                    hertz(units::cutoffHz(type, v[kMinFreq], kRate)) + " to " +
                    hertz(units::cutoffHz(type, v[kMaxFreq], kRate)));
  else
    parts.push_back("no sweep, cutoff " + hertz(units::cutoffHz(type, v[kCutoff], kRate)));
  parts.push_back(formatted("resonance %.0f %%", units::percent(v[kResonance])));
  if (v[kDetectVol] > 0)
    parts.push_back("restarted by input above " + formatted("%.1f dBFS", units::thresholdDb(v[kDetectVol])) +
                    ", at most every " + formatted("%.0f ms", units::releaseMs(v[kDetectRel], kRate)));
  // A switched stage is listed only when its switch is exactly 1. The reducer and the smoothing
  // also need an amount above zero; the notch does not.
  if (v[kRedOn] == 1.0f && v[kRedAmount] > 0)
    parts.push_back("reducer holding " + formatted("%.0f samples", ReducerTuning(v[kRed], 0).hold + 1) + " at " +
                    formatted("%.0f %%", units::percent(v[kRedAmount])));
  if (v[kEqOn] == 1.0f) parts.push_back("notch at " + hertz(units::notchHz(v[kEqFreq], kRate)));
  if (v[kIntOn] == 1.0f && v[kInterpol] > 0)
    parts.push_back("smoothing " + formatted("%+.1f dB", units::smoothingGainDb(v[kInterpol])));
  if (v[kMix] < 1) parts.push_back(formatted("%.0f %% wet", units::percent(v[kMix])));
  std::string text;
  // The filter type is always the first part, so the text is never empty and the separator goes
  // before each later part.
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// Needs programs and descriptions that have passed checkCoverage. The links point into presets/
// beside the page whatever DIR was given, and are written even when no pictures are.
std::string pageOf(const std::vector<BankEntry>& programs, const std::map<std::string, std::string>& descriptions) {
  std::ostringstream page;
  // With 20 programs the text says 20 and 108 others; the subtraction is unsigned, so it counts on
  // at most 128 entries. The six seconds and 44.1 kHz in the prose repeat DemoSignal::kSeconds and
  // kRate, and must change with them.
  page << "# Factory presets\n\n"
          "The factory bank's " << programs.size() << " programs, in the order a host lists them (the other "
       << 128 - programs.size()
       << " of the 128 programs are \"Init\" programs at the defaults). Each picture is a spectrogram of the "
          "same six seconds, the demo morvel-render plays (a sawtooth chord over kick and hi-hat pulses), "
          "through the program at 44.1 kHz: time runs left to right, frequency bottom to top on a log scale, "
          "brighter is louder. The light line is the filter's cutoff as the LFO moves it. Settings are in the "
          "units of [the parameter reference](parameters.md), at 44.1 kHz. Hear one with "
          "`scripts/render.sh --program N`.\n\n"
          "<!-- Written by morvel-preset-gallery from resources/factory-bank.txt and "
          "resources/factory-descriptions.txt; regenerate with `cmake --build --preset linux --target docs`. "
          "-->\n\n"
          "The demo itself, dry:\n\n![The test signal](presets/" << kTestSignalImage << ")\n\n";
  // The heading carries the zero-based index, the same number selectProgram takes.
  for (size_t i = 0; i < programs.size(); ++i) {
    const BankEntry& program = programs[i];
    page << "## " << i << ". " << program.name << "\n\n"
         << descriptions.at(program.name) << "\n\n"
         << "![" << program.name << "](presets/" << slugOf(program.name) << ".png)\n\n"
         << "*" << settingsOf(program.values) << ".*\n\n";
  }
  return page.str();
}

// Mono, and read in one call from the start: 6 s at 44.1 kHz gives 264600 samples.
std::vector<float> testSignal() {
  DemoSignal demo(static_cast<int>(kRate));
  std::vector<float> samples(static_cast<size_t>(demo.frames()));
  demo.read(samples.data(), demo.frames());
  return samples;
}

struct Rendered {
  std::vector<float> output;
  std::vector<double> cutoffHz;  // one per column, for a sweeping program
};

// The program on a fresh instance, as a host that has just loaded it plays
// it; the cutoff read back after every block, as a host's automation sees it.
Rendered renderProgram(const std::string& plugin, int index, const BankEntry& program, const std::vector<float>& input) {
  // One channel, because the demo is mono. A rack per program also keeps the sound of the previous
  // one from ringing on into this picture.
  EffectRack rack(plugin, 1);
  // Must come before any processing. kBlock is the largest block announced, so no process call
  // below may be longer.
  rack.prepare(static_cast<float>(kRate), kBlock);
  rack.selectProgram(index);
  Rendered rendered{std::vector<float>(input.size()), {}};
  std::vector<double> cutoffAtBlock;
  for (size_t start = 0; start < input.size(); start += kBlock) {
    // The last block may be short: 264600 samples are 4134 full blocks and one of 24.
    const int count = static_cast<int>(std::min<size_t>(kBlock, input.size() - start));
    // A copy, because process takes pointers to non-const samples and input is shared by all the
    // programs.
    std::vector<float> in(input.begin() + long(start), input.begin() + long(start) + count);
    float* inputs[] = {in.data()};
    float* outputs[] = {rendered.output.data() + start};
    rack.process(inputs, outputs, count);
    cutoffAtBlock.push_back(units::cutoffHz(filterTypeAt(program.values[kFilter]), rack.parameterValue(kCutoff), kRate));
  }
  // Takes the block that holds the middle of each column, the point sonogramOf centres its window
  // on. Column 0 has its middle at sample 315, in block 4; column 419 at 264285, in block 4129 of
  // 0 to 4134.
  if (program.values[kLfoFreq] > 0)
    for (int column = 0; column < kColumns; ++column)
      rendered.cutoffHz.push_back(cutoffAtBlock[size_t((column + 0.5) * double(input.size()) / kColumns) / kBlock]);
  return rendered;
}

void writePicture(const std::string& path, const std::vector<float>& signal, const std::vector<double>& cutoffHz) {
  // The same frequency range and grid for the dry demo and every program, so the pictures can be
  // compared side by side.
  const SonogramGrid grid = sonogramOf(signal, kRate, kColumns, kRows, kLowHz, kHighHz);
  if (!writeImageFile(drawGalleryPicture(grid, double(signal.size()) / kRate, cutoffHz), path))
    throw std::runtime_error("cannot write " + path);
}

void writePictures(const Options& options, const std::vector<BankEntry>& programs) {
  const std::vector<float> input = testSignal();
  // The dry demo passes no cutoffs, as a program without a sweep does.
  writePicture(options.images + "/" + kTestSignalImage, input, {});
  for (size_t i = 0; i < programs.size(); ++i) {
    const Rendered rendered = renderProgram(options.plugin, static_cast<int>(i), programs[i], input);
    writePicture(options.images + "/" + slugOf(programs[i].name) + ".png", rendered.output, rendered.cutoffHz);
  }
}

}  // namespace

// Returns 0 on success, 2 for a usage error and 1 for other failures.
int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::puts("usage: morvel-preset-gallery PLUGIN FACTORY_SOURCE DESCRIPTIONS [--images DIR] OUT.md\n"
              "Writes the preset gallery page, and with --images its pictures into DIR.");
    return 0;
  }
  try {
    const Options options = parseArguments(argc, argv);
    const std::vector<BankEntry> programs = factoryPrograms(options.source);
    const auto descriptions = readDescriptions(options.descriptions);
    checkCoverage(programs, descriptions, options.descriptions);
    // Coverage has been checked by now, so a mismatch stops the run before any rendering. The page
    // comes last: if a picture fails, the old page stays.
    if (!options.images.empty()) writePictures(options, programs);
    writeWhole(options.page, pageOf(programs, descriptions));
    return 0;
  } catch (const std::invalid_argument& error) {
    // This handler has to stand before the general one, which would also match
    // std::invalid_argument and return 1.
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "morvel-preset-gallery: %s\n", error.what());
    return 1;
  }
}
