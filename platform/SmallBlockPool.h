// Memory for small objects that are made and freed by the thousand (the components of a form).
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// A freed block is kept by its size class for the next request of that class and never goes back
// to the heap: the pool holds as much as the most blocks ever alive at once. The heap gives the
// pages of freed memory back to the system (Wine's at once), so that later allocations touch fresh
// pages and pay a page fault for each; a tree of thousands of items would pay that on every build
// and free.
// Sizes above kLargestPooledBlock go to the heap. Safe from any thread.
void* AllocateSmallBlock(std::size_t size);
// `size` is the size the block was allocated with.
void FreeSmallBlock(void* block, std::size_t size) noexcept;

inline constexpr std::size_t kLargestPooledBlock = 1024;

// For the lists of pooled objects (a component's owned components, a layout group's items).
template <class T>
class TSmallBlockAllocator {
 public:
  using value_type = T;
  TSmallBlockAllocator() = default;
  template <class U>
  TSmallBlockAllocator(const TSmallBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateSmallBlock(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { FreeSmallBlock(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const TSmallBlockAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using TSmallBlockVector = std::vector<T, TSmallBlockAllocator<T>>;

}  // namespace platform
