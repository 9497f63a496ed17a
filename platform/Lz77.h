// Byte-oriented LZ77 for data that the build compiles into the executable. The decoder is a
// few dozen instructions; the window's 32-bit logo, made of runs and repeated rows, shrinks
// about thirty-fold.
//
// Stream: a sequence of tokens, each an unsigned LEB128 number T.
//   T even: a literal run of T/2 bytes (at least one) follows.
//   T odd:  a match: (T >> 1) + kMinMatch bytes copied from D bytes back, where the LEB128
//           number D follows (1 <= D <= bytes produced so far). A match may overlap the bytes it
//           produces: D = 1 repeats the last byte.
//
// Portable code: the build-time form converter and the stub share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lz77 {

std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t size);

// Decodes a stream that must produce exactly rawSize bytes and end with its last token. False
// for anything else; every length and distance is checked before a byte is copied.
bool Decompress(const std::uint8_t* data, std::size_t size, std::size_t rawSize, std::vector<std::uint8_t>& out);

}  // namespace lz77
