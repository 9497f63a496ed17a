#include "layout/kwLayoutViewInfoArena.h"

#include <algorithm>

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
    const std::size_t start = (FUsed + alignment - 1) / alignment * alignment;
    if (start + bytes <= block.Size) {
      FUsed = start + bytes;
      return block.Memory.get() + start;
    }
  }
  // Blocks are aligned for every view info; a larger request (the child list of a group with
  // thousands of children) gets a block of its own size.
  auto& spare = SpareBlocks();
  if (bytes <= kBlockSize && !spare.empty()) {
    FBlocks.push_back({std::move(spare.back()), kBlockSize});
    spare.pop_back();
  } else {
    const std::size_t size = std::max(kBlockSize, bytes);
    FBlocks.push_back({std::make_unique_for_overwrite<std::byte[]>(size), size});
  }
  FBlock = FBlocks.size() - 1;
  FUsed = bytes;
  return FBlocks.back().Memory.get();
}

}  // namespace layout
