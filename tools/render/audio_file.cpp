/*
 * Wraps a libsndfile handle for reading or writing float frames, turning library failures into
 * RenderError. The two factory functions open the handle and the SoundFile owns it from then on. A
 * writer should call finish, because the destructor also closes the file but drops the result.
 */
#include "tools/render/audio_file.h"

#include <utility>

#include "tools/render/effect_rack.h"
#include "tools/render/header_length.h"

namespace {

// With a null handle libsndfile reports the last failed open, which is what the two factory
// functions need.
std::string lastError(SNDFILE* file) { return sf_strerror(file); }

bool isIntegerSubtype(int format) {
  const int subtype = format & SF_FORMAT_SUBMASK;
  return subtype != SF_FORMAT_FLOAT && subtype != SF_FORMAT_DOUBLE;
}

}  // namespace

SoundFile SoundFile::openForReading(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) throw RenderError("cannot read " + path + ": " + lastError(nullptr));
  // libsndfile gives SF_COUNT_MAX when it cannot tell the length; it becomes -1 here, so any
  // length the header declares is larger and is taken as the claim.
  const std::int64_t frames = info.frames == SF_COUNT_MAX ? -1 : info.frames;
  SoundFile opened(file, path, {info.format, info.channels, info.samplerate, frames});
  if (const auto declared = framesTheHeaderDeclares(path); declared && *declared > frames)
    opened.claimed = *declared;
  return opened;
}

SoundFile SoundFile::createOn(int descriptor, const std::string& name, const AudioFormat& format) {
  SF_INFO info{};
  info.format = format.format;
  info.channels = format.channels;
  info.samplerate = format.sampleRate;
  if (!sf_format_check(&info)) throw RenderError("libsndfile cannot write this format to " + name);
  // SF_FALSE keeps sf_close from closing the caller's descriptor.
  SNDFILE* file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
  if (!file) throw RenderError("cannot write " + name + ": " + lastError(nullptr));
  // The wet signal may go a little past full scale: clip it rather than let
  // an integer format wrap round.
  if (isIntegerSubtype(format.format)) sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return SoundFile(file, name, format);
}

// The source is left with a null handle, so only one of the two objects closes the file.
SoundFile::SoundFile(SoundFile&& other) noexcept
    : file(std::exchange(other.file, nullptr)),
      path(std::move(other.path)),
      audioFormat(other.audioFormat),
      claimed(other.claimed) {}

SoundFile::~SoundFile() {
  if (file) sf_close(file);
}

std::int64_t SoundFile::read(float* interleaved, std::int64_t frames) {
  const sf_count_t got = sf_readf_float(file, interleaved, frames);
  // A short count alone means the end of the file; only with an error set is it a failure.
  if (got < frames && sf_error(file) != SF_ERR_NO_ERROR)
    throw RenderError("cannot read " + path + ": " + lastError(file));
  return got;
}

void SoundFile::write(const float* interleaved, std::int64_t frames) {
  if (sf_writef_float(file, interleaved, frames) != frames)
    throw RenderError("cannot write " + path + ": " + lastError(file));
}

void SoundFile::finish() {
  // The handle is cleared first, so the destructor cannot close it again if this throws, and a
  // second call does nothing.
  SNDFILE* closing = std::exchange(file, nullptr);
  if (closing && sf_close(closing) != 0) throw RenderError("cannot finish " + path);
}

AudioFormat demoFormat(int sampleRate) { return {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, sampleRate, -1}; }
