// Both built stubs must start on Windows 7 SP1 without optional updates: a single imported
// function that the system lacks stops the loader before the stub's first line runs. Every
// import must appear in stub_imports.txt with the Windows version that introduced it; a new
// import fails here until someone has looked it up and added it by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Import {
  std::string dll;       // lower case
  std::string function;  // "#n" for an import by ordinal
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The import directory of a PE or PE32+ image on disk.
class ImportReader {
 public:
  explicit ImportReader(std::vector<std::uint8_t> file) : file_(std::move(file)) {}

  std::vector<Import> Read() {
    const std::uint32_t nt = U32(0x3C);
    const std::uint16_t sectionCount = U16(nt + 6);
    const std::size_t optional = nt + 24;
    const bool pe32Plus = U16(optional) == 0x20B;
    const std::size_t directories = optional + (pe32Plus ? 112 : 96);
    const std::size_t sectionTable = optional + U16(nt + 20);
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
      const std::size_t s = sectionTable + 40u * i;
      sections_.push_back({U32(s + 12), std::max(U32(s + 8), U32(s + 16)), U32(s + 20)});
    }
    std::vector<Import> imports;
    const std::uint32_t directoryRva = U32(directories + 8);
    if (directoryRva == 0) return imports;
    for (std::size_t d = Offset(directoryRva);; d += 20) {
      const std::uint32_t lookup = U32(d) != 0 ? U32(d) : U32(d + 16);
      const std::uint32_t nameRva = U32(d + 12);
      if (nameRva == 0) break;
      const std::string dll = Lower(String(Offset(nameRva)));
      const std::size_t width = pe32Plus ? 8 : 4;
      for (std::size_t t = Offset(lookup);; t += width) {
        const std::uint64_t thunk = pe32Plus ? U64(t) : U32(t);
        if (thunk == 0) break;
        const std::uint64_t ordinalFlag = pe32Plus ? 1ull << 63 : 1ull << 31;
        if (thunk & ordinalFlag)
          imports.push_back({dll, "#" + std::to_string(thunk & 0xFFFF)});
        else
          imports.push_back({dll, String(Offset(static_cast<std::uint32_t>(thunk)) + 2)});
      }
    }
    return imports;
  }

 private:
  struct Section {
    std::uint32_t rva, size, raw;
  };

  std::size_t Offset(std::uint32_t rva) const {
    for (const Section& s : sections_)
      if (rva >= s.rva && rva < s.rva + s.size) return rva - s.rva + s.raw;
    throw std::runtime_error("RVA outside every section");
  }
  void Need(std::size_t at, std::size_t n) const {
    if (at > file_.size() || file_.size() - at < n) throw std::runtime_error("read past the end of the file");
  }
  std::uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return static_cast<std::uint16_t>(file_[at] | file_[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const { return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16; }
  std::uint64_t U64(std::size_t at) const { return U32(at) | static_cast<std::uint64_t>(U32(at + 4)) << 32; }
  std::string String(std::size_t at) const {
    std::string s;
    for (Need(at, 1); file_[at] != 0; Need(++at, 1)) s += static_cast<char>(file_[at]);
    return s;
  }

  std::vector<std::uint8_t> file_;
  std::vector<Section> sections_;
};

// The versions a table entry may name, oldest first; everything up to Windows 7 is allowed.
const std::set<std::string> kAllowedVersions = {"2000", "XP", "Vista", "7"};

// dll|function -> version, from stub_imports.txt.
std::map<std::string, std::string> AllowedImports() {
  std::ifstream in(SFX_SOURCE_DIR "/tests/sfxpack/stub_imports.txt");
  std::map<std::string, std::string> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string dll, function, version;
    fields >> dll >> function >> version;
    table[Lower(dll) + "|" + function] = version;
  }
  return table;
}

TEST(StubImports, EveryImportIsInTheReviewedTableAndNoNewerThanWindows7) {
  const std::map<std::string, std::string> allowed = AllowedImports();
  ASSERT_FALSE(allowed.empty()) << "stub_imports.txt not found";
  for (const auto& [key, version] : allowed) EXPECT_TRUE(kAllowedVersions.count(version)) << key << " " << version;

  int checked = 0;
  for (const char* stub : {SFX_BUILD_ROOT "/win32/sfx.exe", SFX_BUILD_ROOT "/win64/sfx.exe"}) {
    if (!std::filesystem::exists(stub)) continue;
    std::ifstream in(stub, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<Import> imports = ImportReader(std::move(bytes)).Read();
    EXPECT_GT(imports.size(), 20u) << stub;
    for (const Import& i : imports)
      EXPECT_TRUE(allowed.count(i.dll + "|" + i.function))
          << stub << " imports " << i.dll << "!" << i.function << ", which is not in stub_imports.txt";
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no stub built yet";
}

}  // namespace
