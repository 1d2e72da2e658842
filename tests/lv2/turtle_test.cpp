// The Turtle writer's texts, and a bundle generated from a bank source whose
// program names Turtle and file names cannot hold as they are, read back
// through lilv.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "lv2/turtle/turtle_writer.h"
#include "tests/lv2/lilv_host.h"

namespace {

// The texts have no exponent, so 1e-7f is spelled out as 0.0000001, and they are the shortest that
// give the float back: 0.1f + 0.2f reads 0.3.
TEST(TurtleText, DecimalsAlwaysHaveAPointAndReadBackExactly) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.0f, "0.0"}, {1.0f, "1.0"}, {0.25f, "0.25"}, {0.35f, "0.35"}, {0.06f, "0.06"},
               {-0.0f, "-0.0"}, {1e-7f, "0.0000001"}, {0.1f + 0.2f, "0.3"}, {2.5f, "2.5"}};
  for (const auto& c : cases) EXPECT_EQ(turtleDecimal(c.value), c.text) << c.value;
  // Values whose shortest text is long, down to the smallest subnormal.
  for (const float value : {std::bit_cast<float>(1u), 1.17549435e-38f, 0.333333343f, 0.999999940f}) {
    const std::string text = turtleDecimal(value);
    EXPECT_NE(text.find('.'), std::string::npos) << text;
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    // A reader may parse to double and then narrow, which rounds twice; that must end at the same
    // float as well.
    EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), value) << text;
  }
}

TEST(TurtleText, StringsEscapeWhatTurtleCannotHold) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {{"Slow Sine Sweep", "\"Slow Sine Sweep\""},
               {"Say \"Hi\"", "\"Say \\\"Hi\\\"\""},
               {"back\\slash", "\"back\\\\slash\""},
               {"two\nlines\ttab", "\"two\\nlines\\ttab\""},
               {"bell\a", "\"bell\\u0007\""}};
  for (const auto& c : cases) EXPECT_EQ(turtleString(c.text), c.quoted) << c.text;
}

// Letters become lower case, other characters become hyphens, and hyphens at the ends are dropped.
// A name with nothing left, such as "***", falls back to "preset".
TEST(TurtleText, SlugsAreFileAndUriSafeAndUnique) {
  const struct {
    const char* name;
    const char* slug;
  } cases[] = {{"Slow Sine Sweep", "slow-sine-sweep"}, {"Lo-Fi Radio", "lo-fi-radio"},
               {"a/b\\c:d*e?f", "a-b-c-d-e-f"},     {"  ..Dots.. ", "dots"},
               {"***", "preset"},                   {"Rev-Saw <>\"|", "rev-saw"}};
  for (const auto& c : cases) EXPECT_EQ(slugOf(c.name), c.slug) << c.name;

  // The first three names all reduce to a-b, so the later two are numbered in order, from 2. The
  // value lists are empty because only the slugs matter here.
  const std::vector<std::string> names = {"A/B", "a b", "A-B", "Other"};
  const auto presets = labelledPresets(names, std::vector<std::vector<float>>(names.size()));
  std::vector<std::string> slugs;
  for (const LabelledPreset& preset : presets) slugs.push_back(preset.slug);
  EXPECT_EQ(slugs, (std::vector<std::string>{"a-b", "a-b-2", "a-b-3", "other"}));
}

// A bank source with awkward names, generated into a bundle beside a copy of
// the plug-in; lilv must read every label back as written.
TEST(GeneratedBundle, AwkwardProgramNamesSurviveAsLabelsAndFiles) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder; leftovers under
  // that name are removed first.
  const fs::path folder = fs::temp_directory_path() / ("morvel-lv2-names-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<std::string> names = {"Say \"Hi\"", "Back\\Slash", "A/B: C*D?", "a b c d", "#1 <Loud> & {Wide}",
                                          "..."};
  {
    // The enclosing block closes the stream, so the source is fully written before the tool reads
    // it.
    std::ofstream source(folder / "bank.txt");
    for (const std::string& name : names) source << "[" << name << "]\nResonance = 0.5\n";
  }
  const fs::path bundle = folder / "morvel.lv2";
  // The single quotes keep the shell from splitting a path that contains spaces.
  const std::string command = std::string(MORVEL_LV2_TURTLE_TOOL) + " '" + (folder / "bank.txt").string() + "' '" +
                              bundle.string() + "' morvel.so";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  fs::copy_file(fs::path(Lv2World::bundlePath()) / "morvel.so", bundle / "morvel.so");

  Lv2World world(bundle.string());
  ASSERT_NE(world.plugin(), nullptr);
  std::set<std::string> labels;
  LilvNode* presetClass = world.uri("http://lv2plug.in/ns/ext/presets#Preset");
  LilvNodes* related = lilv_plugin_get_related(world.plugin(), presetClass);
  LILV_FOREACH (nodes, i, related) {
    const LilvNode* preset = lilv_nodes_get(related, i);
    // lilv returns the number of files it parsed, so 1 means the preset leads to exactly one
    // readable file.
    EXPECT_EQ(lilv_world_load_resource(world.world(), preset), 1) << lilv_node_as_uri(preset);
    LilvState* state = lilv_state_new_from_world(world.world(), world.urids().map(), preset);
    ASSERT_NE(state, nullptr);
    labels.insert(lilv_state_get_label(state));
    // The presets carry port values only, no state properties of the plug-in.
    EXPECT_EQ(lilv_state_get_num_properties(state), 0u);
    lilv_state_free(state);
  }
  lilv_nodes_free(related);
  lilv_node_free(presetClass);
  // Comparing sets ignores the order in which lilv lists the presets, yet fails on a missing,
  // changed or extra label.
  EXPECT_EQ(labels, std::set<std::string>(names.begin(), names.end()));
  fs::remove_all(folder);
}

}  // namespace
