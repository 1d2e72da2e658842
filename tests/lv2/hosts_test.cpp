// Renders through Debian's command-line LV2 hosts, lv2file and lv2apply,
// run as a user runs them on files, against the lilv test host running the
// same port values in the same blocks: the same bits.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/golden/scenarios.h"
#include "tests/lv2/lilv_host.h"
#include "tests/sample_bits.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr std::int32_t kFrames = 6000;

using Channels = std::vector<std::vector<float>>;

// Interleaves the channels frame by frame, as libsndfile expects. The list must not be empty and
// the channels must be equally long, since the first one sets the length. Float samples are stored
// without rounding, which the bit comparisons rely on.
bool writeWav(const fs::path& path, const Channels& channels) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = static_cast<int>(channels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<float> frames;
  for (std::size_t i = 0; i < channels[0].size(); ++i)
    for (const auto& channel : channels) frames.push_back(channel[i]);
  const sf_count_t written = sf_writef_float(file, frames.data(), static_cast<sf_count_t>(channels[0].size()));
  sf_close(file);
  return written == static_cast<sf_count_t>(channels[0].size());
}

Channels readWav(const fs::path& path) {
  // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  Channels channels(static_cast<std::size_t>(info.channels));
  // Undoes the interleaving: in a stereo file, sample 5 goes to channel 1 as its third value.
  for (std::size_t i = 0; i < frames.size(); ++i) channels[i % channels.size()].push_back(frames[i]);
  return channels;
}

std::vector<float> signal(InputShape shape) {
  std::vector<float> samples;
  for (std::int32_t i = 0; i < kFrames; ++i) samples.push_back(scenarioInput(shape, i));
  return samples;
}

using PortSettings = std::vector<std::pair<std::int32_t, float>>;

// The lilv test host's rendering: defaults, then the preset, then the ports.
std::vector<float> lilvRender(const std::vector<float>& input, std::uint32_t block, const char* presetSlug,
                              const PortSettings& settings) {
  // A new world and instance for each call, so no filter state carries over from an earlier
  // rendering.
  Lv2World world;
  Lv2Instance instance(world, kRate);
  EXPECT_TRUE(instance.loaded());
  if (presetSlug) {
    EXPECT_TRUE(instance.applyPreset((std::string(lv2port::kPresetUriPrefix) + presetSlug).c_str()));
  }
  for (const auto& [index, value] : settings) instance.setParameter(index, value);
  std::vector<float> output(input.size());
  // The last block is cut to what remains: 6000 frames in blocks of 4096 run as 4096 and 1904, and
  // in blocks of 333 as 18 full blocks and one of 6.
  for (std::uint32_t done = 0; done < input.size(); done += block)
    instance.run(input.data() + done, output.data() + done, std::min<std::uint32_t>(block, std::uint32_t(input.size()) - done));
  return output;
}

class CommandLineHosts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running side by side out of each other's
    // files.
    folder = fs::temp_directory_path() / ("morvel-lv2-hosts-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ASSERT_TRUE(writeWav(folder / "mono.wav", {signal(InputShape::kTone)}));
    ASSERT_TRUE(writeWav(folder / "stereo.wav", {signal(InputShape::kTone), signal(InputShape::kBursts)}));
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs a host on the bundle alone; its status.
  int run(const std::string& arguments) const {
    // LV2_PATH names directories that contain bundles, hence the parent of the bundle's own path.
    // Setting it replaces the default search path, so plug-ins installed on the machine stay out
    // of the run. The quotes keep paths with blanks in one piece.
    const std::string command = "LV2_PATH='" + fs::path(Lv2World::bundlePath()).parent_path().string() + "' " +
                                arguments + " >'" + (folder / "host.log").string() + "' 2>&1";
    return std::system(command.c_str());
  }
  fs::path file(const char* name) const { return folder / name; }

  fs::path folder;
};

// Builds one option per setting, each with a leading blank so the text can be appended directly to
// a command. With "-p" and ":", a value of 0.25 ends as ":0.250000". to_string writes six
// decimals, so settings should be short decimals that parse back to the same float.
std::string symbolArgument(const char* option, const PortSettings& settings, const char* separator) {
  std::string text;
  for (const auto& [index, value] : settings)
    text += std::string(" ") + option + " " + kParameters[index].symbol + separator + std::to_string(value);
  return text;
}

TEST_F(CommandLineHosts, Lv2fileRendersWhatTheLilvHostRenders) {
  // A preset is named twice: lv2file picks it by label, the lilv host by the slug that completes
  // its URI. Both must mean the same preset. Settings given with a preset, as in the kMix row, are
  // written over the preset's values.
  const struct {
    std::uint32_t block;
    const char* presetLabel;
    const char* presetSlug;
    PortSettings settings;
  } cases[] = {
      {1, nullptr, nullptr, {}},
      {64, nullptr, nullptr, {{kCutoff, 0.25f}, {kLfoFreq, 0.0f}, {kResonance, 0.75f}}},
      {4096, nullptr, nullptr, {{kFilter, 1.0f}, {kLfoType, 0.5f}, {kEqOn, 1.0f}, {kEqFreq, 0.5f}}},
      {333, "Static Low-Pass", "static-low-pass", {}},
      {100, "Ladder Acid", "ladder-acid", {{kMix, 0.5f}}},
      {512, "Drum Trigger Wah", "drum-trigger-wah", {}},
  };
  // Read back from the file rather than generated again, so both hosts start from the same stored
  // samples.
  const std::vector<float> input = readWav(file("mono.wav"))[0];
  for (const auto& c : cases) {
    SCOPED_TRACE("block " + std::to_string(c.block) + (c.presetLabel ? std::string(", preset ") + c.presetLabel : ""));
    std::string arguments = "lv2file -i '" + file("mono.wav").string() + "' -o '" + file("out.wav").string() +
                            "' -b " + std::to_string(c.block) + symbolArgument("-p", c.settings, ":");
    if (c.presetLabel) arguments += std::string(" '--preset=") + c.presetLabel + "'";
    // Without this, a host that wrote nothing would be judged by the output of the case before.
    fs::remove(file("out.wav"));
    ASSERT_EQ(run(arguments + " " + lv2port::kPluginUri), 0) << arguments;
    const Channels output = readWav(file("out.wav"));
    ASSERT_EQ(output.size(), 1u);
    EXPECT_TRUE(sameBits(bitsOf(lilvRender(input, c.block, c.presetSlug, c.settings)), bitsOf(output[0])));
  }
}

// Neither host gives a mono plug-in's output for each channel of a stereo
// file (lv2file keeps channel 0's, lv2apply refuses the file), so a stereo
// file goes through as two mono files, and both channels come out filtered.
TEST_F(CommandLineHosts, AStereoFileRendersAsTwoMonoFilesThroughEitherHost) {
  const PortSettings settings = {{kFilter, 0.5f}, {kResonance, 0.8f}, {kRedOn, 1.0f}, {kRed, 0.4f}, {kRedAmount, 0.7f}};
  const struct {
    const char* name;
    std::uint32_t block;  // lv2apply runs one frame per call
    // The block size stands both in the number and in lv2file's command text; the two must agree,
    // or the lilv rendering would be cut into different blocks.
    std::string command;
  } hosts[] = {{"lv2file", 256, "lv2file -b 256" + symbolArgument("-p", settings, ":")},
               {"lv2apply", 1, "lv2apply" + symbolArgument("-c", settings, " ")}};
  const Channels stereo = readWav(file("stereo.wav"));
  ASSERT_EQ(stereo.size(), 2u);
  for (const auto& host : hosts) {
    for (std::size_t channel = 0; channel < 2; ++channel) {
      SCOPED_TRACE(std::string(host.name) + ", channel " + std::to_string(channel));
      // The one-channel file is overwritten for each run, so the host always sees a mono input.
      ASSERT_TRUE(writeWav(file("channel.wav"), {stereo[channel]}));
      fs::remove(file("out.wav"));
      ASSERT_EQ(run(host.command + " -i '" + file("channel.wav").string() + "' -o '" + file("out.wav").string() +
                    "' " + lv2port::kPluginUri),
                0);
      const Channels output = readWav(file("out.wav"));
      ASSERT_EQ(output.size(), 1u);
      EXPECT_TRUE(sameBits(bitsOf(lilvRender(stereo[channel], host.block, nullptr, settings)), bitsOf(output[0])));
      // Equality alone would also hold if both hosts passed the input through untouched, so the
      // output must differ from it too.
      EXPECT_FALSE(sameBits(bitsOf(stereo[channel]), bitsOf(output[0]))) << "the channel came out unfiltered";
    }
  }
}

}  // namespace
