// Streams and the string list.
#pragma once

#include "SysUtils.h"

#include <cstdint>
#include <vector>

namespace platform {

enum class SeekOrigin { soBeginning, soCurrent, soEnd };

// Byte streams with 64-bit positions.
class TStream {
 public:
  virtual ~TStream() = default;
  // Read and Write move what they can and return how many bytes that was.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, SeekOrigin::soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::soBeginning); }
  std::int64_t Size();

  // Move exactly `count` bytes or raise EReadError / EWriteError.
  void ReadBuffer(void* buffer, std::size_t count);
  void WriteBuffer(const void* buffer, std::size_t count);
  // Copies exactly `count` bytes from the source's current position through a buffer of
  // kCopyBufferSize bytes.
  void CopyFrom(TStream& source, std::int64_t count);

  static constexpr std::size_t kCopyBufferSize = 1048576;
};

// A stream over a file handle it owns.
class THandleStream : public TStream {
 public:
  explicit THandleStream(HANDLE handle) : handle_(handle) {}
  ~THandleStream() override;
  THandleStream(const THandleStream&) = delete;
  THandleStream& operator=(const THandleStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

// Open modes of TFileStream: one access mode, optionally combined with one sharing mode.
enum : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,  // create or replace, read and write access, not shared unless a sharing mode says so
};

class TFileStream : public THandleStream {
 public:
  // Raises EFOpenError or, with fmCreate, EFCreateError.
  TFileStream(const String& fileName, unsigned mode);
  const String& FileName() const { return fileName_; }

 private:
  String fileName_;
};

class TMemoryStream : public TStream {
 public:
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// A plain, unsorted list of lines with Name=Value lookup.
class TStringList {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  const String& operator[](int index) const { return lines_[static_cast<std::size_t>(index)]; }
  void Add(String line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }

  // Replaces the content: lines end at CR LF, a lone CR or a lone LF; a last line without a
  // break is kept; nothing is trimmed.
  void SetText(std::wstring_view text);
  // Every line followed by CR LF.
  String Text() const;

  // The first line whose part before the first "=" equals `name` without regard to case under
  // the user's locale; -1 when none does. Lines without "=" never match.
  int IndexOfName(std::wstring_view name) const;
  // The value of that line (everything after the first "="), or the empty string.
  String Values(std::wstring_view name) const;

  static constexpr wchar_t kNameValueSeparator = L'=';

 private:
  std::vector<String> lines_;
};

}  // namespace platform
