// The bundle as an LV2 host reads it through lilv: the plug-in by its URI,
// its ports against the parameter record with the factory bank's first
// program as defaults, and its presets against the built factory bank file.
// Each test prints the table it checked.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bank/bank_format.h"
#include "engine/parameter_units.h"
#include "params/parameters.h"
#include "tests/lv2/lilv_host.h"

namespace {

// What lilv reports about the bundle is compared with values taken from elsewhere: the compiled
// parameter and port tables, the engine's unit functions, and files whose paths the build
// supplies. The fixture loads a fresh Lv2World for each test, so no test depends on another or on
// their order. Its small helpers turn lilv's nodes into plain strings, floats and maps, and copy
// the text before the nodes are freed. factoryBank() decodes the bank into programs in file order;
// the defaults test relies on that order, while the preset test matches programs by name.
struct FactoryProgram {
  std::string name;
  std::vector<float> values;
};

// The factory bank file as the VST 2 effect reads it.
std::vector<FactoryProgram> factoryBank() {
  // Binary mode matters because the image is raw floats and integers: text mode on Windows would
  // alter bytes that happen to look like line ends. A file that cannot be opened leaves the image
  // empty.
  std::ifstream in(MORVEL_FACTORY_BANK, std::ios::binary);
  std::vector<unsigned char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // readBankImage hands over programs through this callback. Name and values are copied out here,
  // so the result does not depend on the image, which is gone when this function returns.
  struct Collector : BankVisitor {
    std::vector<FactoryProgram> programs;
    void program(const BankProgram& program) override {
      programs.push_back({program.name, std::vector<float>(program.values, program.values + kNumParams)});
    }
  } collector;
  // The swap decision comes from comparing the tag as this machine loads it. The bytes of "CcnK"
  // load as 0x4B6E6343 on a little-endian machine and as 0x43636E4B on a big-endian one; the order
  // that does not give kChunkMagic needs swapping.
  bool needsSwap = false;
  std::uint32_t probe = 0;
  std::memcpy(&probe, "CcnK", 4);
  needsSwap = probe != kChunkMagic;
  const BankReadResult result = readBankImage(image.data(), image.size(), needsSwap, collector);
  // This is an EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns one. After a fault the programs collected so far are still returned, and
  // the test is already marked as failed.
  EXPECT_EQ(result.fault, BankFault::kNone) << MORVEL_FACTORY_BANK;
  return collector.programs;
}

// The helpers pass world.plugin() to lilv unchecked. That holds because a fatal failure in SetUp
// keeps the test body from running, so a body never sees a null plug-in. Tests that cover both
// plug-ins look them up by URI instead of using these helpers.
class Lv2Bundle : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(world.plugin(), nullptr) << "no " << lv2port::kPluginUri << " in " << Lv2World::bundlePath(); }

  const LilvPort* port(std::uint32_t index) const { return lilv_plugin_get_port_by_index(world.plugin(), index); }
  bool portIs(std::uint32_t index, const char* classUri) const {
    // lilv compares nodes, not strings, so the class URI is made into a node first. The caller
    // owns that node and frees it after the query.
    LilvNode* node = world.uri(classUri);
    const bool result = lilv_port_is_a(world.plugin(), port(index), node);
    lilv_node_free(node);
    return result;
  }
  bool portHas(std::uint32_t index, const char* propertyUri) const {
    LilvNode* node = world.uri(propertyUri);
    const bool result = lilv_port_has_property(world.plugin(), port(index), node);
    lilv_node_free(node);
    return result;
  }
  std::string symbol(std::uint32_t index) const {
    return lilv_node_as_string(lilv_port_get_symbol(world.plugin(), port(index)));
  }
  std::string name(std::uint32_t index) const {
    // Unlike the symbol, which belongs to the port and must not be freed, the name comes back as a
    // new node owned by the caller. Its text is copied before the node goes.
    LilvNode* node = lilv_port_get_name(world.plugin(), port(index));
    std::string text = node ? lilv_node_as_string(node) : "";
    lilv_node_free(node);
    return text;
  }
  void range(std::uint32_t index, float& def, float& min, float& max) const {
    LilvNode *d = nullptr, *lo = nullptr, *hi = nullptr;
    lilv_port_get_range(world.plugin(), port(index), &d, &lo, &hi);
    // A missing default or bound becomes -1, which lies outside the 0..1 of the parameter ports,
    // so an absent value fails the comparison instead of passing as a plausible 0.
    def = d ? lilv_node_as_float(d) : -1;
    min = lo ? lilv_node_as_float(lo) : -1;
    max = hi ? lilv_node_as_float(hi) : -1;
    lilv_node_free(d);
    lilv_node_free(lo);
    lilv_node_free(hi);
  }
  // Scale points by value, as label = value text.
  std::map<float, std::string> scalePoints(std::uint32_t index) const {
    std::map<float, std::string> points;
    LilvScalePoints* all = lilv_port_get_scale_points(world.plugin(), port(index));
    LILV_FOREACH (scale_points, i, all) {
      const LilvScalePoint* point = lilv_scale_points_get(all, i);
      // The value is the key, so two points with the same value leave one entry. Labels are copied
      // into strings because freeing the collection frees its points too.
      points[lilv_node_as_float(lilv_scale_point_get_value(point))] =
          lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(all);
    return points;
  }

  Lv2World world;
};

constexpr char kLv2[] = "http://lv2plug.in/ns/lv2core#";
// The result is a temporary: its c_str() is good until the end of the full expression, which is
// enough for a call argument but not for keeping the pointer.
std::string lv2(const char* local) { return std::string(kLv2) + local; }

// The indices hosts have stored. The list gives each plug-in's ports from
// index 0 without a gap, so a new port can only be a line at the end of its
// plug-in's; the built Turtle has each at its index with its symbol, and no
// port the list does not give.
TEST_F(Lv2Bundle, EachPlugInsPortsAreThePublishedOnesAtTheirIndices) {
  std::map<std::string, std::vector<std::string>> published;  // each plug-in's symbols by index
  std::ifstream file(MORVEL_PUBLISHED_PORTS);
  ASSERT_TRUE(file) << MORVEL_PUBLISHED_PORTS;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string plugin, symbol;
    std::size_t index = 0;
    // A line is a plug-in URI, an index and a symbol, separated by white space. A line that does
    // not parse stops the test, since the indices after it would mean nothing.
    ASSERT_TRUE(fields >> plugin >> index >> symbol) << line;
    std::vector<std::string>& symbols = published[plugin];
    // The next index must equal the number of symbols already held for that plug-in. After 0 and 1
    // the size is 2, so 2 is accepted, while a second 1 or a 3 fails. Lines of different plug-ins
    // may be mixed.
    ASSERT_EQ(index, symbols.size()) << "out of order or after a gap: " << line;
    symbols.push_back(symbol);
  }
  // This has to come before the loop, because published[layout.uri] adds an empty entry for a URI
  // the list lacks and would change the count. It also catches a listed plug-in that kLayouts does
  // not have.
  ASSERT_EQ(published.size(), std::size(lv2port::kLayouts));
  const LilvPlugins* all = lilv_world_get_all_plugins(world.world());
  for (const lv2port::PortLayout& layout : lv2port::kLayouts) {
    const std::vector<std::string>& symbols = published[layout.uri];
    LilvNode* uri = world.uri(layout.uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(all, uri);
    lilv_node_free(uri);
    ASSERT_NE(plugin, nullptr) << layout.uri;
    // The count finds ports the bundle has beyond the list; the loop below finds missing, renamed
    // or reordered ones.
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), symbols.size()) << layout.uri << ": ports not in the list";
    for (std::uint32_t index = 0; index < symbols.size(); ++index) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
      ASSERT_NE(port, nullptr) << layout.uri << " has no port " << index;
      EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), symbols[index])
          << layout.uri << " port " << index;
    }
    std::printf("%-30s %zu ports\n", layout.uri, symbols.size());
  }
}

TEST_F(Lv2Bundle, ControlPortsFollowTheParameterRecordWithTheFirstFactoryProgramAsDefaults) {
  const std::vector<FactoryProgram> bank = factoryBank();
  ASSERT_FALSE(bank.empty());
  ASSERT_EQ(lilv_plugin_get_num_ports(world.plugin()), lv2port::kMono.size());
  std::printf("%-5s %-12s %-12s %-8s %-4s %-10s %s\n", "port", "symbol", "name", "default", "kind", "range",
              "scale points");
  for (std::int32_t i = 0; i < kNumParams; ++i) {
    const ParameterInfo& parameter = kParameters[i];
    // A parameter's number is not assumed to be its port's index; the layout translates between
    // them.
    const std::uint32_t index = lv2port::kMono.parameterPort(i);
    SCOPED_TRACE(parameter.name);
    std::string trimmed = parameter.name;
    // Trailing blanks in the record's name are padding. For "Mix  " the last non-blank is at 2, so
    // erasing starts at 3. A name of blanks alone gives npos, and npos + 1 wraps to 0, which
    // erases everything.
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    float def, min, max;
    range(index, def, min, max);
    EXPECT_TRUE(portIs(index, lv2("InputPort").c_str()) && portIs(index, lv2("ControlPort").c_str()));
    EXPECT_EQ(symbol(index), parameter.symbol);
    EXPECT_EQ(name(index), trimmed);
    // This is an exact comparison, so the decimal text in the Turtle must carry enough digits to
    // read back as the very float in the bank.
    EXPECT_EQ(def, bank[0].values[std::size_t(i)]);
    EXPECT_EQ(min, 0.0f);
    EXPECT_EQ(max, 1.0f);
    // Comparing both sides as booleans also fails a port that has the property when its kind does
    // not call for it.
    EXPECT_EQ(portHas(index, lv2("toggled").c_str()), parameter.kind == ParameterKind::kToggle);
    EXPECT_EQ(portHas(index, lv2("enumeration").c_str()), parameter.kind == ParameterKind::kStepped);

    std::map<float, std::string> expected;
    // The last step is included: if readBackSteps gives 3, four points are expected, 0 to 3. For
    // other kinds the condition is false at once, so the map stays empty and the port must have no
    // scale points.
    for (std::int32_t step = 0; parameter.kind == ParameterKind::kStepped && step <= readBackSteps(parameter); ++step)
      expected[stepValue(parameter, step)] = parameter.stepNames[std::size_t(step)];
    const std::map<float, std::string> points = scalePoints(index);
    EXPECT_EQ(points, expected);

    std::string pointText;
    for (const auto& [value, label] : points) pointText += label + "=" + std::to_string(value).substr(0, 4) + " ";
    const char* kind = parameter.kind == ParameterKind::kToggle ? "on" : parameter.kind == ParameterKind::kStepped ? "enum" : "";
    std::printf("%-5u %-12s %-12s %-8g %-4s %g..%-7g %s\n", index, symbol(index).c_str(), name(index).c_str(), def,
                kind, min, max, pointText.c_str());
  }
}

TEST_F(Lv2Bundle, OneAudioInputOneAudioOutputAndTheCurrentCutoffAsAnOutput) {
  struct Expected {
    std::uint32_t index;
    const char* direction;
    const char* type;
    const char* symbol;
  };
  const lv2port::PortLayout& mono = lv2port::kMono;
  const Expected ports[] = {
      {mono.indexOf(lv2port::audioIn(0)), "InputPort", "AudioPort", lv2port::kAudioInSymbol},
      {mono.indexOf(lv2port::audioOut(0)), "OutputPort", "AudioPort", lv2port::kAudioOutSymbol},
      {mono.indexOf(lv2port::currentCutoff(0)), "OutputPort", "ControlPort", lv2port::kCurrentCutoffSymbol}};
  for (const Expected& expected : ports) {
    SCOPED_TRACE(expected.symbol);
    EXPECT_TRUE(portIs(expected.index, lv2(expected.direction).c_str()));
    EXPECT_TRUE(portIs(expected.index, lv2(expected.type).c_str()));
    EXPECT_EQ(symbol(expected.index), expected.symbol);
    std::printf("%-5u %-15s %s %s\n", expected.index, expected.symbol, expected.direction, expected.type);
  }
  LilvNode* audio = world.uri(lv2("AudioPort").c_str());
  // Together with the two audio ports checked above, a count of two leaves no room for another.
  EXPECT_EQ(lilv_plugin_get_num_ports_of_class(world.plugin(), audio, nullptr), 2u);
  lilv_node_free(audio);
}

// The text a port's rdfs:comment holds, and the unit it names (empty for none).
struct PortDocs {
  std::string comment, unit;
};

// A property is taken when it has exactly one value. None or several leave the string empty, so a
// doubled comment fails the caller's length check just as a missing one does.
PortDocs docsOf(const Lv2World& world, const LilvPlugin* plugin, const LilvPort* port) {
  LilvNode* commentUri = world.uri("http://www.w3.org/2000/01/rdf-schema#comment");
  LilvNode* unitUri = world.uri("http://lv2plug.in/ns/extensions/units#unit");
  PortDocs docs;
  LilvNodes* comments = lilv_port_get_value(plugin, port, commentUri);
  if (comments && lilv_nodes_size(comments) == 1) docs.comment = lilv_node_as_string(lilv_nodes_get_first(comments));
  LilvNodes* units = lilv_port_get_value(plugin, port, unitUri);
  if (units && lilv_nodes_size(units) == 1) docs.unit = lilv_node_as_uri(lilv_nodes_get_first(units));
  lilv_nodes_free(comments);
  lilv_nodes_free(units);
  lilv_node_free(commentUri);
  lilv_node_free(unitUri);
  return docs;
}

// Every port of both plug-ins says what it does, in one comment; a unit only
// where the port's value is in it (the parameter ports hold 0..1, whatever
// they stand for); and the figures are the engine's, at the rate they name.
TEST_F(Lv2Bundle, EveryPortExplainsItselfAndNamesAUnitOnlyWhereItsValueIsInIt) {
  // Keyed by port symbol and applied to both plug-ins. A port whose symbol is not here must name
  // no unit at all.
  const std::map<std::string, std::string> units = {{"phase", "http://lv2plug.in/ns/extensions/units#degree"},
                                                    {"division", "http://lv2plug.in/ns/extensions/units#beat"}};
  const LilvPlugins* all = lilv_world_get_all_plugins(world.world());
  for (const char* pluginUri : {lv2port::kPluginUri, lv2port::kStereoPluginUri}) {
    LilvNode* uri = world.uri(pluginUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(all, uri);
    lilv_node_free(uri);
    ASSERT_NE(plugin, nullptr) << pluginUri;
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
      const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
      const PortDocs docs = docsOf(world, plugin, port);
      std::printf("%-22s %-18s %s\n", pluginUri, symbol.c_str(), docs.unit.c_str());
      EXPECT_GT(docs.comment.size(), 20u) << pluginUri << " " << symbol;
      const auto unit = units.find(symbol);
      EXPECT_EQ(docs.unit, unit == units.end() ? "" : unit->second) << pluginUri << " " << symbol;
    }
  }
  const auto commentOf = [&](std::int32_t parameter) {
    return docsOf(world, world.plugin(), port(lv2port::kMono.parameterPort(parameter))).comment;
  };
  // Rounds before printing, so 440.6 becomes "441" where a plain cast would give 440. The comments
  // in the Turtle must quote the figure rounded the same way.
  const auto wholeHz = [](double hz) { return std::to_string(static_cast<long>(std::lround(hz))); };
  // Each filter type has its own cutoff at the full setting, and the one comment has to mention
  // all three.
  for (const FilterType type : {kResonatorFilter, kFuseFilter, kLadderFilter})
    EXPECT_NE(commentOf(kCutoff).find(wholeHz(units::cutoffHz(type, 1, 48000))), std::string::npos)
        << commentOf(kCutoff);
  EXPECT_NE(commentOf(kCutoff).find("octave higher at 96 kHz"), std::string::npos);
  EXPECT_NE(commentOf(kCutoff).find("overrides"), std::string::npos);
  // The rate is rounded to a whole number first and ".00 Hz" is then appended, so the comment must
  // show it with two zero decimals.
  EXPECT_NE(commentOf(kLfoFreq).find(wholeHz(units::lfoRateHz(0.25f, 1, 48000)) + ".00 Hz"), std::string::npos)
      << commentOf(kLfoFreq);
  EXPECT_NE(commentOf(kEqFreq).find(wholeHz(units::notchHz(0, 48000)) + " Hz"), std::string::npos)
      << commentOf(kEqFreq);
}

TEST_F(Lv2Bundle, IsHardRealTimeCapableAndNeedsNoFeature) {
  LilvNodes* required = lilv_plugin_get_required_features(world.plugin());
  EXPECT_EQ(lilv_nodes_size(required), 0u);
  lilv_nodes_free(required);
  LilvNode* hardRt = world.uri(lv2("hardRTCapable").c_str());
  EXPECT_TRUE(lilv_plugin_has_feature(world.plugin(), hardRt));
  lilv_node_free(hardRt);
  LilvNode* state = world.uri("http://lv2plug.in/ns/ext/state#interface");
  // lilv answers this from what the Turtle declares, without loading an instance.
  EXPECT_TRUE(lilv_plugin_has_extension_data(world.plugin(), state));
  lilv_node_free(state);
  // Hosts without a URID map still get a working instance.
  LilvInstance* bare = lilv_plugin_instantiate(world.plugin(), 44100, nullptr);
  EXPECT_NE(bare, nullptr);
  if (bare) lilv_instance_free(bare);
}

TEST_F(Lv2Bundle, NamesTheLicenceOfTheLicenseFile) {
  std::ifstream licenseFile(MORVEL_SOURCE_DIR "/LICENSE");
  std::string firstLine;
  std::getline(licenseFile, firstLine);
  // The URI expected below is fixed to this licence, so the file is checked first; a missing
  // LICENSE leaves the line empty and fails here.
  ASSERT_EQ(firstLine, "ISC License") << "the Turtle's doap:license must name the licence of LICENSE";
  LilvNode* license = world.uri("http://usefulinc.com/ns/doap#license");
  LilvNodes* values = lilv_plugin_get_value(world.plugin(), license);
  ASSERT_EQ(lilv_nodes_size(values), 1u);
  EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(values)), "http://opensource.org/licenses/isc");
  lilv_nodes_free(values);
  lilv_node_free(license);
}

// The trigger counts samples at the instance's rate, which it keeps for life:
// a rate it cannot count at gets no instance rather than one that never fires.
TEST_F(Lv2Bundle, RefusesSampleRatesTheTriggerCannotCountAt) {
  // NaN has its own row because it compares false with everything, so a test for too low or too
  // high alone would let it through. The other refusals are infinity, zero, a negative rate and
  // one far too high.
  const struct {
    double rate;
    bool usable;
  } kRates[] = {{std::nan(""), false}, {INFINITY, false}, {0, false},      {-1, false},
                {1e9, false},          {8000, true},      {768000, true}, {4194303, true}};
  for (const auto& c : kRates) {
    LilvInstance* instance = lilv_plugin_instantiate(world.plugin(), c.rate, world.features());
    EXPECT_EQ(instance != nullptr, c.usable) << c.rate;
    if (instance) lilv_instance_free(instance);
  }
}

// The presets by label, with their port values by symbol.
std::map<std::string, std::map<std::string, float>> bundlePresets(Lv2World& world) {
  std::map<std::string, std::map<std::string, float>> presets;
  LilvNode* presetClass = world.uri("http://lv2plug.in/ns/ext/presets#Preset");
  LilvNodes* related = lilv_plugin_get_related(world.plugin(), presetClass);
  LILV_FOREACH (nodes, i, related) {
    const LilvNode* preset = lilv_nodes_get(related, i);
    // Finding the related presets gives just their URIs. The data of each preset must be loaded
    // into the world before a state can be made from it.
    lilv_world_load_resource(world.world(), preset);
    LilvState* state = lilv_state_new_from_world(world.world(), world.urids().map(), preset);
    EXPECT_NE(state, nullptr) << lilv_node_as_uri(preset);
    if (!state) continue;
    // Presets that share a label would merge into one entry, which shows up as a count below the
    // bank's.
    std::map<std::string, float>& values = presets[lilv_state_get_label(state)];
    // lilv takes a plain function pointer, so the lambda cannot capture and reaches its target
    // through the data pointer. The Float id comes from the same URID map the state was made with;
    // ids from another map could not be compared.
    struct Sink {
      std::map<std::string, float>* values;
      LV2_URID floatType;
    } sink{&values, world.urids().idOf("http://lv2plug.in/ns/ext/atom#Float")};
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
          auto& s = *static_cast<Sink*>(data);
          float number = -1;
          // A value of another type or size is recorded as -1, so the port still counts but cannot
          // match a parameter value in 0..1.
          if (size == sizeof number && type == s.floatType) std::memcpy(&number, value, sizeof number);
          (*s.values)[symbol] = number;
        },
        &sink);
    lilv_state_free(state);
  }
  lilv_nodes_free(related);
  lilv_node_free(presetClass);
  return presets;
}

TEST_F(Lv2Bundle, PresetsAreTheFactoryBanksProgramsByNameWithTheirValues) {
  const std::vector<FactoryProgram> bank = factoryBank();
  const auto presets = bundlePresets(world);
  // Equal counts here, and every bank program found by name below, mean the bundle has no preset
  // beyond the bank's.
  EXPECT_EQ(presets.size(), bank.size());
  std::printf("%-24s", "preset");
  for (const ParameterInfo& parameter : kParameters) std::printf(" %6.6s", parameter.symbol);
  std::printf("\n");
  for (const FactoryProgram& program : bank) {
    SCOPED_TRACE(program.name);
    const auto found = presets.find(program.name);
    ASSERT_NE(found, presets.end());
    EXPECT_EQ(found->second.size(), std::size_t(kNumParams));
    std::printf("%-24s", program.name.c_str());
    for (std::int32_t i = 0; i < kNumParams; ++i) {
      const auto value = found->second.find(kParameters[i].symbol);
      ASSERT_NE(value, found->second.end()) << kParameters[i].symbol;
      // Bits are compared rather than values, so 0.0 and -0.0 count as different and the stored
      // float must match exactly.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(value->second), std::bit_cast<std::uint32_t>(program.values[std::size_t(i)]))
          << kParameters[i].symbol;
      std::printf(" %6g", value->second);
    }
    std::printf("\n");
  }
}

}  // namespace
