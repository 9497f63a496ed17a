/*
 * Draws buttons, borders, separators, progress-bar text and group-box text for several
 * look-and-feel painters, and builds the shared Office 11 colour set. The custom painter supplies
 * the common drawing, and the other painters override parts of it, mostly colours, borders and
 * separators. The WinXP painter first tries the visual-styles library through OpenTheme and
 * UxTheme. It calls the standard painter's version when the theme, the entry point or the call is
 * missing or fails. Office 11 colours are built lazily into a function-local state, and notifiers
 * clear them when system colours or the theme change, so the next use rebuilds them.
 */
#include "jmLookAndFeelPainters.h"

#include "graphics/jmSystemPaletteNotifier.h"

#include "platform/OSVersion.h"

#include <vssym32.h>

#include <algorithm>
#include <cwctype>
#include <optional>

namespace lookandfeel {

namespace {

using graphics::RectInflate;
using graphics::RectOffset;
using platform::TBrushStyle;
using platform::cl3DDkShadow;
using platform::cl3DLight;
using platform::clBlack;
using platform::clBtnFace;
using platform::clBtnHighlight;
using platform::clBtnShadow;
using platform::clBtnText;
using platform::clHighlight;
using platform::clWindow;
using platform::clWindowFrame;
using platform::clWindowText;
using platform::clWhite;

// Part numbers, state numbers and property ids passed to the theme API; the toolbar separator part
// differs by orientation.
constexpr int kButtonPart = 1;
constexpr int kButtonFocusState = 1;
constexpr int kTmtFillColor = 204;
constexpr int kTmtTextColor = 3803;
constexpr int kListViewBorderPart = 5;
constexpr int kToolBarSeparatorHorizontal = 6;
constexpr int kToolBarSeparatorVertical = 5;
constexpr int kGroupBoxPart = 4;
// Raster operation used both as the canvas copy mode and for BitBlt in DrawInvertedProgressText.
constexpr DWORD kSrcInvert = 0x00660046;

// Rounds value / 2 toward negative infinity, whereas C++ division truncates toward zero. 7 gives
// 3, and -3 gives -(4 / 2) = -2 rather than -1, so centres stay consistent at negative
// coordinates.
int FloorHalf(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// ColorToRGB turns system colour constants into plain RGB; the mask keeps the three channel bytes
// and drops any high byte.
COLORREF Rgb(TColor color) { return platform::ColorToRGB(color) & 0xFFFFFF; }

// Snaps a colour to the closest one the screen device shows, using a screen DC that is released
// before returning. The result is plain RGB, never a system colour constant.
TColor NearestScreenColor(TColor color) {
  HDC screen = GetDC(nullptr);
  const COLORREF nearest = GetNearestColor(screen, Rgb(color));
  ReleaseDC(nullptr, screen);
  return nearest;
}

// p % of the first colour and (100 - p) % of the second, per channel.
TColor Mix(TColor color1, TColor color2, int percent) {
  const COLORREF a = Rgb(color1);
  const COLORREF b = Rgb(color2);
  TColor result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // Integer division truncates: at 70 %, channels 128 and 255 give (8960 + 7650) / 100 = 166.
    const int channel = (static_cast<int>((a >> shift) & 0xFF) * percent +
                         static_cast<int>((b >> shift) & 0xFF) * (100 - percent)) / 100;
    result |= static_cast<TColor>(channel) << shift;
  }
  return result;
}

// Shrinks r by inset on every side, but returns r unchanged when that would leave nothing. For
// example, a 6-pixel-wide rect with inset 4 would have width -2.
TRect InsetOrSelf(const TRect& r, int inset) {
  const TRect result = RectInflate(r, -inset, -inset);
  return platform::IsRectEmpty(result) ? r : result;
}

// The colour rows of the three Office 11 schemes (blue, olive, silver), in the field order of
// TjmOffice11Colors after Scheme.
constexpr TColor kOffice11SchemeColors[3][13] = {
    {0xFEECDD, 0xC2EEFF, 0x3E80FE, 0x800000, 0xB99D7F, 0x000000, 0x8D8D8D, 0xCB8C6A, 0xFFFFFF, 0xF9DAC3, 0xFEECDD,
     0xFFEFE3, 0xE0A47B},
    {0xE4F0F2, 0xC2EEFF, 0x3E80FE, 0x385D3F, 0x7FB9A4, 0x000000, 0x8D8D8D, 0x588060, 0xFFFFFF, 0xA7D9D9, 0xD1ECEC,
     0xEDFFFF, 0x8FC4B5},
    {0xF7F3F3, 0xC2EEFF, 0x3E80FE, 0x6F4B4B, 0xBDA4A5, 0x000000, 0x8D8D8D, 0x8F6D6E, 0xFFFFFF, 0xE8E8E8, 0xF7F3F3,
     0xFFF9F9, 0xB09193},
};

// Returns the scheme index for the current theme. 1 to 3 select a row of kOffice11SchemeColors; 0
// means the system-colour fallback. The result is 0 when visual styles or GetCurrentThemeName are
// unavailable, when the call fails, or when the colour name is unknown.
int PickOffice11Scheme() {
  if (!AreVisualStylesAvailable() || UxTheme().GetCurrentThemeName == nullptr) return 0;
  // Before version 6.0, the current theme must also pass IsLunaOrRoyaleTheme.
  if (!platform::CheckWin32Version(6, 0) && !IsLunaOrRoyaleTheme()) return 0;
  wchar_t colorName[MAX_PATH] = {};
  if (FAILED(UxTheme().GetCurrentThemeName(nullptr, 0, colorName, MAX_PATH, nullptr, 0))) return 0;
  String name = colorName;
  // Uppercased so the colour-name match ignores case.
  std::transform(name.begin(), name.end(), name.begin(), towupper);
  if (name == L"NORMALCOLOR") return 1;
  if (name == L"HOMESTEAD") return 2;
  if (name == L"METALLIC") return 3;
  return 0;
}

// Either copies a scheme row wholesale or derives each field from system colours; both paths then
// snap the hot and pressed colours to what the screen can show.
TjmOffice11Colors BuildOffice11Colors() {
  TjmOffice11Colors set{};
  set.Scheme = PickOffice11Scheme();
  if (set.Scheme != 0) {
    // Scheme is 1-based because 0 stands for the fallback, hence the -1.
    const TColor* row = kOffice11SchemeColors[set.Scheme - 1];
    // The aggregate assignment replaces every field, so the row order must match the field order
    // after Scheme.
    set = {set.Scheme, row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9], row[10],
           row[11], row[12]};
  } else {
    set.ButtonColor = clBtnFace;
    set.HotColor = GetLightColor(-2, 30, 72);
    set.PressedColor = GetLightColor(14, 44, 40);
    set.HighlightBorder = clHighlight;
    set.BorderColor = clBtnShadow;
    set.TextColor = clBtnText;
    set.DisabledTextColor = clGrayText;
    set.SeparatorDark = Mix(clBtnShadow, clWindow, 70);
    set.SeparatorLight = clWhite;
    set.ControlColor = Mix(clBtnFace, clWindow, 20);
    set.GroupColor = Mix(clBtnFace, clWindow, 50);
    set.BackgroundLight = Mix(clBtnFace, clWindow, 20);
    set.BackgroundDark = clBtnFace;
  }
  set.HotColor = NearestScreenColor(set.HotColor);
  set.PressedColor = NearestScreenColor(set.PressedColor);
  return set;
}

// Holds the cached colours and the two notifiers that clear them. The notifiers are created on the
// first build and survive later resets.
struct Office11State {
  std::optional<TjmOffice11Colors> colors;
  std::unique_ptr<graphics::TjmSystemPaletteChangedNotifier> paletteNotifier;
  std::unique_ptr<TkwThemeChangedNotificator> themeNotificator;
};

// Function-local static, created on the first call.
Office11State& Office11() {
  static Office11State state;
  return state;
}

}  // namespace

// A null factor means unscaled: 4 stays 4.
int ScaledValue(int value, const TkwScaleFactor* factor) { return factor != nullptr ? factor->Apply(value) : value; }

// Blends the button face, highlight and window colours per channel by the given percentages. Each
// term is rounded by MulDiv and the sum is clamped to 0..255, so a negative percentage darkens.
// For example, (-2, 30, 72) with channels 200, 100 and 255 gives -4 + 30 + 184 = 210.
TColor GetLightColor(int btnFacePercent, int highlightPercent, int windowPercent) {
  const COLORREF face = Rgb(clBtnFace);
  const COLORREF highlight = Rgb(clHighlight);
  const COLORREF window = Rgb(clWindow);
  // A pure black or white button face returns the clHighlight constant itself, unless the
  // highlight is black.
  if ((face == 0 || face == 0xFFFFFF) && highlight != 0) return clHighlight;
  TColor result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int channel = MulDiv((face >> shift) & 0xFF, btnFacePercent, 100) +
                        MulDiv((highlight >> shift) & 0xFF, highlightPercent, 100) +
                        MulDiv((window >> shift) & 0xFF, windowPercent, 100);
    result |= static_cast<TColor>(std::clamp(channel, 0, 255)) << shift;
  }
  return result;
}

// Builds the set on first use or after a reset. The returned reference points into the cache and
// holds only until the next ResetOffice11Colors.
const TjmOffice11Colors& Office11Colors() {
  Office11State& state = Office11();
  if (!state.colors) {
    state.colors = BuildOffice11Colors();
    // Rebuilt on the next use after a change of the system colours or of the theme.
    if (!state.paletteNotifier)
      state.paletteNotifier = std::make_unique<graphics::TjmSystemPaletteChangedNotifier>(&ResetOffice11Colors);
    if (!state.themeNotificator) {
      state.themeNotificator = std::make_unique<TkwThemeChangedNotificator>();
      state.themeNotificator->OnThemeChanged = &ResetOffice11Colors;
    }
  }
  return *state.colors;
}

// Drops only the cached set; the notifiers stay registered.
void ResetOffice11Colors() { Office11().colors.reset(); }

// Destroys the notifiers before the cache; a later Office11Colors call would create both again.
void FinalizeOffice11Colors() {
  Office11State& state = Office11();
  state.themeNotificator.reset();
  state.paletteNotifier.reset();
  state.colors.reset();
}

// TjmCustomLookAndFeelPainter

TColor TjmCustomLookAndFeelPainter::DefaultControlColor() const { return clBtnFace; }
TColor TjmCustomLookAndFeelPainter::DefaultControlTextColor() const { return clBtnText; }
TColor TjmCustomLookAndFeelPainter::DefaultContentColor() const { return clWindow; }
TColor TjmCustomLookAndFeelPainter::DefaultContentTextColor() const { return clWindowText; }
TColor TjmCustomLookAndFeelPainter::DefaultGroupColor() const { return clBtnFace; }
TColor TjmCustomLookAndFeelPainter::DefaultSeparatorColor() const { return clBtnFace; }

TColor TjmCustomLookAndFeelPainter::DefaultEditorBackgroundColor(bool disabled) const {
  // Both editor-colour calls route through the Ex variants, choosing esckDisabled or esckNormal.
  return DefaultEditorBackgroundColorEx(disabled ? esckDisabled : esckNormal);
}

TColor TjmCustomLookAndFeelPainter::DefaultEditorTextColor(bool disabled) const {
  return DefaultEditorTextColorEx(disabled ? esckDisabled : esckNormal);
}

// Draws the border when asked, then fills the area inside it, inset by ButtonBorderSize for the
// state. A colour of clDefault means the state's ButtonColor.
void TjmCustomLookAndFeelPainter::DrawScaledButton(TjmCanvas& canvas, const TRect& r, TjmButtonState state,
                                                   bool focused, const TkwScaleFactor* factor, bool drawBorder,
                                                   bool isToolButton, TjmButtonPart part, TColor color) const {
  TRect face = r;
  if (drawBorder) {
    DrawButtonBorder(canvas, r, state);
    const int border = ButtonBorderSize(state);
    face = RectInflate(r, -border, -border);
  }
  canvas.FillRect(face, color == clDefault ? ButtonColor(state) : color);
}

void TjmCustomLookAndFeelPainter::DrawScaledButton(TjmCanvas& canvas, const TRect& r, TjmButtonState state,
                                                   const TkwScaleFactor* factor, bool drawBorder,
                                                   TColor color) const {
  DrawScaledButton(canvas, r, state, false, factor, drawBorder, false, jmbpButton, color);
}

void TjmCustomLookAndFeelPainter::DrawScaledButton(TjmCanvas& canvas, const TRect& r, const String& caption,
                                                   TjmButtonState state, const TkwScaleFactor* factor,
                                                   bool drawBorder, TColor color, TColor textColor, bool wordWrap,
                                                   bool isToolButton) const {
  DrawScaledButton(canvas, r, state, false, factor, drawBorder, isToolButton, jmbpButton, color);
  // The caption area is inset by the same border size as the face, so the text is centred inside
  // the border.
  const int border = drawBorder ? ButtonBorderSize(state) : 0;
  DrawButtonCaption(canvas, RectInflate(r, -border, -border), caption, state, factor, textColor, wordWrap,
                    isToolButton);
}

// Adjusts the rect before centring: an odd height loses its last row, then a height under 18 gains
// a row at the top. For example, top 0 and bottom 15 become bottom 14, and since 14 < 18, top
// becomes -1. Pressed captions move down and right by the scaled text shift.
void TjmCustomLookAndFeelPainter::DrawButtonCaption(TjmCanvas& canvas, const TRect& r, const String& caption,
                                                    TjmButtonState state, const TkwScaleFactor* factor,
                                                    TColor textColor, bool wordWrap, bool isToolButton) const {
  TRect textRect = r;
  if (platform::RectHeight(textRect) % 2 != 0) --textRect.bottom;
  if (platform::RectHeight(textRect) < 18) --textRect.top;
  if (state == jmbsPressed) {
    const int shift = ScaledButtonTextShift(factor);
    textRect = RectOffset(textRect, shift, shift);
  }
  // RestoreState undoes the font and brush changes; the clear brush leaves the button face under
  // the text.
  canvas.SaveState();
  canvas.Font().SetColor(textColor != clDefault ? textColor : ButtonSymbolColor(state, clDefault));
  canvas.SetBrushColor(clNone);
  const unsigned flags = graphics::jmtfCenterHorizontally | graphics::jmtfCenterVertically |
                         graphics::jmtfShowPrefix | (wordWrap ? graphics::jmtfWordBreak : graphics::jmtfSingleLine);
  // The last argument is false only for disabled buttons.
  canvas.DrawText(caption, textRect, flags, state != jmbsDisabled);
  canvas.RestoreState();
}

TColor TjmCustomLookAndFeelPainter::ButtonColor(TjmButtonState state) const { return clBtnFace; }

TColor TjmCustomLookAndFeelPainter::ButtonSymbolColor(TjmButtonState state, TColor defaultColor,
                                                      TjmButtonPart part) const {
  // The disabled state overrides any colour from the caller.
  if (state == jmbsDisabled) return clBtnShadow;
  return defaultColor == clDefault ? clBtnText : defaultColor;
}

TRect TjmCustomLookAndFeelPainter::ScaledButtonFocusRect(TjmCanvas& canvas, const TRect& r,
                                                         const TkwScaleFactor* factor) const {
  // The focus rect sits 4 scaled pixels inside the button, or is the whole button when that inset
  // would empty it.
  return InsetOrSelf(r, ScaledValue(4, factor));
}

// Values outside the listed styles fall out of the switch and give 0.
int TjmCustomLookAndFeelPainter::GetContainerBorderWidth(TjmContainerBorderStyle style) const {
  switch (style) {
    case cbsNone: return 0;
    case cbsSingle: return 1;
    case cbsThick:
    case cbsFlat:
    case cbs3D: return 2;
    case cbsUltraFlat:
    case cbsOffice11: return 1;
  }
  return 0;
}

// Draws only the single, thick, flat and 3D styles; width is used by the first two only. Every
// other style draws nothing here.
void TjmCustomLookAndFeelPainter::DrawContainerBorder(TjmCanvas& canvas, const TRect& r,
                                                      TjmContainerBorderStyle style, int width, TColor color,
                                                      TjmBorders borders) const {
  switch (style) {
    case cbsSingle:
    case cbsThick:
      canvas.FrameRect(r, color, width, jmAllBorders);
      break;
    case cbsFlat:
      canvas.DrawEdge(r, true, true, borders);
      canvas.FrameRect(RectInflate(r, -1, -1), clBtnFace, 1, jmAllBorders);
      break;
    case cbs3D:
      canvas.DrawEdge(r, true, true, borders);
      canvas.DrawComplexFrame(RectInflate(r, -1, -1), cl3DDkShadow, cl3DLight, borders, 1);
      break;
    default:
      break;
  }
}

// clDefault for the bar parts makes DrawProgressBarText draw the text inverted.
TColor TjmCustomLookAndFeelPainter::ProgressBarTextColor(TjmProgressBarPart part) const {
  return part == pbpBackground ? clWindowText : clDefault;
}

void TjmCustomLookAndFeelPainter::DrawProgressBarPart(TjmCanvas& canvas, const TRect& bounds,
                                                      const TRect& barBounds, bool vertical,
                                                      const TkwScaleFactor* factor, TjmProgressBarPart part) const {
  // Only the overload bar is drawn here, by inverting the whole bounds.
  if (part == pbpOverloadBar) canvas.InvertRect(bounds);
}

namespace {

// One line of text in the colour: at the top-left of r, or rotated by 90 degrees to run upwards
// from its bottom-left corner.
void DrawProgressText(TjmCanvas& canvas, const String& text, const TRect& r, TColor color, bool vertical) {
  canvas.SaveState();
  canvas.Font().SetColor(color);
  canvas.SetBrushColor(clNone);
  if (vertical) {
    canvas.SetFontAngle(90);
    canvas.TextOut(r.left, r.bottom, text);
  } else {
    // Right-to-left reading order is added only for horizontal text; RestoreState removes it
    // again.
    if (canvas.UseRightToLeftAlignment()) canvas.SetTextFlags(canvas.TextFlags() | ETO_RTLREADING);
    canvas.TextOut(r.left, r.top, text);
  }
  canvas.RestoreState();
}

// White text on black, combined with SRCINVERT: the inverse of whatever lies under it.
void DrawInvertedProgressText(TjmCanvas& canvas, const String& text, const TRect& r, bool vertical) {
  const int width = platform::RectWidth(r);
  const int height = platform::RectHeight(r);
  // A zero or negative size draws nothing.
  if (width <= 0 || height <= 0) return;
  graphics::TjmBitmap bitmap(width, height);
  graphics::TjmCanvas& target = bitmap.jmCanvas();
  LOGFONTW font = canvas.Font().LogFont();
  // Non-antialiased glyphs keep the mask pure black and white, so each pixel is either left alone
  // or fully inverted, with no tinted edges.
  font.lfQuality = NONANTIALIASED_QUALITY;
  target.Font().SetLogFont(font);
  target.SetUseRightToLeftAlignment(canvas.UseRightToLeftAlignment() ? graphics::TkwDefaultBoolean::bTrue
                                                                     : graphics::TkwDefaultBoolean::bFalse);
  target.FillRect(bitmap.ClientRect(), clBlack);
  // The text is drawn at the bitmap's origin; BitBlt places the result at r.
  DrawProgressText(target, text, bitmap.ClientRect(), clWhite, vertical);
  const DWORD copyMode = canvas.CopyMode();
  // The copy mode is changed only around the blit and restored afterwards.
  canvas.SetCopyMode(kSrcInvert);
  BitBlt(canvas.Handle(), r.left, r.top, width, height, target.Handle(), 0, 0, kSrcInvert);
  canvas.SetCopyMode(copyMode);
}

bool IsValidColor(TColor color) { return color != clNone && color != clDefault; }

}  // namespace

// Picks one of three ways. An explicit text colour draws the text plainly. A default colour for
// the progress chunk draws the text inverted. Otherwise the text is split by clipping, so each
// part of the bar shows it in that part's colour.
void TjmCustomLookAndFeelPainter::DrawProgressBarText(TjmCanvas& canvas, const String& text, const TRect& bounds,
                                                      const TRect& progressRect, const TRect& overloadRect,
                                                      const TRect& peakRect, TColor textColor, bool vertical) const {
  TSize extent = canvas.TextExtent(text);
  // Rotated text swaps its width and height before being centred in bounds.
  if (vertical) std::swap(extent.cx, extent.cy);
  TRect textRect = graphics::RectCenter(bounds, extent);
  if (vertical) textRect = RectOffset(textRect, 2, 2);
  if (textColor != clDefault) {
    DrawProgressText(canvas, text, textRect, textColor, vertical);
    return;
  }
  if (ProgressBarTextColor(pbpProgressChunk) == clDefault) {
    DrawInvertedProgressText(canvas, text, textRect, vertical);
    return;
  }
  const std::pair<TjmProgressBarPart, TRect> parts[] = {
      {pbpProgressChunk, progressRect}, {pbpOverloadBar, overloadRect}, {pbpPeakBar, peakRect},
      {pbpBackground, bounds}};
  // Each part is clipped to its overlap with the text and then excluded, so later parts colour
  // only what earlier ones left. The chunk takes precedence, then the overload and peak bars, and
  // the background covers the rest of bounds.
  canvas.SaveClipRegion();
  for (const auto& [part, partRect] : parts) {
    const TRect common = graphics::RectIntersect(textRect, partRect);
    const TColor color = ProgressBarTextColor(part);
    // Parts whose colour is clNone or clDefault get no text but are still excluded.
    if (!platform::IsRectEmpty(common) && IsValidColor(color)) {
      canvas.SaveClipRegion();
      canvas.IntersectClipRect(common);
      DrawProgressText(canvas, text, textRect, color, vertical);
      canvas.RestoreClipRegion();
    }
    canvas.ExcludeClipRect(partRect);
  }
  // Restores the clip saved before the loop, undoing every exclusion.
  canvas.RestoreClipRegion();
}

// Returns a band of size pixels across the middle of r, with the odd pixel placed after the
// middle. For example, with left 10, right 21 and size 3, middle = FloorHalf(31) = 15, so the band
// runs from 14 to 17; size 2 gives 14 to 16.
TRect TjmCustomLookAndFeelPainter::SeparatorRect(const TRect& r, bool isVertical, int size) {
  TRect result = r;
  if (isVertical) {
    const int middle = FloorHalf(r.left + r.right);
    result.left = middle - size / 2;
    result.right = middle + size - size / 2;
  } else {
    const int middle = FloorHalf(r.top + r.bottom);
    result.top = middle - size / 2;
    result.bottom = middle + size - size / 2;
  }
  return result;
}

// Dark fills the rect minus its last row and column; light, shifted one pixel down and right,
// covers all but the first. A 2-pixel band therefore shows one dark line and one light line.
void TjmCustomLookAndFeelPainter::DrawSeparatorLines(TjmCanvas& canvas, const TRect& r, TColor dark, TColor light) {
  const TRect line{r.left, r.top, r.right - 1, r.bottom - 1};
  canvas.FillRect(line, dark);
  canvas.FillRect(RectOffset(line, 1, 1), light);
}

void TjmCustomLookAndFeelPainter::DrawSeparator(TjmCanvas& canvas, const TRect& r, bool isVertical) const {
  DrawSeparatorLines(canvas, SeparatorRect(r, isVertical, SeparatorSize()), clBtnShadow, clBtnHighlight);
}

TColor TjmCustomLookAndFeelPainter::GroupBoxTextColor(bool enabled) const {
  return enabled ? clWindowText : clBtnShadow;
}

// TjmStandardLookAndFeelPainter

void TjmStandardLookAndFeelPainter::DrawButtonBorder(TjmCanvas& canvas, const TRect& r,
                                                     TjmButtonState state) const {
  // Pressed: a black outline with a flat shadow frame inside. Default: a black outline, then the
  // normal two-frame bevel one pixel further in. Other states: the two nested bevel frames only.
  TRect frame = r;
  if (state == jmbsPressed) {
    canvas.FrameRect(frame, clBlack);
    canvas.DrawComplexFrame(RectInflate(frame, -1, -1), clBtnShadow, clBtnShadow);
    return;
  }
  if (state == jmbsDefault) {
    canvas.FrameRect(frame, clBlack);
    frame = RectInflate(frame, -1, -1);
  }
  canvas.DrawComplexFrame(frame, clBtnHighlight, cl3DDkShadow);
  canvas.DrawComplexFrame(RectInflate(frame, -1, -1), cl3DLight, clBtnShadow);
}

void TjmStandardLookAndFeelPainter::DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const {
  canvas.DrawComplexFrame(r, clBtnShadow, clBtnHighlight);
  canvas.DrawComplexFrame(RectInflate(r, -1, -1), cl3DDkShadow, cl3DLight);
}

// TjmWinXPLookAndFeelPainter

int TjmWinXPLookAndFeelPainter::ThemeButtonState(TjmButtonState state) {
  switch (state) {
    case jmbsDefault: return PBS_DEFAULTED;
    case jmbsNormal: return PBS_NORMAL;
    case jmbsHot: return PBS_HOT;
    case jmbsPressed: return PBS_PRESSED;
    case jmbsDisabled: return PBS_DISABLED;
  }
  return PBS_NORMAL;
}

void TjmWinXPLookAndFeelPainter::DrawScaledButton(TjmCanvas& canvas, const TRect& r, TjmButtonState state,
                                                  bool focused, const TkwScaleFactor* factor, bool drawBorder,
                                                  bool isToolButton, TjmButtonPart part, TColor color) const {
  HTHEME theme = OpenTheme(isToolButton ? totToolBar : totButton, factor);
  // Falls back to the standard painter when there is no theme handle, no DrawThemeBackground entry
  // point, or the call fails.
  if (theme != nullptr && UxTheme().DrawThemeBackground != nullptr &&
      SUCCEEDED(UxTheme().DrawThemeBackground(theme, canvas.Handle(), kButtonPart, ThemeButtonState(state), &r,
                                              nullptr)))
    return;
  TjmStandardLookAndFeelPainter::DrawScaledButton(canvas, r, state, focused, factor, drawBorder, isToolButton, part,
                                                  color);
}

void TjmWinXPLookAndFeelPainter::DrawButtonCaption(TjmCanvas& canvas, const TRect& r, const String& caption,
                                                   TjmButtonState state, const TkwScaleFactor* factor,
                                                   TColor textColor, bool wordWrap, bool isToolButton) const {
  HTHEME theme = OpenTheme(totButton, factor);
  if (theme == nullptr || UxTheme().DrawThemeText == nullptr) {
    TjmStandardLookAndFeelPainter::DrawButtonCaption(canvas, r, caption, state, factor, textColor, wordWrap,
                                                     isToolButton);
    return;
  }
  canvas.SaveState();
  HDC dc = canvas.Canvas()->RequireFont();
  // Themed captions are always drawn centred on a single line in the theme's text colour.
  UxTheme().DrawThemeText(theme, dc, kButtonPart, ThemeButtonState(state), caption.c_str(),
                          static_cast<int>(caption.size()), DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, &r);
  canvas.RestoreState();
}

// Measures the border as the left inset of the theme's content rect inside a 100 by 100 button,
// without a DC. Without a theme the border is 2.
int TjmWinXPLookAndFeelPainter::ButtonBorderSize(TjmButtonState state) const {
  HTHEME theme = OpenTheme(totButton);
  const RECT bounds{0, 0, 100, 100};
  RECT content{};
  if (theme == nullptr || UxTheme().GetThemeBackgroundContentRect == nullptr ||
      FAILED(UxTheme().GetThemeBackgroundContentRect(theme, nullptr, kButtonPart, ThemeButtonState(state), &bounds,
                                                     &content)))
    return 2;
  return content.left - bounds.left;
}

TColor TjmWinXPLookAndFeelPainter::ButtonColor(TjmButtonState state) const {
  TColor color;
  return GetThemedColor(totButton, kButtonPart, ThemeButtonState(state), kTmtFillColor, color) ? color : clBtnFace;
}

TColor TjmWinXPLookAndFeelPainter::ButtonSymbolColor(TjmButtonState state, TColor defaultColor,
                                                     TjmButtonPart part) const {
  TColor color;
  // Uses the theme's text colour for the state; otherwise the standard rules apply.
  if (GetThemedColor(totButton, kButtonPart, ThemeButtonState(state), kTmtTextColor, color)) return color;
  return TjmStandardLookAndFeelPainter::ButtonSymbolColor(state, defaultColor, part);
}

TRect TjmWinXPLookAndFeelPainter::ScaledButtonFocusRect(TjmCanvas& canvas, const TRect& r,
                                                        const TkwScaleFactor* factor) const {
  HTHEME theme = OpenTheme(totButton, factor);
  RECT content{};
  // Measures the content rect for kButtonFocusState rather than for the button's current state.
  if (theme != nullptr && UxTheme().GetThemeBackgroundContentRect != nullptr &&
      SUCCEEDED(UxTheme().GetThemeBackgroundContentRect(theme, canvas.Handle(), kButtonPart, kButtonFocusState, &r,
                                                        &content)))
    return content;
  return TjmStandardLookAndFeelPainter::ScaledButtonFocusRect(canvas, r, factor);
}

// Themed list-view borders are one pixel wide, classic ones two.
int TjmWinXPLookAndFeelPainter::BorderSize() const { return OpenTheme(totListView) != nullptr ? 1 : 2; }

void TjmWinXPLookAndFeelPainter::DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const {
  HTHEME theme = OpenTheme(totListView);
  if (theme != nullptr && UxTheme().DrawThemeBackground != nullptr) {
    // The clip excludes all but the outer one-pixel ring, so only the edge of the themed list-view
    // background is painted. The clip is restored before the result is checked.
    canvas.SaveClipRegion();
    canvas.ExcludeClipRect(RectInflate(r, -1, -1));
    const HRESULT result = UxTheme().DrawThemeBackground(theme, canvas.Handle(), kListViewBorderPart, 0, &r, nullptr);
    canvas.RestoreClipRegion();
    if (SUCCEEDED(result)) return;
  }
  TjmStandardLookAndFeelPainter::DrawBorder(canvas, r, width);
}

void TjmWinXPLookAndFeelPainter::DrawSeparator(TjmCanvas& canvas, const TRect& r, bool isVertical) const {
  const TRect separator = SeparatorRect(r, isVertical, SeparatorSize());
  HTHEME theme = OpenTheme(totToolBar);
  if (theme != nullptr && UxTheme().DrawThemeBackground != nullptr &&
      SUCCEEDED(UxTheme().DrawThemeBackground(theme, canvas.Handle(),
                                              isVertical ? kToolBarSeparatorVertical : kToolBarSeparatorHorizontal,
                                              1, &separator, nullptr)))
    return;
  // The two-pixel lines centred in the themed separator's place.
  DrawSeparatorLines(canvas, SeparatorRect(separator, isVertical, TjmStandardLookAndFeelPainter::SeparatorSize()),
                     clBtnShadow, clBtnHighlight);
}

TColor TjmWinXPLookAndFeelPainter::ProgressBarTextColor(TjmProgressBarPart part) const {
  // Without a progress theme the standard colours apply. With one, the bar parts use the highlight
  // text colour instead of clDefault, so the text is split by clipping rather than inverted.
  if (OpenTheme(totProgress) == nullptr) return TjmStandardLookAndFeelPainter::ProgressBarTextColor(part);
  return part == pbpBackground ? clWindowText : clHighlightText;
}

TColor TjmWinXPLookAndFeelPainter::GroupBoxTextColor(bool enabled) const {
  TColor color;
  // From version 6.0 the group-box text colour is read from the header theme class, before that
  // from the button class. The state passed is 1 when enabled and 2 when not.
  const TkwThemedObjectType type = platform::CheckWin32Version(6, 0) ? totHeader : totButton;
  if (GetThemedColor(type, kGroupBoxPart, enabled ? 1 : 2, kTmtTextColor, color)) return color;
  return TjmStandardLookAndFeelPainter::GroupBoxTextColor(enabled);
}

// TjmFlatLookAndFeelPainter

void TjmFlatLookAndFeelPainter::DrawButtonBorder(TjmCanvas& canvas, const TRect& r, TjmButtonState state) const {
  // Pressed draws a reversed single bevel; default adds a black outline around the normal bevel.
  switch (state) {
    case jmbsPressed:
      canvas.DrawComplexFrame(r, clBtnShadow, clBtnHighlight);
      break;
    case jmbsDefault:
      canvas.FrameRect(r, clBlack);
      canvas.DrawComplexFrame(RectInflate(r, -1, -1), clBtnHighlight, clBtnShadow);
      break;
    default:
      canvas.DrawComplexFrame(r, clBtnHighlight, clBtnShadow);
      break;
  }
}

void TjmFlatLookAndFeelPainter::DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const {
  canvas.DrawEdge(r, true, true, jmAllBorders);
}

// TjmUltraFlatLookAndFeelPainter

TColor TjmUltraFlatLookAndFeelPainter::ButtonFrameColor(TjmButtonState state) const {
  // Normal buttons get a text-coloured frame and disabled ones a shadow frame; hot, pressed and
  // default use the highlight colour.
  switch (state) {
    case jmbsNormal: return clBtnText;
    case jmbsDisabled: return clBtnShadow;
    default: return clHighlight;
  }
}

void TjmUltraFlatLookAndFeelPainter::DrawButtonBorder(TjmCanvas& canvas, const TRect& r,
                                                      TjmButtonState state) const {
  // Default buttons get a two-pixel window-frame outline instead of the state colour.
  if (state == jmbsDefault) {
    canvas.FrameRect(r, clWindowFrame);
    canvas.FrameRect(RectInflate(r, -1, -1), clWindowFrame);
  } else {
    canvas.FrameRect(r, ButtonFrameColor(state));
  }
}

// Hot and pressed use the same blends as the Office 11 fallback colours, snapped to the nearest
// screen colour on every call.
TColor TjmUltraFlatLookAndFeelPainter::ButtonColor(TjmButtonState state) const {
  switch (state) {
    case jmbsHot: return NearestScreenColor(GetLightColor(-2, 30, 72));
    case jmbsPressed: return NearestScreenColor(GetLightColor(14, 44, 40));
    default: return clBtnFace;
  }
}

TColor TjmUltraFlatLookAndFeelPainter::ButtonSymbolColor(TjmButtonState state, TColor defaultColor,
                                                         TjmButtonPart part) const {
  // Pressed text uses the highlight text colour whatever colour the caller gives.
  if (state == jmbsPressed) return clHighlightText;
  return TjmCustomLookAndFeelPainter::ButtonSymbolColor(state, defaultColor, part);
}

TRect TjmUltraFlatLookAndFeelPainter::ScaledButtonFocusRect(TjmCanvas& canvas, const TRect& r,
                                                            const TkwScaleFactor* factor) const {
  // The focus rect sits 3 scaled pixels inside the button, or is the whole button when that would
  // empty it.
  return InsetOrSelf(r, ScaledValue(3, factor));
}

void TjmUltraFlatLookAndFeelPainter::DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const {
  canvas.FrameRect(r, clBtnShadow);
}

void TjmUltraFlatLookAndFeelPainter::DrawSeparator(TjmCanvas& canvas, const TRect& r, bool isVertical) const {
  // Draws a solid band in the shadow colour instead of two lines.
  canvas.FillRect(SeparatorRect(r, isVertical, SeparatorSize()), clBtnShadow);
}

// TjmOffice11LookAndFeelPainter

TColor TjmOffice11LookAndFeelPainter::ButtonFrameColor(TjmButtonState state) const {
  // Disabled and highlighted frames follow the current scheme; normal frames stay clBtnText.
  switch (state) {
    case jmbsNormal: return clBtnText;
    case jmbsDisabled: return Office11Colors().DisabledTextColor;
    default: return Office11Colors().HighlightBorder;
  }
}

TColor TjmOffice11LookAndFeelPainter::ButtonColor(TjmButtonState state) const {
  const TjmOffice11Colors& colors = Office11Colors();
  switch (state) {
    case jmbsHot: return colors.HotColor;
    case jmbsPressed: return colors.PressedColor;
    // Disabled buttons use the plain face colour, not the scheme's button colour.
    case jmbsDisabled: return clBtnFace;
    default: return colors.ButtonColor;
  }
}

TColor TjmOffice11LookAndFeelPainter::ButtonSymbolColor(TjmButtonState state, TColor defaultColor,
                                                        TjmButtonPart part) const {
  const TjmOffice11Colors& colors = Office11Colors();
  // Only the fallback scheme switches pressed text to the highlight text colour; schemes 1 to 3
  // keep TextColor.
  if (state == jmbsPressed && colors.Scheme == 0) return clHighlightText;
  return state == jmbsDisabled ? colors.DisabledTextColor : colors.TextColor;
}

void TjmOffice11LookAndFeelPainter::DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const {
  canvas.FrameRect(r, Office11Colors().BorderColor);
}

void TjmOffice11LookAndFeelPainter::DrawSeparator(TjmCanvas& canvas, const TRect& r, bool isVertical) const {
  const TjmOffice11Colors& colors = Office11Colors();
  DrawSeparatorLines(canvas, SeparatorRect(r, isVertical, SeparatorSize()), colors.SeparatorDark,
                     colors.SeparatorLight);
}

void TjmOffice11LookAndFeelPainter::DrawLayoutControlBackground(TjmCanvas& canvas, const TRect& r) const {
  const TjmOffice11Colors& colors = Office11Colors();
  // Fills with a gradient between the scheme's light and dark background colours.
  canvas.FillRectByGradient(r, colors.BackgroundLight, colors.BackgroundDark, false);
}

}  // namespace lookandfeel
