#include "lv2/turtle/turtle_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "lv2/ports.h"

namespace {

constexpr char kPrefixes[] =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

std::string uri(const std::string& text) { return "<" + text + ">"; }

std::string presetUri(const LabelledPreset& preset) { return uri(lv2port::kPresetUriPrefix + preset.slug); }

bool readsBackExactly(const std::string& text, float value) {
  float direct = 0;
  std::from_chars(text.data(), text.data() + text.size(), direct);
  const float throughDouble = static_cast<float>(std::strtod(text.c_str(), nullptr));
  return direct == value && throughDouble == value && std::signbit(direct) == std::signbit(value);
}

std::string withPoint(std::string text) {
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

void writeControlPort(std::ostream& out, std::int32_t index, float defaultValue) {
  const ParameterInfo& parameter = kParameters[index];
  out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
      << "\t\tlv2:index " << lv2port::parameterPort(index) << " ;\n"
      << "\t\tlv2:symbol " << turtleString(parameter.symbol) << " ;\n"
      << "\t\tlv2:name " << turtleString(std::string(trimmedName(parameter))) << " ;\n"
      << "\t\tlv2:default " << turtleDecimal(defaultValue) << " ;\n"
      << "\t\tlv2:minimum 0.0 ;\n"
      << "\t\tlv2:maximum 1.0";
  if (parameter.kind == ParameterKind::kToggle) out << " ;\n\t\tlv2:portProperty lv2:toggled";
  if (parameter.kind == ParameterKind::kStepped) {
    out << " ;\n\t\tlv2:portProperty lv2:enumeration ;\n\t\tlv2:scalePoint";
    for (std::int32_t step = 0; step <= readBackSteps(parameter); ++step)
      out << (step ? " ,\n\t\t\t" : " ") << "[ rdfs:label " << turtleString(parameter.stepNames[std::size_t(step)])
          << " ; rdf:value " << turtleDecimal(stepValue(parameter, step)) << " ]";
  }
  out << "\n";
}

void writeAudioPort(std::ostream& out, const char* direction, std::uint32_t index, const char* symbol,
                    const char* name) {
  out << "\t\ta lv2:AudioPort , lv2:" << direction << " ;\n"
      << "\t\tlv2:index " << index << " ;\n"
      << "\t\tlv2:symbol " << turtleString(symbol) << " ;\n"
      << "\t\tlv2:name " << turtleString(name) << "\n";
}

void writeCurrentCutoffPort(std::ostream& out) {
  out << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
      << "\t\tlv2:index " << lv2port::kCurrentCutoff << " ;\n"
      << "\t\tlv2:symbol " << turtleString(lv2port::kCurrentCutoffSymbol) << " ;\n"
      << "\t\tlv2:name " << turtleString(lv2port::kCurrentCutoffName) << " ;\n"
      << "\t\tlv2:minimum 0.0 ;\n"
      << "\t\tlv2:maximum 1.0\n";
}

// A preset's subject and the lines the manifest and its own file share.
void writePresetHead(std::ostream& out, const LabelledPreset& preset) {
  out << presetUri(preset) << "\n"
      << "\ta pset:Preset ;\n"
      << "\tlv2:appliesTo " << uri(lv2port::kPluginUri) << " ;\n"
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
  if (!std::isfinite(value)) throw std::invalid_argument("a port value that is not a finite number");
  char text[96];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  std::string shortest(text, end);
  if (readsBackExactly(shortest, value)) return withPoint(shortest);
  for (int precision = 1; precision < 80; ++precision) {
    auto [longEnd, longError] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    const std::string longer(text, longEnd);
    if (longError == std::errc() && readsBackExactly(longer, value)) return withPoint(longer);
  }
  throw std::invalid_argument("no decimal reads back as " + shortest);
}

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
  return slug.empty() ? "preset" : slug;
}

std::vector<LabelledPreset> labelledPresets(const std::vector<std::string>& names,
                                            const std::vector<std::vector<float>>& values) {
  std::vector<LabelledPreset> presets;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string base = slugOf(names[i]);
    std::string slug = base;
    for (int n = 2; taken.count(slug); ++n) slug = base + "-" + std::to_string(n);
    taken.insert(slug);
    presets.push_back({names[i], slug, values[i]});
  }
  return presets;
}

std::string presetFileName(const LabelledPreset& preset) { return "presets/" + preset.slug + ".ttl"; }

void writePluginTurtle(std::ostream& out, const float (&defaults)[kNumParams]) {
  out << kPrefixes << uri(lv2port::kPluginUri) << "\n"
      << "\ta lv2:Plugin , lv2:LowpassPlugin , doap:Project ;\n"
      << "\tdoap:name \"morvel\" ;\n"
      << "\tdoap:maintainer [ foaf:name \"larkhollow\" ] ;\n"
      << "\tdoap:license <" << lv2port::kLicenseUri << "> ;\n"
      << "\tlv2:minorVersion 0 ;\n"
      << "\tlv2:microVersion 0 ;\n"
      << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
      << "\tlv2:extensionData state:interface ;\n"
      << "\tlv2:port [\n";
  writeAudioPort(out, "InputPort", lv2port::kAudioIn, lv2port::kAudioInSymbol, "In");
  out << "\t] , [\n";
  writeAudioPort(out, "OutputPort", lv2port::kAudioOut, lv2port::kAudioOutSymbol, "Out");
  for (std::int32_t index = 0; index < kNumParams; ++index) {
    out << "\t] , [\n";
    writeControlPort(out, index, defaults[index]);
  }
  out << "\t] , [\n";
  writeCurrentCutoffPort(out);
  out << "\t] .\n";
}

void writeManifest(std::ostream& out, const std::string& binary, const std::string& pluginTurtle,
                   const std::vector<LabelledPreset>& presets) {
  out << kPrefixes << uri(lv2port::kPluginUri) << "\n"
      << "\ta lv2:Plugin ;\n"
      << "\tlv2:binary " << uri(binary) << " ;\n"
      << "\trdfs:seeAlso " << uri(pluginTurtle) << " .\n";
  for (const LabelledPreset& preset : presets) {
    out << "\n";
    writePresetHead(out, preset);
    out << "\trdfs:seeAlso " << uri(presetFileName(preset)) << " .\n";
  }
}

void writePreset(std::ostream& out, const LabelledPreset& preset) {
  out << kPrefixes;
  writePresetHead(out, preset);
  out << "\tlv2:port";
  for (std::int32_t index = 0; index < kNumParams; ++index)
    out << (index ? " ,\n\t\t" : " ") << "[ lv2:symbol " << turtleString(kParameters[index].symbol)
        << " ; pset:value " << turtleDecimal(preset.values[std::size_t(index)]) << " ]";
  out << " .\n";
}
