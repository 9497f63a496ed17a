#include "platform/Controls.h"
#include "platform/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace platform;

namespace {

// While set, the heap refuses the pool a new chunk.
bool gRefuseChunks = false;
constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

// The program's heap, with a seam for running out of memory at the pool's next chunk.
void* operator new(std::size_t size) {
  if (gRefuseChunks && size == kChunkBytes) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

namespace {

// Allocates blocks of one size until the pool needs a chunk it cannot get.
void TakeUntilTheChunkIsRefused(std::size_t size, std::vector<std::pair<void*, std::size_t>>& taken) {
  gRefuseChunks = true;
  try {
    for (;;) taken.emplace_back(AllocateSmallBlock(size), size);
  } catch (const std::bad_alloc&) {
  }
  gRefuseChunks = false;
}

TEST(SmallBlockPool, AFreedBlockServesTheNextRequestOfItsSize) {
  for (std::size_t size : {std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{200}, kLargestPooledBlock}) {
    SCOPED_TRACE(size);
    void* first = AllocateSmallBlock(size);
    FreeSmallBlock(first, size);
    void* second = AllocateSmallBlock(size);
    EXPECT_EQ(second, first);
    FreeSmallBlock(second, size);
  }
}

// Many live blocks of mixed sizes, across several chunks: each is aligned as the heap's, and
// none overlaps another (every byte keeps what its own block wrote).
TEST(SmallBlockPool, LiveBlocksAreAlignedAndApart) {
  struct Block {
    unsigned char* memory;
    std::size_t size;
  };
  std::vector<Block> blocks;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t size = 1 + static_cast<std::size_t>(i * 37) % (kLargestPooledBlock + 200);
    auto* memory = static_cast<unsigned char*>(AllocateSmallBlock(size));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % MEMORY_ALLOCATION_ALIGNMENT, 0u) << size;
    std::memset(memory, i & 0xFF, size);
    blocks.push_back({memory, size});
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    for (std::size_t b = 0; b < block.size; ++b) ASSERT_EQ(block.memory[b], i & 0xFF) << "block " << i << " byte " << b;
  }
  for (const Block& block : blocks) FreeSmallBlock(block.memory, block.size);
}

// A request that fails for want of a new chunk leaves the pool as it was: the rest of the old
// chunk is not also handed out a second time.
TEST(SmallBlockPool, ARefusedChunkLeavesNoBlockHandedOutTwice) {
  std::vector<std::pair<void*, std::size_t>> taken;
  taken.reserve(1 << 14);  // it must not ask the heap for 64 KiB itself while chunks are refused
  // Empty the free lists of both sizes and the chunk's rest, then start a chunk with one block of
  // each size and fill it up to 1008 bytes.
  TakeUntilTheChunkIsRefused(kLargestPooledBlock, taken);
  TakeUntilTheChunkIsRefused(16, taken);
  taken.emplace_back(AllocateSmallBlock(kLargestPooledBlock), kLargestPooledBlock);
  taken.emplace_back(AllocateSmallBlock(16), 16);
  TakeUntilTheChunkIsRefused(kLargestPooledBlock, taken);
  // The rest of 1008 bytes serves the next small block; its own size class must not get it too.
  void* const small = AllocateSmallBlock(16);
  void* const rest = AllocateSmallBlock(1008);
  EXPECT_NE(rest, small);
  FreeSmallBlock(rest, 1008);
  FreeSmallBlock(small, 16);
  for (const auto& [block, size] : taken) FreeSmallBlock(block, size);
}

// What the pool is for: a freed component's memory is what the next one of its class gets, so a
// form made again touches no fresh memory.
TEST(SmallBlockPool, ComponentsReuseTheMemoryOfFreedOnes) {
  TComponent* owner = Create<TComponent>(nullptr);
  TControl* control = Create<TControl>(owner);
  void* const memory = control;
  Free(control);
  EXPECT_EQ(static_cast<void*>(Create<TControl>(owner)), memory);
  Free(owner);
}

}  // namespace
