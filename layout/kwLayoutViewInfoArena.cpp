#include "layout/kwLayoutViewInfoArena.h"

#include <algorithm>
#include <cstdint>

namespace layout {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// Blocks of the arenas that were freed, for the next arena. Returned to the heap, a block this
// large goes back to the system, and the next one costs fresh pages; the layout would pay that
// for every container made and freed. So the blocks stay with the process, as many as the
// largest trees ever held at once.
std::vector<std::unique_ptr<std::byte[]>>& SpareBlocks() {
  static std::vector<std::unique_ptr<std::byte[]>> blocks;
  return blocks;
}

// The offset from `used` on at which an object of `alignment` may start: the address, not the
// offset, is what must be aligned.
std::size_t AlignedOffset(const std::byte* block, std::size_t used, std::size_t alignment) {
  const auto address = reinterpret_cast<std::uintptr_t>(block) + used;
  return used + (alignment - address % alignment) % alignment;
}

}  // namespace

TkwLayoutViewInfoArena::~TkwLayoutViewInfoArena() {
  auto& spare = SpareBlocks();
  for (TBlock& block : FBlocks)
    if (block.Size == kBlockSize) spare.push_back(std::move(block.Memory));
}

void TkwLayoutViewInfoArena::Rewind() {
  FBlock = 0;
  FUsed = 0;
}

// The same tree asks for the same sizes in the same order each time: it fills the same blocks.
void* TkwLayoutViewInfoArena::Allocate(std::size_t bytes, std::size_t alignment) {
  for (; FBlock < FBlocks.size(); ++FBlock, FUsed = 0) {
    TBlock& block = FBlocks[FBlock];
    const std::size_t start = AlignedOffset(block.Memory.get(), FUsed, alignment);
    if (start + bytes <= block.Size) {
      FUsed = start + bytes;
      return block.Memory.get() + start;
    }
  }
  // A larger request (the child list of a group with thousands of children) gets a block of its
  // own size. The heap aligns a block as it aligns its own allocations (8 bytes on 32-bit
  // Windows), so there is room to align the first object.
  const std::size_t needed = bytes + alignment - 1;
  auto& spare = SpareBlocks();
  if (needed <= kBlockSize && !spare.empty()) {
    FBlocks.push_back({std::move(spare.back()), kBlockSize});
    spare.pop_back();
  } else {
    const std::size_t size = std::max(kBlockSize, needed);
    FBlocks.push_back({std::make_unique_for_overwrite<std::byte[]>(size), size});
  }
  FBlock = FBlocks.size() - 1;
  std::byte* const memory = FBlocks.back().Memory.get();
  const std::size_t start = AlignedOffset(memory, 0, alignment);
  FUsed = start + bytes;
  return memory + start;
}

}  // namespace layout
