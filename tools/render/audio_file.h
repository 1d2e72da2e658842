// Audio files through libsndfile: reading any format it knows, writing the
// format asked for.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

struct AudioFormat {
  int format = 0;  // libsndfile's container and sample format bits
  int channels = 0;
  int sampleRate = 0;
  std::int64_t frames = -1;  // -1 when unknown
};

class SoundFile {
 public:
  static SoundFile openForReading(const std::string& path);
  // Writes into an open file descriptor, which stays the caller's; name is
  // the file as messages call it.
  static SoundFile createOn(int descriptor, const std::string& name, const AudioFormat& format);

  SoundFile(SoundFile&& other) noexcept;
  SoundFile& operator=(SoundFile&&) = delete;
  ~SoundFile();

  const AudioFormat& format() const { return audioFormat; }
  // The frames the file's header claims, which may be more than it holds.
  std::int64_t declaredFrames() const { return claimed; }
  // Interleaved frames; fewer than asked only at the end of the file.
  std::int64_t read(float* interleaved, std::int64_t frames);
  void write(const float* interleaved, std::int64_t frames);
  // Flushes and closes; reports a failure to finish the file.
  void finish();

 private:
  SoundFile(SNDFILE* file, std::string path, const AudioFormat& format)
      : file(file), path(std::move(path)), audioFormat(format), claimed(format.frames) {}

  SNDFILE* file;
  std::string path;
  AudioFormat audioFormat;
  std::int64_t claimed;
};

// The demo's format: 24-bit PCM in a WAV file.
AudioFormat demoFormat(int sampleRate);
