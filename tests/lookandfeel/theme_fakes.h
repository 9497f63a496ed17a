// Counting fakes in front of the theme API's open calls, and a switch for the visual-styles flag
// that goes through the same WM_THEMECHANGED the system sends.
#pragma once

#include "lookandfeel/kwThemeManager.h"

#include <gtest/gtest.h>

namespace themefakes {

using namespace lookandfeel;

struct Counters {
  int openThemeData = 0;
  int openThemeDataForDpi = 0;
  int isThemeActiveAnswer = -1;  // -1: ask the system
  RECT lastDrawRect{};
  TkwUxThemeAPI real;
};

inline Counters& Fakes() {
  static Counters counters;
  return counters;
}

inline HTHEME WINAPI CountingOpenThemeData(HWND window, LPCWSTR classList) {
  ++Fakes().openThemeData;
  return Fakes().real.OpenThemeData(window, classList);
}

inline HTHEME WINAPI CountingOpenThemeDataForDpi(HWND window, LPCWSTR classList, UINT dpi) {
  ++Fakes().openThemeDataForDpi;
  return Fakes().real.OpenThemeDataForDpi(window, classList, dpi);
}

inline HRESULT WINAPI RecordingDrawThemeBackground(HTHEME theme, HDC dc, int part, int state, LPCRECT r,
                                                   LPCRECT clip) {
  Fakes().lastDrawRect = *r;
  return Fakes().real.DrawThemeBackground(theme, dc, part, state, r, clip);
}

inline BOOL WINAPI SwitchableIsThemeActive() {
  return Fakes().isThemeActiveAnswer < 0 ? Fakes().real.IsThemeActive() : Fakes().isThemeActiveAnswer;
}

inline void SendThemeChanged() { SendMessageW(ThemeChangedReceiverHandle(), WM_THEMECHANGED, 0, 0); }

// Installs the fakes for one test and restores the real entry points afterwards.
class ThemeFakesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsUxThemeLoaded() || !UxTheme().IsThemeActive()) GTEST_SKIP() << "needs a prefix with visual styles";
    Fakes() = {};
    Fakes().real = UxTheme();
    UxTheme().OpenThemeData = &CountingOpenThemeData;
    if (UxTheme().OpenThemeDataForDpi != nullptr) UxTheme().OpenThemeDataForDpi = &CountingOpenThemeDataForDpi;
    UxTheme().IsThemeActive = &SwitchableIsThemeActive;
    UxTheme().DrawThemeBackground = &RecordingDrawThemeBackground;
    CloseAllThemes();
  }
  void TearDown() override {
    if (Fakes().real.OpenThemeData == nullptr) return;
    UxTheme() = Fakes().real;
    SendThemeChanged();
  }
  static int Opens() { return Fakes().openThemeData + Fakes().openThemeDataForDpi; }
  static void SetVisualStyles(bool on) {
    Fakes().isThemeActiveAnswer = on ? 1 : 0;
    SendThemeChanged();
  }
};

}  // namespace themefakes
