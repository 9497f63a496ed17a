// Compaction of a linked 32-bit image's .eh_frame (see ehcompact.cpp).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ehcompact {

class EhFrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// data: the unwind entries from their first byte up to (not including) the zero-length entry
// that ends them; address: where data[0] lies in memory. Returns the same unwind information
// laid out from the same address, followed by the ending zero-length entry: each distinct
// CIE once (after its pointers are resolved), then every FDE whose start address is not zero
// (a zero start is code the linker discarded), each pointing at its CIE and re-encoded for
// its new place. Throws EhFrameError for anything it does not know how to move: 64-bit
// lengths, pointer encodings other than absolute or PC-relative 4-byte values, CIE versions
// other than 1 and 3. Checks its result by reading both back and comparing what they say.
std::vector<std::uint8_t> Compact(const std::vector<std::uint8_t>& data, std::uint32_t address);

}  // namespace ehcompact
