// Memory for small objects that are made and freed by the thousand (the components of a form).
#pragma once

#include <cstddef>

namespace platform {

// A freed block is kept by its size class for the next request of that class and never goes back
// to the heap: the pool holds as much as the most blocks ever alive at once. The system heap gives
// the pages of freed memory back at once, so that every later allocation touches fresh pages and
// pays a page fault each; a tree of thousands of items would pay that on every build and free.
// Sizes above kLargestPooledBlock go to the heap. Safe from any thread.
void* AllocateSmallBlock(std::size_t size);
// `size` is the size the block was allocated with.
void FreeSmallBlock(void* block, std::size_t size) noexcept;

inline constexpr std::size_t kLargestPooledBlock = 1024;

}  // namespace platform
