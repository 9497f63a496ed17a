/*
 * Compresses with a greedy hash-chain search: at each position the longest earlier match of at
 * least kMinMatch bytes is taken, otherwise the byte joins a pending literal run that is written
 * out when a match starts or the data ends. Decompress reads the same tokens back, checking each
 * against the input left and the output still due before copying.
 */
#include "platform/Lz77.h"

#include "platform/Leb128.h"

#include <algorithm>

namespace lz77 {
namespace {

constexpr std::size_t kMinMatch = 4;
// Compression runs at build time: a deep search costs nothing the user waits for.
constexpr int kMaxChain = 256;
constexpr int kHashBits = 16;

std::uint32_t Hash(const std::uint8_t* p) {
  // Reads four bytes little-endian and keeps the top kHashBits bits of the product as the bucket
  // index.
  const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  // head holds the latest position per bucket and previous links each position to the one before
  // it in the same bucket; -1 ends a chain.
  std::vector<std::int64_t> head(std::size_t{1} << kHashBits, -1);
  std::vector<std::int64_t> previous(size, -1);
  const auto insert = [&](std::size_t pos) {
    // The last kMinMatch - 1 positions cannot be hashed, so they stay off every chain.
    if (pos + kMinMatch > size) return;
    const std::uint32_t h = Hash(data + pos);
    previous[pos] = head[h];
    head[h] = static_cast<std::int64_t>(pos);
  };
  const auto flushLiterals = [&](std::size_t from, std::size_t to) {
    if (to == from) return;
    leb128::Put(out, static_cast<std::uint64_t>(to - from) << 1);
    out.insert(out.end(), data + from, data + to);
  };

  std::size_t literalStart = 0;
  std::size_t pos = 0;
  while (pos < size) {
    std::size_t bestLength = 0;
    std::size_t bestDistance = 0;
    if (pos + kMinMatch <= size) {
      std::int64_t candidate = head[Hash(data + pos)];
      for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
        const auto from = static_cast<std::size_t>(candidate);
        std::size_t length = 0;
        while (pos + length < size && data[from + length] == data[pos + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestDistance = pos - from;
        }
        candidate = previous[from];
      }
    }
    if (bestLength >= kMinMatch) {
      flushLiterals(literalStart, pos);
      // That example gives literal token 2 with one 'a', then token (9 - 4) << 1 | 1 = 11 and
      // distance 1.
      leb128::Put(out, (static_cast<std::uint64_t>(bestLength - kMinMatch) << 1) | 1);
      leb128::Put(out, bestDistance);
      // Every position covered by the match is chained, so later matches can start inside it.
      for (const std::size_t end = pos + bestLength; pos < end; ++pos) insert(pos);
      literalStart = pos;
    } else {
      insert(pos);
      ++pos;
    }
  }
  flushLiterals(literalStart, size);
  return out;
}

bool Decompress(const std::uint8_t* data, std::size_t size, std::size_t rawSize, std::vector<std::uint8_t>& out) {
  out.clear();
  out.reserve(rawSize);
  std::size_t pos = 0;
  while (pos < size) {
    std::uint64_t token = 0;
    if (!leb128::Get(data, size, pos, token)) return false;
    const std::uint64_t room = rawSize - out.size();
    if (!(token & 1)) {
      const std::uint64_t length = token >> 1;
      // A zero-length run or one longer than the input or output left is rejected.
      if (length == 0 || length > room || length > size - pos) return false;
      out.insert(out.end(), data + pos, data + pos + length);
      pos += static_cast<std::size_t>(length);
    } else {
      const std::uint64_t length = (token >> 1) + kMinMatch;
      std::uint64_t distance = 0;
      if (!leb128::Get(data, size, pos, distance)) return false;
      if (length > room || distance == 0 || distance > out.size()) return false;
      // Byte by byte: an overlapping match reads what it has just written.
      std::size_t from = out.size() - static_cast<std::size_t>(distance);
      for (std::uint64_t n = 0; n < length; ++n) out.push_back(out[from++]);
    }
  }
  // A stream that ends before producing rawSize bytes fails here.
  return out.size() == rawSize;
}

}  // namespace lz77
