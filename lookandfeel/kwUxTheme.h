// The visual-styles API (UxTheme.dll), loaded from System32 at run time. Every entry point is
// optional: an empty pointer means the running system lacks it, and callers fall back.
#pragma once

#include <windows.h>
#include <uxtheme.h>

namespace lookandfeel {

#define KW_UXTHEME_ENTRY_POINTS(X)                                                                                \
  X(CloseThemeData) X(DrawThemeBackground) X(DrawThemeEdge) X(DrawThemeIcon) X(DrawThemeParentBackground)          \
  X(DrawThemeText) X(DrawThemeTextEx) X(EnableThemeDialogTexture) X(GetCurrentThemeName) X(GetThemeAppProperties) \
  X(GetThemeBackgroundContentRect) X(GetThemeBackgroundRegion) X(GetThemeBackgroundExtent) X(GetThemeBool)        \
  X(GetThemeColor) X(GetThemeDocumentationProperty) X(GetThemeEnumValue) X(GetThemeFilename) X(GetThemeFont)      \
  X(GetThemeInt) X(GetThemeIntList) X(GetThemeMargins) X(GetThemeMetric) X(GetThemePartSize) X(GetThemePosition)  \
  X(GetThemePropertyOrigin) X(GetThemeRect) X(GetThemeString) X(GetThemeSysBool) X(GetThemeSysColor)              \
  X(GetThemeSysColorBrush) X(GetThemeSysFont) X(GetThemeSysInt) X(GetThemeSysSize) X(GetThemeSysString)           \
  X(GetThemeTextExtent) X(GetThemeTextMetrics) X(GetWindowTheme) X(HitTestThemeBackground) X(IsAppThemed)         \
  X(IsThemeActive) X(IsThemePartDefined) X(IsThemeBackgroundPartiallyTransparent) X(IsThemeDialogTextureEnabled)  \
  X(OpenThemeData) X(SetThemeAppProperties) X(SetWindowTheme) X(BeginBufferedPaint) X(BufferedPaintClear)         \
  X(BufferedPaintInit) X(BufferedPaintSetAlpha) X(BufferedPaintUnInit) X(EndBufferedPaint) X(OpenThemeDataForDpi) \
  X(BeginPanningFeedback) X(UpdatePanningFeedback) X(EndPanningFeedback)

// One pointer per entry point, typed from the system's own declarations (so WINAPI is part of
// every type). Tests may put counting fakes in front of the real ones.
struct TkwUxThemeAPI {
#define KW_UXTHEME_DECLARE(name) decltype(&::name) name = nullptr;
  KW_UXTHEME_ENTRY_POINTS(KW_UXTHEME_DECLARE)
#undef KW_UXTHEME_DECLARE
};

TkwUxThemeAPI& UxTheme();
bool IsUxThemeLoaded();

// Draws the parent's background and selects the DC's font again, which the call may replace.
HRESULT DrawThemeParentBackgroundKeepFont(HWND window, HDC dc, RECT* r);

// Module start-up: InitCommonControls, then UxTheme.dll and its entry points.
void InitializeUxTheme();
void FinalizeUxTheme();

}  // namespace lookandfeel
