// Builds packages in memory for tests: a synthetic PE header whose last section ends where the
// payload begins, then the payload's entries.
#pragma once

#include "sfx/PayloadFormat.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// The fields that decide where the payload starts. With the defaults, the last section's raw data
// runs from 0x400 for 0x200 bytes, so it ends at 0x600 (1536). MakeImage pads the image to that
// size, and the payload then starts at byte 1536.
struct PeHeader {
  std::uint32_t headerOffset = 0x80;
  std::uint16_t sections = 3;
  bool pe32Plus = false;
  std::uint32_t lastRawOffset = 0x400;
  std::uint32_t lastRawSize = 0x200;
};

// Writes v little-endian, low byte first. The caller keeps at + 1 inside b, because operator[]
// does not check bounds.
inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The first 1024 bytes of such an image: all the payload-start rule reads.
inline std::vector<std::uint8_t> MakeHead(const PeHeader& h);

// An image of lastRawOffset + lastRawSize bytes (at least 1024) with the headers filled in.
inline std::vector<std::uint8_t> MakeImage(const PeHeader& h) {
  std::vector<std::uint8_t> image = MakeHead(h);
  image.resize(std::max<std::size_t>(1024, std::size_t{h.lastRawOffset} + h.lastRawSize));
  return image;
}

// Fills in only what the payload-start rule reads: MZ, the header offset at 0x3C, the NT headers'
// signature, machine, section count, optional header size and magic, and the last section's raw
// size and offset. It returns early, leaving the rest zero, when the NT headers or the last
// section header would not fit in 1024 bytes, so tests can build headers that are cut short.
inline std::vector<std::uint8_t> MakeHead(const PeHeader& h) {
  std::vector<std::uint8_t> image(1024);
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, h.headerOffset);
  const std::size_t e = h.headerOffset;
  const std::uint32_t nt = h.pe32Plus ? payload::kNtHeadersSizePE32Plus : payload::kNtHeadersSizePE32;
  if (e + nt > image.size()) return image;
  std::memcpy(&image[e], "PE\0\0", 4);
  Put16(image, e + 4, h.pe32Plus ? 0x8664 : 0x14c);
  Put16(image, e + 6, h.sections);
  // The optional header's size is the NT headers' size minus the 4-byte signature and the 20-byte
  // file header.
  Put16(image, e + 20, static_cast<std::uint16_t>(nt - 24));
  Put16(image, e + 24, h.pe32Plus ? 0x20b : 0x10b);
  if (h.sections == 0) return image;
  // Section headers follow the NT headers. Only the last one is written, at offset 16 (raw size)
  // and 20 (raw offset), and the earlier ones stay zero.
  const std::size_t last = e + nt + payload::kSectionHeaderSize * (h.sections - 1u);
  if (last + payload::kSectionHeaderSize > 1024) return image;
  Put32(image, last + 16, h.lastRawSize);
  Put32(image, last + 20, h.lastRawOffset);
  return image;
}

struct TestEntry {
  std::u16string name;
  std::string content;
};

// Writes the entry count as a 32-bit number, then for each entry its name, its content length and
// its content bytes, with the name and number encodings taken from payload.
inline std::vector<std::uint8_t> MakePayload(const std::vector<TestEntry>& entries) {
  std::vector<std::uint8_t> out;
  payload::AppendInt32(out, static_cast<std::int32_t>(entries.size()));
  for (const TestEntry& e : entries) {
    payload::AppendName(out, e.name);
    payload::AppendInt32(out, static_cast<std::int32_t>(e.content.size()));
    out.insert(out.end(), e.content.begin(), e.content.end());
  }
  return out;
}

// A whole package: a synthetic image for this build's header size, then the payload.
inline std::vector<std::uint8_t> MakePackage(const std::vector<TestEntry>& entries, bool pe32Plus) {
  PeHeader h;
  h.pe32Plus = pe32Plus;
  std::vector<std::uint8_t> bytes = MakeImage(h);
  const std::vector<std::uint8_t> p = MakePayload(entries);
  bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

// Serves a byte vector as a payload::Source, so that readers can be tested without files.
class MemorySource : public payload::Source {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() override { return bytes_.size(); }
  void ReadAt(std::uint64_t position, void* buffer, std::size_t count) override {
    // position is tested first so that bytes_.size() - position cannot wrap. For example, with
    // size 10, position 8 and count 3, the test is 3 > 2 and it throws.
    if (position > bytes_.size() || count > bytes_.size() - position) throw payload::FormatError("short read");
    std::memcpy(buffer, bytes_.data() + position, count);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace testing_support
