// Guards the built stubs against growing a section table the payload-start rule cannot read: a
// stub whose table runs past the first 1024 bytes could never find its own payload.
#include "sfx/PayloadFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(StubBuilds, TheRuleFindsTheEndOfBothImages) {
  const struct {
    const char* path;
    bool pe32Plus;
  } stubs[] = {{SFX_BUILD_ROOT "/win32/sfx.exe", false}, {SFX_BUILD_ROOT "/win64/sfx.exe", true}};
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
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no stub built yet";
}

}  // namespace
