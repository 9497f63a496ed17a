// The memory of one container's view infos. A calculation that creates the view infos again
// rewinds it and builds them in the same blocks: once the arena has grown to the tree's size a
// full calculation asks the heap for nothing, and the view infos lie together in creation
// order, the order the calculation walks them.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace layout {

// View infos hold nothing but bounds, sizes, pointers, and lists and view infos made in the same
// arena, so their lives end all at once, when the arena is rewound or freed; none is destroyed
// one by one (a tree of 10,000 items would walk 20,000 objects long out of the cache to do
// nothing). A view info must therefore own nothing outside its arena.
struct TkwLayoutViewInfoRelease {
  template <class T>
  void operator()(T*) const {}
};

template <class T>
using TkwLayoutViewInfoPtr = std::unique_ptr<T, TkwLayoutViewInfoRelease>;

class TkwLayoutViewInfoArena {
 public:
  TkwLayoutViewInfoArena() = default;
  ~TkwLayoutViewInfoArena();
  TkwLayoutViewInfoArena(const TkwLayoutViewInfoArena&) = delete;
  TkwLayoutViewInfoArena& operator=(const TkwLayoutViewInfoArena&) = delete;

  template <class T, class... Args>
  TkwLayoutViewInfoPtr<T> Make(Args&&... args) {
    return TkwLayoutViewInfoPtr<T>(new (Allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...));
  }
  // Memory comes back all at once, by Rewind.
  void* Allocate(std::size_t bytes, std::size_t alignment);
  // Ends the lives of the objects made since the last rewind; the blocks stay.
  void Rewind();

 private:
  struct TBlock {
    std::unique_ptr<std::byte[]> Memory;
    std::size_t Size;
  };

  std::vector<TBlock> FBlocks;
  std::size_t FBlock = 0;
  std::size_t FUsed = 0;
};

// Lists of view infos (a group's children) in the arena.
template <class T>
class TkwLayoutViewInfoAllocator {
 public:
  using value_type = T;
  explicit TkwLayoutViewInfoAllocator(TkwLayoutViewInfoArena& arena) : FArena(&arena) {}
  template <class U>
  TkwLayoutViewInfoAllocator(const TkwLayoutViewInfoAllocator<U>& other) : FArena(other.Arena()) {}
  T* allocate(std::size_t n) { return static_cast<T*>(FArena->Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T*, std::size_t) {}
  TkwLayoutViewInfoArena* Arena() const { return FArena; }
  template <class U>
  bool operator==(const TkwLayoutViewInfoAllocator<U>& other) const {
    return FArena == other.Arena();
  }

 private:
  TkwLayoutViewInfoArena* FArena;
};

template <class T>
using TkwLayoutViewInfoList = std::vector<TkwLayoutViewInfoPtr<T>, TkwLayoutViewInfoAllocator<TkwLayoutViewInfoPtr<T>>>;

}  // namespace layout
