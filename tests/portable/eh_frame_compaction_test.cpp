/*
 * Builds .eh_frame bytes by hand as CIE and FDE records, addressed as if loaded at kAddress, runs
 * ehcompact::Compact on them and reads the result back field by field. The first test checks three
 * things: a repeated CIE is merged, an FDE whose code pointer is raw zero is dropped, and every
 * PC-relative pointer still reaches its old target after entries move. The second test feeds six
 * malformed inputs and checks that each is refused with the reason matching its defect.
 */
#include "tools/ehcompact/EhFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// Address of the section's first byte; every PC-relative value is encoded and decoded against it.
constexpr std::uint32_t kAddress = 0x459000;

// Builds unwind entries as the linker lays them out, at kAddress.
struct Builder {
  Bytes d;
  void Put32(std::uint32_t v) {
    const std::size_t at = d.size();
    d.resize(at + 4);
    std::memcpy(&d[at], &v, 4);
  }
  // Encodes target relative to the field about to be written at d.size(). For example, a start
  // field at offset 32 holds 0x401000 - 0x459000 - 32, which wraps to 0xFFFA7FE0, and adding back
  // 0x459000 + 32 gives 0x401000.
  std::uint32_t PcRel(std::uint32_t target) const { return target - kAddress - static_cast<std::uint32_t>(d.size()); }
  // Takes 24 bytes: length 20, CIE id 0 and a 16-byte body. Returns its offset so FDEs can point
  // back at it.
  std::size_t PlainCie() {  // "zR", FDE pointers PC-relative 4-byte
    const std::size_t at = d.size();
    const Bytes body = {1, 'z', 'R', 0, 1, 0x7C, 8, 1, 0x1B, 0x0C, 4, 4, 0x88, 1, 0, 0};
    Put32(static_cast<std::uint32_t>(4 + body.size()));
    Put32(0);
    d.insert(d.end(), body.begin(), body.end());
    return at;
  }
  // Takes 32 bytes: the length 28 counts the id, 11 head bytes, the 4-byte personality pointer at
  // offset 19 and 9 tail bytes.
  std::size_t PersonalityCie(std::uint32_t personality) {  // "zPLR"
    const std::size_t at = d.size();
    Put32(28);
    Put32(0);
    const Bytes head = {1, 'z', 'P', 'L', 'R', 0, 1, 0x7C, 8, 7, 0x9B};
    d.insert(d.end(), head.begin(), head.end());
    Put32(PcRel(personality));
    const Bytes tail = {0x1B, 0x1B, 0x0C, 4, 4, 0x88, 1, 0, 0};
    d.insert(d.end(), tail.begin(), tail.end());
    return at;
  }
  // Takes 20 bytes, or 24 with an LSDA. The second field holds the distance from itself back to
  // the CIE, and a start of 0 is stored raw to mark discarded code. The range is 0x10, and the
  // augmentation length byte announces 4 or 0 LSDA bytes.
  void Fde(std::size_t cie, std::uint32_t start, bool withLsda = false, std::uint32_t lsda = 0) {
    Put32(withLsda ? 20 : 16);
    Put32(static_cast<std::uint32_t>(d.size() - cie));
    Put32(start == 0 ? 0 : PcRel(start));
    Put32(0x10);
    d.push_back(withLsda ? 4 : 0);
    if (withLsda) Put32(PcRel(lsda));
    const Bytes instructions = {0x41, 0x0E, 0x08};
    d.insert(d.end(), instructions.begin(), instructions.end());
  }
};

// Reads in host byte order, as Put32 wrote.
std::uint32_t Get32(const Bytes& d, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, &d[at], 4);
  return v;
}

TEST(EhFrameCompaction, KeepsEachCieOnceDropsDiscardedCodeAndMovesEveryPointer) {
  Builder b;
  const std::size_t plain1 = b.PlainCie();
  b.Fde(plain1, 0x401000);
  const std::size_t plain2 = b.PlainCie();   // the same CIE again, as a function section brings it
  b.Fde(plain2, 0);                          // code the linker discarded
  b.Fde(plain2, 0x402000);
  const std::size_t withPersonality = b.PersonalityCie(0x44B0C8);
  b.Fde(withPersonality, 0x403000, true, 0x44C100);

  const Bytes out = ehcompact::Compact(b.d, kAddress);

  // Read the result back by hand: where each FDE's CIE is and what its pointers reach.
  std::vector<std::uint32_t> starts;
  int cies = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::uint32_t length = Get32(out, pos);
    if (length == 0) break;
    const std::uint32_t id = Get32(out, pos + 4);
    // An id of 0 marks a CIE. Offset 10 holds its second augmentation letter, which is 'P' only
    // for the personality CIE, whose pointer sits at offset 19.
    if (id == 0) {
      ++cies;
      if (out[pos + 10] == 'P') {
        EXPECT_EQ(Get32(out, pos + 19) + kAddress + pos + 19, 0x44B0C8u);
      }
    } else {
      // Inverts what Fde wrote: the back pointer at pos + 4 counts down to the CIE's first byte.
      const std::size_t cie = pos + 4 - id;
      EXPECT_EQ(Get32(out, cie + 4), 0u) << "an FDE points at its CIE";
      // Turns the start field at pos + 8 back into an address; it only matches if Compact
      // re-encoded the pointer for the FDE's new offset.
      starts.push_back(Get32(out, pos + 8) + kAddress + static_cast<std::uint32_t>(pos) + 8);
      EXPECT_EQ(Get32(out, pos + 12), 0x10u);
      if (out[cie + 10] == 'P') {
        // The LSDA pointer follows the range at pos + 12 and the one-byte augmentation length at
        // pos + 16.
        EXPECT_EQ(Get32(out, pos + 17) + kAddress + pos + 17, 0x44C100u);
      }
    }
    pos += 4 + length;
  }
  EXPECT_EQ(pos + 4, out.size()) << "the zero-length entry ends the result";
  EXPECT_EQ(cies, 2);
  EXPECT_EQ(starts, (std::vector<std::uint32_t>{0x401000, 0x402000, 0x403000}));
  // The second 24-byte plain CIE and the 20-byte FDE with a zero start are gone, and a 4-byte zero
  // terminator is added.
  EXPECT_EQ(out.size(), b.d.size() - 24 - 20 + 4) << "one CIE and one FDE fewer, an ending entry more";
}

TEST(EhFrameCompaction, RefusesWhatItCannotMove) {
  Builder sixtyFour;
  sixtyFour.Put32(0xFFFFFFFF);
  sixtyFour.Put32(0);
  Builder eightBytePointers;
  eightBytePointers.PlainCie();
  // Overwrites the CIE's FDE pointer encoding, which lies at offset 16.
  eightBytePointers.d[16] = 0x1C;  // PC-relative 8-byte FDE pointers
  eightBytePointers.Fde(0, 0x401000);
  Builder orphan;
  orphan.PlainCie();
  // With 4 as the CIE offset, the back pointer resolves to byte 4 of the CIE, its id field,
  // instead of its start.
  orphan.Fde(4, 0x401000);  // points into the middle of the CIE
  Builder cut;
  cut.PlainCie();
  // The CIE's length still claims 20 bytes, but only 17 follow it.
  cut.d.resize(cut.d.size() - 3);
  // Pointers that would lie past their own entry, in the entry after it.
  Builder lsdaPastItsEntry;
  const std::size_t withLsda = lsdaPastItsEntry.PersonalityCie(0x44B0C8);
  lsdaPastItsEntry.Put32(13);  // ends after the augmentation length that announces 4 bytes
  lsdaPastItsEntry.Put32(static_cast<std::uint32_t>(lsdaPastItsEntry.d.size() - withLsda));
  lsdaPastItsEntry.Put32(lsdaPastItsEntry.PcRel(0x401000));
  lsdaPastItsEntry.Put32(0x10);
  lsdaPastItsEntry.d.push_back(4);
  // These CIE bytes are what the announced LSDA would be read from if the entry's end were
  // ignored.
  lsdaPastItsEntry.PlainCie();
  Builder personalityPastItsEntry;
  const std::size_t shortCie = personalityPastItsEntry.d.size();
  const Bytes shortBody = {1, 'z', 'R', 'P', 0, 1, 0x7C, 8, 2, 0x1B, 0x9B};  // ends at the pointer
  personalityPastItsEntry.Put32(static_cast<std::uint32_t>(4 + shortBody.size()));
  personalityPastItsEntry.Put32(0);
  personalityPastItsEntry.d.insert(personalityPastItsEntry.d.end(), shortBody.begin(), shortBody.end());
  personalityPastItsEntry.PlainCie();
  personalityPastItsEntry.Fde(shortCie, 0x401000);
  // Each is refused for its own reason, not by chance further on.
  const struct {
    // Held by reference; the builders outlive the loop.
    const Bytes& bytes;
    const char* reason;
  } cases[] = {
      {sixtyFour.d, "64-bit entry length"},
      {eightBytePointers.d, "encoding"},
      {orphan.d, "FDE does not point at a CIE"},
      {cut.d, "entry runs past the end"},
      {lsdaPastItsEntry.d, "FDE augmentation data runs past its entry"},
      {personalityPastItsEntry.d, "CIE personality runs past its augmentation data"},
  };
  for (const auto& c : cases) {
    try {
      ehcompact::Compact(c.bytes, kAddress);
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const ehcompact::EhFrameError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
