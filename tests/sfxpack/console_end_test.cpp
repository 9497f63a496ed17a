// Ending a Windows run from its console (Ctrl-C, Ctrl-Break, closing the console window) while
// the package is written. Wine sends no console events here, so the test calls what the
// console handler does, at the same moment as the console would.
#include "Sfxpack.h"
#include "TemporaryFile.h"
#include "tests/support/synthetic_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

TEST(ConsoleEnd, TheTemporaryFileGoesWhileItIsWrittenAndNoPackageIsPutInPlace) {
  const fs::path dir = fs::temp_directory_path() / ("sfxpack-console-" + std::to_string(std::random_device()()));
  fs::create_directories(dir / "in");
  const std::vector<std::uint8_t> stub = testing_support::MakeImage({0x80, 4, true, 0x600, 0x200});
  std::ofstream(dir / "stub.exe", std::ios::binary).write(reinterpret_cast<const char*>(stub.data()), static_cast<std::streamsize>(stub.size()));
  std::ofstream(dir / "in" / "big.bin", std::ios::binary).close();
  fs::resize_file(dir / "in" / "big.bin", 1ull << 30);  // read at once, written for a while

  int code = -1;
  std::ostringstream out, err;
  std::thread run([&] {
    code = sfxpack::Run({"create", "-o", (dir / "pkg.exe").string(), "--stub", (dir / "stub.exe").string(), (dir / "in").string()},
                        {out, err, false});
  });
  bool writing = false;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30); !writing && std::chrono::steady_clock::now() < until;) {
    for (const auto& entry : fs::directory_iterator(dir))
      writing = writing || entry.path().filename().string().starts_with(".pkg.exe.sfxpack-");
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sfxpack::RemoveTemporaryFileAsTheConsoleEndsTheRun();
  run.join();

  ASSERT_TRUE(writing);
  // The console would end the process here; left running, the run cannot put the package in place.
  EXPECT_EQ(code, 1) << err.str();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"in", "stub.exe"}));
  fs::remove_all(dir);
}
