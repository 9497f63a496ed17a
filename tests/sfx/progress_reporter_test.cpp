#include "sfx/ProgressReporter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::uint64_t gNow = 0;
std::uint64_t FakeClock() { return gNow; }

struct Post {
  std::int64_t position, maxValue;
  bool operator==(const Post&) const = default;
};

TEST(ProgressReporter, MovesInsideAnEntryAtMostAbout30TimesASecond) {
  gNow = 1000;
  std::vector<Post> posts;
  sfx::TProgressReporter progress([&](std::int64_t p, std::int64_t m) { posts.push_back({p, m}); }, &FakeClock);
  constexpr std::int64_t kMiB = 1 << 20, kTotal = 1024 * kMiB;
  progress.Start(kTotal);
  // One 1 GiB entry whose 1 MiB chunks take 10 ms each: a post every fourth chunk (40 ms).
  for (std::int64_t copied = kMiB; copied <= kTotal; copied += kMiB) {
    gNow += 10;
    progress.ChunkCopied(copied);
  }
  progress.EntryDone(kTotal);
  ASSERT_EQ(posts.size(), 1u + 256u + 1u);
  EXPECT_EQ(posts.front(), (Post{0, kTotal}));
  EXPECT_EQ(posts[1], (Post{4 * kMiB, kTotal}));
  EXPECT_EQ(posts[2], (Post{8 * kMiB, kTotal}));
  EXPECT_EQ(posts.back(), (Post{kTotal, kTotal})) << "a complete entry is posted in any case";
  EXPECT_EQ(posts[posts.size() - 2], (Post{kTotal, kTotal}));
}

TEST(ProgressReporter, ChunksFasterThanTheIntervalPostNothingUntilItHasPassed) {
  gNow = 5000;
  std::vector<Post> posts;
  sfx::TProgressReporter progress([&](std::int64_t p, std::int64_t m) { posts.push_back({p, m}); }, &FakeClock);
  progress.Start(100);
  const std::pair<std::uint64_t, bool> steps[] = {{0, false}, {32, false}, {33, true}, {33, false}, {66, true}};
  for (const auto& [at, posted] : steps) {
    gNow = 5000 + at;
    const std::size_t before = posts.size();
    progress.ChunkCopied(static_cast<std::int64_t>(at));
    EXPECT_EQ(posts.size() - before, posted ? 1u : 0u) << "at " << at << " ms";
  }
  progress.EntryDone(100);
  gNow += 1;
  progress.ChunkCopied(100);
  EXPECT_EQ(posts.back(), (Post{100, 100})) << "an entry's end counts as a post";
  EXPECT_EQ(posts.size(), 4u);
}

}  // namespace
