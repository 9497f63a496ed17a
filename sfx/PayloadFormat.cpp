/*
 * Parses and checks the package layout shared by the stub and the builder. It finds where the
 * stub's PE image ends using only the file's first 1024 bytes, reads the entry directory that
 * follows through a Source, and vets entry names before anything is written to disk.
 * DataStartPosition is the lenient rule the stub runs and answers 0 on any doubt. InspectStub
 * applies the same rule but throws a FormatError giving the reason, so a builder refuses a stub
 * whose own rule would fail. ReadDirectory walks the payload with a private cursor that checks
 * each length against what remains before reading, and the Append functions write the encoding
 * that reader expects.
 */
#include "PayloadFormat.h"

#include <algorithm>

namespace payload {
namespace {

// Little-endian read of two bytes starting at `at`; the caller keeps at + 1 inside `b`. Bytes 0x34
// 0x12 give 0x1234.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Each byte is widened to 32 bits before shifting, so the top byte reaches bit 24 without passing
// through a signed int.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Only the two low bytes of the 4-byte header offset count, and the headers must start in the
// first half of the head.
constexpr std::size_t kMaxHeaderOffset = 512;

// Reads only the two low bytes of the header offset: bytes 0x80 0x00 give 128. The two high bytes
// are ignored here; InspectStub compares them separately.
std::size_t HeaderOffset(std::span<const std::uint8_t> head) {
  return head[0x3C] + 256u * head[0x3D];
}

// Reads the directory's fields in order, checking each against what remains of the file.
class DirectoryCursor {
 public:
  // The size is read once, and every Need check compares against that snapshot.
  DirectoryCursor(Source& source, std::uint64_t position)
      : source_(source), position_(position), size_(source.Size()) {}

  std::uint64_t Position() const { return position_; }
  std::uint64_t Remaining() const { return size_ - position_; }

  // `field` only names the part in the error text, as in "the entry count runs past the end of the
  // file".
  std::int32_t Int32(const char* field) {
    Need(4, field);
    std::uint8_t b[4];
    source_.ReadAt(position_, b, 4);
    position_ += 4;
    return static_cast<std::int32_t>(U32(b, 0));
  }

  // The length counts UTF-16 code units, so 5 units take 10 bytes. A zero or negative length
  // returns an empty name without reading and leaves the position unchanged.
  std::u16string Name(std::int32_t length) {
    std::u16string name;
    if (length <= 0) return name;
    // The byte count is computed and checked in 64 bits before the vector is sized. A claimed
    // length of 0x7FFFFFFF against a small file therefore throws instead of allocating about 4
    // GiB.
    Need(2ull * static_cast<std::uint64_t>(length), "an entry name");
    std::vector<std::uint8_t> bytes(2 * static_cast<std::size_t>(length));
    source_.ReadAt(position_, bytes.data(), bytes.size());
    position_ += bytes.size();
    name.resize(static_cast<std::size_t>(length));
    // Each unit is built from two bytes, low byte first; surrogates are copied as they stand and
    // no terminator is expected.
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = U16(bytes, 2 * i);
    return name;
  }

  // Moves past entry content without reading it, so only its place is recorded.
  void Skip(std::uint64_t count, const char* field) {
    Need(count, field);
    position_ += count;
  }

 private:
  // The first test guards the subtraction: if position_ exceeded size_, size_ - position_ would
  // wrap to a huge value and let any count pass.
  void Need(std::uint64_t count, const char* field) const {
    if (position_ > size_ || count > size_ - position_)
      throw FormatError(std::string(field) + " runs past the end of the file");
  }

  Source& source_;
  std::uint64_t position_;
  std::uint64_t size_;
};

}  // namespace

// The payload start is the last section's PointerToRawData (offset 20 of its 40-byte header) plus
// its SizeOfRawData (offset 16). Example: headers at 128 with 264-byte NT headers and 5 sections
// put the last section header at 128 + 264 + 160 = 552, ending at 592, inside 1024.
std::uint64_t DataStartPosition(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                std::uint32_t ntHeadersSize) {
  if (head.size() < kHeadSize) return 0;
  if (head[0] != 'M' || head[1] != 'Z') return 0;
  const std::size_t e = HeaderOffset(head);
  // Bounding e at 512 also keeps the section count at e + 6 inside the 1024-byte head.
  if (e > kMaxHeaderOffset) return 0;
  const unsigned sections = U16(head, e + 6);
  if (sections == 0) return 0;
  // sections - 1 is safe only because zero was refused just above; unsigned 0 - 1 would wrap.
  const std::size_t last = e + ntHeadersSize + kSectionHeaderSize * (sections - 1);
  if (last + kSectionHeaderSize > kHeadSize) return 0;
  // The sum is taken in 64 bits so two large fields cannot wrap. For example, 0xFFFFFFFF + 0x10
  // gives 0x10000000F, which exceeds any real fileSize and yields 0.
  const std::uint64_t end = std::uint64_t{U32(head, last + 16)} + U32(head, last + 20);
  // An end equal to fileSize is accepted and leaves no payload bytes; ReadDirectory then fails on
  // the entry count.
  return end > fileSize ? 0 : end;
}

// Follows the stub's rule step by step with a reason for each refusal. It adds checks that rule
// skips: the PE signature and the optional header's magic and size. It ends by calling
// DataStartPosition with the same NT header size, so the builder gets exactly the start the stub
// will compute.
StubImage InspectStub(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  if (head.size() < kHeadSize) throw FormatError("the stub is not a PE image: shorter than 1024 bytes");
  if (head[0] != 'M' || head[1] != 'Z') throw FormatError("the stub is not a PE image: no \"MZ\" signature");
  const std::size_t e = HeaderOffset(head);
  // Comparing the full 32-bit field with its two-byte reading rejects an offset with high bytes
  // set. For example, 0x00010080 would be read by the stub as 128.
  if (U32(head, 0x3C) != e || e > kMaxHeaderOffset)
    throw FormatError("the stub's PE header lies past offset 512, where the stub cannot find it");
  // The PE signature, "PE" followed by two zero bytes, read little-endian.
  if (U32(head, e) != 0x00004550) throw FormatError("the stub is not a PE image: no \"PE\" signature");
  StubImage image;
  const std::uint16_t magic = U16(head, e + 24);
  // The optional header magic sits at e + 24, right after the 4-byte signature and the 20-byte
  // file header; 0x10b marks PE32 and 0x20b marks PE32+.
  if (magic == 0x10b)
    image.pe32Plus = false;
  else if (magic == 0x20b)
    image.pe32Plus = true;
  else
    throw FormatError("the stub is not a PE image: unknown optional header");
  const std::uint32_t ntHeaders = image.pe32Plus ? kNtHeadersSizePE32Plus : kNtHeadersSizePE32;
  // SizeOfOptionalHeader is at e + 20. Adding the 24 bytes of signature and file header must give
  // the fixed NT header size, because the stub's rule never reads this field and expects the
  // section table at that distance. For PE32+ that is 24 + 240 = 264.
  if (24u + U16(head, e + 20) != ntHeaders)
    throw FormatError("the stub's optional header has an unusual size, so its section table cannot be found");
  image.sections = U16(head, e + 6);
  if (image.sections == 0) throw FormatError("the stub has no sections");
  // Requires the whole table inside the head, which is stricter than the rule; the rule needs only
  // the last header there.
  if (e + ntHeaders + kSectionHeaderSize * image.sections > kHeadSize)
    throw FormatError("the stub's section table (" + std::to_string(image.sections) +
                      " sections) runs past the first 1024 bytes; build it stripped");
  // Every other cause of a 0 was refused above, so a 0 here comes from the last section's end.
  image.dataStart = DataStartPosition(head, fileSize, ntHeaders);
  if (image.dataStart == 0)
    throw FormatError("the stub's last section ends past the end of its file");
  // The headers alone take the first 1024 bytes; an image that ends before them is no program,
  // and the payload would begin inside the headers the builder rewrites.
  if (image.dataStart < kHeadSize)
    throw FormatError("the stub's last section ends at byte " + std::to_string(image.dataStart) +
                      ", inside its first 1024 bytes");
  return image;
}

// Reads the count, then for each entry its name length, name and size. Content is skipped and only
// its offset and size are kept. Any malformed field throws, and no partial list is returned.
std::vector<Entry> ReadDirectory(Source& source, std::uint64_t dataStart) {
  if (dataStart == 0) throw FormatError("no payload: the end of the executable image cannot be determined");
  DirectoryCursor cursor(source, dataStart);
  const std::int32_t count = cursor.Int32("the entry count");
  if (count < 0) throw FormatError("the entry count is negative");
  // Every entry takes at least 8 bytes, so a count that cannot fit is refused at once; the list
  // still grows only as entries are read, so a large claimed count reserves nothing.
  if (static_cast<std::uint64_t>(count) > cursor.Remaining() / 8)
    throw FormatError("the entry count runs past the end of the file");
  std::vector<Entry> entries;
  for (std::int32_t i = 0; i < count; ++i) {
    Entry entry;
    const std::int32_t length = cursor.Int32("an entry name length");
    if (length < 0) throw FormatError("an entry name length is negative");
    entry.name = cursor.Name(length);
    const std::int32_t size = cursor.Int32("an entry size");
    if (size < 0) throw FormatError("an entry size is negative");
    // Taken after the size field, so the start points at the first content byte.
    entry.start = cursor.Position();
    entry.size = static_cast<std::uint32_t>(size);
    // The content must end within the file; any bytes after the last entry are not examined.
    cursor.Skip(entry.size, "an entry's content");
    entries.push_back(std::move(entry));
  }
  return entries;
}

// std::equal over two ranges also compares lengths, so "config.txt.bak" does not match. Only A to
// Z are folded, so other letters must match exactly.
bool IsConfigName(std::u16string_view name) {
  constexpr std::u16string_view config = kConfigName;
  return std::equal(name.begin(), name.end(), config.begin(), config.end(), [](char16_t a, char16_t b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return lower(a) == lower(b);
  });
}

namespace {

// Windows opens a device, not a file, for these names, whatever the folder or extension.
bool IsDeviceName(std::u16string_view part) {
  // Only the text before the first dot counts, so "con.txt" and "CON.tar.gz" both reduce to "CON".
  // Trailing spaces are then trimmed, so "NUL " matches as well.
  const std::u16string_view base = part.substr(0, part.find(u'.'));
  auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  std::u16string key;
  for (char16_t c : base) key += upper(c);
  while (!key.empty() && key.back() == u' ') key.pop_back();
  if (key == u"CON" || key == u"PRN" || key == u"AUX" || key == u"NUL" || key == u"CONIN$" || key == u"CONOUT$")
    return true;
  // The superscripts one to three count as digits here.
  const auto isPortNumber = [](char16_t c) {
    // 0 is not accepted, so "COM0" and "LPT0" pass as ordinary names.
    return (c >= u'1' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
  };
  // The key must be exactly four units long, so "COM10" and "COM" are not matched.
  return key.size() == 4 && (key.starts_with(u"COM") || key.starts_with(u"LPT")) && isPortNumber(key[3]);
}

}  // namespace

// Returns the first reason found, and the character scan runs before the component walk. An empty
// result means the name is accepted.
std::string CheckEntryName(std::u16string_view name) {
  if (name.empty()) return "the name is empty";
  for (char16_t c : name) {
    // Control characters below 32 are refused together with the reserved punctuation. Backslash
    // and slash stay allowed because they separate components.
    if (c < 32 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
      return "the name holds a character that is invalid in Windows paths";
    if (c == u':') return "the name holds a drive or stream separator \":\"";
  }
  // Together with the ":" ban, this rules out rooted, drive and UNC forms, since "\\server" begins
  // with a separator.
  if (name.front() == u'\\' || name.front() == u'/') return "the name is rooted";
  std::size_t begin = 0;
  // The `<=` makes the loop visit the part after a trailing separator: "a\" yields "a" and then an
  // empty part, which is refused. After the last part, begin becomes name.size() + 1 and the loop
  // ends.
  while (begin <= name.size()) {
    std::size_t end = name.find_first_of(u"\\/", begin);
    if (end == std::u16string_view::npos) end = name.size();
    const std::u16string_view part = name.substr(begin, end - begin);
    if (part.empty()) return "the name has an empty component";
    if (part == u"." || part == u"..") return "the name has a \".\" or \"..\" component";
    // Only the last component is tested for dots and spaces: "a. \b" passes this test, while "b\.
    // " is refused.
    if (end == name.size() && part.find_first_not_of(u". ") == std::u16string_view::npos)
      return "the name ends in a part of only dots and spaces, which Windows drops";
    if (IsDeviceName(part)) return "the name is a Windows device name";
    begin = end + 1;
  }
  return {};
}

// Writes the two's-complement bits low byte first: -1 becomes FF FF FF FF, and 0x12345678 becomes
// 78 56 34 12.
void AppendInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Writes the length in code units, not bytes, then each unit low byte first, which is the layout
// DirectoryCursor::Name reads.
void AppendName(std::vector<std::uint8_t>& out, std::u16string_view name) {
  AppendInt32(out, static_cast<std::int32_t>(name.size()));
  for (char16_t c : name) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
}

}  // namespace payload
