// Guards the built stubs against growing a section table the payload-start rule cannot read: a
// stub whose table runs past the first 1024 bytes could never find its own payload.
#include "sfx/PayloadFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// What the product, the i686 stub, may weigh with the whole library and the logo: every package
// carries it.
constexpr std::uintmax_t kI686StubBudget = 400 * 1024;

TEST(StubBuilds, TheProductStaysWithinItsSizeBudget) {
  const char* stub = SFX_BUILD_ROOT "/win32/sfx.exe";
  if (!std::filesystem::exists(stub)) GTEST_SKIP() << "no i686 stub built yet";
  EXPECT_LE(std::filesystem::file_size(stub), kI686StubBudget)
      << "the i686 stub grew past its budget: find what pulled the new bulk in (linker map: build/win32/sfx.map)";
}

TEST(StubBuilds, TheRuleFindsTheEndOfBothImages) {
  const struct {
    const char* path;
    bool pe32Plus;
    std::uint16_t machine;
  } stubs[] = {{SFX_BUILD_ROOT "/win32/sfx.exe", false, 0x14c}, {SFX_BUILD_ROOT "/win64/sfx.exe", true, 0x8664}};
  auto u16 = [](const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  int checked = 0;
  for (const auto& stub : stubs) {
    if (!std::filesystem::exists(stub.path)) continue;
    std::ifstream in(stub.path, std::ios::binary);
    std::vector<std::uint8_t> head(payload::kHeadSize);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const std::uint64_t size = std::filesystem::file_size(stub.path);
    const payload::StubImage image = payload::InspectStub(head, size);
    EXPECT_EQ(image.pe32Plus, stub.pe32Plus) << stub.path;
    EXPECT_EQ(image.dataStart, size) << stub.path << ": a stripped stub ends with its last section";
    EXPECT_LE(image.sections, stub.pe32Plus ? 15u : 16u) << stub.path;
    const std::size_t e = head[0x3C] | head[0x3D] << 8;
    EXPECT_EQ(u16(head, e + 4), stub.machine) << stub.path << ": i386 for the product, x86-64 for its twin";
    EXPECT_EQ(u16(head, e + 24 + 68), 2) << stub.path << ": a GUI program (IMAGE_SUBSYSTEM_WINDOWS_GUI)";
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no stub built yet";
}

}  // namespace
