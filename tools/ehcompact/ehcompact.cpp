// ehcompact EXE MAP: rewrites the unwind information (.eh_frame) of a linked 32-bit image in
// place, smaller.
//
// The linker copies .eh_frame as it finds it: every function placed in a section of its own
// (templates, inline functions) brings its own copy of the same CIE, and the FDEs of code the
// build discarded (tools/linkprune) stay behind with a zero start address. This tool keeps
// each distinct CIE once and drops those FDEs (EhFrame.h); the sections after .eh_frame move
// up in the file, but not in memory, so no address in the image changes.
//
// The unwinder registers the entries from the start of crtbegin.o's contribution up to the
// first zero-length entry; MAP (the link's map) tells where that start is. What lies before it
// stays as it is; what lies after the ending entry is never read and is dropped.
#include "tools/ehcompact/EhFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Section {
  std::size_t header;  // file offset of its entry in the section table
  std::string name;
  std::uint32_t virtualSize, virtualAddress, rawSize, rawPointer, characteristics;
};

std::uint32_t Get32(const std::vector<std::uint8_t>& d, std::size_t pos) {
  if (pos + 4 > d.size()) throw ehcompact::EhFrameError("the image is cut short");
  std::uint32_t v;
  std::memcpy(&v, d.data() + pos, 4);
  return v;
}
std::uint16_t Get16(const std::vector<std::uint8_t>& d, std::size_t pos) {
  if (pos + 2 > d.size()) throw ehcompact::EhFrameError("the image is cut short");
  std::uint16_t v;
  std::memcpy(&v, d.data() + pos, 2);
  return v;
}
void Set32(std::vector<std::uint8_t>& d, std::size_t pos, std::uint32_t v) { std::memcpy(d.data() + pos, &v, 4); }

// The image checksum: 16-bit one's-complement-style sum of the file without the checksum
// field, plus the file's length.
std::uint32_t Checksum(const std::vector<std::uint8_t>& image, std::size_t field) {
  std::uint64_t sum = 0;
  for (std::size_t pos = 0; pos < image.size(); pos += 2) {
    if (pos >= field && pos < field + 4) continue;
    const std::uint32_t word = image[pos] | (pos + 1 < image.size() ? image[pos + 1] << 8 : 0);
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + image.size());
}

// The address of crtbegin.o's .eh_frame contribution, from a line such as
// " .eh_frame      0x00470104       0x68 /usr/lib/gcc/i686-w64-mingw32/12-win32/crtbegin.o".
std::uint32_t RegisteredStart(const std::string& map) {
  static const std::regex line(R"(\n \.eh_frame\s+0x([0-9a-fA-F]+)\s+0x[0-9a-fA-F]+\s+\S*crtbegin\.o\n)");
  std::smatch match;
  if (!std::regex_search(map, match, line)) throw ehcompact::EhFrameError("the map does not place crtbegin.o's .eh_frame");
  return static_cast<std::uint32_t>(std::stoul(match[1].str(), nullptr, 16));
}

void Compact(std::vector<std::uint8_t>& image, std::uint32_t registeredStart) {
  using ehcompact::EhFrameError;
  const std::uint32_t pe = Get32(image, 0x3C);
  if (Get32(image, pe) != 0x00004550) throw EhFrameError("not a PE image");
  const std::uint16_t sectionCount = Get16(image, pe + 6);
  const std::uint16_t optionalSize = Get16(image, pe + 20);
  const std::size_t optional = pe + 24;
  if (Get16(image, optional) != 0x10B) throw EhFrameError("not a 32-bit image");
  const std::uint32_t imageBase = Get32(image, optional + 28);
  const std::uint32_t fileAlignment = Get32(image, optional + 36);
  const std::size_t directories = optional + 96;
  // File offsets that this tool would have to move as well.
  if (Get32(image, directories + 4 * 8) != 0) throw EhFrameError("the image is signed");
  if (Get32(image, directories + 6 * 8) != 0) throw EhFrameError("the image has a debug directory");

  std::vector<Section> sections;
  Section* eh = nullptr;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::size_t h = optional + optionalSize + 40 * i;
    if (h + 40 > image.size()) throw EhFrameError("the image is cut short");
    std::string name(reinterpret_cast<const char*>(&image[h]), 8);
    name = name.c_str();
    sections.push_back({h, name, Get32(image, h + 8), Get32(image, h + 12), Get32(image, h + 16),
                        Get32(image, h + 20), Get32(image, h + 36)});
  }
  for (Section& s : sections)
    if (s.name == ".eh_fram") eh = &s;
  if (eh == nullptr) throw EhFrameError("the image has no .eh_frame");

  // Unwind entries hold no absolute address that the loader would relocate; make sure.
  for (const Section& s : sections) {
    if (s.name != ".reloc") continue;
    for (std::size_t pos = s.rawPointer; pos + 8 <= s.rawPointer + s.virtualSize;) {
      const std::uint32_t page = Get32(image, pos), blockSize = Get32(image, pos + 4);
      if (blockSize < 8) break;
      for (std::size_t e = pos + 8; e + 2 <= pos + blockSize; e += 2) {
        const std::uint16_t entry = Get16(image, e);
        const std::uint32_t rva = page + (entry & 0xFFF);
        if ((entry >> 12) != 0 && rva >= eh->virtualAddress && rva < eh->virtualAddress + eh->virtualSize)
          throw EhFrameError("a base relocation points into .eh_frame");
      }
      pos += blockSize;
    }
  }

  const std::uint32_t ehAddress = imageBase + eh->virtualAddress;
  const std::uint32_t dataSize = std::min(eh->virtualSize, eh->rawSize);
  if (registeredStart < ehAddress || registeredStart >= ehAddress + dataSize)
    throw EhFrameError("crtbegin.o's .eh_frame lies outside the section");
  const std::size_t start = registeredStart - ehAddress;
  std::size_t end = start;
  while (Get32(image, eh->rawPointer + end) != 0) {
    end += 4 + static_cast<std::size_t>(Get32(image, eh->rawPointer + end));
    if (end + 4 > dataSize) throw EhFrameError("the unwind information has no ending entry");
  }
  const auto first = image.begin() + eh->rawPointer;
  const std::vector<std::uint8_t> entries(first + static_cast<std::ptrdiff_t>(start), first + static_cast<std::ptrdiff_t>(end));
  std::vector<std::uint8_t> content(first, first + static_cast<std::ptrdiff_t>(start));
  const std::vector<std::uint8_t> compacted = ehcompact::Compact(entries, registeredStart);
  content.insert(content.end(), compacted.begin(), compacted.end());

  const std::uint32_t newRawSize = static_cast<std::uint32_t>((content.size() + fileAlignment - 1) / fileAlignment * fileAlignment);
  if (newRawSize >= eh->rawSize) return;
  content.resize(newRawSize, 0);
  const std::uint32_t removed = eh->rawSize - newRawSize;

  std::vector<std::uint8_t> out(image.begin(), first);
  out.insert(out.end(), content.begin(), content.end());
  out.insert(out.end(), first + eh->rawSize, image.end());
  // The memory size stays: the rest of the section is zero, and every later section keeps its
  // address.
  Set32(out, eh->header + 16, newRawSize);
  for (const Section& s : sections)
    if (s.rawPointer > eh->rawPointer) Set32(out, s.header + 20, s.rawPointer - removed);
  if (eh->characteristics & 0x40)  // IMAGE_SCN_CNT_INITIALIZED_DATA
    Set32(out, optional + 8, Get32(out, optional + 8) - removed);
  if (Get32(out, optional + 64) != 0) Set32(out, optional + 64, Checksum(out, optional + 64));
  image = std::move(out);
}

std::vector<std::uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ehcompact::EhFrameError(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ehcompact EXE MAP\n";
    return 2;
  }
  try {
    std::vector<std::uint8_t> image = ReadAll(argv[1]);
    const std::vector<std::uint8_t> mapBytes = ReadAll(argv[2]);
    const std::uint32_t registeredStart = RegisteredStart(std::string(mapBytes.begin(), mapBytes.end()));
    const std::size_t before = image.size();
    Compact(image, registeredStart);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out.flush()) throw ehcompact::EhFrameError(std::string("cannot write ") + argv[1]);
    std::cout << "ehcompact: " << argv[1] << ": " << before << " -> " << image.size() << " bytes\n";
  } catch (const std::exception& error) {
    std::cerr << "ehcompact: " << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
