/*
 * Writes the bundle's Turtle to streams: one document describing the plug-ins, the manifest's
 * plug-in and preset entries, and one document per preset. Each of these three public writers
 * starts with the shared prefixes. The plug-in description walks every layout in lv2port::kLayouts
 * and sends each port by its role to a writer of its own, with turtleString quoting names and
 * comments and turtleDecimal printing values. labelledPresets has to run before the manifest and
 * the presets are written, since its slugs form the URIs and file names that link them.
 */
#include "lv2/turtle/turtle_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "lv2/ports.h"
#include "lv2/turtle/port_comments.h"

namespace {

// A prefixed name used by the writers below must have its prefix declared here, or the file does
// not parse. The closing blank line separates the header from the first subject.
constexpr char kPrefixes[] =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Puts the text between the brackets unchanged, so it must already be fit for a URI. A relative
// one, such as a preset's file name, is resolved against the document that holds it.
std::string uri(const std::string& text) { return "<" + text + ">"; }

std::string presetUri(const LabelledPreset& preset) { return uri(lv2port::kPresetUriPrefix + preset.slug); }

// Tries both ways a reader may take: straight to float, and to double first and then to float. The
// second rounds twice and can land on a neighbouring float. The sign is compared separately
// because -0.0 == 0.0.
bool readsBackExactly(const std::string& text, float value) {
  float direct = 0;
  std::from_chars(text.data(), text.data() + text.size(), direct);
  const float throughDouble = static_cast<float>(std::strtod(text.c_str(), nullptr));
  return direct == value && throughDouble == value && std::signbit(direct) == std::signbit(value);
}

// Turtle takes digits without a point as an integer, so "1" becomes "1.0" to stay a decimal.
std::string withPoint(std::string text) {
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// port is the position in the plug-in's layout, index the one in kParameters; the two need not
// agree. The last fixed property is left without its semicolon, so each optional block below opens
// with one and the port ends properly whether or not any follows.
void writeControlPort(std::ostream& out, std::uint32_t port, std::int32_t index, float defaultValue) {
  const ParameterInfo& parameter = kParameters[index];
  out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
      << "\t\tlv2:index " << port << " ;\n"
      << "\t\tlv2:symbol " << turtleString(parameter.symbol) << " ;\n"
      << "\t\tlv2:name " << turtleString(std::string(trimmedName(parameter))) << " ;\n"
      << "\t\tlv2:default " << turtleDecimal(defaultValue) << " ;\n"
      << "\t\tlv2:minimum 0.0 ;\n"
      << "\t\tlv2:maximum 1.0 ;\n"
      << "\t\trdfs:comment " << turtleString(parameterComment(index));
  if (parameter.kind == ParameterKind::kToggle) out << " ;\n\t\tlv2:portProperty lv2:toggled";
  if (parameter.kind == ParameterKind::kStepped) {
    out << " ;\n\t\tlv2:portProperty lv2:enumeration ;\n\t\tlv2:scalePoint";
    // The bound is included: if readBackSteps gives 4, five points are written, 0 to 4, and
    // stepNames needs an entry for each of them.
    for (std::int32_t step = 0; step <= readBackSteps(parameter); ++step)
      out << (step ? " ,\n\t\t\t" : " ") << "[ rdfs:label " << turtleString(parameter.stepNames[std::size_t(step)])
          << " ; rdf:value " << turtleDecimal(stepValue(parameter, step)) << " ]";
  }
  out << "\n";
}

void writeAudioPort(std::ostream& out, const char* direction, std::uint32_t index, const char* symbol,
                    const std::string& name) {
  // Compared as a std::string because == on two char pointers would compare addresses, not text.
  const bool input = std::string(direction) == "InputPort";
  out << "\t\ta lv2:AudioPort , lv2:" << direction << " ;\n"
      << "\t\tlv2:index " << index << " ;\n"
      << "\t\tlv2:symbol " << turtleString(symbol) << " ;\n"
      << "\t\tlv2:name " << turtleString(name) << " ;\n"
      << "\t\trdfs:comment " << turtleString(input ? audioInputComment() : audioOutputComment()) << "\n";
}

// Unlike the input controls this port gets no lv2:default, since the plug-in sets its value and
// the host only reads it.
void writeCutoffOutputPort(std::ostream& out, std::uint32_t index, const char* symbol, const std::string& name) {
  out << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
      << "\t\tlv2:index " << index << " ;\n"
      << "\t\tlv2:symbol " << turtleString(symbol) << " ;\n"
      << "\t\tlv2:name " << turtleString(name) << " ;\n"
      << "\t\tlv2:minimum 0.0 ;\n"
      << "\t\tlv2:maximum 1.0 ;\n"
      << "\t\trdfs:comment " << turtleString(currentCutoffComment()) << "\n";
}

// The host's transport reaches the plug-in as time:Position events here; a
// host without atom ports may leave it unconnected, and the LFO runs free.
void writeTransportPort(std::ostream& out, std::uint32_t index) {
  out << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
      << "\t\tatom:bufferType atom:Sequence ;\n"
      << "\t\tatom:supports time:Position ;\n"
      << "\t\tlv2:designation lv2:control ;\n"
      << "\t\tlv2:portProperty lv2:connectionOptional ;\n"
      << "\t\tlv2:index " << index << " ;\n"
      << "\t\tlv2:symbol " << turtleString(lv2port::kControlSymbol) << " ;\n"
      << "\t\tlv2:name \"Control\" ;\n"
      << "\t\trdfs:comment " << turtleString(transportComment()) << "\n";
}

// Describes a control port that has no entry in kParameters and so must bring its own name, range
// and default. Its unit is a prefixed Turtle name that is written without quotes.
struct ExtraControl {
  lv2port::PortRole role;
  const char* name;
  float defaultValue, minimum, maximum;
  bool toggled;
  const char* unit;  // where the port's value really is in one; else null
};

// Rows are found by role, so their order does not matter. Division and Phase carry real beats and
// degrees instead of the 0..1 of the parameters.
constexpr ExtraControl kExtraControls[] = {
    {lv2port::PortRole::kSync, "Sync", lv2port::kDefaultSync, 0.0f, 1.0f, true, nullptr},
    {lv2port::PortRole::kDivision, "Division", lv2port::kDefaultDivision, 0.125f, 16.0f, false, "units:beat"},
    {lv2port::PortRole::kLink, "Link", lv2port::kDefaultLink, 0.0f, 1.0f, true, nullptr},
    {lv2port::PortRole::kPhase, "Phase", lv2port::kDefaultPhase, 0.0f, lv2port::kMostPhase, false, "units:degree"}};

// A role without a row throws instead of writing a port with made-up limits; the exception ends
// the run with its message.
const ExtraControl& extraControl(lv2port::PortRole role) {
  for (const ExtraControl& control : kExtraControls)
    if (control.role == role) return control;
  throw std::logic_error("a control port without its description");
}

void writeDivisionPoints(std::ostream& out) {
  out << " ;\n\t\tlv2:portProperty lv2:enumeration ;\n\t\tlv2:scalePoint";
  bool first = true;
  for (const lv2port::Division& d : lv2port::kDivisions) {
    out << (first ? " " : " ,\n\t\t\t") << "[ rdfs:label " << turtleString(d.label) << " ; rdf:value "
        << turtleDecimal(d.portValue) << " ]";
    first = false;
  }
}

// As in writeControlPort, the comment ends without a semicolon, and the unit, the toggle and the
// division points each begin with their own.
void writeExtraControlPort(std::ostream& out, std::uint32_t index, const lv2port::PortLayout& layout,
                           lv2port::Port role) {
  const ExtraControl& port = extraControl(role.role);
  out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
      << "\t\tlv2:index " << index << " ;\n"
      << "\t\tlv2:symbol " << turtleString(lv2port::symbolOf(layout, role)) << " ;\n"
      << "\t\tlv2:name " << turtleString(port.name) << " ;\n"
      << "\t\tlv2:default " << turtleDecimal(port.defaultValue) << " ;\n"
      << "\t\tlv2:minimum " << turtleDecimal(port.minimum) << " ;\n"
      << "\t\tlv2:maximum " << turtleDecimal(port.maximum) << " ;\n"
      << "\t\trdfs:comment " << turtleString(extraControlComment(role.role));
  if (port.unit) out << " ;\n\t\tunits:unit " << port.unit;
  if (port.toggled) out << " ;\n\t\tlv2:portProperty lv2:toggled";
  if (role.role == lv2port::PortRole::kDivision) writeDivisionPoints(out);
  out << "\n";
}

// An audio port's or Current Cutoff's name: the mono plug-in's plain, the
// stereo plug-in's with its channel.
std::string channelName(const char* plain, const lv2port::PortLayout& layout, std::int32_t channel) {
  if (layout.channels == 1) return plain;
  return std::string(plain) + (channel == 0 ? " L" : " R");
}

// The position in the layout is also the lv2:index written, so the description follows the
// layout's order. port.of means the channel for audio and Current Cutoff ports and the parameter's
// index for parameter ports. There is no default case: a new role would leave its port's brackets
// empty until it gets one here.
void writePort(std::ostream& out, std::uint32_t index, const lv2port::PortLayout& layout,
               const float (&defaults)[kNumParams]) {
  using lv2port::PortRole;
  const lv2port::Port port = layout.ports[index];
  const char* symbol = lv2port::symbolOf(layout, port);
  switch (port.role) {
    case PortRole::kAudioIn:
      return writeAudioPort(out, "InputPort", index, symbol, channelName("In", layout, port.of));
    case PortRole::kAudioOut:
      return writeAudioPort(out, "OutputPort", index, symbol, channelName("Out", layout, port.of));
    case PortRole::kParameter:
      return writeControlPort(out, index, port.of, defaults[port.of]);
    case PortRole::kCurrentCutoff:
      return writeCutoffOutputPort(out, index, symbol, channelName(lv2port::kCurrentCutoffName, layout, port.of));
    case PortRole::kControl:
      return writeTransportPort(out, index);
    case PortRole::kSync:
    case PortRole::kDivision:
    case PortRole::kLink:
    case PortRole::kPhase:
      return writeExtraControlPort(out, index, layout, port);
  }
}

void writePlugin(std::ostream& out, const float (&defaults)[kNumParams], const lv2port::PortLayout& layout) {
  out << uri(layout.uri) << "\n"
      << "\ta lv2:Plugin , lv2:LowpassPlugin , doap:Project ;\n"
      << "\tdoap:name " << (layout.channels == 2 ? "\"morvel stereo\"" : "\"morvel\"") << " ;\n"
      << "\tdoap:maintainer [ foaf:name \"larkhollow\" ] ;\n"
      << "\tdoap:license <" << lv2port::kLicenseUri << "> ;\n"
      << "\tlv2:minorVersion 0 ;\n"
      << "\tlv2:microVersion 0 ;\n"
      << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
      << "\tlv2:extensionData state:interface ;\n"
      << "\tlv2:port [\n";
  // The brackets are closed and reopened only between ports. The first "[" comes from the head
  // above and the last "]" from the line after the loop, so three ports read [ .. ] , [ .. ] , [
  // .. ] and then the full stop.
  for (std::uint32_t index = 0; index < layout.size(); ++index) {
    if (index) out << "\t] , [\n";
    writePort(out, index, layout, defaults);
  }
  out << "\t] .\n";
}

// A preset's subject and the lines the manifest and its own file share.
void writePresetHead(std::ostream& out, const LabelledPreset& preset) {
  out << presetUri(preset) << "\n"
      << "\ta pset:Preset ;\n"
      << "\tlv2:appliesTo " << uri(lv2port::kPluginUri) << " , " << uri(lv2port::kStereoPluginUri) << " ;\n"
      << "\trdfs:label " << turtleString(preset.label) << " ;\n";
}

}  // namespace

std::string turtleString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

std::string turtleDecimal(float value) {
  // Infinity and NaN have no Turtle decimal form, so they are refused before anything is
  // formatted.
  if (!std::isfinite(value)) throw std::invalid_argument("a port value that is not a finite number");
  char text[96];
  // Without a precision, to_chars gives the fewest digits that read back as the same float
  // directly. That is usually the answer: 0.5 gives "0.5", and 1 gives "1", which withPoint
  // completes.
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  std::string shortest(text, end);
  if (readsBackExactly(shortest, value)) return withPoint(shortest);
  // Reached when the short form lands on another float by way of double. Digits are added one at a
  // time, and the first text that survives both readings is taken. A text too long for the buffer
  // sets longError and is rejected.
  for (int precision = 1; precision < 80; ++precision) {
    auto [longEnd, longError] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    const std::string longer(text, longEnd);
    if (longError == std::errc() && readsBackExactly(longer, value)) return withPoint(longer);
  }
  throw std::invalid_argument("no decimal reads back as " + shortest);
}

// A run of other characters becomes one dash, and dashes at either end are dropped: "Acid Bass
// #2!" gives "acid-bass-2". The letters are compared as plain ASCII ranges, so the locale has no
// influence and each byte of an accented letter counts as an other character.
std::string slugOf(const std::string& name) {
  std::string slug;
  for (const char c : name) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const bool kept = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
    if (kept)
      slug += lower;
    else if (!slug.empty() && slug.back() != '-')
      slug += '-';
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  // A name with no ASCII letter or digit leaves nothing over, and an empty slug would give a file
  // called only ".ttl".
  return slug.empty() ? "preset" : slug;
}

// names and values run in parallel, so values needs an entry for each name. The presets keep the
// order of the programs.
std::vector<LabelledPreset> labelledPresets(const std::vector<std::string>& names,
                                            const std::vector<std::vector<float>>& values) {
  std::vector<LabelledPreset> presets;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string base = slugOf(names[i]);
    std::string slug = base;
    // Each candidate is checked against the slugs already given out, not just counted per name:
    // "Bass", "Bass" and "Bass 2" become bass, bass-2 and bass-2-2.
    for (int n = 2; taken.count(slug); ++n) slug = base + "-" + std::to_string(n);
    taken.insert(slug);
    presets.push_back({names[i], slug, values[i]});
  }
  return presets;
}

// Both the path the file is written to and the manifest's link to it come from here, so they
// cannot drift apart.
std::string presetFileName(const LabelledPreset& preset) { return "presets/" + preset.slug + ".ttl"; }

void writePluginTurtle(std::ostream& out, const float (&defaults)[kNumParams]) {
  out << kPrefixes;
  for (const lv2port::PortLayout& layout : lv2port::kLayouts) {
    // Comparing addresses finds the first layout, the only one without a blank line before it.
    if (&layout != lv2port::kLayouts) out << "\n";
    writePlugin(out, defaults, layout);
  }
}

// Lists just enough for a host to find each plug-in and preset; rdfs:seeAlso points to the file
// with the rest. Both plug-ins name the same binary and the same Turtle file, given relative to
// the bundle.
void writeManifest(std::ostream& out, const std::string& binary, const std::string& pluginTurtle,
                   const std::vector<LabelledPreset>& presets) {
  out << kPrefixes;
  for (const lv2port::PortLayout& layout : lv2port::kLayouts)
    out << uri(layout.uri) << "\n"
        << "\ta lv2:Plugin ;\n"
        << "\tlv2:binary " << uri(binary) << " ;\n"
        << "\trdfs:seeAlso " << uri(pluginTurtle) << " .\n\n";
  for (const LabelledPreset& preset : presets) {
    writePresetHead(out, preset);
    out << "\trdfs:seeAlso " << uri(presetFileName(preset)) << " .\n\n";
  }
}

// preset.values must hold kNumParams values in the order of kParameters. In the file each value is
// tied to its port by symbol, not by number, so a preset does not depend on where a layout places
// the port.
void writePreset(std::ostream& out, const LabelledPreset& preset) {
  out << kPrefixes;
  writePresetHead(out, preset);
  out << "\tlv2:port";
  for (std::int32_t index = 0; index < kNumParams; ++index)
    out << (index ? " ,\n\t\t" : " ") << "[ lv2:symbol " << turtleString(kParameters[index].symbol)
        << " ; pset:value " << turtleDecimal(preset.values[std::size_t(index)]) << " ]";
  out << " .\n";
}
