/*
 * Runs the whole render: opens the source, settles the output's path and format, sets up the
 * effect, and then moves audio block by block. renderInto drives the loop, in which one
 * interleaved buffer is filled by Source, processed in place by ChannelBuffers, counted by Overs
 * and written out. The file takes its final name only at commit, after the loop has ended without
 * an exception. Warnings about the input and the level follow the commit, so they speak only of a
 * file that is in place.
 */
#include "tools/render/render.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/render/audio_file.h"
#include "tools/render/demo_signal.h"
#include "tools/render/output_format.h"
#include "tools/render/pending_output.h"
#include "tools/render/progress.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDemoOutput[] = "morvel-demo.wav";

// Either an input file or the demo, read block by block.
class Source {
 public:
  explicit Source(const RenderOptions& options) {
    if (options.input.empty()) {
      const int rate = options.demoRate.value_or(kDefaultDemoRate);
      demo.emplace(rate);
      format = demoFormat(rate);
      format.frames = demo->frames();
      declared = format.frames;
    } else {
      file.emplace(SoundFile::openForReading(options.input));
      format = file->format();
      // Kept apart from format.frames: this is the header's claim, which warnOfShortInput compares
      // with what was really read.
      declared = file->declaredFrames();
    }
  }

  std::int64_t read(float* interleaved, std::int64_t frames) {
    return file ? file->read(interleaved, frames) : demo->read(interleaved, frames);
  }

  AudioFormat format;
  std::int64_t declared = -1;

 private:
  std::optional<SoundFile> file;
  std::optional<DemoSignal> demo;
};

// The default name goes beside the input: "x/a.wav" gives "x/a-morvel.wav". An input without an
// extension just gets the suffix.
std::string outputPath(const RenderOptions& options) {
  if (!options.output.empty()) return options.output;
  if (options.input.empty()) return kDemoOutput;
  fs::path path(options.input);
  const fs::path extension = path.extension();
  path.replace_extension();
  return path.string() + "-morvel" + extension.string();
}

AudioFormat outputFormat(const RenderOptions& options, const AudioFormat& input) {
  AudioFormat format = options.output.empty() ? input : formatForOutput(options.output, input);
  // The input's frame count is not a promise about the output, so it is reset to the value that
  // means unknown.
  format.frames = -1;
  return format;
}

void refuseToOverwriteInput(const RenderOptions& options, const std::string& output) {
  // equivalent compares the files themselves, so another spelling of the path or a link is caught
  // too. When the output does not exist yet it reports through error instead of throwing, and the
  // check passes.
  std::error_code error;
  if (!options.input.empty() && fs::equivalent(options.input, output, error))
    throw RenderError("the output " + output + " is the input file");
}

// Interleaved frames in, each channel through its own instance, interleaved
// frames out.
class ChannelBuffers {
 public:
  ChannelBuffers(int channels, int blockSize)
      : channels(channels),
        blockSize(blockSize),
        interleaved(size_t(channels) * blockSize),
        planarIn(interleaved.size()),
        planarOut(interleaved.size()) {
    for (int c = 0; c < channels; ++c) {
      // These pointers stay good because the planar vectors are never resized after construction.
      inputs.push_back(planarIn.data() + size_t(c) * blockSize);
      outputs.push_back(planarOut.data() + size_t(c) * blockSize);
    }
  }

  float* frames() { return interleaved.data(); }

  // Works in place on frames(). count may be below blockSize, as in a last short block, but must
  // not exceed it; the channels keep their blockSize spacing either way. In stereo, frame 3 sits
  // at interleaved[6] and [7].
  void process(EffectRack& rack, int count) {
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < channels; ++c) inputs[c][i] = interleaved[size_t(i) * channels + c];
    rack.process(inputs.data(), outputs.data(), count);
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < channels; ++c) interleaved[size_t(i) * channels + c] = outputs[c][i];
  }

 private:
  int channels;
  int blockSize;
  // Declared in this order because the planar buffers take their size from interleaved during
  // construction.
  std::vector<float> interleaved, planarIn, planarOut;
  std::vector<float*> inputs, outputs;
};

// Samples past full scale: an integer format clips them.
struct Overs {
  std::int64_t count = 0;
  float peak = 0;

  void add(const float* samples, std::int64_t size) {
    for (std::int64_t i = 0; i < size; ++i) {
      const float magnitude = std::fabs(samples[i]);
      // Exactly 1.0 still counts as within full scale.
      if (magnitude <= 1.0f) continue;
      ++count;
      if (magnitude > peak) peak = magnitude;
    }
  }
};

struct RenderedAmount {
  std::int64_t frames = 0;
  Overs overs;
};

// Reads until the source gives no more frames and counts what really came, whatever the header
// promised.
RenderedAmount renderInto(SoundFile& output, Source& source, EffectRack& rack, int blockSize) {
  ChannelBuffers buffers(source.format.channels, blockSize);
  Progress progress(source.format.frames);
  RenderedAmount amount;
  std::int64_t got = 0;
  while ((got = source.read(buffers.frames(), blockSize)) > 0) {
    buffers.process(rack, static_cast<int>(got));
    // After processing, so it measures the effect's output; the size is in samples, frames times
    // channels.
    amount.overs.add(buffers.frames(), got * source.format.channels);
    output.write(buffers.frames(), got);
    progress.advance(got);
    amount.frames += got;
  }
  progress.finish();
  output.finish();
  return amount;
}

bool isFloatFormat(int format) {
  const int subtype = format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

void warnOfShortInput(const std::string& input, const Source& source, std::int64_t read) {
  // A header without a usable length leaves -1 here, which is never above the frames read, so it
  // gives no warning.
  if (source.declared <= read) return;
  const double rate = source.format.sampleRate;
  std::fprintf(stderr,
               "morvel-render: warning: %s holds %lld frames (%.2f s) where its header says %lld (%.2f s); "
               "%lld frames (%.2f s) are missing\n",
               input.c_str(), static_cast<long long>(read), double(read) / rate,
               static_cast<long long>(source.declared), double(source.declared) / rate,
               static_cast<long long>(source.declared - read), double(source.declared - read) / rate);
}

void reportOvers(const Overs& overs, const std::string& output, const AudioFormat& format) {
  if (overs.count == 0) return;
  const std::string fate = isFloatFormat(format.format) ? "kept as they are in the float samples of " + output
                                                        : "clipped in " + output;
  // The peak is in decibels against 1.0: a sample of 2.0 gives 20 * log10(2), printed as +6.0.
  std::printf("morvel-render: %lld samples went past full scale (peak %+.1f dBFS), %s\n",
              static_cast<long long>(overs.count), 20.0 * std::log10(double(overs.peak)), fate.c_str());
}

}  // namespace

void configure(EffectRack& rack, const RenderOptions& options) {
  // The program goes first, so that the --set values are applied on top of it.
  if (options.program) rack.selectProgram(*options.program);
  for (const ParameterSetting& setting : options.settings)
    rack.setParameter(rack.findParameter(setting.key), setting.value);
}

std::string render(const RenderOptions& options, const std::string& pluginPath) {
  Source source(options);
  const std::string output = outputPath(options);
  const AudioFormat format = outputFormat(options, source.format);
  // Stands before PendingOutput, so a refused output leaves no temporary file behind.
  refuseToOverwriteInput(options, output);

  EffectRack rack(pluginPath, source.format.channels);
  rack.prepare(static_cast<float>(source.format.sampleRate), options.blockSize);
  configure(rack, options);

  // Lives outside the try block, so the handler below can still ask whether a file was there
  // before.
  PendingOutput pending(output);
  try {
    SoundFile file = SoundFile::createOn(pending.descriptor(), output, format);
    const RenderedAmount amount = renderInto(file, source, rack, options.blockSize);
    pending.commit();
    warnOfShortInput(options.input, source, amount.frames);
    reportOvers(amount.overs, output, format);
  } catch (const RenderError& error) {
    // The added note holds because a RenderError in this block can only come before the rename has
    // taken effect; after commit there is only reporting.
    if (!pending.replacesAFile()) throw;
    throw RenderError(std::string(error.what()) + " (" + output + " is left as it was)");
  }
  return output;
}
