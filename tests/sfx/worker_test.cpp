// The worker and the window in this process, with a fake in front of the shell call: the
// declined consent prompt cannot be provoked under Wine.
#include "platform/Forms.h"
#include "platform/IOUtils.h"
#include "sfx/ElevatedLaunch.h"
#include "sfx/untSFX.h"
#include "sfx/untSfxForm.h"
#include "tests/support/synthetic_package.h"

#include <gtest/gtest.h>

using namespace testing_support;
using platform::String;

namespace {

struct LaunchRecord {
  DWORD cbSize = 0;
  ULONG fMask = 0;
  String verb, file;
  bool parameters = false, directory = false, window = false;
  int nShow = 0;
  bool fileExisted = false;
} gLaunch;

BOOL WINAPI DeclinedPrompt(SHELLEXECUTEINFOW* info) {
  gLaunch = {info->cbSize, info->fMask, info->lpVerb ? info->lpVerb : L"", info->lpFile ? info->lpFile : L"",
             info->lpParameters != nullptr, info->lpDirectory != nullptr, info->hwnd != nullptr, info->nShow,
             GetFileAttributesW(info->lpFile) != INVALID_FILE_ATTRIBUTES};
  SetLastError(ERROR_CANCELLED);
  return FALSE;
}

TEST(Worker, ADeclinedPromptEndsQuietlyWith1223AndRemovesTheFolder) {
  const String temp = platform::TPath::Combine(platform::TPath::GetTempPath(), platform::NewGuidString());
  platform::TDirectory::CreateDirectory(temp);
  SetEnvironmentVariableW(L"TEMP", temp.c_str());
  SetEnvironmentVariableW(L"TMP", temp.c_str());
  const String package = temp + L"\\package.exe";
  {
    const auto bytes = MakePackage({{u"Setup.exe", "MZ"}, {u"config.txt", "Setup=Setup.exe\r\n"}}, sizeof(void*) == 8);
    platform::TFileStream(package, platform::fmCreate).WriteBuffer(bytes.data(), bytes.size());
  }
  sfx::SfxInfo = new sfx::TSfxInfo(package);
  sfx::ShellExecuteExCall = &DeclinedPrompt;

  platform::Application.Initialize();
  platform::Application.CreateForm<sfx::TfmSfxForm>();
  platform::Application.Run();
  platform::Application.DestroyForms();

  EXPECT_EQ(platform::ExitCode(), 1223);
  EXPECT_EQ(gLaunch.cbSize, sizeof(SHELLEXECUTEINFOW));
  EXPECT_EQ(gLaunch.fMask, static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI));
  EXPECT_EQ(gLaunch.verb, L"runas");
  EXPECT_EQ(gLaunch.nShow, SW_SHOWNORMAL);
  EXPECT_FALSE(gLaunch.parameters || gLaunch.directory || gLaunch.window);
  EXPECT_TRUE(gLaunch.fileExisted);
  ASSERT_EQ(gLaunch.file.rfind(temp + L"\\{", 0), 0u);
  EXPECT_EQ(gLaunch.file.substr(gLaunch.file.size() - 10), L"\\Setup.exe");
  EXPECT_FALSE(platform::TDirectory::Exists(gLaunch.file.substr(0, gLaunch.file.size() - 10)));

  delete sfx::SfxInfo;
  sfx::SfxInfo = nullptr;
  platform::TDirectory::Delete(temp);
}

}  // namespace
