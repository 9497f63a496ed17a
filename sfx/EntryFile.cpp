#include "sfx/EntryFile.h"

#include "platform/IOUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sfx {

using namespace platform;

namespace {

std::size_t ChunkSize(std::int64_t size) {
  return static_cast<std::size_t>(std::min<std::int64_t>(size, TStream::kCopyBufferSize));
}

[[noreturn]] void RaiseChanged(const String& fileName) {
  throw EInOutError(Format(L"The extracted file \"%s\" was changed before it could be locked", {fileName}));
}

}  // namespace

void CopyEntryBytes(TStream& source, std::int64_t start, std::int64_t size, TStream& target,
                    const std::function<void(std::int64_t copied)>& chunkCopied) {
  source.SetPosition(start);
  std::vector<std::uint8_t> buffer(ChunkSize(size));
  for (std::int64_t copied = 0; copied < size;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size - copied, static_cast<std::int64_t>(buffer.size())));
    source.ReadBuffer(buffer.data(), n);
    target.WriteBuffer(buffer.data(), n);
    copied += static_cast<std::int64_t>(n);
    chunkCopied(copied);
  }
}

std::unique_ptr<THandleStream> OpenLockedEntryFile(const String& fileName, std::int64_t size) {
  // A link put in the file's place is opened as the link, so it cannot pass for the file.
  const HANDLE handle = CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) RaiseFOpenError(fileName, GetLastError());
  auto held = std::make_unique<THandleStream>(handle);
  // The basic information (times and attributes), which every file system answers itself:
  // GetFileInformationByHandle also asks for the volume's serial number, which Wine answers
  // through the volume's mount manager at a cost of more than copying a small file.
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info) ||
      (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || held->Size() != size)
    RaiseChanged(fileName);
  return held;
}

void CompareEntryBytes(const String& fileName, THandleStream& file, TStream& source, std::int64_t start,
                       std::int64_t from, std::int64_t to) {
  // The bytes were just written and read, so both sides come from the page cache.
  source.SetPosition(start + from);
  file.SetPosition(from);
  const std::size_t chunk = ChunkSize(to - from);
  std::vector<std::uint8_t> expected(chunk), actual(chunk);
  for (std::int64_t left = to - from; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk)));
    source.ReadBuffer(expected.data(), n);
    if (file.Read(actual.data(), n) != n || std::memcmp(expected.data(), actual.data(), n) != 0)
      RaiseChanged(fileName);
    left -= static_cast<std::int64_t>(n);
  }
}

std::unique_ptr<THandleStream> OpenVerifiedEntryFile(const String& fileName, TStream& source, std::int64_t start,
                                                     std::int64_t size) {
  auto held = OpenLockedEntryFile(fileName, size);
  CompareEntryBytes(fileName, *held, source, start, 0, size);
  held->SetPosition(0);
  return held;
}

}  // namespace sfx
