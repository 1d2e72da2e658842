// morvel-render as a user runs it: what it writes, compared with the same
// plug-in hosted directly, and how it fails.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin_library.h"
#include "host/test_host.h"

namespace fs = std::filesystem;

namespace {

// Runs the render tool through a shell in a folder made for the test, then judges its exit status,
// its text and the audio files it leaves. Input files come from testSignal by way of writeAudio,
// and readAudio loads what the tool wrote. For exact comparisons hostedRender drives the plug-in
// library inside the test process, one instance per channel, with the settings the tool was given
// by name or index.
struct ToolRun {
  int status;
  std::string output;  // stdout and stderr together
};

// Runs the tool in folder with the given (already quoted) arguments.
ToolRun runTool(const fs::path& folder, const std::string& arguments) {
  // The arguments stay unquoted so that a test can pass several words and quote some itself.
  // Standard input is empty, so the tool cannot wait for typing, and a failed cd keeps it from
  // running elsewhere.
  const std::string command =
      "cd '" + folder.string() + "' && '" MORVEL_RENDER_TOOL "' " + arguments + " 2>&1 </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string output;
  char chunk[4096];
  size_t got = 0;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code. A tool ended by a signal yields -1, which no
  // normal exit can give.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct Audio {
  SF_INFO info{};
  std::vector<float> samples;  // interleaved

  float at(sf_count_t frame, int channel) const { return samples[size_t(frame * info.channels + channel)]; }
};

Audio readAudio(const fs::path& path) {
  Audio audio;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &audio.info);
  // A file that cannot be opened gives no samples and no frames, so the caller's comparisons fail
  // instead of this helper.
  if (!file) return audio;
  audio.samples.resize(size_t(audio.info.frames * audio.info.channels));
  sf_readf_float(file, audio.samples.data(), audio.info.frames);
  sf_close(file);
  return audio;
}

// A sine on channel 0, a slower saw on channel 1, a square on channel 2.
std::vector<float> testSignal(int channels, int frames) {
  std::vector<float> samples;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const double t = i / 100.0;
      const double value = c == 0   ? std::sin(t * 2.7)
                           : c == 1 ? std::fmod(t * 0.3, 1.0) * 2 - 1
                                    : (std::fmod(t, 2.0) < 1 ? 0.5 : -0.5);
      // The sine and saw stay within 0.6 and the square at 0.3 either way, inside the range of -1
      // to 1 that integer formats can store.
      samples.push_back(static_cast<float>(0.6 * value));
    }
  return samples;
}

// ASSERT_NE needs a function that returns void, and its failure leaves only this function, not the
// calling test.
void writeAudio(const fs::path& path, int format, int rate, int channels, const std::vector<float>& samples) {
  SF_INFO info{};
  info.format = format;
  info.samplerate = rate;
  info.channels = channels;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // libsndfile counts frames here, not single samples: 4000 stereo samples are 2000 frames.
  sf_writef_float(file, samples.data(), sf_count_t(samples.size() / channels));
  sf_close(file);
}

// What the plug-in gives when hosted here directly: each channel through its
// own instance, the whole signal in one call.
std::vector<float> hostedRender(const std::vector<float>& input, int channels, float rate,
                                const std::vector<std::pair<int, float>>& settings) {
  // Declared first, the library is unloaded last, after the effects whose code it holds.
  PluginLibrary library(MORVEL_PLUGIN_PATH);
  TestHost host;
  const size_t frames = input.size() / channels;
  std::vector<float> output(input.size());
  for (int c = 0; c < channels; ++c) {
    // A new instance for each channel keeps filter and trigger state from passing from one channel
    // to the next.
    EffectHandle effect(host.createEffect(library.entry()));
    effect.dispatch(effOpen);
    // The rate and block size are set while processing is still off; effMainsChanged with 1 then
    // turns it on.
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    effect.dispatch(effSetBlockSize, 0, VstIntPtr(frames));
    effect.dispatch(effMainsChanged, 0, 1);
    for (const auto& [index, value] : settings) effect.setParameter(index, value);
    // The channel goes into the first input with silence in the second, and only the first output
    // is kept. The effect still needs all four buffers.
    std::vector<float> in(frames), silent(frames), out(frames), other(frames);
    // Picks one channel out of the interleaved signal: for channel 1 of 2, frame 3 is input[7].
    // The loop after processing puts the result back at the same place.
    for (size_t i = 0; i < frames; ++i) in[i] = input[i * channels + c];
    float* inputs[2] = {in.data(), silent.data()};
    float* outputs[2] = {out.data(), other.data()};
    effect.processReplacing(inputs, outputs, VstInt32(frames));
    for (size_t i = 0; i < frames; ++i) output[i * channels + c] = out[i];
    effect.close();
  }
  return output;
}

// An empty vector passes too, so the tests that use this also check the number of frames.
bool allFinite(const std::vector<float>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); });
}

float peak(const std::vector<float>& samples) {
  float result = 0;
  // A NaN is passed over, because std::max keeps its first argument when the comparison is false;
  // finding one is left to allFinite.
  for (float v : samples) result = std::max(result, std::fabs(v));
  return result;
}

class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("morvel-render-test-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left, since some tests
    // check that a file does not exist.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

TEST_F(RenderTool, DemoIsSixSecondsOf24BitWavAtTheChosenRate) {
  struct Case {
    std::string arguments;
    std::string written;
    int rate;
  };
  for (const Case& c :
       {Case{"", "morvel-demo.wav", 44100}, Case{"--rate 48000 -o demo48.wav", "demo48.wav", 48000}}) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = runTool(folder, c.arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    // The tool must report the full path of its file, also when it chose the name itself.
    EXPECT_NE(run.output.find((folder / c.written).string()), std::string::npos) << run.output;
    const Audio demo = readAudio(folder / c.written);
    EXPECT_EQ(demo.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(demo.info.samplerate, c.rate);
    EXPECT_EQ(demo.info.channels, 1);
    // Six seconds are 264600 frames at 44100 and 288000 at 48000.
    EXPECT_EQ(demo.info.frames, 6 * c.rate);
    EXPECT_GT(peak(demo.samples), 0.1f);
    EXPECT_TRUE(allFinite(demo.samples));
  }
}

TEST_F(RenderTool, EachChannelEqualsThePluginHostedDirectlyAtAnyBlockSize) {
  // The level trigger's release time is the one thing that depends on the
  // sample rate, so it is set to retrigger within the signal.
  const std::vector<float> input = testSignal(2, 8001);
  writeAudio(folder / "in.wav", kFloatWav, 32000, 2, input);
  const std::vector<float> expected =
      hostedRender(input, 2, 32000, {{8, 0.7f}, {4, 0.5f}, {0, 0.3f}, {1, 0.005f}});
  // If the settings let the signal through unchanged, a tool that merely copied its input would
  // pass.
  ASSERT_NE(expected, input);
  ASSERT_NE(expected[0], expected[1]) << "the channels should differ, so a swap would show";

  for (const char* block : {"1", "100", "512", "4096"}) {
    SCOPED_TRACE(block);
    const ToolRun run = runTool(folder, std::string("in.wav -o out.wav --set Resonance=0.7 --set Filter=0.5 "
                                                    "--set Detect-Vol=0.3 --set 1=0.005 --block ") +
                                            block);
    ASSERT_EQ(run.status, 0) << run.output;
    const Audio out = readAudio(folder / "out.wav");
    EXPECT_EQ(out.info.format, kFloatWav);
    EXPECT_EQ(out.info.samplerate, 32000);
    EXPECT_EQ(out.info.channels, 2);
    // Float files store the samples without rounding, so exact equality is possible; any state
    // lost or reset between blocks would break it.
    EXPECT_EQ(out.samples, expected);
  }
}

TEST_F(RenderTool, OutputKeepsTheInputsContainerSampleFormatAndRate) {
  struct Case {
    const char* input;
    const char* defaultOutput;
    int format;
    int rate;
    int channels;
  };
  // The default output name puts "-morvel" between the input's stem and its extension. The last
  // case has three channels, more than the two inputs of a single effect.
  const Case cases[] = {
      {"a.wav", "a-morvel.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
      {"b.aiff", "b-morvel.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 2},
      {"c.flac", "c-morvel.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1},
      {"d.wav", "d-morvel.wav", kFloatWav, 96000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    writeAudio(folder / c.input, c.format, c.rate, c.channels, testSignal(c.channels, 2000));
    // The input is read back from the file because 16 and 24 bit formats round it. Compared with
    // the unrounded signal, even an untouched copy would look processed.
    const Audio in = readAudio(folder / c.input);
    const ToolRun run = runTool(folder, c.input);
    ASSERT_EQ(run.status, 0) << run.output;
    const Audio out = readAudio(folder / c.defaultOutput);
    EXPECT_EQ(out.info.format, c.format);
    EXPECT_EQ(out.info.samplerate, c.rate);
    EXPECT_EQ(out.info.channels, c.channels);
    EXPECT_EQ(out.info.frames, 2000);
    EXPECT_TRUE(allFinite(out.samples));
    EXPECT_NE(out.samples, in.samples);
  }
}

TEST_F(RenderTool, SetFindsAParameterByAnySpellingOfItsNameOrByIndex) {
  const std::vector<float> input = testSignal(1, 2000);
  writeAudio(folder / "in.wav", kFloatWav, 44100, 1, input);
  ASSERT_EQ(runTool(folder, "in.wav -o plain.wav").status, 0);
  const Audio plain = readAudio(folder / "plain.wav");

  // The inner quotes are for the shell, which would otherwise split the names at their padding
  // spaces. Case and trailing spaces must not matter, and 17 is the index of Mix.
  for (const char* setting : {"Mix=0", "mix=0", "'MIX   =0'", "'Mix     =0'", "17=0"}) {
    SCOPED_TRACE(setting);
    const ToolRun run = runTool(folder, std::string("in.wav -o dry.wav --set ") + setting);
    ASSERT_EQ(run.status, 0) << run.output;
    const Audio dry = readAudio(folder / "dry.wav");
    ASSERT_EQ(dry.samples.size(), input.size());
    // Shows that the setting took effect, as a spelling that was accepted but ignored would give
    // the plain render again.
    EXPECT_NE(dry.samples, plain.samples);
    // With no wet signal only the dry input and the effect's tiny dither remain.
    for (size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(dry.samples[i], input[i], 0.0132) << i;
  }
}

TEST_F(RenderTool, ListShowsWhatTheHostReadsThroughTheDispatcher) {
  PluginLibrary library(MORVEL_PLUGIN_PATH);
  TestHost host;
  EffectHandle effect(host.createEffect(library.entry()));
  const ToolRun run = runTool(folder, "--list");
  ASSERT_EQ(run.status, 0) << run.output;

  // Names and displays may be padded with spaces, which are removed before looking for them in the
  // list.
  auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  size_t from = 0;
  std::vector<std::string> programNames;
  for (int index = 0; index < effect.get()->numParams; ++index) {
    char name[256] = {}, display[256] = {};
    effect.dispatch(effGetParamName, index, 0, name);
    effect.dispatch(effGetParamDisplay, index, 0, display);
    // Each search starts at the row found before, so parameters listed out of index order fail.
    from = run.output.find(std::to_string(index) + "  " + trimmed(name), from);
    ASSERT_NE(from, std::string::npos) << name;
    const size_t lineEnd = run.output.find('\n', from);
    // Only this row is searched, so a display text that appears beside another parameter does not
    // count.
    EXPECT_NE(run.output.substr(from, lineEnd - from).find(trimmed(display)), std::string::npos) << name;
  }
  EXPECT_NE(run.output.find("Mix"), std::string::npos);
  for (int program = 0; program < effect.get()->numPrograms; ++program) {
    char name[256] = {};
    effect.dispatch(effSetProgram, 0, program);
    effect.dispatch(effGetProgramName, 0, 0, name);
    programNames.push_back(name);
    // The newline makes the name end its line, so a longer name that begins the same way does not
    // match.
    EXPECT_NE(run.output.find(std::to_string(program) + "  " + name + "\n"), std::string::npos) << name;
  }
  effect.close();

  // A list must reflect the program and settings given with it: Lfo-Type at 0.6 falls into the
  // step shown as Rev-Saw.
  const ToolRun selected = runTool(folder, "--list --program 3 --set Lfo-Type=0.6");
  ASSERT_EQ(selected.status, 0) << selected.output;
  EXPECT_NE(selected.output.find("program 3 \"" + programNames[3] + "\""), std::string::npos)
      << selected.output;
  EXPECT_NE(selected.output.find("Rev-Saw"), std::string::npos) << selected.output;
}

TEST_F(RenderTool, EveryMistakeExitsNonZeroWithOneLineAndWritesNothing) {
  writeAudio(folder / "in.wav", kFloatWav, 44100, 1, testSignal(1, 500));
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool runs.
  std::ofstream(folder / "text.wav") << "not audio\n";
  struct Case {
    std::string arguments;
    std::string reason;
  };
  // Each row holds one mistake and a part of the message that must name it. Nearly all ask for
  // out.wav, so its absence shows that the tool stopped before writing.
  const Case cases[] = {
      {"missing.wav -o out.wav", "cannot read missing.wav"},
      {"text.wav -o out.wav", "cannot read text.wav"},
      {"in.wav -o out.wav --set Bogus=1", "unknown parameter 'Bogus'"},
      {"in.wav -o out.wav --set Mix=loud", "'loud' is not a number"},
      {"in.wav -o out.wav --set Mix=nan", "'nan' is not a number"},
      {"in.wav -o out.wav --set Mix", "not NAME=VALUE"},
      {"in.wav -o out.wav --set 18=0.5", "no parameter with index 18"},
      {"in.wav -o out.wav --block 0", "--block: 0 is out of range"},
      {"in.wav -o out.wav --block 70000", "--block: 70000 is out of range"},
      {"in.wav -o out.wav --block 12x", "'12x' is not a whole number"},
      {"in.wav -o out.wav --block", "--block needs a value"},
      {"in.wav -o out.wav --program 128", "--program 128 is out of range"},
      {"in.wav -o out.wav --program -1", "--program -1 is out of range"},
      {"in.wav -o out.wav --plugin /nonexistent/morvel.so", "cannot load plug-in /nonexistent/morvel.so"},
      {"in.wav -o out.wav --frobnicate", "unknown option --frobnicate"},
      {"in.wav -o out.wav --list=yes", "--list takes no value"},
      {"in.wav other.wav -o out.wav", "more than one input file"},
      {"in.wav -o out.wav --rate 48000", "--rate is for the demo"},
      {"-o out.wav --rate 10", "--rate: 10 is out of range"},
      {"--list -o out.wav", "--list renders nothing"},
      {"in.wav -o in.wav", "is the input file"},
      {"in.wav -o nowhere/out.wav", "cannot write nowhere/out.wav"},
  };
  // Kept for the check after the loop: the case that names in.wav as its own output must not have
  // altered it.
  const Audio before = readAudio(folder / "in.wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = runTool(folder, c.arguments);
    EXPECT_NE(run.status, 0);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(run.output.rfind("morvel-render: ", 0), 0u) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(folder / "out.wav"));
  }
  EXPECT_EQ(readAudio(folder / "in.wav").samples, before.samples);
}

TEST_F(RenderTool, HelpDescribesTheOptionsAndSucceeds) {
  const ToolRun run = runTool(folder, "--help");
  EXPECT_EQ(run.status, 0);
  // The last word is no option; the help must also say something about channels.
  for (const char* option :
       {"--program", "--set", "--block", "--rate", "--plugin", "--list", "-o", "channel"})
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

}  // namespace
