// The package format: the stub's executable image followed by a payload.
//
//   count        int32 LE  number of entries
//   per entry:   int32 LE  name length in UTF-16 code units
//                UTF-16LE  the name, no terminator
//                int32 LE  content size in bytes
//                bytes     the content, stored as it is
//
// The payload starts where the last section's raw data ends. The fields are 32-bit; positions
// are 64-bit here, so a payload may lie past 2 GiB while each entry stays below 2 GiB.
//
// Portable code: the stub and the package builder share this one definition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace payload {

// The payload-start rule reads only this many bytes of the file.
inline constexpr std::size_t kHeadSize = 1024;
// The rule assumes the section table sits right behind the NT headers of the build.
inline constexpr std::uint32_t kNtHeadersSizePE32 = 248;
inline constexpr std::uint32_t kNtHeadersSizePE32Plus = 264;
inline constexpr std::size_t kSectionHeaderSize = 40;
// Sizes and lengths are signed 32-bit fields.
inline constexpr std::int64_t kMaxEntrySize = 0x7FFFFFFF;
inline constexpr char16_t kConfigName[] = u"config.txt";
// The stub reads the configuration into memory and refuses a larger one.
inline constexpr std::int64_t kMaxConfigSize = 1 << 20;

// A malformed payload, or a stub image the rule cannot read.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The payload start of an image whose first bytes are `head` (at least kHeadSize of them,
// else 0), for a file of `fileSize` bytes. 0 means "cannot be determined": no "MZ", a header
// offset above 512, no sections, a last section header not wholly inside the head, or an end
// past the file's end.
std::uint64_t DataStartPosition(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                std::uint32_t ntHeadersSize);

// What the package builder needs to know of a stub before it appends a payload.
struct StubImage {
  bool pe32Plus = false;
  unsigned sections = 0;
  std::uint64_t dataStart = 0;  // where the stub itself will look for its payload
};

// Checks that `head` is a PE image whose own rule finds its payload start; throws FormatError
// saying why not.
StubImage InspectStub(std::span<const std::uint8_t> head, std::uint64_t fileSize);

struct Entry {
  std::u16string name;
  std::uint64_t start = 0;  // file offset of the first content byte
  std::uint32_t size = 0;
};

// Random access to the package's bytes. ReadAt fills exactly `count` bytes or throws.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t Size() = 0;
  virtual void ReadAt(std::uint64_t position, void* buffer, std::size_t count) = 0;
};

// Reads the entry directory at `dataStart`. Every count and length is checked against what
// remains of the file before it is used; a malformed directory throws FormatError.
std::vector<Entry> ReadDirectory(Source& source, std::uint64_t dataStart);

// Names compare with "config.txt" without regard to ASCII letter case.
bool IsConfigName(std::u16string_view name);

// Why `name` cannot be written below the extraction folder, or an empty string when it can:
// characters invalid in Windows paths, a rooted name, a drive, a "." or ".." component, an
// empty component, a device name (CON, NUL, COM1, ...). Both "\" and "/" separate components.
std::string CheckEntryName(std::u16string_view name);

// Little-endian field encoding for writers of the format.
void AppendInt32(std::vector<std::uint8_t>& out, std::int32_t value);
void AppendName(std::vector<std::uint8_t>& out, std::u16string_view name);

}  // namespace payload
