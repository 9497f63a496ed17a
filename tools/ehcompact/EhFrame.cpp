/*
 * Parses a run of .eh_frame entries into CIEs and FDEs, and holds each 4-byte pointer field as its
 * offset within its entry plus the absolute address it stands for, so that entries can move.
 * Compact writes each distinct CIE once, then each FDE with a nonzero start, re-pointing it at its
 * CIE's new offset and re-encoding its PC-relative pointers for their new place. It then parses
 * its own output and compares what the live FDEs say with the input, throws EhFrameError on any
 * difference, and appends the ending zero-length entry.
 */
#include "tools/ehcompact/EhFrame.h"

#include <cstring>
#include <map>
#include <string>
#include <tuple>

namespace ehcompact {
namespace {

// These are the DWARF exception-header encoding values for "omitted", "PC-relative" and
// "indirect".
constexpr std::uint8_t kOmit = 0xFF;
constexpr std::uint8_t kPcRel = 0x10;
constexpr std::uint8_t kIndirect = 0x80;

[[noreturn]] void Fail(const std::string& what) { throw EhFrameError(what); }

// Reads in host byte order and fails rather than read past d.
std::uint32_t Read32(const std::vector<std::uint8_t>& d, std::size_t pos) {
  if (pos + 4 > d.size()) Fail("entry runs past the end of the unwind information");
  std::uint32_t v;
  std::memcpy(&v, d.data() + pos, 4);
  return v;
}

// Callers pass only positions inside entries that have already been copied into d.
void Write32(std::vector<std::uint8_t>& d, std::size_t pos, std::uint32_t v) { std::memcpy(d.data() + pos, &v, 4); }

void Put32(std::vector<std::uint8_t>& d, std::uint32_t v) {
  const std::size_t pos = d.size();
  d.resize(pos + 4);
  Write32(d, pos, v);
}

// Skips an LEB128 number, whose bytes with the high bit set continue it. It fails if the final
// byte would lie at or past end.
std::size_t SkipLeb(const std::vector<std::uint8_t>& d, std::size_t pos, std::size_t end) {
  while (pos < end && (d[pos] & 0x80)) ++pos;
  if (pos >= end) Fail("number runs past its entry");
  return pos + 1;
}

// Accumulates 7 bits per byte, low first. For example, E5 8E 26 gives 0x65 + (0x0E << 7) + (0x26
// << 14) = 624485. It gives up after 10 bytes or at end.
std::uint64_t ReadUleb(const std::vector<std::uint8_t>& d, std::size_t& pos, std::size_t end) {
  std::uint64_t v = 0;
  for (int shift = 0; pos < end && shift < 64; shift += 7) {
    const std::uint8_t b = d[pos++];
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  Fail("number runs past its entry");
}

// Only 4-byte values are moved: absolute (0x00, 0x03, 0x0B) or relative to their own place.
bool IsPcRel(std::uint8_t encoding) {
  // The accepted formats are absptr (0x00), udata4 (0x03) and sdata4 (0x0B), all 4 bytes wide.
  const std::uint8_t format = encoding & 0x0F;
  const std::uint8_t application = encoding & 0x70;
  if (format != 0x00 && format != 0x03 && format != 0x0B) Fail("pointer encoding " + std::to_string(encoding));
  if (application != 0 && application != kPcRel) Fail("pointer encoding " + std::to_string(encoding));
  return application == kPcRel;
}

// A pointer field: its offset inside the entry and the address it stands for (0 stays 0).
struct Pointer {
  std::size_t offset = 0;
  bool pcRel = false;
  std::uint32_t target = 0;
};

Pointer ReadPointer(const std::vector<std::uint8_t>& d, std::size_t pos, std::size_t entry, std::uint32_t address,
                    std::uint8_t encoding) {
  // A PC-relative value is relative to the field's own address, address + pos. For example, with
  // address 0x470104, pos 0x20 and a stored value of 0xFFFFF000, the target is 0x46F124 (the sum
  // wraps mod 2^32). A stored 0 stays 0, so a discarded FDE stays recognisable.
  Pointer p{pos - entry, IsPcRel(encoding), Read32(d, pos)};
  if (p.pcRel && p.target != 0) p.target += address + static_cast<std::uint32_t>(pos);
  return p;
}

void WritePointer(std::vector<std::uint8_t>& d, std::size_t entryPos, std::uint32_t address, const Pointer& p) {
  std::uint32_t value = p.target;
  // This is the inverse of ReadPointer at the field's new address, and the same wrap-around undoes
  // the same wrap.
  if (p.pcRel && value != 0) value -= address + static_cast<std::uint32_t>(entryPos + p.offset);
  Write32(d, entryPos + p.offset, value);
}

struct Cie {
  std::vector<std::uint8_t> bytes;  // the whole entry, length word included
  Pointer personality;
  bool hasPersonality = false;
  std::uint8_t fdeEncoding = 0;  // absolute unless 'R' says otherwise
  std::uint8_t lsdaEncoding = kOmit;
  bool augmented = false;        // 'z': FDEs carry an augmentation length
  // The entry with its pointer field cleared: two CIEs are the same when this and the
  // personality they point to are.
  // A string, not a vector of bytes: GCC 12 warns about the inlined comparison of two vectors
  // (a memcmp bound it cannot prove), not about that of two strings.
  std::tuple<std::string, std::uint32_t> Key() const {
    std::vector<std::uint8_t> k = bytes;
    if (hasPersonality) Write32(k, personality.offset, 0);
    return {std::string(k.begin(), k.end()), hasPersonality ? personality.target : 0};
  }
};

struct Fde {
  std::vector<std::uint8_t> bytes;  // the whole entry
  std::size_t cie = 0;              // index into the CIE list
  Pointer start;
  Pointer lsda;
  bool hasLsda = false;
};

struct Table {
  std::vector<Cie> cies;
  std::vector<Fde> fdes;
};

// After the length and id (8 bytes) come the version, the augmentation string, the code and data
// alignment, and the return-address register, which is one byte in version 1 and ULEB128 in
// version 3.
Cie ParseCie(const std::vector<std::uint8_t>& d, std::size_t entry, std::size_t end, std::uint32_t address) {
  Cie cie;
  cie.bytes.assign(d.begin() + static_cast<std::ptrdiff_t>(entry), d.begin() + static_cast<std::ptrdiff_t>(end));
  std::size_t pos = entry + 8;
  if (pos >= end) Fail("CIE too short");
  const std::uint8_t version = d[pos++];
  if (version != 1 && version != 3) Fail("CIE version " + std::to_string(version));
  std::string augmentation;
  while (pos < end && d[pos] != 0) augmentation += static_cast<char>(d[pos++]);
  if (pos++ >= end) Fail("CIE augmentation runs past its entry");
  if (augmentation.find("eh") != std::string::npos) Fail("CIE augmentation " + augmentation);
  pos = SkipLeb(d, pos, end);  // code alignment
  pos = SkipLeb(d, pos, end);  // data alignment
  pos = version == 1 ? pos + 1 : SkipLeb(d, pos, end);
  if (augmentation.empty()) return cie;
  if (augmentation[0] != 'z') Fail("CIE augmentation " + augmentation);
  cie.augmented = true;
  const std::uint64_t length = ReadUleb(d, pos, end);
  const std::size_t dataEnd = pos + static_cast<std::size_t>(length);
  // dataEnd is used only after this test confirms it lies inside the entry.
  if (length > end - pos) Fail("CIE augmentation data runs past its entry");
  for (std::size_t i = 1; i < augmentation.size(); ++i) {
    // 'S' carries no data, so it may come at dataEnd. Every other letter needs at least one byte,
    // which keeps the reads below inside the data.
    if (pos >= dataEnd && augmentation[i] != 'S') Fail("CIE augmentation data too short");
    switch (augmentation[i]) {
      case 'R':
        cie.fdeEncoding = d[pos++];
        break;
      case 'L':
        cie.lsdaEncoding = d[pos++];
        break;
      case 'P': {
        const std::uint8_t encoding = d[pos++];
        if (dataEnd - pos < 4) Fail("CIE personality runs past its augmentation data");
        // The indirect bit only changes what the target holds. The field itself is still a 4-byte
        // value that moves like any other.
        cie.personality = ReadPointer(d, pos, entry, address, static_cast<std::uint8_t>(encoding & ~kIndirect));
        cie.hasPersonality = true;
        pos += 4;
        break;
      }
      case 'S':
        break;
      default:
        Fail("CIE augmentation " + augmentation);
    }
  }
  return cie;
}

// Entries are walked by their length words. An id of 0 marks a CIE. Otherwise the id is the
// distance back from the id field to the FDE's CIE; for example, an FDE at 0x18 with id 0x1C
// points at 0x18 + 4 - 0x1C = 0. Only CIEs seen earlier can be found.
Table Parse(const std::vector<std::uint8_t>& d, std::uint32_t address) {
  Table table;
  std::map<std::size_t, std::size_t> cieAt;  // entry offset -> index
  std::size_t pos = 0;
  while (pos < d.size()) {
    const std::uint32_t length = Read32(d, pos);
    if (length == 0) Fail("zero-length entry before the end");
    if (length == 0xFFFFFFFF) Fail("64-bit entry length");
    // This is written as a subtraction so that it cannot overflow. Read32 has already proved that
    // pos + 4 fits in d.
    if (length > d.size() - pos - 4) Fail("entry runs past the end of the unwind information");
    const std::size_t end = pos + 4 + length;
    const std::uint32_t id = Read32(d, pos + 4);
    if (id == 0) {
      cieAt[pos] = table.cies.size();
      table.cies.push_back(ParseCie(d, pos, end, address));
    } else {
      if (id > pos + 4) Fail("FDE points before the unwind information");
      const auto found = cieAt.find(pos + 4 - id);
      if (found == cieAt.end()) Fail("FDE does not point at a CIE");
      const Cie& cie = table.cies[found->second];
      Fde fde;
      fde.bytes.assign(d.begin() + static_cast<std::ptrdiff_t>(pos), d.begin() + static_cast<std::ptrdiff_t>(end));
      fde.cie = found->second;
      // The minimum is 12 bytes: 4 each for the CIE pointer, the start and the size of the range.
      if (length < 12) Fail("FDE too short");  // its CIE pointer, start and size of the range
      fde.start = ReadPointer(d, pos + 8, pos, address, cie.fdeEncoding);
      std::size_t at = pos + 16;  // past the start and the size of the range
      if (cie.augmented) {
        const std::uint64_t augmentationLength = ReadUleb(d, at, end);
        if (augmentationLength > end - at) Fail("FDE augmentation data runs past its entry");
        // The LSDA pointer is the first field of the augmentation data.
        if (cie.lsdaEncoding != kOmit) {
          if (augmentationLength < 4) Fail("FDE augmentation data too short");
          fde.lsda = ReadPointer(d, at, pos, address, cie.lsdaEncoding);
          fde.hasLsda = true;
        }
      }
      // Only an unaugmented 12-byte-short entry could reach here with at past end, since ReadUleb
      // fails at end.
      if (at > end) Fail("FDE too short");
      table.fdes.push_back(std::move(fde));
    }
    pos = end;
  }
  return table;
}

// What an FDE tells the unwinder, independent of where it lies.
using Meaning = std::tuple<std::uint32_t, std::vector<std::uint8_t>, std::uint32_t, std::tuple<std::string, std::uint32_t>>;

// Clears the fields that change with position (the CIE pointer, the start and the LSDA) and keeps
// instead their absolute targets and the CIE's key.
Meaning MeaningOf(const Table& table, const Fde& fde) {
  std::vector<std::uint8_t> rest = fde.bytes;
  Write32(rest, 4, 0);
  Write32(rest, fde.start.offset, 0);
  if (fde.hasLsda) Write32(rest, fde.lsda.offset, 0);
  return {fde.start.target, rest, fde.hasLsda ? fde.lsda.target : 0, table.cies[fde.cie].Key()};
}

std::vector<Meaning> LiveMeanings(const Table& table) {
  std::vector<Meaning> meanings;
  for (const Fde& fde : table.fdes)
    if (fde.start.target != 0) meanings.push_back(MeaningOf(table, fde));
  return meanings;
}

}  // namespace

// CIEs are written in input order. A duplicate key reuses the first copy's offset, and a CIE is
// kept even when no live FDE uses it.
std::vector<std::uint8_t> Compact(const std::vector<std::uint8_t>& data, std::uint32_t address) {
  const Table table = Parse(data, address);

  std::vector<std::uint8_t> out;
  std::map<std::tuple<std::string, std::uint32_t>, std::size_t> written;  // key -> offset
  std::vector<std::size_t> cieOffset(table.cies.size());
  for (std::size_t i = 0; i < table.cies.size(); ++i) {
    const Cie& cie = table.cies[i];
    const auto key = cie.Key();
    const auto found = written.find(key);
    if (found != written.end()) {
      cieOffset[i] = found->second;
      continue;
    }
    const std::size_t pos = out.size();
    out.insert(out.end(), cie.bytes.begin(), cie.bytes.end());
    // The copied bytes hold the personality encoded for its old place, so it is written again for
    // the new one.
    if (cie.hasPersonality) WritePointer(out, pos, address, cie.personality);
    written.emplace(key, pos);
    cieOffset[i] = pos;
  }
  for (const Fde& fde : table.fdes) {
    if (fde.start.target == 0) continue;
    const std::size_t pos = out.size();
    out.insert(out.end(), fde.bytes.begin(), fde.bytes.end());
    // The CIE pointer is the distance from the id field back to the CIE. For example, an FDE at
    // 0x40 using the CIE at 0 gets 0x44.
    Write32(out, pos + 4, static_cast<std::uint32_t>(pos + 4 - cieOffset[fde.cie]));
    WritePointer(out, pos, address, fde.start);
    if (fde.hasLsda) WritePointer(out, pos, address, fde.lsda);
  }

  // Parsing the output again also checks that it is well formed.
  if (LiveMeanings(Parse(out, address)) != LiveMeanings(table))
    Fail("the compacted unwind information says something else than the original");
  Put32(out, 0);
  return out;
}

}  // namespace ehcompact
