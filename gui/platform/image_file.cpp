// The frame's pixels as a BMP or a PNG file.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gui/cdrawcontext.h"
#include "gui/platform/deflate.h"
#include "gui/platform/headless.h"

namespace {

// Encodes a frame's pixels as a whole picture file in memory, then writes that to disk in one go.
// The name's ending picks the encoder. BMP stores its numbers low byte first, so its encoder uses
// the little-endian helpers; PNG stores them high byte first, inside chunks that each carry a
// checksum.
void put16(std::vector<unsigned char>& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void put32BigEndian(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

std::vector<unsigned char> encodeBmp(const CPixelBuffer& pixels) {
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15, and (15 + 3) & ~3 gives
  // 16, so one zero byte follows the pixels.
  const std::uint32_t stride = (static_cast<std::uint32_t>(pixels.width) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(pixels.height);
  std::vector<unsigned char> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, 54 + imageSize);
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(pixels.width));
  put32(out, static_cast<std::uint32_t>(pixels.height));
  put16(out, 1);
  put16(out, 24);
  for (std::uint32_t field : {0u, imageSize, 2835u, 2835u, 0u, 0u}) put32(out, field);
  // A positive height in the header means the bottom row comes first. Taking the low byte of
  // 0x00RRGGBB first gives the blue, green, red order of a BMP.
  for (CCoord y = pixels.height - 1; y >= 0; --y) {
    for (CCoord x = 0; x < pixels.width; ++x) {
      const std::uint32_t p = pixels.at(x, y);
      out.push_back(static_cast<unsigned char>(p));
      out.push_back(static_cast<unsigned char>(p >> 8));
      out.push_back(static_cast<unsigned char>(p >> 16));
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(pixels.width) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Zero minus the low bit is a mask of all ones or all zeros, so the polynomial is applied just
    // when a one bit is shifted out.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The length counts the data alone, but the checksum covers type and data, so the two are joined
// first. Empty data still gives a complete chunk.
void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::vector<unsigned char> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put32BigEndian(out, crc32(typed.data(), typed.size()));
}

std::vector<unsigned char> encodePng(const CPixelBuffer& pixels) {
  std::vector<unsigned char> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  put32BigEndian(header, static_cast<std::uint32_t>(pixels.width));
  put32BigEndian(header, static_cast<std::uint32_t>(pixels.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  putChunk(out, "IHDR", header);
  std::vector<unsigned char> raw;
  for (CCoord y = 0; y < pixels.height; ++y) {
    raw.push_back(0);  // no filter: the panel's flat runs and repeated rows compress best as they are
    for (CCoord x = 0; x < pixels.width; ++x) {
      const std::uint32_t p = pixels.at(x, y);
      raw.insert(raw.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                             static_cast<unsigned char>(p)});
    }
  }
  putChunk(out, "IDAT", zlibCompress(raw));
  putChunk(out, "IEND", {});
  return out;
}

// The size test comes first because the subtraction would wrap for a text shorter than the tail.
// Case counts: a name ending in .PNG gets a BMP.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool writeImageFile(const CPixelBuffer& pixels, const std::string& path) {
  const std::vector<unsigned char> bytes = endsWith(path, ".png") ? encodePng(pixels) : encodeBmp(pixels);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that it runs even after a short write; its flush can fail too, and that
  // also counts as a failure.
  return std::fclose(file) == 0 && written;
}
