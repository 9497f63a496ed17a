/*
 * Checks that lz77::Compress and lz77::Decompress round-trip varied inputs, that long runs shrink
 * while random bytes grow only a little, and that Decompress returns false for each damaged
 * stream. Decompress is always told the exact output size expected.
 */
#include "platform/Lz77.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Decompresses with the true size as the expected length, and copies the compressed form out
// through packed when it is given.
Bytes RoundTrip(const Bytes& raw, Bytes* packed = nullptr) {
  const Bytes compressed = lz77::Compress(raw.data(), raw.size());
  if (packed != nullptr) *packed = compressed;
  Bytes out;
  EXPECT_TRUE(lz77::Decompress(compressed.data(), compressed.size(), raw.size(), out));
  return out;
}

TEST(Lz77, EveryKindOfInputComesBackUnchanged) {
  std::mt19937 random(7);
  Bytes noise(70000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  // Rows of a picture: each row the previous one with a few bytes changed, as in the logo.
  Bytes rows;
  // The row starts all zero and each of the 93 rows changes one random byte, so nearly every row
  // repeats the one 1208 bytes before it.
  Bytes row(1208);
  for (int y = 0; y < 93; ++y) {
    row[static_cast<std::size_t>(random() % row.size())] = static_cast<std::uint8_t>(random());
    rows.insert(rows.end(), row.begin(), row.end());
  }
  const Bytes cases[] = {{}, Text("a"), Text("abc"), Text("abcd"), Text("abcdabcd"), Bytes(100000, 0xFF),
                         Text("xyzxyzxyzxyzxyzxyzxyzxyzq"), noise, rows};
  for (const Bytes& raw : cases) EXPECT_EQ(RoundTrip(raw), raw) << raw.size();
}

TEST(Lz77, RepeatedDataShrinksAndNoiseGrowsLittle) {
  Bytes packed;
  RoundTrip(Bytes(100000, 0xFF), &packed);
  // 100000 equal bytes must pack into fewer than 16 bytes.
  EXPECT_LT(packed.size(), 16u);
  std::mt19937 random(1);
  Bytes noise(50000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  RoundTrip(noise, &packed);
  // Random data may cost at most 15 bytes beyond its own size.
  EXPECT_LT(packed.size(), noise.size() + 16);
}

TEST(Lz77, DamagedStreamsAreRefused) {
  // 2 = one literal; 1 = a match of 4 bytes; a distance follows.
  struct Case {
    const char* what;
    Bytes stream;
    std::size_t rawSize;
  } cases[] = {
      {"literal run longer than the data", {8, 'a', 'b'}, 4},
      {"literal run of zero bytes", {0, 'a'}, 1},
      {"match before any byte", {1, 1}, 4},
      {"match reaching before the start", {2, 'a', 1, 2}, 5},
      {"match of distance zero", {2, 'a', 1, 0}, 5},
      {"match beyond the stated size", {2, 'a', 1, 1}, 3},
      {"literals beyond the stated size", {4, 'a', 'b'}, 1},
      {"fewer bytes than stated", {2, 'a'}, 2},
      {"number cut short", {0x82}, 1},
      {"match without its distance", {2, 'a', 1}, 5},
      {"number longer than 64 bits", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 1},
  };
  // Each stream breaks one rule: it is cut short, points outside the output written so far, or
  // disagrees with rawSize.
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_FALSE(lz77::Decompress(c.stream.data(), c.stream.size(), c.rawSize, out)) << c.what;
  }
  Bytes out;
  // A length of 4 at distance 1 overlaps the bytes it is producing, so the single literal is
  // repeated.
  const Bytes overlapping = {2, 'a', 1, 1};  // "a" then four more copied from one byte back
  ASSERT_TRUE(lz77::Decompress(overlapping.data(), overlapping.size(), 5, out));
  EXPECT_EQ(out, Text("aaaaa"));
}

}  // namespace
