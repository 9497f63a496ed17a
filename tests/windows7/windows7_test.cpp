// The stub on Windows 7 SP1 without optional updates: this program hides every function newer
// than that from the run-time lookups before the modules start, as the stub's start-up does it,
// so that the fallbacks run. Also run at 144 DPI in a private prefix (CMakeLists.txt), which
// passes the DPI it set in SFX_EXPECTED_DPI.
#include "graphics/GraphicsModule.h"
#include "graphics/kwDPIAwareUtils.h"
#include "graphics/kwGDIPlusClasses.h"
#include "lookandfeel/LookAndFeelModule.h"
#include "lookandfeel/kwUxTheme.h"
#include "platform/Forms.h"
#include "platform/SystemLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

namespace {

// What Windows 8 and later added that the stub looks up at run time.
bool IsNewerThanWindows7(const char* name) {
  static const char* const kNewer[] = {
      "SetDefaultDllDirectories", "AddDllDirectory", "RemoveDllDirectory", "GetDpiForWindow", "GetDpiForSystem",
      "GetDpiForMonitor", "GetProcessDpiAwareness", "SetProcessDpiAwareness", "AreDpiAwarenessContextsEqual",
      "GetSystemMetricsForDpi", "GetThreadDpiAwarenessContext", "SetThreadDpiAwarenessContext",
      "AdjustWindowRectExForDpi", "SetProcessDpiAwarenessContext", "OpenThemeDataForDpi"};
  for (const char* newer : kNewer)
    if (std::strcmp(name, newer) == 0) return true;
  return false;
}

bool gSearchRestrictedToSystem32 = true;

class Windows7Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    platform::SetSystemProcFilter(&IsNewerThanWindows7);
    gSearchRestrictedToSystem32 = platform::RestrictDllSearchToSystem32();
    platform::Application.Initialize();
    graphics::InitializeModule();
    lookandfeel::InitializeModule();
  }
  void TearDown() override {
    lookandfeel::FinalizeModule();
    graphics::FinalizeModule();
  }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Windows7Environment);

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(module, path, MAX_PATH);
  return Lower(path);
}

std::wstring System32() {
  wchar_t path[MAX_PATH] = L"";
  GetSystemDirectoryW(path, MAX_PATH);
  return Lower(path) + L"\\";
}

TEST(Windows7, TheDllSearchFallsBackToFullPaths) {
  EXPECT_FALSE(gSearchRestrictedToSystem32) << "SetDefaultDllDirectories is hidden";
  EXPECT_EQ(platform::GetSystemProc(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"), nullptr);
  EXPECT_NE(platform::GetSystemProc(GetModuleHandleW(L"kernel32.dll"), "SetDllDirectoryW"), nullptr);
}

TEST(Windows7, GdiPlusAndUxThemeComeFromSystem32) {
  ASSERT_NE(graphics::LoadGdiPlus(), nullptr) << "GDI+ loads";
  ASSERT_TRUE(lookandfeel::IsUxThemeLoaded());
  EXPECT_NE(lookandfeel::UxTheme().OpenThemeData, nullptr);
  EXPECT_EQ(lookandfeel::UxTheme().OpenThemeDataForDpi, nullptr) << "hidden: themes open without a DPI";
  for (const wchar_t* dll : {L"gdiplus.dll", L"uxtheme.dll", L"msimg32.dll"}) {
    const HMODULE module = GetModuleHandleW(dll);
    ASSERT_NE(module, nullptr) << "loaded";
    EXPECT_EQ(ModulePath(module).rfind(System32(), 0), 0u);
  }
}

TEST(Windows7, ADllBesideTheProgramIsNeverLoadedByName) {
  // beside_exe.dll lies beside this program only; a load by bare name would find it.
  EXPECT_EQ(platform::LoadSystemLibrary(L"beside_exe.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleW(L"beside_exe.dll"), nullptr);
  const HMODULE gdiplus = platform::LoadSystemLibrary(L"gdiplus.dll");
  ASSERT_NE(gdiplus, nullptr);
  EXPECT_EQ(ModulePath(gdiplus), System32() + L"gdiplus.dll");
  FreeLibrary(gdiplus);
}

TEST(Windows7, AWindowGetsTheDPIOfItsMonitor) {
  const char* expected = std::getenv("SFX_EXPECTED_DPI");
  const int dpi = expected != nullptr && *expected != '\0' ? std::atoi(expected) : 96;
  EXPECT_EQ(graphics::SystemDPI(), dpi);
  platform::TForm form;
  form.SetClientSize(200, 100);
  form.Show();
  EXPECT_EQ(graphics::GetWindowDPI(form.Handle()), dpi);
  EXPECT_EQ(graphics::GetControlDPI(form.Handle()), dpi);
  EXPECT_EQ(graphics::SystemScaleFactor()->TargetDPI(), dpi);
  graphics::TkwScaleFactor threeHalves;
  threeHalves.Assign(3, 2, false);
  // Without GetSystemMetricsForDpi the metric is scaled from the desktop's DPI.
  EXPECT_EQ(graphics::GetScaledSystemMetrics(SM_CXVSCROLL, &threeHalves),
            MulDiv(GetSystemMetrics(SM_CXVSCROLL), 144, dpi));
}

}  // namespace
