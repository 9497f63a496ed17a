#include "SmallBlockPool.h"

#include <windows.h>

#include <new>

namespace platform {

namespace {

// Blocks are multiples of the granule, carved from chunks in turn, so they keep the alignment the
// heap gives a chunk.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClassCount = kLargestPooledBlock / kGranule;
constexpr std::size_t kChunkSize = 64 * 1024;

struct TFreeBlock {
  TFreeBlock* Next;
};

struct TPool {
  SRWLOCK Lock{};  // SRWLOCK_INIT
  TFreeBlock* FreeBlocks[kClassCount]{};
  // What is left of the newest chunk.
  std::byte* ChunkRest = nullptr;
  std::size_t ChunkRestSize = 0;
};

// Constant-initialised: usable by components made during any module's start-up.
constinit TPool gPool{};

class TPoolLock {
 public:
  TPoolLock() { AcquireSRWLockExclusive(&gPool.Lock); }
  ~TPoolLock() { ReleaseSRWLockExclusive(&gPool.Lock); }
  TPoolLock(const TPoolLock&) = delete;
  TPoolLock& operator=(const TPoolLock&) = delete;
};

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

void Push(std::size_t sizeClass, void* block) {
  auto* free = static_cast<TFreeBlock*>(block);
  free->Next = gPool.FreeBlocks[sizeClass];
  gPool.FreeBlocks[sizeClass] = free;
}

}  // namespace

void* AllocateSmallBlock(std::size_t size) {
  if (size > kLargestPooledBlock) return ::operator new(size);
  const std::size_t sizeClass = ClassOf(size);
  const std::size_t bytes = (sizeClass + 1) * kGranule;
  TPoolLock lock;
  if (TFreeBlock* block = gPool.FreeBlocks[sizeClass]) {
    gPool.FreeBlocks[sizeClass] = block->Next;
    return block;
  }
  if (gPool.ChunkRestSize < bytes) {
    // The new chunk first: when it cannot be had, the old rest stays the rest, not also a free block.
    auto* const chunk = static_cast<std::byte*>(::operator new(kChunkSize));
    // The rest of the old chunk serves its own size class later.
    if (gPool.ChunkRestSize >= kGranule) Push(gPool.ChunkRestSize / kGranule - 1, gPool.ChunkRest);
    gPool.ChunkRest = chunk;
    gPool.ChunkRestSize = kChunkSize;
  }
  void* block = gPool.ChunkRest;
  gPool.ChunkRest += bytes;
  gPool.ChunkRestSize -= bytes;
  return block;
}

void FreeSmallBlock(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (size > kLargestPooledBlock) {
    ::operator delete(block);
    return;
  }
  TPoolLock lock;
  Push(ClassOf(size), block);
}

}  // namespace platform
