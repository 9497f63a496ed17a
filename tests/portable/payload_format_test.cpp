/*
 * Tests the payload format read by the stub. DataStartPosition and InspectStub locate where
 * appended data begins from the PE headers in the image's first bytes, and ReadDirectory lists the
 * entries stored there. Further tests cover the configuration-name and entry-name checks. Images
 * come from MakeImage and payloads from MakePayload, and each refusal case breaks a single rule.
 */
#include "sfx/PayloadFormat.h"
#include "tests/support/synthetic_package.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The first kHeadSize bytes, or the whole image if it is shorter.
std::span<const std::uint8_t> Head(const std::vector<std::uint8_t>& image) {
  return std::span(image).first(std::min<std::size_t>(image.size(), payload::kHeadSize));
}

struct StartCase {
  const char* what;
  PeHeader header;
  std::uint64_t expected;
};

TEST(PayloadStart, RuleOnSyntheticHeaders) {
  // In every accepted case the start is the sum of the last two header values; for example
  // 0x7ECC00 + 0x1A6E00 = 0x993A00. Refusals give 0.
  const StartCase cases[] = {
      {"the sample: e = 0x100, 11 sections", {0x100, 11, false, 0x7ECC00, 0x1A6E00}, 0x993A00},
      {"header offset 512 accepted", {512, 1, false, 0x400, 0x200}, 0x600},
      {"header offset 513 refused", {513, 1, false, 0x400, 0x200}, 0},
      {"no sections", {0x80, 0, false, 0x400, 0x200}, 0},
      {"last section header past 1024 bytes", {0x100, 17, false, 0x400, 0x200}, 0},
      // The last section header may end exactly at byte 1024, not one byte later.
      {"PE32: last section header ends at byte 1024", {496, 7, false, 0x400, 0x200}, 0x600},
      {"PE32+: last section header ends at byte 1024", {480, 7, true, 0x400, 0x200}, 0x600},
      {"16 sections fit behind a 128-byte DOS stub", {0x80, 16, false, 0x400, 0x200}, 0x600},
      {"PE32+: 15 sections fit", {0x80, 15, true, 0x400, 0x200}, 0x600},
      {"PE32+: 16 sections do not", {0x80, 16, true, 0x400, 0x200}, 0},
  };
  for (const StartCase& c : cases) {
    const auto image = MakeImage(c.header);
    // The NT headers take 248 bytes for PE32 and 264 for PE32+, followed by 40-byte section
    // headers. So 496 + 248 + 7 * 40 = 1024 and 480 + 264 + 7 * 40 = 1024 fit, while 128 + 264 +
    // 16 * 40 = 1032 does not.
    const std::uint32_t nt = c.header.pe32Plus ? payload::kNtHeadersSizePE32Plus : payload::kNtHeadersSizePE32;
    EXPECT_EQ(payload::DataStartPosition(Head(image), image.size(), nt), c.expected) << c.what;
  }
}

TEST(PayloadStart, RefusesWhatIsNotAnImage) {
  auto image = MakeImage({});
  // A file size one byte short leaves the computed data start past the file's end.
  EXPECT_EQ(payload::DataStartPosition(Head(image), image.size() - 1, 248), 0u) << "end past the file's end";
  // The default image's data start is exactly its own end.
  EXPECT_EQ(payload::DataStartPosition(Head(image), image.size(), 248), image.size());
  EXPECT_EQ(payload::DataStartPosition(std::span(image).first(1023), image.size(), 248), 0u) << "short head";
  image[1] = 'X';
  EXPECT_EQ(payload::DataStartPosition(Head(image), image.size(), 248), 0u) << "no MZ";
}

// The stub reads only the head: a last section header that begins inside it but ends past it is
// not read on into the bytes behind, however plausible they are.
TEST(PayloadStart, ALastSectionHeaderStraddlingTheHeadIsNotRead) {
  // 0x98 + 264 + 15 * 40 puts the sixteenth header at 1016.
  auto image = MakeImage({0x98, 16, true, 0x400, 0x200});  // the last header at 1016..1055
  // Writes values into the bytes beyond the head that would give 0x400 + 0x200 = 0x600 if they
  // were read.
  Put32(image, 1016 + 16, 0x200);
  Put32(image, 1016 + 20, 0x400);
  EXPECT_EQ(payload::DataStartPosition(Head(image), image.size(), payload::kNtHeadersSizePE32Plus), 0u);
}

TEST(PayloadStart, OnlyTheLowTwoBytesOfTheHeaderOffsetCount) {
  auto image = MakeImage({0x100, 2, false, 0x400, 0x200});
  image[0x3E] = 0x01;  // offset 0x10100: the rule still reads 0x100
  EXPECT_EQ(payload::DataStartPosition(Head(image), image.size(), 248), 0x600u);
  // InspectStub, unlike DataStartPosition, does not accept the four-byte offset.
  EXPECT_THROW(payload::InspectStub(Head(image), image.size()), payload::FormatError);
}

TEST(InspectStub, AcceptsBothWidthsAndExplainsRefusals) {
  for (bool plus : {false, true}) {
    const auto image = MakeImage({0x80, 5, plus, 0x400, 0x200});
    const payload::StubImage stub = payload::InspectStub(Head(image), image.size());
    EXPECT_EQ(stub.pe32Plus, plus);
    EXPECT_EQ(stub.sections, 5u);
    EXPECT_EQ(stub.dataStart, 0x600u);
  }
  // 17 headers after a 128-byte stub end at 128 + 248 + 680 = 1056, past the head.
  auto tooMany = MakeImage({0x80, 17, false, 0x400, 0x200});
  EXPECT_THROW(payload::InspectStub(Head(tooMany), tooMany.size()), payload::FormatError);
  // The rule finds the section table only right behind an optional header of the usual size.
  for (bool plus : {false, true}) {
    auto odd = MakeImage({0x80, 2, plus, 0x400, 0x200});
    // The optional-header size lies 20 bytes into the PE header; making it 16 more than usual
    // moves the section table away from where the rule looks.
    Put16(odd, 0x80 + 20, static_cast<std::uint16_t>((plus ? 240 : 224) + 16));
    EXPECT_THROW(payload::InspectStub(Head(odd), odd.size()), payload::FormatError) << plus;
  }
  auto noPe = MakeImage({});
  noPe[0x80] = 'X';
  EXPECT_THROW(payload::InspectStub(Head(noPe), noPe.size()), payload::FormatError);
  // Data starts of 1 and 0x180 both lie inside the image's own headers.
  for (std::uint32_t end : {1u, 0x180u}) {
    const auto inHeaders = MakeImage({0x80, 1, false, 0, end});
    EXPECT_THROW(payload::InspectStub(Head(inHeaders), inHeaders.size()), payload::FormatError) << end;
  }
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Directory, ReadsEntriesInOrderWithTheirPositions) {
  const auto image = MakeImage({});
  // After a four-byte count, each entry has a name length, the name at two bytes per character, a
  // size and the content. So Setup.exe's content begins 4 + 4 + 18 + 4 bytes into the payload.
  const auto bytes = Concat(image, MakePayload({{u"Setup.exe", "MZ..."}, {u"", ""}, {u"config.txt", "Setup=x"}}));
  MemorySource source(bytes);
  const auto entries = payload::ReadDirectory(source, image.size());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, u"Setup.exe");
  EXPECT_EQ(entries[0].start, image.size() + 4 + 4 + 18 + 4);
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_EQ(entries[1].name, u"") << "an empty name is an entry like any other";
  EXPECT_EQ(entries[1].size, 0u);
  EXPECT_EQ(entries[2].name, u"config.txt");
  EXPECT_EQ(std::string(bytes.begin() + entries[2].start, bytes.begin() + entries[2].start + entries[2].size),
            "Setup=x");
}

TEST(Directory, CountZeroAndTrailingBytes) {
  const auto image = MakeImage({});
  auto bytes = Concat(image, MakePayload({}));
  bytes.insert(bytes.end(), 100, 0xEE);  // e.g. a signature appended later: never read
  MemorySource source(bytes);
  EXPECT_TRUE(payload::ReadDirectory(source, image.size()).empty());
}

TEST(Directory, MalformedDirectoriesAreRefused) {
  const auto image = MakeImage({});
  const auto good = MakePayload({{u"a.bin", "12345"}});
  // Writes value little-endian into a copy of the one-entry payload. Offset 0 is the count, 4 the
  // name length and 18 the size, which follows the 10 bytes of a.bin.
  auto patched = [&](std::size_t at, std::int32_t value) {
    auto p = good;
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    return Concat(image, p);
  };
  // A name length of -1 where the name is empty: read as 0, the rest would parse.
  auto unnamed = MakePayload({{u"", "12345"}});
  // Four 0xFF bytes make the name length -1.
  std::fill_n(unnamed.begin() + 4, 4, 0xFF);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint64_t start;
  } cases[] = {
      {"no payload start", Concat(image, good), 0},
      {"start past the end", Concat(image, good), image.size() + good.size() + 1},
      {"no room for the count", image, image.size()},
      {"negative count", patched(0, -1), image.size()},
      {"count past the end", patched(0, 2), image.size()},
      {"huge count", patched(0, 0x7FFFFFFF), image.size()},
      {"negative name length", patched(4, -3), image.size()},
      {"negative length of an empty name", Concat(image, unnamed), image.size()},
      {"name past the end", patched(4, 0x40000000), image.size()},
      {"negative size", patched(18, -5), image.size()},
      {"content past the end", patched(18, 6), image.size()},
      {"truncated content", Concat(image, std::vector<std::uint8_t>(good.begin(), good.end() - 1)), image.size()},
  };
  // Every case must throw FormatError; a start of 0 is treated as no payload.
  for (auto& c : cases) {
    MemorySource source(c.bytes);
    EXPECT_THROW(payload::ReadDirectory(source, c.start), payload::FormatError) << c.what;
  }
}

TEST(Names, ConfigNameIgnoresAsciiCase) {
  EXPECT_TRUE(payload::IsConfigName(u"config.txt"));
  EXPECT_TRUE(payload::IsConfigName(u"CONFIG.TXT"));
  // A trailing space is kept, and a folder part makes it a different name.
  EXPECT_FALSE(payload::IsConfigName(u"config.txt "));
  EXPECT_FALSE(payload::IsConfigName(u"sub\\config.txt"));
}

TEST(Names, EntryNamesMustStayBelowTheFolder) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"Setup.exe", true},      {u"data\\Setup.dat", true}, {u"data/x.bin", true},  {u"..x", true},
      {u"", false},              {u"\\Windows\\x", false},   {u"/etc/x", false},     {u"C:\\x", false},
      {u"C:x", false},           {u"a:stream", false},       {u"..\\up.exe", false}, {u"a\\..\\b", false},
      {u".\\a", false},          {u"a\\", false},            {u"a\\\\b", false},     {u"a<b", false},
      {u"a|b", false},           {u"a?b", false},            {u"a*b", false},        {u"a\"b", false},
      {u"tab\there", false},     {u"\\\\?\\C:\\x", false},    {u"CON", false},        {u"nul.txt", false},
      {u"Com1.log", false},      {u"lpt9", false},           {u"aux .txt", false},   {u"COM0", true},
      {u"CONSOLE.txt", true},    {u"com10", true},           {u"us\x1Fhere", false},
      // Windows takes the superscript digits of ISO 8859-1 for digits in these device names.
      {u"COM\u00B9", false},     {u"lpt\u00B3.txt", false},  {u"COM\u00B4", true},
      // A last part of only dots and spaces names the folder itself; before it, such a part is a
      // folder's name.
      {u" ", false},             {u"a\\...", false},         {u". .", false},        {u"...\\a", true},
      {u" \\a", true},
  };
  // An empty result from CheckEntryName means the name is accepted.
  for (const auto& [name, ok] : cases)
    EXPECT_EQ(payload::CheckEntryName(name).empty(), ok) << std::string(name.begin(), name.end());
}

}  // namespace
