/*
 * Implements byte streams over Windows file handles and over a growable memory buffer, and a list
 * of lines with Name=Value lookup. Each stream supplies Read, Write and Seek, and the shared
 * TStream code builds position, size, exact-count transfers and chunked copying on top of them.
 * ReadBuffer and WriteBuffer turn a short transfer into a raised error. TFileStream opens its
 * handle before the base stream takes ownership, and the handle is closed when the stream is
 * destroyed. TStringList splits text at any line break and joins its lines with CR LF.
 */
#include "Classes.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace platform {

std::int64_t TStream::Size() {
  // Size is measured by seeking to the end, which moves the position, so the old position is read
  // first and restored afterwards.
  const std::int64_t position = Position();
  const std::int64_t size = Seek(0, SeekOrigin::soEnd);
  SetPosition(position);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  // A zero count returns at once without calling Read; otherwise a short result, such as end of
  // file, raises.
  if (count != 0 && Read(buffer, count) != count) RaiseReadError();
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) RaiseWriteError();
}

void TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count <= 0) return;
  // The buffer is no larger than the copy needs: copying 3,000,000 bytes allocates 1,048,576 bytes
  // and moves chunks of 1,048,576, 1,048,576, then 902,848.
  const auto bufferSize = static_cast<std::size_t>(std::min<std::int64_t>(count, kCopyBufferSize));
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bufferSize]);
  while (count > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, bufferSize));
    // Each chunk must arrive in full; a source that ends early raises through ReadBuffer before
    // any of that chunk is written.
    source.ReadBuffer(buffer.get(), n);
    WriteBuffer(buffer.get(), n);
    count -= static_cast<std::int64_t>(n);
  }
}

THandleStream::~THandleStream() {
  // The handle is owned: it is closed once here, and copying is deleted so no second owner can
  // close it again.
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

// ReadFile and WriteFile take 32-bit counts, and one call may move fewer bytes than asked
// (a full disk can make a single large WriteFile succeed short): loop until done or stuck.
std::size_t THandleStream::Read(void* buffer, std::size_t count) {
  // At most 0x40000000 bytes are asked for per call, so the count fits a DWORD; a failed call or a
  // zero-byte result (end of file) ends the loop, and the partial total is returned for ReadBuffer
  // to report.
  std::size_t total = 0;
  while (total < count) {
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - total, 0x40000000));
    DWORD got = 0;
    if (!ReadFile(handle_, static_cast<std::uint8_t*>(buffer) + total, ask, &got, nullptr) || got == 0) break;
    total += got;
  }
  return total;
}

std::size_t THandleStream::Write(const void* buffer, std::size_t count) {
  std::size_t total = 0;
  while (total < count) {
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - total, 0x40000000));
    DWORD put = 0;
    if (!WriteFile(handle_, static_cast<const std::uint8_t*>(buffer) + total, ask, &put, nullptr) || put == 0) break;
    total += put;
  }
  return total;
}

std::int64_t THandleStream::Seek(std::int64_t offset, SeekOrigin origin) {
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  const DWORD method = origin == SeekOrigin::soBeginning ? FILE_BEGIN
                       : origin == SeekOrigin::soCurrent ? FILE_CURRENT
                                                         : FILE_END;
  // On failure -1 is returned, as TMemoryStream does; on success the result is the new absolute
  // position.
  if (!SetFilePointerEx(handle_, distance, &result, method)) return -1;
  return result.QuadPart;
}

namespace {

// fmCreate sets all bits of 0xFF00, so a mode counts as create only when every one of them is set;
// the low access and sharing bits never make it so.
bool IsCreate(unsigned mode) { return (mode & fmCreate) == fmCreate; }

HANDLE OpenFileHandle(const String& fileName, unsigned mode) {
  if (IsCreate(mode)) {
    // Not shared unless a sharing mode says otherwise.
    const DWORD share = (mode & 0xF0) == fmShareDenyWrite ? FILE_SHARE_READ
                        : (mode & 0xF0) == fmShareDenyNone ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                                           : 0;
    return CreateFileW(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // The access bits index this table, and the value 3 is clamped to read and write. For example,
  // fmOpenReadWrite | fmShareDenyWrite is 0x22, which gives access GENERIC_READ | GENERIC_WRITE
  // and share FILE_SHARE_READ.
  static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;  // no sharing mode given: others may read and write
  switch (mode & 0xF0) {
    case fmShareExclusive: share = 0; break;
    case fmShareDenyWrite: share = FILE_SHARE_READ; break;
    case fmShareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
  }
  return CreateFileW(fileName.c_str(), kAccess[std::min(mode & 3u, 2u)], share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CheckedOpen(const String& fileName, unsigned mode) {
  const HANDLE handle = OpenFileHandle(fileName, mode);
  if (handle == INVALID_HANDLE_VALUE) {
    // The error code is taken at once, before the raising code can make other system calls that
    // reset it.
    const DWORD error = GetLastError();
    if (IsCreate(mode)) RaiseFCreateError(fileName, error);
    RaiseFOpenError(fileName, error);
  }
  return handle;
}

}  // namespace

// The handle is opened in the base initializer, so a failed open raises before any THandleStream
// owns a handle.
TFileStream::TFileStream(const String& fileName, unsigned mode)
    : THandleStream(CheckedOpen(fileName, mode)), fileName_(fileName) {}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  // The position may lie past the end after Seek; then nothing is read and 0 is returned, which
  // makes ReadBuffer raise.
  const std::size_t n = position_ < bytes_.size() ? std::min(count, bytes_.size() - position_) : 0;
  std::copy_n(bytes_.data() + position_, n, static_cast<std::uint8_t*>(buffer));
  position_ += n;
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  // Past what the address space holds nothing is written: the end would wrap around.
  if (count > bytes_.max_size() - position_) return 0;
  // Writing past the end grows the vector and fills the gap with zeros: with 4 bytes stored and
  // the position at 10, writing 2 bytes makes the size 12, with bytes 4 to 9 zero.
  if (bytes_.size() < position_ + count) bytes_.resize(position_ + count);
  std::copy_n(static_cast<const std::uint8_t*>(buffer), count, bytes_.data() + position_);
  position_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  const std::int64_t base = origin == SeekOrigin::soBeginning ? 0
                            : origin == SeekOrigin::soCurrent ? static_cast<std::int64_t>(position_)
                                                              : static_cast<std::int64_t>(bytes_.size());
  // With 100 bytes stored, Seek(-10, soEnd) gives 90; Seek(-1, soBeginning) returns -1 and leaves
  // the position unchanged.
  const std::int64_t target = base + offset;
  // Past what a vector can hold (2 GiB on a 32-bit build) the position would be cut to 32 bits
  // and stand somewhere else.
  if (target < 0 || static_cast<std::uint64_t>(target) > bytes_.max_size()) return -1;
  position_ = static_cast<std::size_t>(target);
  return target;
}

void TStringList::SetText(std::wstring_view text) {
  // Trace: a CR LF b CR c gives the lines a, b and c; a final break adds no empty line, while two
  // LFs give two empty lines.
  lines_.clear();
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find_first_of(L"\r\n", begin);
    if (end == std::wstring_view::npos) end = text.size();
    lines_.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;  // past the CR or LF (or the end)
    // A CR directly followed by LF is one break: this extra step skips the LF so it does not start
    // an empty line.
    if (end < text.size() && text[end] == L'\r' && begin < text.size() && text[begin] == L'\n') ++begin;
  }
}

String TStringList::Text() const {
  String text;
  // Every line, the last included, gets CR LF, so SetText of the result gives back the same lines
  // as long as none contains a break.
  for (const String& line : lines_) text += line + L"\r\n";
  return text;
}

int TStringList::IndexOfName(std::wstring_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::size_t separator = lines_[i].find(kNameValueSeparator);
    if (separator == String::npos) continue;
    // Only the part before the first separator is compared, with both lengths given, so the name
    // Color matches the line color=red but not Colors=red.
    if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, lines_[i].data(), static_cast<int>(separator),
                       name.data(), static_cast<int>(name.size())) == CSTR_EQUAL)
      return static_cast<int>(i);
  }
  return -1;
}

String TStringList::Values(std::wstring_view name) const {
  const int index = IndexOfName(name);
  if (index < 0) return {};
  const String& line = lines_[static_cast<std::size_t>(index)];
  // The find cannot fail here, since IndexOfName only returns lines with a separator. Later
  // separators stay in the value, so Color=red=dark gives red=dark, and Key= gives the empty
  // string, just as a missing name does.
  return line.substr(line.find(kNameValueSeparator) + 1);
}

}  // namespace platform
