// One extracted entry: its bytes copied into a new file, and the file reopened for reading and
// proven to hold exactly those bytes.
#pragma once

#include "platform/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace sfx {

using platform::String;

// Copies `size` bytes from `start` of `source` into `target` in chunks of 1 MiB. After each
// chunk, `chunkCopied` is told how many bytes of the entry are copied so far; it may throw to
// stop the copy.
void CopyEntryBytes(platform::TStream& source, std::int64_t start, std::int64_t size, platform::TStream& target,
                    const std::function<void(std::int64_t copied)>& chunkCopied);

// Between closing a written file and reopening it, another process of the same user can
// rewrite it; the elevated setup program would then run what that process wrote. So the file
// is reopened for reading, shared for reading only (nobody can write it from then on), and its
// bytes are compared with the entry's in the package. Raises EFOpenError when it cannot be
// opened and EInOutError when it is not a plain file holding exactly those bytes.
std::unique_ptr<platform::THandleStream> OpenVerifiedEntryFile(const String& fileName, platform::TStream& source,
                                                               std::int64_t start, std::int64_t size);

// The two steps of OpenVerifiedEntryFile, for a file checked in parts by two threads, each with
// a reader of its own. OpenLockedEntryFile opens the file shared for reading only and checks
// that it is a plain file of `size` bytes; CompareEntryBytes compares bytes [from, to) of the
// entry with the file read through `file`. Both raise as OpenVerifiedEntryFile does. The parts
// prove the whole only while some handle of the two threads keeps the file open from the first
// open to the last: a thread done with its part holds its handle until the other's is open.
std::unique_ptr<platform::THandleStream> OpenLockedEntryFile(const String& fileName, std::int64_t size);
void CompareEntryBytes(const String& fileName, platform::THandleStream& file, platform::TStream& source,
                       std::int64_t start, std::int64_t from, std::int64_t to);

}  // namespace sfx
