// What the worker tells the window about its progress: the bar also moves inside a large entry,
// but never more often than the window can follow without slowing the copy down.
#pragma once

#include <cstdint>
#include <functional>

namespace sfx {

class TProgressReporter {
 public:
  using TPost = std::function<void(std::int64_t position, std::int64_t maxValue)>;
  // Milliseconds from any fixed point.
  using TClock = std::uint64_t (*)();

  // About 30 updates a second inside an entry.
  static constexpr std::uint64_t kMinIntervalMs = 33;

  TProgressReporter(TPost post, TClock clock) : FPost(std::move(post)), FClock(clock) {}

  // Posts (0, total).
  void Start(std::int64_t total);
  // Inside an entry: posts `position` when the last update is at least kMinIntervalMs old.
  void ChunkCopied(std::int64_t position);
  // An entry is complete: posts `position` in any case.
  void EntryDone(std::int64_t position);

 private:
  void Post(std::int64_t position);

  TPost FPost;
  TClock FClock;
  std::int64_t FTotal = 0;
  std::uint64_t FLastPost = 0;
};

}  // namespace sfx
