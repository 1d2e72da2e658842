// morvel-render as a user runs it: what it writes, compared with the same
// plug-in hosted directly, and how it fails.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <regex>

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

// Runs the render tool as a separate process and checks its exit status, its messages and the
// files it leaves behind. Each test starts in an empty folder from the RenderTool fixture, writes
// its input with writeAudio, starts the tool through a shell, a direct spawn or a pseudo-terminal,
// and reads the results with readAudio, contents or filesIn. Where exact samples matter,
// hostedRender runs the plug-in inside the test process to give the expected signal. The helpers
// report most failures through empty or -1 results, which the tests then check.
struct ToolRun {
  // The exit code, or -1 when the shell could not be started or did not exit normally.
  int status;
  std::string output;  // stdout and stderr together
};

// Runs the tool in folder with the given (already quoted) arguments, after
// the shell commands in before.
ToolRun runTool(const fs::path& folder, const std::string& arguments, const std::string& before = "") {
  // The folder goes between single quotes, so its path must not hold one. The text in before runs
  // inside the folder and must end with its own separator, as "ulimit -f 64;" does. Standard input
  // is /dev/null, so a tool that tried to read it would get end of file instead of waiting.
  const std::string command = "cd '" + folder.string() + "' && " + before + " '" MORVEL_RENDER_TOOL "' " +
                              arguments + " 2>&1 </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string output;
  char chunk[4096];
  size_t got = 0;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
  const int status = pclose(pipe);
  // pclose returns a wait status, not an exit code, so the code has to be unpacked. Exit codes run
  // from 0 to 255, which leaves -1 free to mean that there was none.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct Audio {
  SF_INFO info{};
  std::vector<float> samples;  // interleaved

  float at(sf_count_t frame, int channel) const { return samples[size_t(frame * info.channels + channel)]; }
};

// A file that cannot be opened gives an Audio without samples rather than a failure here, so the
// caller's own check on frames, format or samples has to catch it.
Audio readAudio(const fs::path& path) {
  Audio audio;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &audio.info);
  if (!file) return audio;
  // libsndfile counts in frames, one sample for each channel, so 2000 stereo frames need room for
  // 4000 floats. The read below takes its length in frames too.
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
      // Time here is the frame index over 100, whatever the sample rate. The sine repeats about
      // every 233 frames, the saw about every 333 and the square every 200. Channels past the
      // third get the square as well.
      const double t = i / 100.0;
      const double value = c == 0   ? std::sin(t * 2.7)
                           : c == 1 ? std::fmod(t * 0.3, 1.0) * 2 - 1
                                    : (std::fmod(t, 2.0) < 1 ? 0.5 : -0.5);
      // The factor keeps the sine and the saw within 0.6 and the square at 0.3 either side of
      // zero, so integer formats store the signal without clipping.
      samples.push_back(static_cast<float>(0.6 * value));
    }
  return samples;
}

void writeAudio(const fs::path& path, int format, int rate, int channels, const std::vector<float>& samples) {
  SF_INFO info{};
  info.format = format;
  info.samplerate = rate;
  info.channels = channels;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed ASSERT returns from this helper alone. The calling test is marked as failed but goes
  // on to its next line. With a null handle, sf_strerror gives the reason the last open failed.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  sf_writef_float(file, samples.data(), sf_count_t(samples.size() / channels));
  sf_close(file);
}

// What the plug-in gives when hosted here directly: each channel through its
// own instance, the whole signal in one call.
std::vector<float> hostedRender(const std::vector<float>& input, int channels, float rate,
                                const std::vector<std::pair<int, float>>& settings) {
  // Locals are destroyed in reverse order, so the library, declared first, outlives the host and
  // each effect whose code it holds.
  PluginLibrary library(MORVEL_PLUGIN_PATH);
  TestHost host;
  const size_t frames = input.size() / channels;
  std::vector<float> output(input.size());
  for (int c = 0; c < channels; ++c) {
    EffectHandle effect(host.createEffect(library.entry()));
    effect.dispatch(effOpen);
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    // The block size announced is the whole signal, which makes the single processReplacing call
    // below as long as the plug-in was told to expect. Rate and block size are set before
    // effMainsChanged switches the effect on, the order VST 2 hosts follow.
    effect.dispatch(effSetBlockSize, 0, VstIntPtr(frames));
    effect.dispatch(effMainsChanged, 0, 1);
    // The settings are sent before any audio, so they are in place from the first sample, as they
    // should be in the tool's run that this is compared with.
    for (const auto& [index, value] : settings) effect.setParameter(index, value);
    // The file's channel goes to the first input and silence to the second. The second output is
    // given a buffer because the plug-in may write to it, but its content is dropped.
    std::vector<float> in(frames), silent(frames), out(frames), other(frames);
    // Picks one channel out of the interleaved signal: frame 3 of channel 1 in a stereo signal is
    // element 3 * 2 + 1 = 7. The copy back after processing uses the same index.
    for (size_t i = 0; i < frames; ++i) in[i] = input[i * channels + c];
    float* inputs[2] = {in.data(), silent.data()};
    float* outputs[2] = {out.data(), other.data()};
    effect.processReplacing(inputs, outputs, VstInt32(frames));
    for (size_t i = 0; i < frames; ++i) output[i * channels + c] = out[i];
    effect.close();
  }
  return output;
}

// The number of parameters the plug-in reports to a host.
int hostedParameterCount() {
  PluginLibrary library(MORVEL_PLUGIN_PATH);
  TestHost host;
  EffectHandle effect(host.createEffect(library.entry()));
  // Read from the plug-in itself, so the table of mistakes keeps using an index just past the end
  // when parameters are added or removed.
  const int count = effect.get()->numParams;
  effect.close();
  return count;
}

// The names in a folder, sorted: what a user would find there.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so sorting is what lets the tests compare with a
  // fixed list. Hidden names are included, so a leftover temporary file shows up too.
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode gives the bytes as stored. A missing file reads as an empty string, which differs
// from the text the tests expect.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The result points into the strings of arguments, so these must stay alive and unchanged until
// the process has started. The tool's path comes first as argv[0], and the null at the end is what
// execv and posix_spawn need to find the end of the list.
std::vector<char*> argumentVector(std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(MORVEL_RENDER_TOOL)};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// Starts the tool with the signals a user sends at their defaults, whatever
// the test runner set; its output is discarded.
pid_t startTool(std::vector<std::string> arguments) {
  std::vector<char*> argv = argumentVector(arguments);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  // An ignored signal stays ignored across exec. A test runner started under nohup would otherwise
  // pass on its ignored SIGHUP, and the tool would not start out as it does for a user.
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns an error number and may leave pid unspecified on failure, so -1 is put
  // back for the caller to test. After a success the caller has to collect the process with
  // waitpid.
  if (posix_spawn(&pid, MORVEL_RENDER_TOOL, &files, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Looks up to 1000 times with 10 ms between, so it gives up after roughly ten seconds. The count
// covers everything in the folder, including what was there before the tool started.
bool waitForFiles(const fs::path& folder, size_t count) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (filesIn(folder).size() >= count) return true;
    usleep(10000);
  }
  return false;
}

// Everything the tool writes to a terminal, as a user at one sees it.
std::string runOnTerminal(std::vector<std::string> arguments) {
  std::vector<char*> argv = argumentVector(arguments);
  int terminal = -1;
  // The child gets the new pseudo-terminal as its standard input, output and error, so the tool
  // finds itself on a terminal, which a pipe from runTool cannot give. If the fork fails, pid is
  // -1, the loop and the wait are skipped and the result is empty.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execv(MORVEL_RENDER_TOOL, argv.data());
    // Reached only when execv fails. _exit leaves at once, so this copy of the test program does
    // not flush gtest's buffers or run its exit handlers a second time.
    _exit(127);
  }
  std::string seen;
  char chunk[4096];
  ssize_t got = 0;
  // A terminal's reader gets EIO once the program has gone.
  while (pid > 0 && (got = read(terminal, chunk, sizeof chunk)) > 0) seen.append(chunk, size_t(got));
  if (terminal >= 0) close(terminal);
  // The wait comes after the reading. A tool with more output than the terminal can buffer would
  // block while writing and could not exit if it were waited for first.
  if (pid > 0) waitpid(pid, nullptr, 0);
  return seen;
}

// True for an empty list as well, so the tests that use it also check the number of frames.
bool allFinite(const std::vector<float>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); });
}

float peak(const std::vector<float>& samples) {
  float result = 0;
  // An empty list gives 0. A NaN is passed over, because std::max keeps result when the comparison
  // with it is false, so a peak says nothing about whether the samples are finite.
  for (float v : samples) result = std::max(result, std::fabs(v));
  return result;
}

class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs at the same time out of each other's folders.
    // Messages that print a full path therefore contain the test's name, which matters to tests
    // that search the output for a word.
    folder = fs::temp_directory_path() / ("morvel-render-test-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left, since several tests
    // compare the complete list of files.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

// Float samples pass through the file unrounded, so tests using this format can compare with the
// signal in memory.
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

TEST_F(RenderTool, DemoIsSixSecondsOf24BitWavAtTheChosenRate) {
  struct Case {
    std::string arguments;
    std::string written;
    int rate;
  };
  // With no arguments the tool picks both the file name and the rate. Six seconds are 264600
  // frames at 44100 and 288000 at 48000.
  for (const Case& c :
       {Case{"", "morvel-demo.wav", 44100}, Case{"--rate 48000 -o demo48.wav", "demo48.wav", 48000}}) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = runTool(folder, c.arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find((folder / c.written).string()), std::string::npos) << run.output;
    const Audio demo = readAudio(folder / c.written);
    EXPECT_EQ(demo.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(demo.info.samplerate, c.rate);
    EXPECT_EQ(demo.info.channels, 1);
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
  // These indexes have to stay in step with the names given to the tool below: 8 is Resonance, 4
  // is Filter, 0 is Detect-Vol, and 1 is passed by number in both places.
  const std::vector<float> expected =
      hostedRender(input, 2, 32000, {{8, 0.7f}, {4, 0.5f}, {0, 0.3f}, {1, 0.005f}});
  // If the plug-in handed its input through unchanged, the comparison below would prove nothing
  // about the settings or the processing.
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
    // Exact equality, with no tolerance: the block size must not change a single sample.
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
  const Case cases[] = {
      {"a.wav", "a-morvel.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
      {"b.aiff", "b-morvel.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 2},
      {"c.flac", "c-morvel.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1},
      {"d.wav", "d-morvel.wav", kFloatWav, 96000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    writeAudio(folder / c.input, c.format, c.rate, c.channels, testSignal(c.channels, 2000));
    // The input is read back rather than taken from testSignal, because 16-bit and 24-bit files
    // round it. Compared with the unrounded signal, the last check could pass on rounding alone.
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

  // Case and the spaces that pad a name must not matter, and 17 is the index of the same
  // parameter. The inner quotes are for the shell, which would otherwise split the setting at its
  // spaces.
  for (const char* setting : {"Mix=0", "mix=0", "'MIX   =0'", "'Mix     =0'", "17=0"}) {
    SCOPED_TRACE(setting);
    const ToolRun run = runTool(folder, std::string("in.wav -o dry.wav --set ") + setting);
    ASSERT_EQ(run.status, 0) << run.output;
    const Audio dry = readAudio(folder / "dry.wav");
    ASSERT_EQ(dry.samples.size(), input.size());
    // Shows that the setting took effect at all, since a run that ignored it would give the plain
    // result.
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

  // Names and values may come padded with spaces, which the tool's list need not keep.
  auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  size_t from = 0;
  std::vector<std::string> programNames;
  for (int index = 0; index < effect.get()->numParams; ++index) {
    // The dispatcher is told no buffer length, so the buffers are roomy, and zeroed so that the
    // text is terminated.
    char name[256] = {}, display[256] = {};
    effect.dispatch(effGetParamName, index, 0, name);
    effect.dispatch(effGetParamDisplay, index, 0, display);
    // Each search starts where the previous parameter was found, so the list has to be in index
    // order. Only the text up to the end of that line is then searched for the value.
    from = run.output.find(std::to_string(index) + "  " + trimmed(name), from);
    ASSERT_NE(from, std::string::npos) << name;
    const size_t lineEnd = run.output.find('\n', from);
    EXPECT_NE(run.output.substr(from, lineEnd - from).find(trimmed(display)), std::string::npos) << name;
  }
  EXPECT_NE(run.output.find("Mix"), std::string::npos);
  for (int program = 0; program < effect.get()->numPrograms; ++program) {
    char name[256] = {};
    // effGetProgramName names the current program, so each one has to be selected before it is
    // asked for.
    effect.dispatch(effSetProgram, 0, program);
    effect.dispatch(effGetProgramName, 0, 0, name);
    programNames.push_back(name);
    EXPECT_NE(run.output.find(std::to_string(program) + "  " + name + "\n"), std::string::npos) << name;
  }
  effect.close();

  // With a program and a setting on the command line, the list has to show the state after both,
  // so the chosen value appears as the plug-in's own text for it.
  const ToolRun selected = runTool(folder, "--list --program 3 --set Lfo-Type=0.6");
  ASSERT_EQ(selected.status, 0) << selected.output;
  EXPECT_NE(selected.output.find("program 3 \"" + programNames[3] + "\""), std::string::npos)
      << selected.output;
  EXPECT_NE(selected.output.find("Rev-Saw"), std::string::npos) << selected.output;
}

// Each row runs in a folder of its own, so a row that wrongly writes its
// output fails alone rather than every row after it.
TEST_F(RenderTool, EveryMistakeExitsAsHelpSaysWithOneLineAndWritesNothing) {
  // In the rows below, 2 goes with arguments the tool rejects. 1 goes with a file or plug-in it
  // cannot read, write or load, and with an output that is the input itself.
  constexpr int kBadCommandLine = 2, kFailedRender = 1;
  struct Case {
    std::string arguments;
    std::string reason;
    int status;
  };
  const std::string pastLast = std::to_string(hostedParameterCount());  // the first index past the parameters
  const Case cases[] = {
      {"missing.wav -o out.wav", "cannot read missing.wav", kFailedRender},
      {"text.wav -o out.wav", "cannot read text.wav", kFailedRender},
      {"in.wav -o out.wav --set Bogus=1", "unknown parameter 'Bogus'", kBadCommandLine},
      {"in.wav -o out.wav --set Mix=loud", "'loud' is not a number", kBadCommandLine},
      {"in.wav -o out.wav --set Mix=nan", "'nan' is not a number", kBadCommandLine},
      {"in.wav -o out.wav --set Mix", "not NAME=VALUE", kBadCommandLine},
      {"in.wav -o out.wav --set " + pastLast + "=0.5", "no parameter with index " + pastLast, kBadCommandLine},
      {"in.wav -o out.wav --set Cutoff=100", "100 is out of range 0..1", kBadCommandLine},
      {"in.wav -o out.wav --set Cutoff=-1", "-1 is out of range 0..1", kBadCommandLine},
      {"in.wav -o out.wav --set Cutoff=2", "2 is out of range 0..1", kBadCommandLine},
      {"in.wav -o out.wav --set Cutoff=1.0001", "1.0001 is out of range 0..1", kBadCommandLine},
      {"--list --set Cutoff=2", "2 is out of range 0..1", kBadCommandLine},
      {"in.wav -o out.wav --block 0", "--block: 0 is out of range", kBadCommandLine},
      {"in.wav -o out.wav --block 70000", "--block: 70000 is out of range", kBadCommandLine},
      {"in.wav -o out.wav --block 12x", "'12x' is not a whole number", kBadCommandLine},
      {"in.wav -o out.wav --block", "--block needs a value", kBadCommandLine},
      {"in.wav -o out.wav --program 128", "--program 128 is out of range", kBadCommandLine},
      {"in.wav -o out.wav --program 999", "--program 999 is out of range", kBadCommandLine},
      {"in.wav -o out.wav --program -1", "--program -1 is out of range", kBadCommandLine},
      {"in.wav -o out.mp3", "unknown extension '.mp3'", kBadCommandLine},
      {"in.wav -o out.wav --plugin /nonexistent/morvel.so", "cannot load plug-in /nonexistent/morvel.so",
       kFailedRender},
      {"in.wav -o out.wav --frobnicate", "unknown option --frobnicate", kBadCommandLine},
      {"in.wav -o out.wav --list=yes", "--list takes no value", kBadCommandLine},
      {"in.wav other.wav -o out.wav", "more than one input file", kBadCommandLine},
      {"in.wav -o out.wav --rate 48000", "--rate is for the demo", kBadCommandLine},
      {"-o out.wav --rate 10", "--rate: 10 is out of range", kBadCommandLine},
      {"--list -o out.wav", "--list renders nothing", kBadCommandLine},
      {"in.wav -o in.wav", "is the input file", kFailedRender},
      {"in.wav -o nowhere/out.wav", "cannot write nowhere/out.wav", kFailedRender},
  };
  const std::vector<float> input = testSignal(1, 500);
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const fs::path rowFolder = folder / ("row" + std::to_string(row++));
    fs::create_directory(rowFolder);
    writeAudio(rowFolder / "in.wav", kFloatWav, 44100, 1, input);
    // Has an audio file's extension but no audio in it, so the row that uses it tests unreadable
    // content and not a missing file.
    std::ofstream(rowFolder / "text.wav") << "not audio\n";
    const Audio before = readAudio(rowFolder / "in.wav");
    const ToolRun run = runTool(rowFolder, c.arguments);
    EXPECT_EQ(run.status, c.status);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. Together with the count of newlines it holds the message to one line.
    EXPECT_EQ(run.output.rfind("morvel-render: ", 0), 0u) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_EQ(filesIn(rowFolder), (std::vector<std::string>{"in.wav", "text.wav"}));
    // The list of files would look the same if the row that names in.wav as its output had
    // overwritten it, so the samples are compared too.
    EXPECT_EQ(readAudio(rowFolder / "in.wav").samples, before.samples);
  }
}

TEST_F(RenderTool, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  // The size limit lets the header and a little audio through, then fails a
  // write part-way, as a full disk does.
  writeAudio(folder / "in.wav", kFloatWav, 44100, 2, testSignal(2, 44100));
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "over an existing file" : "a new file");
    if (existed) std::ofstream(folder / "keep.wav") << "the user's own file\n";
    // The limit counts in blocks of 512 or 1024 bytes depending on the shell, so it is 32 or 64
    // KiB, against 352800 bytes of float audio. Going past it raises SIGXFSZ, which kills a
    // process by default, so status 1 also requires the tool to survive that and report the
    // failure.
    const ToolRun run = runTool(folder, "in.wav -o keep.wav", "ulimit -f 64;");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write keep.wav"), std::string::npos) << run.output;
    // Compares two truths: the message must mention the old file when there was one and must not
    // when there was none.
    EXPECT_EQ(run.output.find("left as it was") != std::string::npos, existed) << run.output;
    if (existed) {
      EXPECT_EQ(contents(folder / "keep.wav"), "the user's own file\n");
      EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"in.wav", "keep.wav"}));
      // Removed so that the second round really starts without the file.
      fs::remove(folder / "keep.wav");
    } else {
      EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"in.wav"}));
    }
  }
}

TEST_F(RenderTool, ASignalMidRenderLeavesTheOldFileAndNoTemporaryOne) {
  // The input is a pipe that stops short, so the render is surely under way,
  // its temporary file written, when the signal comes.
  writeAudio(folder / "source.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, testSignal(1, 44100));
  // 20000 bytes are the header and a little under 10000 of the 44100 frames, enough to start a
  // render but not to finish it.
  const std::string head = contents(folder / "source.wav").substr(0, 20000);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_EQ(mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
    std::ofstream(folder / "keep.wav") << "the user's own file\n";
    const pid_t tool = startTool({(folder / "pipe.wav").string(), "-o", (folder / "keep.wav").string()});
    ASSERT_GT(tool, 0);
    {
      // Opening a FIFO to write waits until the tool has opened it to read. The stream stays open
      // until the tool has been collected, because closing it earlier would mean end of file and
      // let the render finish.
      std::ofstream pipe(folder / "pipe.wav", std::ios::binary);
      pipe << head << std::flush;
      // Three files are there already, source.wav, pipe.wav and keep.wav, so a fourth must be the
      // temporary one.
      EXPECT_TRUE(waitForFiles(folder, 4)) << "no temporary file appeared";
      kill(tool, signal);
      int status = 0;
      waitpid(tool, &status, 0);
      // The tool has to die of the signal itself, not exit with a code after cleaning up, so that
      // its parent can tell it was interrupted.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    }
    EXPECT_EQ(contents(folder / "keep.wav"), "the user's own file\n");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"keep.wav", "pipe.wav", "source.wav"}));
    // mkfifo fails if the name exists, so the next signal's round needs it gone.
    fs::remove(folder / "pipe.wav");
  }
}

TEST_F(RenderTool, ASuccessfulRenderReplacesTheOldFileKeepingItsPermissions) {
  writeAudio(folder / "in.wav", kFloatWav, 44100, 1, testSignal(1, 2000));
  std::ofstream(folder / "keep.wav") << "the user's own file\n";
  // Mode 0640 is unlike the 0644 or 0600 that new files commonly get, so a replacement that did
  // not copy the permissions would normally show.
  fs::permissions(folder / "keep.wav", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const ToolRun run = runTool(folder, "in.wav -o keep.wav");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(readAudio(folder / "keep.wav").info.frames, 2000);
  EXPECT_EQ(fs::status(folder / "keep.wav").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"in.wav", "keep.wav"}));
}

TEST_F(RenderTool, TheOutputsExtensionChoosesItsFormat) {
  writeAudio(folder / "in.wav", kFloatWav, 48000, 2, testSignal(2, 3000));
  writeAudio(folder / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, testSignal(1, 3000));
  struct Case {
    const char* arguments;
    const char* written;
    int format;
  };
  // The extension sets the container, and the sample format follows the input where the container
  // can hold it: float stays float in AIFF but becomes 24-bit in FLAC, which has no float, and
  // 16-bit stays 16-bit. Ogg means Vorbis whatever the input. Upper case counts the same, a name
  // without an extension keeps the input's format, and the demo stays at 24 bits.
  const Case cases[] = {
      {"in.wav -o out.flac", "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"in.wav -o out.aiff", "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
      {"in.flac -o out.aif", "out.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"in.flac -o OUT.WAV", "OUT.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"in.flac -o out.ogg", "out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"in.flac -o out", "out", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"-o demo.flac", "demo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = runTool(folder, c.arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    const Audio out = readAudio(folder / c.written);
    EXPECT_EQ(out.info.format, c.format);
    EXPECT_GT(out.info.frames, 0);
    // Rules out a file with the right header and length that holds nothing but silence.
    EXPECT_GT(peak(out.samples), 0.01f);
  }
}

TEST_F(RenderTool, AnInputShorterThanItsHeaderSaysIsRenderedWithAWarning) {
  // The warning's figures below are written out from these two: 12348 frames are 0.28 s at 44100,
  // and 132300 - 12348 = 119952 are missing, 2.72 s. Changing either number means changing that
  // text.
  const int frames = 3 * 44100, kept = 12348;
  struct Case {
    const char* name;
    int format;
    size_t headerBytes;
  };
  for (const Case& c : {Case{"short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44},
                        Case{"short.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 54}}) {
    SCOPED_TRACE(c.name);
    writeAudio(folder / c.name, c.format, 44100, 1, testSignal(1, frames));
    // The intact file is rendered first, to show that the warning does not appear when the header
    // is right.
    const ToolRun whole = runTool(folder, std::string(c.name) + " -o whole.wav");
    ASSERT_EQ(whole.status, 0) << whole.output;
    EXPECT_EQ(whole.output.find("warning"), std::string::npos) << whole.output;

    // Cuts the audio but leaves the header's claim as it was. A mono 16-bit frame takes 2 bytes,
    // so the WAV file keeps 44 + 24696 = 24740 bytes.
    fs::resize_file(folder / c.name, c.headerBytes + 2 * kept);
    const ToolRun run = runTool(folder, std::string(c.name) + " -o out.wav");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("warning: " + std::string(c.name) + " holds 12348 frames (0.28 s) where its header "
                              "says 132300 (3.00 s); 119952 frames (2.72 s) are missing"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(readAudio(folder / "out.wav").info.frames, kept);
  }
}

TEST_F(RenderTool, SamplesPastFullScaleAreCountedAtTheEnd) {
  // A full-scale saw through a resonant program goes well past full scale.
  std::vector<float> saw;
  for (int i = 0; i < 44100; ++i) saw.push_back(static_cast<float>(std::fmod(i / 100.0, 1.0) * 2 - 1));
  writeAudio(folder / "saw.wav", kFloatWav, 44100, 1, saw);
  const ToolRun floatRun = runTool(folder, "saw.wav -o float.wav --program 11");
  ASSERT_EQ(floatRun.status, 0) << floatRun.output;
  const Audio rendered = readAudio(folder / "float.wav");
  // Exactly 1.0 does not count as past full scale, and the tool has to draw the line in the same
  // place for its number to match.
  const auto overs = std::count_if(rendered.samples.begin(), rendered.samples.end(),
                                   [](float v) { return std::fabs(v) > 1.0f; });
  ASSERT_GT(overs, 0) << "the fixture should go past full scale";
  // Stops just before the peak's value, so the number of samples is checked exactly and the peak
  // only for being reported.
  const std::string count = std::to_string(overs) + " samples went past full scale (peak +";
  EXPECT_NE(floatRun.output.find(count), std::string::npos) << floatRun.output;
  EXPECT_NE(floatRun.output.find("kept as they are in the float samples of float.wav"), std::string::npos);

  // FLAC cannot store these peaks, so the count can no longer be taken from the file. It must
  // still equal the float run's, which means counting before the samples are clipped.
  const ToolRun pcmRun = runTool(folder, "saw.wav -o pcm.flac --program 11");
  ASSERT_EQ(pcmRun.status, 0) << pcmRun.output;
  EXPECT_NE(pcmRun.output.find(count), std::string::npos) << pcmRun.output;
  EXPECT_NE(pcmRun.output.find("clipped in pcm.flac"), std::string::npos) << pcmRun.output;

  // With the wet signal off the same input and program stay within full scale, so the tool must
  // not mention it.
  const ToolRun quiet = runTool(folder, "saw.wav -o quiet.wav --program 11 --set Mix=0");
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_EQ(quiet.output.find("full scale"), std::string::npos) << quiet.output;
}

TEST_F(RenderTool, ProgressOnATerminalShowsTheTimeLeft) {
  writeAudio(folder / "in.wav", kFloatWav, 44100, 2, testSignal(2, 10 * 44100));
  const std::string terminal = runOnTerminal({(folder / "in.wav").string(), "-o", (folder / "out.wav").string()});
  // In this regex syntax a dot does not match a carriage return, so the percentage and the time
  // left must stand in the same redraw of the line. The seconds are held to 00 to 59.
  EXPECT_TRUE(std::regex_search(terminal, std::regex("\\r.*100%, [0-9]+:[0-5][0-9] left"))) << terminal;
  const ToolRun piped = runTool(folder, "in.wav -o out.wav");
  // The search is case-sensitive, and the output may hold the folder's path with this test's name
  // in it. The name has Left with a capital; a lower-case one could make this fail.
  EXPECT_EQ(piped.output.find("left"), std::string::npos) << piped.output;
}

TEST_F(RenderTool, HelpDescribesTheOptionsAndSucceeds) {
  const ToolRun run = runTool(folder, "--help");
  EXPECT_EQ(run.status, 0);
  // The last entry is not an option but a word the help text has to contain.
  for (const char* option :
       {"--program", "--set", "--block", "--rate", "--plugin", "--list", "-o", "channel"})
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

}  // namespace
