#include "platform/Controls.h"
#include "platform/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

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
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignof(std::max_align_t), 0u) << size;
    std::memset(memory, i & 0xFF, size);
    blocks.push_back({memory, size});
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    for (std::size_t b = 0; b < block.size; ++b) ASSERT_EQ(block.memory[b], i & 0xFF) << "block " << i << " byte " << b;
  }
  for (const Block& block : blocks) FreeSmallBlock(block.memory, block.size);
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
