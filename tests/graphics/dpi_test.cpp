// The DPI routines against the prefix they run in: 96 DPI in the shared prefix; the
// "DpiAtPrefix" cases also run in private prefixes set to 144 DPI (tests/graphics/CMakeLists.txt),
// which pass the DPI they set in SFX_EXPECTED_DPI and SFX_EXPECTED_DESKTOP_DPI.
#include "graphics/kwDPIAwareUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Returns the fallback when the variable is unset or empty; otherwise it uses atoi, so a
// non-numeric value gives 0 and the test then expects a DPI of 0.
int EnvOr(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

int ExpectedDPI() { return EnvOr("SFX_EXPECTED_DPI", 96); }
// The desktop DPI defaults to the expected DPI, so a prefix that sets only SFX_EXPECTED_DPI
// expects both values to match.
int ExpectedDesktopDPI() { return EnvOr("SFX_EXPECTED_DESKTOP_DPI", ExpectedDPI()); }

// A visible popup STATIC window at (100,100) with no parent or instance, so the window and control
// DPI queries get a real handle; the caller must destroy it.
HWND CreateTestWindow() {
  return CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

TEST(DpiAtPrefix, SystemAndMonitorDPI) {
  const int dpi = ExpectedDPI();
  EXPECT_EQ(graphics::SystemDPI(), dpi);
  EXPECT_EQ(graphics::GetDPIAtPoint(platform::Point(10, 10)), dpi);
  EXPECT_EQ(graphics::GetMonitorDPI(nullptr), dpi) << "no monitor: the system DPI";
  HWND window = CreateTestWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(graphics::GetWindowDPI(window), dpi);
  EXPECT_EQ(graphics::GetControlDPI(window), dpi);
  DestroyWindow(window);
  // Runs after the window is gone: a null control is expected to report the system DPI too.
  EXPECT_EQ(graphics::GetControlDPI(nullptr), dpi);
}

TEST(DpiAtPrefix, SharedFactors) {
  const int dpi = ExpectedDPI();
  graphics::TkwScaleFactor expected;
  // At 144 DPI this is 144/96, which Assign stores as 3/2, so Equals compares against the reduced
  // ratio.
  expected.Assign(dpi, 96, false);
  EXPECT_TRUE(graphics::SystemScaleFactor()->Equals(expected));
  EXPECT_EQ(graphics::SystemScaleFactor()->TargetDPI(), dpi);
  EXPECT_EQ(graphics::DesktopScaleFactor()->TargetDPI(), ExpectedDesktopDPI());
  EXPECT_FALSE(graphics::DefaultScaleFactor()->Assigned());
  // Compares pointers: two calls must hand back the same object.
  EXPECT_EQ(graphics::SystemScaleFactor(), graphics::SystemScaleFactor()) << "one shared instance";
}

TEST(DpiAtPrefix, ScaledSystemMetrics) {
  graphics::TkwScaleFactor threeHalves;
  threeHalves.Assign(3, 2, false);
  // GetSystemMetricsForDpi exists here, so the factor's target DPI decides, whatever the prefix.
  EXPECT_EQ(graphics::GetScaledSystemMetrics(SM_CXVSCROLL, &threeHalves), GetSystemMetricsForDpi(SM_CXVSCROLL, 144));
  EXPECT_EQ(graphics::GetScaledSystemMetrics(SM_CXVSCROLL, nullptr), GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(graphics::GetScaledSystemMetrics(SM_CXFRAME, &threeHalves),
            GetSystemMetricsForDpi(SM_CXFRAME, 144) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, 144));
  EXPECT_EQ(graphics::GetScaledSystemMetrics(SM_CYFRAME, nullptr),
            GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
}

TEST(DpiAtPrefix, Awareness) {
  // Wine reports every process as per-monitor aware, whatever its manifest says.
  const int awareness = graphics::GetDPIAwareness();
  // Only a range of 1 to 3 is required, but per-monitor V2 awareness must hold exactly when the
  // value is 3.
  EXPECT_GE(awareness, 1);
  EXPECT_LE(awareness, 3);
  EXPECT_FALSE(graphics::IsGdiScaledAware());
  EXPECT_EQ(graphics::IsPerMonitorV2Aware(), awareness == 3);
}

TEST(DpiController, FollowsWmDpiChanged) {
  struct Listener {
    int oldDPI = 0, newDPI = 0, calls = 0;
    void OnChanged(graphics::TkwSystemDPIController*, int o, int n) {
      oldDPI = o;
      newDPI = n;
      ++calls;
    }
  } listener;
  graphics::TkwSystemDPIController controller;
  ASSERT_NE(controller.Handle(), nullptr);
  // Taken before any message, so the first notification must report it as the old DPI.
  const int start = controller.SystemDPI();
  const auto handler = graphics::TkwSystemDPIController::TNotifyEvent::Of<&Listener::OnChanged>(&listener);
  controller.ListenerAdd(handler);
  // Both words of wParam carry 120, and the controller takes its new system DPI from them.
  SendMessageW(controller.Handle(), 0x02E0, MAKEWPARAM(120, 120), 0);
  EXPECT_EQ(controller.SystemDPI(), 120);
  EXPECT_EQ(listener.oldDPI, start);
  EXPECT_EQ(listener.newDPI, 120);
  // Sending the same DPI again changes nothing, so the call count stays at 1.
  SendMessageW(controller.Handle(), 0x02E0, MAKEWPARAM(120, 120), 0);
  EXPECT_EQ(listener.calls, 1) << "no change, no notification";
  controller.ListenerRemove(handler);
  // After removal the controller still updates itself to 96, but the listener hears nothing.
  SendMessageW(controller.Handle(), 0x02E0, MAKEWPARAM(96, 96), 0);
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(controller.SystemDPI(), 96);
}

}  // namespace
