/*
 * Reads a frame count straight from the chunk headers of a RIFF or FORM file, without decoding
 * audio. framesTheHeaderDeclares takes the byte order from the first four bytes, then hands the
 * open reader, placed just after the form type, to waveFrames or aiffFrames. Both walk the chunks
 * in file order through that one stream, so each read moves the point where the next one starts. A
 * file that ends too early yields no value, not an error.
 */
#include "tools/render/header_length.h"

#include <array>
#include <fstream>
#include <string_view>

namespace {

using Bytes = std::array<unsigned char, 4>;

struct ChunkReader {
  std::ifstream in;
  bool bigEndian;

  std::optional<std::uint32_t> word() {
    Bytes b{};
    if (!in.read(reinterpret_cast<char*>(b.data()), 4)) return std::nullopt;
    return bigEndian ? std::uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]
                     : std::uint32_t(b[3]) << 24 | b[2] << 16 | b[1] << 8 | b[0];
  }
  std::optional<std::uint16_t> half() {
    unsigned char b[2] = {};
    if (!in.read(reinterpret_cast<char*>(b), 2)) return std::nullopt;
    return static_cast<std::uint16_t>(bigEndian ? b[0] << 8 | b[1] : b[1] << 8 | b[0]);
  }
  std::string tag() {
    char text[4] = {};
    in.read(text, 4);
    return in ? std::string(text, 4) : std::string();
  }
  // Past a chunk's data, which is padded to an even length.
  void skip(std::streamoff from, std::uint32_t size) { in.seekg(from + size + (size & 1)); }
};

// The count is derived: data bytes divided by the bytes of one frame, so 4000 bytes at a block
// align of 4 give 1000. The fmt chunk has to come before data, or there is nothing to divide by.
std::optional<std::int64_t> waveFrames(ChunkReader& reader) {
  std::optional<std::uint16_t> blockAlign;
  for (std::string id = reader.tag(); !id.empty(); id = reader.tag()) {
    const auto size = reader.word();
    if (!size) return std::nullopt;
    const std::streamoff start = reader.in.tellg();
    if (id == "fmt ") {
      // Block align follows the format tag (2 bytes), channels (2), sample rate (4) and byte rate
      // (4), hence 12.
      reader.in.seekg(start + 12);
      blockAlign = reader.half();
    } else if (id == "data") {
      // 0 and all ones are what a writer leaves when it never knew the length.
      if (!blockAlign || *blockAlign == 0 || *size == 0 || *size == 0xFFFFFFFFu) return std::nullopt;
      return *size / *blockAlign;
    }
    reader.skip(start, *size);
  }
  return std::nullopt;
}

std::optional<std::int64_t> aiffFrames(ChunkReader& reader) {
  for (std::string id = reader.tag(); !id.empty(); id = reader.tag()) {
    const auto size = reader.word();
    if (!size) return std::nullopt;
    const std::streamoff start = reader.in.tellg();
    if (id == "COMM") {
      reader.half();  // channels
      const auto frames = reader.word();
      return frames ? std::optional<std::int64_t>(*frames) : std::nullopt;
    }
    // Measured from the chunk's start, so it does not matter how much of the chunk was read.
    reader.skip(start, *size);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> framesTheHeaderDeclares(const std::string& path) {
  ChunkReader reader{std::ifstream(path, std::ios::binary), false};
  const std::string riff = reader.tag();
  if (riff != "RIFF" && riff != "FORM") return std::nullopt;
  // Must be set before the first word(): RIFF numbers are little-endian, FORM numbers big-endian.
  reader.bigEndian = riff == "FORM";
  reader.word();  // the file's length, as untrustworthy as the rest
  const std::string kind = reader.tag();
  if (riff == "RIFF" && kind == "WAVE") return waveFrames(reader);
  if (riff == "FORM" && (kind == "AIFF" || kind == "AIFC")) return aiffFrames(reader);
  return std::nullopt;
}
