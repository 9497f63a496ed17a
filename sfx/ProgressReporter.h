// What the worker tells the window about its progress: the bar also moves inside a large entry,
// and neither the bar nor the file's name is posted more often than the window can follow
// without slowing the copy down. Each post is a round trip to the window's thread and a repaint,
// which for a small file costs more than copying it.
#pragma once

#include "platform/SysUtils.h"

#include <cstdint>
#include <functional>

namespace sfx {

class TProgressReporter {
 public:
  using TPost = std::function<void(std::int64_t position, std::int64_t maxValue)>;
  using TPostFile = std::function<void(const platform::String& fileName)>;
  // Milliseconds from any fixed point.
  using TClock = std::uint64_t (*)();

  // About 30 updates a second, for the bar and for the name each.
  static constexpr std::uint64_t kMinIntervalMs = 33;

  TProgressReporter(TPost post, TPostFile postFile, TClock clock)
      : FPost(std::move(post)), FPostFile(std::move(postFile)), FClock(clock) {}

  // Posts (0, total).
  void Start(std::int64_t total);
  // An entry begins: posts its name when it is the first, when it is `long` (it will take more
  // than one chunk, long enough to be read) or when the last name posted is at least
  // kMinIntervalMs old; otherwise keeps it for Finish.
  void EntryStarted(const platform::String& fileName, bool isLong);
  // Inside an entry: posts `position` when the last position posted is at least kMinIntervalMs old.
  void ChunkCopied(std::int64_t position);
  // An entry is complete: the same rule; otherwise keeps `position` for Finish.
  void EntryDone(std::int64_t position);
  // Every entry is complete: posts the name and the position that were kept, so that the window
  // ends showing the last entry and everything done.
  void Finish();

 private:
  void Post(std::int64_t position);
  void PostFile(const platform::String& fileName);
  bool Due(std::uint64_t last) const { return FClock() - last >= kMinIntervalMs; }

  TPost FPost;
  TPostFile FPostFile;
  TClock FClock;
  std::int64_t FTotal = 0;
  std::int64_t FPosted = 0, FPosition = 0;
  std::uint64_t FLastPost = 0, FLastFilePost = 0;
  bool FAnyFile = false;
  platform::String FPendingFile;
  bool FFilePending = false;
};

}  // namespace sfx
