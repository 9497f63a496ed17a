// Ending a Windows run from its console (Ctrl-C, Ctrl-Break, closing the console window) while
// the package is written. Wine sends no console events here, so the test does what the console
// handler does, at a point of the run where the temporary file is being written.
#include "Sfxpack.h"
#include "TemporaryFile.h"
#include "at_first_percentage.h"
#include "tests/support/synthetic_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

TEST(ConsoleEnd, TheTemporaryFileGoesWhileItIsWrittenAndNoPackageIsPutInPlace) {
  const fs::path dir = fs::temp_directory_path() / ("sfxpack-console-" + std::to_string(std::random_device()()));
  fs::create_directories(dir / "in");
  const std::vector<std::uint8_t> stub = testing_support::MakeImage({0x80, 4, true, 0x600, 0x200});
  std::ofstream(dir / "stub.exe", std::ios::binary).write(reinterpret_cast<const char*>(stub.data()), static_cast<std::streamsize>(stub.size()));
  std::ofstream(dir / "in" / "big.bin", std::ios::binary).close();
  fs::resize_file(dir / "in" / "big.bin", 65ull << 20);  // large enough to show progress

  bool writing = false;
  testing_support::AtFirstPercentage consoleEnds([&] {
    for (const auto& entry : fs::directory_iterator(dir))
      writing = writing || entry.path().filename().string().starts_with(".pkg.exe.sfxpack-");
    sfxpack::RemoveTemporaryFileAsTheConsoleEndsTheRun();
  });
  std::ostream err(&consoleEnds);
  std::ostringstream out;
  const int code = sfxpack::Run(
      {"create", "-o", (dir / "pkg.exe").string(), "--stub", (dir / "stub.exe").string(), (dir / "in").string()},
      {out, err, true});

  EXPECT_TRUE(writing);
  // The console would end the process there; left running, the run cannot put the package in place.
  EXPECT_EQ(code, 1) << consoleEnds.text;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"in", "stub.exe"}));
  fs::remove_all(dir);
}
