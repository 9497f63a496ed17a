/*
 * Builds the single package description at start-up. The constructor finds the payload start from
 * the program file's first 1024 bytes, reads the entry directory through a stream adapter, then
 * looks for the configuration entry and loads it as text. Each step opens the file afresh, so a
 * scanner's short lock is waited out at every open. Format errors reach callers as the library's
 * read error.
 */
#include "sfx/untSFX.h"

#include "sfx/PayloadFormat.h"

#include <algorithm>

namespace sfx {

using namespace platform;

TSfxInfo* SfxInfo = nullptr;

namespace {

constexpr DWORD kSharingRetryMs = 1500;
constexpr DWORD kSharingRetryStepMs = 100;

// Retries only on a sharing violation, every 100 ms for about 1.5 s; success or any other error
// returns at once. The deadline is checked after each attempt, so at least one attempt is always
// made.
HANDLE OpenWithRetry(const String& fileName, DWORD share, DWORD flags) {
  const ULONGLONG deadline = GetTickCount64() + kSharingRetryMs;
  for (;;) {
    const HANDLE handle = CreateFileW(fileName.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
        GetTickCount64() >= deadline)
      return handle;
    Sleep(kSharingRetryStepMs);
  }
}

// The payload reader's view of an open package.
class StreamSource : public payload::Source {
 public:
  // The size is taken once, in line with the cursor's single snapshot.
  explicit StreamSource(TStream& stream) : stream_(stream), size_(static_cast<std::uint64_t>(stream.Size())) {}
  std::uint64_t Size() override { return size_; }
  void ReadAt(std::uint64_t position, void* buffer, std::size_t count) override {
    stream_.SetPosition(static_cast<std::int64_t>(position));
    stream_.ReadBuffer(buffer, count);
  }

 private:
  TStream& stream_;
  std::uint64_t size_;
};

}  // namespace

std::unique_ptr<THandleStream> OpenPackage(const String& fileName) {
  // The entries are copied front to back: the system may read ahead.
  const HANDLE handle = OpenWithRetry(fileName, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_SEQUENTIAL_SCAN);
  if (handle == INVALID_HANDLE_VALUE) RaiseFOpenError(fileName, GetLastError());
  return std::make_unique<THandleStream>(handle);
}

std::int64_t GetDataStartPosition(const String& fileName) {
  const HANDLE handle = OpenWithRetry(fileName, FILE_SHARE_READ, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  THandleStream file(handle);
  std::uint8_t head[payload::kHeadSize];
  if (file.Read(head, sizeof head) != sizeof head) return 0;
  // sizeof(IMAGE_NT_HEADERS) follows the architecture being compiled, 248 or 264 bytes, so the
  // stub reads the layout of its own build.
  return static_cast<std::int64_t>(
      payload::DataStartPosition(head, static_cast<std::uint64_t>(file.Size()), sizeof(IMAGE_NT_HEADERS)));
}

TSfxInfo::TSfxInfo(String fileName) : FFileName(std::move(fileName)) {
  // A 0 is not refused here; ReadDirectory turns it into the FormatError that ReadAttaches raises
  // as a read error.
  FDataStartPosition = GetDataStartPosition(FFileName);
  ReadAttaches();
  LoadConfig();
}

void TSfxInfo::ReadAttaches() {
  const auto file = OpenPackage(FFileName);
  StreamSource source(*file);
  std::vector<payload::Entry> entries;
  try {
    entries = payload::ReadDirectory(source, static_cast<std::uint64_t>(FDataStartPosition));
  } catch (const payload::FormatError&) {
    // A damaged directory reads as what it is: data that ends before its lengths say.
    RaiseReadError();
  }
  FAttaches.reserve(entries.size());
  // Sizes fit an int32 because the reader refused negative ones. Each UTF-16 unit becomes one
  // String character.
  for (const payload::Entry& entry : entries)
    FAttaches.push_back({String(entry.name.begin(), entry.name.end()), static_cast<std::int64_t>(entry.start),
                         static_cast<std::int32_t>(entry.size)});
  FFileCount = static_cast<int>(FAttaches.size());
}

void TSfxInfo::LoadConfig() {
  const auto file = OpenPackage(FFileName);
  for (const TAttachInfo& entry : FAttaches) {
    // Every entry with a matching name is loaded in turn and SetText replaces the text each time,
    // so among duplicates the last one wins.
    if (!payload::IsConfigName(std::u16string(entry.FileName.begin(), entry.FileName.end()))) continue;
    // A few lines read into memory: a package that claims gigabytes for them would otherwise end
    // the process for want of memory.
    if (entry.Size > payload::kMaxConfigSize) throw EReadError(L"The configuration config.txt is larger than 1 MiB");
    TMemoryStream text;
    file->SetPosition(entry.StartPosition);
    // Copies exactly the entry's size from its start offset, nothing beyond it.
    text.CopyFrom(*file, entry.Size);
    const auto& bytes = text.Bytes();
    // The bytes are decoded as ANSI text before being split into lines.
    FConfig.SetText(AnsiToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
}

}  // namespace sfx
