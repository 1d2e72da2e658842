// morvel-parameter-reference PLUGIN OUT.md: writes the parameter reference,
// every number worked out from the parameter record, the engine's own
// coefficients and the texts the built plug-in and its panel show, so the
// page cannot drift from the sound.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_layout.h"
#include "engine/filters.h"
#include "engine/modulation.h"
#include "engine/output_stage.h"
#include "engine/parameter_units.h"
#include "engine/stages.h"
#include "params/parameters.h"
#include "tools/docs/doc_text.h"
#include "tools/docs/whole_file.h"
#include "tools/render/effect_rack.h"

namespace {

// atEachRate makes one table column per entry, so another rate widens every table that depends on
// the rate. The introduction and the glide sentence have their rates written out and would need
// changing by hand.
constexpr double kRates[] = {44100, 48000};

// The unrounded value picks the number of decimals: 2.5 gives "2.50 Hz", 440 gives "440.0 Hz" and
// 12345.6 gives "12346 Hz".
std::string hertz(double hz) {
  if (hz >= 1000) return formatted("%.0f Hz", hz);
  if (hz >= 10) return formatted("%.1f Hz", hz);
  return formatted("%.2f Hz", hz);
}

std::string milliseconds(double ms) { return ms >= 1000 ? formatted("%.2f s", ms / 1000) : formatted("%.2f ms", ms); }

// An infinity, as the logarithm of a zero gain gives, is spelled out instead of leaving printf's
// word for it on the page. The plus sign begins just above 0.05, where one decimal no longer
// rounds to zero: 0.04 prints "0.0 dB" and 0.3 prints "+0.3 dB".
std::string decibels(double db) {
  if (std::isinf(db)) return db < 0 ? "-∞ dB" : "+∞ dB";
  return formatted(db > 0.05 ? "+%.1f dB" : "%.1f dB", db);
}

std::string percentage(double value) { return formatted("%.0f %%", value); }

std::string rateName(double rate) { return formatted("%.1f kHz", rate / 1000); }

// One column of real units: its heading and the cell for a stored value.
struct UnitColumn {
  std::string heading;
  // Owns what its lambda captured, so it can be called long after the function that built the
  // column has returned.
  std::function<std::string(float)> cell;
};

// Turns a formula of value and rate into one column per rate. Both cell and rate are captured by
// value, because the parameter and the loop variable are gone by the time writeParameter asks for
// a cell.
std::vector<UnitColumn> atEachRate(const std::string& what, std::function<std::string(float, double)> cell) {
  std::vector<UnitColumn> columns;
  for (const double rate : kRates)
    columns.push_back({what + ", " + rateName(rate), [cell, rate](float v) { return cell(v, rate); }});
  return columns;
}

std::string filterName(float value) { return kFilterTypeNames[filterTypeAt(value)]; }

// One column for each pair of filter type and rate, grouped by type, because the same stored
// cutoff means a different frequency in each filter. Min-Freq, Max-Freq and Cutoff share these
// columns, being on one scale.
std::vector<UnitColumn> cutoffColumns() {
  std::vector<UnitColumn> columns;
  for (int type = 0; type < kNumFilterTypes; ++type)
    for (const UnitColumn& column : atEachRate(kFilterTypeNames[type], [type](float v, double rate) {
           return hertz(units::cutoffHz(static_cast<FilterType>(type), v, rate));
         }))
      columns.push_back(column);
  return columns;
}

// The resonator's peak: its analogue prototype 1 / (s² + d s + 1) peaks at
// 1 / (d √(1 − d²/4)), which the prewarped bilinear transform keeps.
double resonatorPeakDb(float resonance) {
  const double d = ResonatorTuning(resonance).d;
  // From d = √2 upwards the response has no peak above its level at low frequencies, which is 1,
  // hence 0 dB. The two branches meet there, as √2 × √(1 − 1/2) is 1. A d of 0.1 gives about +20.0
  // dB.
  if (d >= std::sqrt(2.0)) return 0;
  return -20 * std::log10(d * std::sqrt(1 - d * d / 4));
}

// The three columns are not the same measure: the resonator's is the height of its peak, the other
// two are the output gain that changes with resonance. The gains are amplitude factors, so a
// factor of 2 reads "+6.0 dB".
std::vector<UnitColumn> resonanceColumns() {
  return {{"resonator's peak", [](float v) { return decibels(resonatorPeakDb(v)); }},
          {"fuse's output gain", [](float v) { return decibels(20 * std::log10(FuseTuning(v).outGain)); }},
          {"ladder's output gain", [](float v) { return decibels(20 * std::log10(LadderTuning(v).outGain)); }}};
}

// Compares with exactly 1 because the stage switches count as on only there; 0.99 is off.
std::string onOff(float v) { return v == 1.0f ? "on" : "off"; }

// Picks the real-unit columns of a parameter's table. An empty result is valid: writeParameter
// then prints only the host's text and, where there is one, the panel's.
std::vector<UnitColumn> unitColumns(AutoFilterParameter index) {
  switch (index) {
    case kDetectVol:
      // A threshold of 0 gets words instead of a level, since any sample other than 0 lies above
      // it.
      return {{"threshold", [](float v) { return v == 0 ? std::string("any sample not 0") : decibels(units::thresholdDb(v)) + "FS"; }}};
    case kDetectRel:
      return atEachRate("re-arms after", [](float v, double rate) { return milliseconds(units::releaseMs(v, rate)); });
    case kLfoType:
      return {{"waveform", [](float v) { return std::string(kWaveformNames[waveformAt(v)]); }}};
    case kLfoFreq: {
      // Waveform 0 is the sine, which advances at its own rate; waveform 1 stands for all the
      // others, which share theirs. Two rates for each make four columns.
      auto columns = atEachRate("sine", [](float v, double rate) { return hertz(units::lfoRateHz(0, v, rate)); });
      for (const UnitColumn& column : atEachRate("other waves", [](float v, double rate) {
             return hertz(units::lfoRateHz(1, v, rate));
           }))
        columns.push_back(column);
      return columns;
    }
    case kFilter:
      return {{"filter", filterName}};
    case kMinFreq:
    case kMaxFreq:
    case kCutoff:
      return cutoffColumns();
    case kResonance:
      return resonanceColumns();
    case kRed: {
      std::vector<UnitColumn> columns = {
          {"holds each capture for", [](float v) {
            // A capture lasts one sample more than hold. By the formula in the description below,
            // a Red of 0.5 gives trunc(16) + 1 = 17 samples, and 0 gives 1, which needs the
            // singular.
            const double samples = ReducerTuning(v, 0).hold + 1;
            return formatted(samples == 1 ? "%.0f sample" : "%.0f samples", samples);
          }}};
      for (const UnitColumn& column :
           atEachRate("captures", [](float v, double rate) { return hertz(units::captureRateHz(v, rate)); }))
        columns.push_back(column);
      return columns;
    }
    case kRedAmount:
      return {{"held sample's share", [](float v) { return percentage(units::percent(v)); }}};
    case kEqFreq:
      return atEachRate("notch", [](float v, double rate) {
        const double hz = units::notchHz(v, rate);
        // A frequency of 0 is how a band that stands still comes back, so it is put in words
        // rather than printed as "0.00 Hz".
        return hz == 0 ? std::string("band stands still") : hertz(hz);
      });
    case kInterpol:
      return {{"gain at low frequencies", [](float v) { return decibels(units::smoothingGainDb(v)); }}};
    case kMix:
      return {{"wet share", [](float v) { return percentage(units::percent(v)); }}};
    case kRedOn:
    case kEqOn:
    case kIntOn:
      return {{"stage", onOff}};
    // EQ-Amount has no effect on the sound and so no unit to show. kNumParams is the count, not a
    // parameter.
    case kEqAmount:
    case kNumParams:
      break;
  }
  return {};
}

// What the reference says of each parameter beyond its numbers: where it sits
// on the panel and what it does.
struct Description {
  const char* panel;
  const char* does;
};

// Entries are matched to parameters by position alone, so their order must follow
// AutoFilterParameter; a missing one at the end would compile and leave null pointers. The first
// sentence of each description is also the parameter's line in the summary table and has to make
// sense by itself. A vertical bar in it or in the panel text would split the table cell.
constexpr Description kDescriptions[kNumParams] = {
    {"DETECT VOL slider",
     "The level trigger's threshold. When the input's absolute sample value rises above it, the trigger "
     "restarts the LFO's cycle (at most once per Detect-Rel). It compares single samples: no envelope, no "
     "averaging. At 0 any sample that is not exactly 0 fires it."},
    {"DETECT REL slider",
     "The trigger's release: after firing it may fire again only once the input has spent this long at or "
     "below the threshold (the quiet samples need not be consecutive)."},
    {"LFO WAVE knob",
     "The LFO's waveform: sine, triangle, saw (which holds its top from 354° to the wrap), reverse saw, "
     "square. The host's text switches at 0.2, 0.4, 0.6 and 0.8, the sound at 0.25, 0.5, 0.75 and 1 (the "
     "steps the host reads back), so a stored 0.6 plays the saw while the host shows Rev-Saw; only exactly "
     "1 is the square."},
    {"LFO FREQ slider",
     "The LFO's rate. The sine and the other waves advance at different rates, so the same value gives a "
     "slightly slower sine. At 0 the LFO stops and leaves Cutoff alone; above 0 it writes Cutoff at every "
     "sample."},
    {"FILTER TYPE knob",
     "The filter: resonator (a two-pole biquad) below 0.5, fuse (a two-pole state-variable filter run twice "
     "per sample) from 0.5, ladder (four one-pole stages with feedback and a soft clip) only at exactly 1. "
     "A change of type starts the new filter from silence."},
    {"the upper triangle on the CUTOFF slider",
     "Where the sweep's low end lies: the Cutoff the LFO writes at its lowest point (−1)."},
    {"the lower triangle on the CUTOFF slider",
     "Where the sweep's high end lies: the Cutoff the LFO writes at its highest point (+1)."},
    {"CUTOFF slider",
     "The filter's cutoff as a fraction of the sample rate, mapped onto each filter type's own range. While "
     "Lfo-Freq is above 0 the LFO overwrites it at every sample, so a value set by hand or by automation "
     "lasts one sample; the host reads the moving value back."},
    {"RESONANCE slider",
     "The height of the resonant peak at the cutoff. The fuse and the ladder also change their output gain "
     "with it, as the columns show."},
    {"REDUCER button", "Switches the reducer (a sample-and-hold) on; on only at exactly 1."},
    {"REDUCER RATE knob",
     "How long the reducer holds each captured sample: a new capture every trunc(32 × Red) + 1 samples. "
     "Longer holds sound grittier and lower, as a lower sample rate would."},
    {"REDUCER AMOUNT knob",
     "How much of the held sample is heard against the running one. At 0 the reducer changes nothing, "
     "whatever Red says."},
    {"EQ button", "Switches the notch band on; on only at exactly 1."},
    {"EQ FREQ knob",
     "The centre of the notch band. It moves down as the value rises; at 1 the band stands still and "
     "passes the signal."},
    {"EQ AMOUNT knob", "Has no effect on the sound: the band depends on EQ-Freq alone."},
    {"SMOO button", "Switches the smoothing stage on; on only at exactly 1."},
    {"SMOO MIN/MAX knob",
     "The weight of the smoothing stage's three earlier samples (taps 1, I/2, I/4, I/8). It dulls the top "
     "and, not being normalised, raises the level, up to the gain shown; the wet signal is clipped at full "
     "scale before the mix."},
    {"MIX DRY/WET knob",
     "The balance of the dry input and the wet signal: (1 − Mix) × dry + Mix × wet. The wet signal is "
     "clipped at ±1 first; the dry signal is not."},
};

// The values that become table rows: both ends of a switch, each step of a stepped parameter, and
// quarters of the range for a continuous one.
std::vector<float> sampleValues(const ParameterInfo& parameter) {
  if (parameter.kind == ParameterKind::kToggle) return {0, 1};
  if (parameter.kind == ParameterKind::kStepped) {
    std::vector<float> steps;
    // The loop includes readBackSteps itself, as it is the index of the last step: a result of 4
    // gives five rows.
    for (std::int32_t step = 0; step <= readBackSteps(parameter); ++step) steps.push_back(stepValue(parameter, step));
    return steps;
  }
  return {0, 0.25f, 0.5f, 0.75f, 1};
}

// Null for a parameter without a display on the panel, which makes writeParameter leave out the
// panel column.
const DisplayRow* panelDisplay(AutoFilterParameter index) {
  for (const DisplayRow& row : kDisplayRows)
    if (row.parameter == index) return &row;
  return nullptr;
}

// Writes the page from top to bottom into a stream. The host's texts come from the loaded plug-in,
// which means setting its parameters as the page is written, while the other numbers come from the
// engine's formulas and the panel's converters. It only refers to the stream and the rack, so both
// must outlive it.
class ReferenceWriter {
 public:
  ReferenceWriter(std::ostream& out, EffectRack& rack) : out(out), rack(rack) {}

  void write() {
    writeIntroduction();
    writeSummary();
    writeInteractions();
    for (std::int32_t index = 0; index < kNumParams; ++index) writeParameter(static_cast<AutoFilterParameter>(index));
  }

 private:
  // The plug-in gives the text of the value it holds now, so the value must be set first. This
  // changes the rack, and writeParameter puts the default back after its table.
  std::string hostText(AutoFilterParameter index, float value) {
    rack.setParameter(index, value);
    return rack.parameterDisplay(index);
  }

  static std::string name(AutoFilterParameter index) { return std::string(trimmedName(kParameters[index])); }

  void writeIntroduction() {
    out << "# Parameters\n\n"
           "Every host sends and reads the 18 parameters as values from 0 to 1. This page maps them to what "
           "you hear: the real units the engine's formulas give, at 44.1 and 48 kHz where the sample rate "
           "matters, with the text a host and the panel show at a few values. morvel-render takes the same "
           "0..1 values (`--set Cutoff=0.5`). The panel's texts are scales of its own (its ms, hz and dB "
           "are not the trigger's, the LFO's or the threshold's): where they differ, the real units are what "
           "you hear.\n\n"
           "<!-- Written by morvel-parameter-reference from the parameter record and the engine; "
           "regenerate with `cmake --build --preset linux --target docs`. -->\n\n";
  }

  void writeSummary() {
    out << "| index | host name | on the panel | default | what it sets |\n|---|---|---|---|---|\n";
    for (std::int32_t index = 0; index < kNumParams; ++index) {
      const auto parameter = static_cast<AutoFilterParameter>(index);
      // The link works only if anchor gives the same id a Markdown renderer derives from the
      // heading that writeParameter writes for this name.
      out << "| " << index << " | [" << name(parameter) << "](#" << anchor(parameter) << ") | "
          << kDescriptions[index].panel << " | " << formatted("%g", kParameters[index].defaultValue) << " | "
          << firstSentence(kDescriptions[index].does) << " |\n";
    }
    out << "\n";
  }

  void writeInteractions() {
    // The whole samples needed to cross the full 0 to 1 range, rounded up because a partial last
    // step still takes a sample. A step of 0.25 would give 4 samples, or 0.09 ms at 44.1 kHz.
    const double glideSamples = std::ceil(1 / Glide::kStep);
    // The peak is printed both as an amplitude and in decibels; 0.001 would read as "-60.0 dB",
    // and the text that follows adds the "FS".
    const double noisePeak = 32767 * OutputStage::kNoiseScale;
    out << "## How they work together\n\n"
        << "- **The LFO owns Cutoff.** While Lfo-Freq is above 0, the LFO writes Cutoff at every sample: "
           "Min-Freq + (Max-Freq − Min-Freq) × (LFO + 1) / 2. A Cutoff you set then lasts one sample, so on a "
           "sweeping program `--set Cutoff=…` changes nothing. Set Lfo-Freq to 0 to hold the filter at "
           "Cutoff; Cutoff keeps the last value the LFO wrote.\n"
        << "- **Min-Freq and Max-Freq bound the sweep.** They are the LFO's lowest and highest Cutoff, on "
           "the same scale as Cutoff; a Min-Freq above Max-Freq turns the sweep upside down.\n"
        << "- **The trigger restarts the LFO.** A sample above Detect-Vol sets the LFO's phase back to its "
           "start, at most once per Detect-Rel, so drums can restart the sweep on every hit.\n"
        << "- **The cutoff is a fraction of the sample rate.** Every frequency of the filter, the LFO, the "
           "reducer and the notch scales with it: the same setting sounds an octave higher at 96 kHz than at "
           "48 kHz. The release is the one time that stays fixed in seconds.\n"
        << "- **The cutoff glides.** The filter follows Cutoff by at most " << formatted("%.2f", Glide::kStep)
        << " of its range per sample (" << formatted("%.0f", glideSamples) << " samples, "
        << milliseconds(glideSamples / 44100 * 1000)
        << " at 44.1 kHz, from one end to the other), which rounds off the square's steps and the trigger's "
           "restarts.\n"
        << "- **Behind the filter** run the reducer, the notch band and the smoothing, in that order, each "
           "only when its switch is exactly 1; then the wet signal is clipped at ±1 and mixed with the dry "
           "input by Mix. A faint noise of at most "
        << formatted("%.4f", noisePeak) << " (" << decibels(20 * std::log10(noisePeak))
        << "FS) rides on the output whatever Mix says.\n\n";
  }

  // Writes the heading, the description and the table of one parameter. The heading row, the
  // separator row and each value row must have the same number of cells, so all three test the
  // same panel pointer and walk the same columns.
  void writeParameter(AutoFilterParameter index) {
    const ParameterInfo& parameter = kParameters[index];
    out << "## " << name(index) << "\n\n"
        << "Index " << index << ", " << kDescriptions[index].panel << ", default "
        << formatted("%g", parameter.defaultValue) << ". " << kDescriptions[index].does << "\n\n";
    const std::vector<UnitColumn> columns = unitColumns(index);
    const DisplayRow* panel = panelDisplay(index);
    out << "| value | host shows |" << (panel ? " panel shows |" : "");
    for (const UnitColumn& column : columns) out << " " << column.heading << " |";
    out << "\n|---|---|" << (panel ? "---|" : "");
    for (size_t i = 0; i < columns.size(); ++i) out << "---|";
    out << "\n";
    for (const float value : sampleValues(parameter)) {
      out << "| " << formatted("%g", value) << " | " << hostText(index, value) << " |";
      if (panel) out << " " << panelText(*panel, value) << " |";
      for (const UnitColumn& column : columns) out << " " << column.cell(value) << " |";
      out << "\n";
    }
    // Undoes the values hostText set, so the next parameter's texts are read with this one at its
    // default.
    rack.setParameter(index, parameter.defaultValue);
    out << "\n";
    if (index == kLfoFreq) writeSineLimits();
  }

  // Two things of the sine's phase, a float counting radians up to 360.
  void writeSineLimits() {
    // At 256 and above the phase's float spacing is 2^-15; an advance below
    // half of it leaves the phase where it is.
    const double stall = std::ldexp(1.0, -16) / Lfo::kSineIncrement;
    // A full cycle is 2π, about 6.283, so 360 holds 57.3 cycles. The 57 whole ones end at about
    // 358.14, and the 1.86 left over makes the sine 0.96 at the wrap, hence the jump.
    out << "The sine's phase is a float that counts radians up to 360: every "
        << formatted("%.1f", 360 / (2 * std::numbers::pi))
        << " cycles it wraps, and the sine jumps from sin 360 (" << formatted("%.2f", std::sin(360.0))
        << ") to 0. Below an Lfo-Freq of about "
        << formatted("%.4f", stall)
        << " its advance is too small for the float to follow once the phase reaches 256, and the sine stands "
           "still there until the trigger restarts it.\n\n";
  }

  // The converter writes into a fixed buffer, so its text and terminator must fit in 64
  // characters. The buffer starts zeroed, which makes the result empty if nothing is written.
  static std::string panelText(const DisplayRow& row, float value) {
    char text[64] = {};
    row.convert(value, text);
    return text;
  }

  // Letters and digits are lowered, spaces and hyphens become hyphens and the rest is dropped,
  // which is how common Markdown renderers form heading ids: "Lfo-Freq" becomes "lfo-freq".
  static std::string anchor(AutoFilterParameter index) {
    std::string text;
    for (const char c : name(index)) {
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold.
      if (std::isalnum(static_cast<unsigned char>(c))) text += static_cast<char>(std::tolower(c));
      else if (c == ' ' || c == '-') text += '-';
    }
    return text;
  }

  // A sentence ends at a full stop followed by a space, so decimals such as 0.25 do not cut it,
  // but an abbreviation would. The full stop is kept, and a text with only one sentence comes back
  // whole.
  static std::string firstSentence(const std::string& text) {
    const auto end = text.find(". ");
    return end == std::string::npos ? text : text.substr(0, end + 1);
  }

  std::ostream& out;
  EffectRack& rack;
};

}  // namespace

int main(int argc, char** argv) {
  // Asking for help prints the usage to stdout and succeeds; any other wrong number of arguments
  // prints the same text to stderr and returns 2.
  const bool help = argc == 2 && std::string(argv[1]) == "--help";
  if (argc != 3) {
    std::fputs("usage: morvel-parameter-reference PLUGIN OUT.md\n"
               "Writes the parameter reference for the plug-in library PLUGIN.\n",
               help ? stdout : stderr);
    return help ? 0 : 2;
  }
  try {
    EffectRack rack(argv[1], 1);
    rack.prepare(44100, 512);
    // The page is built in memory first, so an exception while the plug-in loads or the tables are
    // written leaves an existing OUT.md as it was.
    std::ostringstream text;
    ReferenceWriter(text, rack).write();
    writeWhole(argv[2], text.str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "morvel-parameter-reference: %s\n", error.what());
    return 1;
  }
}
