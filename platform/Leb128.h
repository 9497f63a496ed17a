// Unsigned LEB128 numbers: seven bits a byte, low bits first, the top bit set on every byte but
// the last. The binary form and its compression both count and measure with them.
//
// Portable code: the build-time form converter and the stub share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace leb128 {

inline void Put(std::vector<std::uint8_t>& out, std::uint64_t value) {
  do {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    out.push_back(value != 0 ? (low | 0x80) : low);
  } while (value != 0);
}

// Reads the number at data[pos], moving pos past it; false when the data ends first or the
// number runs past 64 bits.
inline bool Get(const std::uint8_t* data, std::size_t size, std::size_t& pos, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (pos >= size) return false;
    const std::uint8_t byte = data[pos++];
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

}  // namespace leb128
