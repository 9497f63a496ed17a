/*
 * Throttles progress posts to the window. Each bar or name post stamps the clock, and later calls
 * post only once kMinIntervalMs has passed. The latest skipped name and position are kept so that
 * Finish can post them last.
 */
#include "sfx/ProgressReporter.h"

namespace sfx {

void TProgressReporter::Start(std::int64_t total) {
  FTotal = total;
  Post(0);
}

void TProgressReporter::EntryStarted(const platform::String& fileName, bool isLong) {
  if (!FAnyFile || isLong || Due(FLastFilePost)) {
    PostFile(fileName);
  } else {
    FPendingFile = fileName;
    FFilePending = true;
  }
}

void TProgressReporter::ChunkCopied(std::int64_t position) {
  FPosition = position;
  if (Due(FLastPost)) Post(position);
}

void TProgressReporter::EntryDone(std::int64_t position) { ChunkCopied(position); }

void TProgressReporter::Finish() {
  if (FFilePending) PostFile(FPendingFile);
  if (FPosition != FPosted) Post(FPosition);
}

void TProgressReporter::Post(std::int64_t position) {
  FPost(position, FTotal);
  // Keeps FPosted equal to what the window shows, so Finish posts only a newer position.
  FPosted = FPosition = position;
  FLastPost = FClock();
}

void TProgressReporter::PostFile(const platform::String& fileName) {
  FFilePending = false;
  FPostFile(fileName);
  FAnyFile = true;
  FLastFilePost = FClock();
}

}  // namespace sfx
