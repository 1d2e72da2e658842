// Deflate with LZ77 matches found through hash chains, coded in one block
// with the fixed Huffman codes. The panel's pictures are mostly long runs
// and repeated rows, which the matches take; a block's own code tables would
// save only about a tenth more.
#include "gui/platform/deflate.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr int kHashBits = 15;
// How many earlier places with the same three bytes are tried: enough for
// the pictures' runs, and the same on every machine.
constexpr int kMaxChain = 128;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

constexpr std::uint16_t kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                           33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class BitWriter {
 public:
  explicit BitWriter(std::vector<unsigned char>& out) : out(out) {}
  // Plain values go least significant bit first.
  void put(std::uint32_t bits, int count) {
    buffer |= bits << used;
    used += count;
    while (used >= 8) {
      out.push_back(static_cast<unsigned char>(buffer));
      buffer >>= 8;
      used -= 8;
    }
  }
  // Huffman codes go most significant bit first.
  void putCode(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    put(reversed, length);
  }
  void flush() {
    if (used > 0) out.push_back(static_cast<unsigned char>(buffer));
    buffer = 0;
    used = 0;
  }

 private:
  std::vector<unsigned char>& out;
  std::uint32_t buffer = 0;
  int used = 0;
};

// The fixed literal/length code.
void putSymbol(BitWriter& bits, unsigned symbol) {
  if (symbol < 144)
    bits.putCode(0x30 + symbol, 8);
  else if (symbol < 256)
    bits.putCode(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    bits.putCode(symbol - 256, 7);
  else
    bits.putCode(0xC0 + symbol - 280, 8);
}

template <typename T, std::size_t N>
unsigned codeOf(const T (&bases)[N], std::size_t value) {
  unsigned code = N - 1;
  while (bases[code] > value) --code;
  return code;
}

void putMatch(BitWriter& bits, std::size_t length, std::size_t distance) {
  const unsigned l = codeOf(kLengthBase, length);
  putSymbol(bits, 257 + l);
  bits.put(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  const unsigned d = codeOf(kDistanceBase, distance);
  bits.putCode(d, 5);
  bits.put(static_cast<std::uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

class MatchFinder {
 public:
  explicit MatchFinder(const std::vector<unsigned char>& data)
      : data(data), head(std::size_t{1} << kHashBits, kNone), previous(kWindow, kNone) {}

  // Remembers that the three bytes at position start a string.
  void insert(std::size_t position) {
    if (position + kMinMatch > data.size()) return;
    const std::uint32_t h = hashAt(position);
    previous[position % kWindow] = head[h];
    head[h] = static_cast<std::uint32_t>(position);
  }

  // The longest earlier match for position (the nearest of equal length);
  // a length below kMinMatch when there is none.
  std::size_t longest(std::size_t position, std::size_t& distance) const {
    if (position + kMinMatch > data.size()) return 0;
    const std::size_t limit = data.size() - position < kMaxMatch ? data.size() - position : kMaxMatch;
    std::size_t best = 0;
    std::uint32_t candidate = head[hashAt(position)];
    for (int tries = 0; candidate != kNone && tries < kMaxChain && best < limit; ++tries) {
      if (position - candidate > kWindow - 1) break;  // older entries lie further still
      std::size_t length = 0;
      while (length < limit && data[candidate + length] == data[position + length]) ++length;
      if (length > best) {
        best = length;
        distance = position - candidate;
      }
      candidate = previous[candidate % kWindow];
    }
    return best;
  }

 private:
  std::uint32_t hashAt(std::size_t p) const {
    const std::uint32_t v = data[p] | (std::uint32_t{data[p + 1]} << 8) | (std::uint32_t{data[p + 2]} << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  const std::vector<unsigned char>& data;
  std::vector<std::uint32_t> head;
  std::vector<std::uint32_t> previous;
};

void deflate(const std::vector<unsigned char>& data, BitWriter& bits) {
  bits.put(1, 1);  // the last block
  bits.put(1, 2);  // fixed codes
  MatchFinder matches(data);
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t distance = 0;
    const std::size_t length = matches.longest(at, distance);
    if (length >= kMinMatch) {
      putMatch(bits, length, distance);
      for (std::size_t end = at + length; at < end; ++at) matches.insert(at);
    } else {
      putSymbol(bits, data[at]);
      matches.insert(at++);
    }
  }
  putSymbol(bits, 256);
  bits.flush();
}

std::uint32_t adler32(const std::vector<unsigned char>& data) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

}  // namespace

std::vector<unsigned char> zlibCompress(const std::vector<unsigned char>& data) {
  std::vector<unsigned char> out{0x78, 0x01};  // deflate, 32 KB window
  BitWriter bits(out);
  deflate(data, bits);
  const std::uint32_t check = adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(check >> shift));
  return out;
}
