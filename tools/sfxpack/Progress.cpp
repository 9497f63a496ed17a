/*
 * Draws one terminal line that Advance rewrites in place after a carriage return; the destructor
 * ends it with a newline only once something was drawn.
 */
#include "Progress.h"

#ifdef _WIN32
#include <io.h>
#define SFXPACK_ISATTY _isatty
#else
#include <unistd.h>
#define SFXPACK_ISATTY isatty
#endif

namespace sfxpack {

bool StderrIsTerminal() { return SFXPACK_ISATTY(2) != 0; }

Progress::Progress(std::ostream* out, std::string label, std::uint64_t total)
    : out_(total > kProgressThreshold ? out : nullptr), label_(std::move(label)), total_(total) {}

Progress::~Progress() {
  if (out_ && shown_ >= 0) *out_ << '\n' << std::flush;
}

void Progress::Advance(std::uint64_t bytes) {
  done_ += bytes;
  if (!out_) return;
  // Done at or past the total counts as 100. For example, 30 MiB of 120 MiB gives 25, and only a
  // change in the whole percent redraws the line.
  const int percent = static_cast<int>(done_ >= total_ ? 100 : done_ * 100 / total_);
  if (percent == shown_) return;
  shown_ = percent;
  *out_ << '\r' << label_ << ' ' << percent << '%' << std::flush;
}

}  // namespace sfxpack
