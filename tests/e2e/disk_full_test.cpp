// A write that fails for lack of space ends the run with "Stream write error" and removes the
// folder. Run by disk_full.sh, which mounts a small file system and names it in SFX_E2E_FULL_DISK.
#include "E2eHarness.h"

#include <gtest/gtest.h>

using namespace e2e;

TEST(EndToEnd, AFullDiskIsAWriteError) {
  wchar_t temp[MAX_PATH] = L"";
  if (!GetEnvironmentVariableW(L"SFX_E2E_FULL_DISK", temp, MAX_PATH)) GTEST_SKIP() << "SFX_E2E_FULL_DISK not set";
  Workspace w(L"disk-full");
  ASSERT_EQ(w.Pack({L"--setup", L"a.dat", w.WriteInputOfSize(L"a.dat", 1 << 20), w.WriteInputOfSize(L"b.dat", 8 << 20)}), 0);
  RunOptions options;
  options.temp = temp;
  const RunResult r = w.Run(options);
  ASSERT_EQ(r.errorBoxes.size(), 1u);
  EXPECT_EQ(r.errorBoxes[0], L"EWriteError Stream write error\r\n");
  EXPECT_EQ(r.exitCode, 1u);
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((std::wstring(temp) + L"\\*").c_str(), &data);
  int entries = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do entries += data.cFileName[0] != L'.';
    while (FindNextFileW(find, &data));
    FindClose(find);
  }
  EXPECT_EQ(entries, 0) << "the folder is removed";
}
