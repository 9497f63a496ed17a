#include "sfx/ProgressReporter.h"

namespace sfx {

void TProgressReporter::Start(std::int64_t total) {
  FTotal = total;
  Post(0);
}

void TProgressReporter::ChunkCopied(std::int64_t position) {
  if (FClock() - FLastPost >= kMinIntervalMs) Post(position);
}

void TProgressReporter::EntryDone(std::int64_t position) { Post(position); }

void TProgressReporter::Post(std::int64_t position) {
  FPost(position, FTotal);
  FLastPost = FClock();
}

}  // namespace sfx
