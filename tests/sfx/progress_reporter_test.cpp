#include "sfx/ProgressReporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::uint64_t gNow = 0;
std::uint64_t FakeClock() { return gNow; }

struct Post {
  std::int64_t position, maxValue;
  bool operator==(const Post&) const = default;
};

// The posts in the order they were made: "name" for a name, "=position" for the bar.
struct Recorder {
  std::vector<std::wstring> posts;
  sfx::TProgressReporter reporter{
      [this](std::int64_t p, std::int64_t) { posts.push_back(L"=" + std::to_wstring(p)); },
      [this](const std::wstring& name) { posts.push_back(name); }, &FakeClock};
};

TEST(ProgressReporter, MovesInsideAnEntryAtMostAbout30TimesASecond) {
  gNow = 1000;
  std::vector<Post> posts;
  sfx::TProgressReporter progress([&](std::int64_t p, std::int64_t m) { posts.push_back({p, m}); },
                                  [](const std::wstring&) {}, &FakeClock);
  constexpr std::int64_t kMiB = 1 << 20, kTotal = 1024 * kMiB;
  progress.Start(kTotal);
  // One 1 GiB entry whose 1 MiB chunks take 10 ms each: a post every fourth chunk (40 ms).
  for (std::int64_t copied = kMiB; copied <= kTotal; copied += kMiB) {
    gNow += 10;
    progress.ChunkCopied(copied);
  }
  progress.EntryDone(kTotal);
  progress.Finish();
  ASSERT_EQ(posts.size(), 1u + 256u) << "the last chunk was posted: neither the entry's end nor Finish repeats it";
  EXPECT_EQ(posts.front(), (Post{0, kTotal}));
  EXPECT_EQ(posts[1], (Post{4 * kMiB, kTotal}));
  EXPECT_EQ(posts[2], (Post{8 * kMiB, kTotal}));
  EXPECT_EQ(posts.back(), (Post{kTotal, kTotal}));
}

TEST(ProgressReporter, ChunksFasterThanTheIntervalPostNothingUntilItHasPassed) {
  gNow = 5000;
  std::vector<Post> posts;
  sfx::TProgressReporter progress([&](std::int64_t p, std::int64_t m) { posts.push_back({p, m}); },
                                  [](const std::wstring&) {}, &FakeClock);
  progress.Start(100);
  const std::pair<std::uint64_t, bool> steps[] = {{0, false}, {32, false}, {33, true}, {33, false}, {66, true}};
  for (const auto& [at, posted] : steps) {
    gNow = 5000 + at;
    const std::size_t before = posts.size();
    progress.ChunkCopied(static_cast<std::int64_t>(at));
    EXPECT_EQ(posts.size() - before, posted ? 1u : 0u) << "at " << at << " ms";
  }
  progress.EntryDone(100);
  EXPECT_EQ(posts.size(), 3u) << "an entry's end waits for the interval too";
  progress.Finish();
  EXPECT_EQ(posts.back(), (Post{100, 100})) << "what was kept is posted at the end";
  EXPECT_EQ(posts.size(), 4u);
}

// Entries of 10 ms each: a name or a position is posted when the last one is at least 33 ms old,
// a long entry's name at once, and the window ends showing the last name and everything done.
TEST(ProgressReporter, SmallEntriesPostAbout30TimesASecondAndTheLastStateAtTheEnd) {
  gNow = 1000;
  Recorder r;
  r.reporter.Start(800);
  const std::pair<const wchar_t*, bool> entries[] = {{L"a", false}, {L"b", false},   {L"c", false}, {L"d", false},
                                                    {L"e", false}, {L"big", true}, {L"f", false}, {L"g", false}};
  std::int64_t done = 0;
  for (const auto& [name, isLong] : entries) {
    r.reporter.EntryStarted(name, isLong);
    gNow += 10;
    done += 100;
    r.reporter.EntryDone(done);
  }
  r.reporter.Finish();
  const std::vector<std::wstring> expected = {L"=0", L"a", L"=400", L"e", L"big", L"=800", L"g"};
  EXPECT_EQ(r.posts, expected);
}

}  // namespace
