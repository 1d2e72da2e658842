/*
 * Streams audio block by block from a file or the demo through an EffectRack into a new file.
 * Source hides which of the two is being read, and ChannelBuffers converts between the interleaved
 * frames of files and the separate channels the rack wants. The source is opened first, because
 * its format decides the number of instances, the sample rate and the output format. The output is
 * created last, once the plug-in and its settings have been accepted.
 */
#include "tools/render/render.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "tools/render/audio_file.h"
#include "tools/render/demo_signal.h"
#include "tools/render/progress.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDemoOutput[] = "morvel-demo.wav";

// Either an input file or the demo, read block by block.
class Source {
 public:
  // Fills exactly one of file and demo, which read() relies on. The demo's frame count is added to
  // its format so that progress has a total.
  explicit Source(const RenderOptions& options) {
    if (options.input.empty()) {
      const int rate = options.demoRate.value_or(kDefaultDemoRate);
      demo.emplace(rate);
      format = demoFormat(rate);
      format.frames = demo->frames();
    } else {
      file.emplace(SoundFile::openForReading(options.input));
      format = file->format();
    }
  }

  std::int64_t read(float* interleaved, std::int64_t frames) {
    return file ? file->read(interleaved, frames) : demo->read(interleaved, frames);
  }

  AudioFormat format;

 private:
  std::optional<SoundFile> file;
  std::optional<DemoSignal> demo;
};

std::string outputPath(const RenderOptions& options) {
  if (!options.output.empty()) return options.output;
  if (options.input.empty()) return kDemoOutput;
  // "take.flac" becomes "take-morvel.flac" in the same folder.
  fs::path path(options.input);
  const fs::path extension = path.extension();
  path.replace_extension();
  return path.string() + "-morvel" + extension.string();
}

void refuseToOverwriteInput(const RenderOptions& options, const std::string& output) {
  // With an error code, an output that does not exist yet compares as different instead of
  // throwing.
  std::error_code error;
  if (!options.input.empty() && fs::equivalent(options.input, output, error))
    throw RenderError("the output " + output + " is the input file");
}

// Interleaved frames in, each channel through its own instance, interleaved
// frames out.
class ChannelBuffers {
 public:
  // planarIn and planarOut take their size from interleaved, so that member must stay declared
  // before them. The channel pointers aim into these vectors, which must not be resized.
  ChannelBuffers(int channels, int blockSize)
      : channels(channels),
        blockSize(blockSize),
        interleaved(size_t(channels) * blockSize),
        planarIn(interleaved.size()),
        planarOut(interleaved.size()) {
    for (int c = 0; c < channels; ++c) {
      inputs.push_back(planarIn.data() + size_t(c) * blockSize);
      outputs.push_back(planarOut.data() + size_t(c) * blockSize);
    }
  }

  float* frames() { return interleaved.data(); }

  void process(EffectRack& rack, int count) {
    // In stereo, frame 3 of channel 1 sits at 3 * 2 + 1 = 7. The result overwrites the same
    // buffer, ready for writing.
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < channels; ++c) inputs[c][i] = interleaved[size_t(i) * channels + c];
    rack.process(inputs.data(), outputs.data(), count);
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < channels; ++c) interleaved[size_t(i) * channels + c] = outputs[c][i];
  }

 private:
  int channels;
  int blockSize;
  std::vector<float> interleaved, planarIn, planarOut;
  std::vector<float*> inputs, outputs;
};

void renderInto(SoundFile& output, Source& source, EffectRack& rack, int blockSize) {
  ChannelBuffers buffers(source.format.channels, blockSize);
  Progress progress(source.format.frames);
  std::int64_t got = 0;
  // A block may come back shorter than asked, so the count read, not blockSize, is processed and
  // written.
  while ((got = source.read(buffers.frames(), blockSize)) > 0) {
    buffers.process(rack, static_cast<int>(got));
    output.write(buffers.frames(), got);
    progress.advance(got);
  }
  progress.finish();
  output.finish();
}

}  // namespace

// The program comes first, since selecting it afterwards could replace the values just set.
void configure(EffectRack& rack, const RenderOptions& options) {
  if (options.program) rack.selectProgram(*options.program);
  for (const ParameterSetting& setting : options.settings)
    rack.setParameter(rack.findParameter(setting.key), setting.value);
}

std::string render(const RenderOptions& options, const std::string& pluginPath) {
  Source source(options);
  const std::string output = outputPath(options);
  refuseToOverwriteInput(options, output);

  EffectRack rack(pluginPath, source.format.channels);
  rack.prepare(static_cast<float>(source.format.sampleRate), options.blockSize);
  configure(rack, options);

  SoundFile file = SoundFile::create(output, source.format);
  try {
    renderInto(file, source, rack, options.blockSize);
  } catch (...) {
    // A partial file is removed, and a failure to do so is ignored so that the caller sees the
    // first error.
    std::error_code ignored;
    fs::remove(output, ignored);
    throw;
  }
  return output;
}
