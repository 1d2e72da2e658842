/*
 * Chooses container and sample format for the output. formatForOutput looks the extension up in
 * kContainers, and subtypeFor then asks libsndfile which sample format that container takes at the
 * input's channel count and rate. An extension that is unknown, or that this libsndfile cannot
 * write at all, is a UsageError; a container that only refuses these channels or this rate is a
 * RenderError.
 */
#include "tools/render/output_format.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tools/render/effect_rack.h"
#include "tools/render/options.h"

namespace {

struct Container {
  std::string_view extension;
  int format;
};

constexpr Container kContainers[] = {
    {".wav", SF_FORMAT_WAV}, {".flac", SF_FORMAT_FLAC}, {".aif", SF_FORMAT_AIFF},
    {".aiff", SF_FORMAT_AIFF}, {".ogg", SF_FORMAT_OGG},
};

// Tried in order after the input's own when a container refuses it.
constexpr int kFallbackSubtypes[] = {SF_FORMAT_PCM_24, SF_FORMAT_PCM_16, SF_FORMAT_VORBIS};

// Asks libsndfile about the combination without opening a file.
bool writable(int format, int channels, int sampleRate) {
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  return sf_format_check(&info) != 0;
}

// The input's own sample format comes first, then the fallbacks in order. Float samples going to
// FLAC, which holds only integers, become 24-bit PCM; Ogg refuses both PCM entries and ends at
// Vorbis.
std::optional<int> subtypeFor(int container, const AudioFormat& input) {
  const int own = input.format & SF_FORMAT_SUBMASK;
  if (writable(container | own, input.channels, input.sampleRate)) return own;
  for (const int subtype : kFallbackSubtypes)
    if (writable(container | subtype, input.channels, input.sampleRate)) return subtype;
  return std::nullopt;
}

// Probes with plain mono at 44100 Hz, so a refusal points to the container itself and not to an
// unusual channel count or rate.
bool available(const Container& container) {
  return subtypeFor(container.format, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, -1}).has_value();
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

UsageError unknownExtension(const std::string& path, const std::string& extension) {
  std::string known;
  for (const Container& container : kContainers)
    if (available(container)) known += (known.empty() ? "" : ", ") + std::string(container.extension);
  return UsageError("-o " + path + ": unknown extension '" + extension + "' (" + known +
                    ", or none for the input's format)");
}

}  // namespace

AudioFormat formatForOutput(const std::string& path, const AudioFormat& input) {
  const std::string extension = lowerCase(std::filesystem::path(path).extension().string());
  if (extension.empty()) return input;
  const auto named = std::find_if(std::begin(kContainers), std::end(kContainers),
                                  [&](const Container& c) { return c.extension == extension; });
  if (named == std::end(kContainers)) throw unknownExtension(path, extension);
  AudioFormat output = input;
  // Same container: the format passes through whole, with any bits outside the type and sample
  // format masks.
  if ((input.format & SF_FORMAT_TYPEMASK) == named->format) return output;
  const auto subtype = subtypeFor(named->format, input);
  if (!subtype) {
    if (!available(*named)) throw unknownExtension(path, extension);
    throw RenderError("cannot write " + path + ": " + extension.substr(1) + " does not take " +
                      std::to_string(input.channels) + " channels at " + std::to_string(input.sampleRate) + " Hz");
  }
  // Built anew from container and sample format, so a byte order flag of the input does not carry
  // over.
  output.format = named->format | *subtype;
  return output;
}
