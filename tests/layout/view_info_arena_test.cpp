// The arena the view infos are made in: a rewound arena gives the same tree the same memory, so
// a calculation that creates the view infos again allocates nothing.
#include "layout/kwLayoutViewInfoArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace layouttest {
namespace {

using layout::TkwLayoutViewInfoArena;
using layout::TkwLayoutViewInfoPtr;

// Polymorphic like a view info; the tag shows that nothing else wrote over it. Aligned more
// strictly than the heap aligns the arena's blocks.
struct alignas(64) Node {
  explicit Node(int* tag) : Tag(tag) {}
  virtual ~Node() = default;
  int* Tag;
  char Payload[40]{};
};

struct Small {
  char Byte = 0;
};

// A tree's worth of view infos of mixed sizes with their child lists, as a calculation makes them.
std::vector<void*> MakeTree(TkwLayoutViewInfoArena& arena, int* tag, std::vector<TkwLayoutViewInfoPtr<Node>>& nodes,
                            std::vector<TkwLayoutViewInfoPtr<Small>>& smalls) {
  std::vector<void*> addresses;
  for (int i = 0; i < 3000; ++i) {
    nodes.push_back(arena.Make<Node>(tag));
    smalls.push_back(arena.Make<Small>());
    addresses.push_back(nodes.back().get());
    addresses.push_back(smalls.back().get());
  }
  return addresses;
}

TEST(ViewInfoArenaTest, ARewoundArenaGivesTheSameObjectsTheSameMemory) {
  TkwLayoutViewInfoArena arena;
  int tag = 0;
  std::vector<TkwLayoutViewInfoPtr<Node>> nodes;
  std::vector<TkwLayoutViewInfoPtr<Small>> smalls;
  const std::vector<void*> first = MakeTree(arena, &tag, nodes, smalls);
  for (void* address : first) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(address) % alignof(Small), 0u);
  for (const auto& node : nodes) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node.get()) % alignof(Node), 0u);
  nodes.clear();
  smalls.clear();

  arena.Rewind();
  EXPECT_EQ(MakeTree(arena, &tag, nodes, smalls), first);
}

// A child list longer than a block gets memory of its own; the objects around it keep theirs.
TEST(ViewInfoArenaTest, AListLargerThanABlockDoesNotOverlapItsNeighbours) {
  TkwLayoutViewInfoArena arena;
  int tag = 0;
  auto before = arena.Make<Node>(&tag);
  std::vector<std::uintptr_t, layout::TkwLayoutViewInfoAllocator<std::uintptr_t>> list(
      (layout::TkwLayoutViewInfoAllocator<std::uintptr_t>(arena)));
  list.assign(100000, ~std::uintptr_t{0});
  auto after = arena.Make<Node>(&tag);
  const auto* begin = reinterpret_cast<const char*>(list.data());
  const auto* end = reinterpret_cast<const char*>(list.data() + list.size());
  for (const Node* node : {before.get(), after.get()}) {
    const auto* p = reinterpret_cast<const char*>(node);
    EXPECT_TRUE(p + sizeof(Node) <= begin || p >= end);
    EXPECT_EQ(node->Tag, &tag);
  }
}

}  // namespace
}  // namespace layouttest
