/*
 * Wraps GDI drawing around the platform canvas. TjmRegion owns an HRGN; TjmCanvas adds fills,
 * frames, text layout, clipping and save/restore stacks to a wrapped platform::TCanvas;
 * TjmPaintCanvas pushes and pops canvases for nested painting on a device context. The screen,
 * measure and paint canvases and the solid-brush cache are created lazily inside a single module
 * state. Bitmap flips and rotations go through 32-bit pixel buffers. InitializeGraphics must run
 * before gradient and alpha-blend entry points are used; once FinalizeGraphics starts, the lazy
 * accessors return null.
 */
#include "jmGraphics.h"

#include "jmSystemPaletteNotifier.h"
#include "kwGDIPlusClasses.h"
#include "kwValueCache.h"
#include "platform/SystemLibrary.h"

#include <algorithm>
#include <cstring>

namespace graphics {

namespace {

using platform::RectHeight;
using platform::RectWidth;
using platform::String;
using platform::TBitmap;
using platform::TBrushStyle;
using platform::TPenStyle;
using platform::TPixelFormat;

// Stands in for "no clipping" when the DC has no clip region: a square from 0,0 to 30000,30000
// replaces the missing region.
constexpr int kNoClipRegionExtent = 30000;

using GradientFillProc = BOOL(WINAPI*)(HDC, TRIVERTEX*, ULONG, void*, ULONG, ULONG);
using AlphaBlendProc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

// Deleter the brush cache manager is given for the HBRUSH values it holds.
struct DeleteBrush {
  void operator()(HBRUSH brush) const { DeleteObject(brush); }
};
using TkwSolidBrushCacheManager = TkwValueCacheManager<TColor, HBRUSH, DeleteBrush>;

// Process-wide state behind the accessors below. `initialized` makes InitializeGraphics and
// FinalizeGraphics run once per cycle; `finalizing` stops the lazy creators from rebuilding
// objects while teardown is in progress.
struct ModuleState {
  bool initialized = false;
  bool finalizing = false;
  HMODULE msimg32 = nullptr;
  GradientFillProc gradientFill = nullptr;
  AlphaBlendProc alphaBlend = nullptr;
  std::unique_ptr<TkwSolidBrushCacheManager> brushes;
  std::unique_ptr<TjmSystemPaletteChangedNotifier> notifier;
  std::unique_ptr<TjmPaintCanvas> paintCanvas;
  std::unique_ptr<TjmScreenCanvas> screenCanvas;
  std::unique_ptr<TjmMeasureCanvas> measureCanvas;
};

// A function-local static is built on first call, so other static objects can use it without
// depending on initialization order.
ModuleState& State() {
  static ModuleState state;
  return state;
}

// Creates the brush cache on first use, passing 128 to its constructor. Once finalizing is set it
// returns null, so every caller must check.
TkwSolidBrushCacheManager* Brushes() {
  ModuleState& state = State();
  if (!state.brushes && !state.finalizing) state.brushes = std::make_unique<TkwSolidBrushCacheManager>(128);
  return state.brushes.get();
}

// Same lazy pattern for the shared canvases: built on first request and null during and after
// finalization.
template <class T>
T* Shared(std::unique_ptr<T>& slot) {
  if (!slot && !State().finalizing) slot = std::make_unique<T>();
  return slot.get();
}

// Keeps only the low 24 bits of the converted colour, so the result is a plain 0x00BBGGRR
// COLORREF.
COLORREF Rgb(TColor color) { return platform::ColorToRGB(color) & 0xFFFFFF; }

// Floor division, also below zero.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The bands of a frame, in the order left, right, top, bottom; each clipped to r.
std::vector<TRect> FrameBandRects(const TRect& r, int w, TjmBorders borders) {
  // Each band is clamped to r, so a width larger than r yields r itself rather than an inverted
  // rectangle. For example, r from 0 to 10 with w 15 gives a left band from 0 to 10. Left and
  // right bands span the full height and top and bottom bands the full width, so the bands overlap
  // at the corners.
  std::vector<TRect> bands;
  if (borders & bLeft) bands.push_back({r.left, r.top, std::min(r.left + w, r.right), r.bottom});
  if (borders & bRight) bands.push_back({std::max(r.left, r.right - w), r.top, r.right, r.bottom});
  if (borders & bTop) bands.push_back({r.left, r.top, r.right, std::min(r.top + w, r.bottom)});
  if (borders & bBottom) bands.push_back({r.left, std::max(r.top, r.bottom - w), r.right, r.bottom});
  return bands;
}

// The pixels of a bitmap as 0xAARRGGBB, rows top first, and back.
std::vector<std::uint32_t> ReadPixels(TBitmap& bitmap) {
  // A 32-bit bitmap is copied scanline by scanline. Any other format is converted through
  // GetDIBits into 32 bits per pixel. A zero width or height returns an empty buffer.
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(w) * h);
  if (bits.empty()) return bits;
  if (bitmap.PixelFormat() == TPixelFormat::pf32bit) {
    for (int y = 0; y < h; ++y) std::memcpy(&bits[static_cast<std::size_t>(y) * w], bitmap.ScanLine(y), w * 4u);
    return bits;
  }
  // A negative biHeight asks for top-down rows, so index y*w + x matches the ScanLine order used
  // in the 32-bit branch.
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap.Handle(), 0, static_cast<UINT>(h), bits.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return bits;
}

void WritePixels(TBitmap& bitmap, const std::vector<std::uint32_t>& bits) {
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  // A buffer whose size is not width times height is ignored. The bitmap must therefore already
  // have its final size, which is why RotateBitmap resizes before writing.
  if (bits.size() != static_cast<std::size_t>(w) * h || bits.empty()) return;
  if (bitmap.PixelFormat() == TPixelFormat::pf32bit) {
    for (int y = 0; y < h; ++y) std::memcpy(bitmap.ScanLine(y), &bits[static_cast<std::size_t>(y) * w], w * 4u);
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC dc = GetDC(nullptr);
  SetDIBits(dc, bitmap.Handle(), 0, static_cast<UINT>(h), bits.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
}

// Swaps the two quarter turns; 0 and 180 degrees are their own inverse.
TjmRotationAngle Inverse(TjmRotationAngle angle) {
  if (angle == TjmRotationAngle::raPlus90) return TjmRotationAngle::raMinus90;
  if (angle == TjmRotationAngle::raMinus90) return TjmRotationAngle::raPlus90;
  return angle;
}

// roSet is handled separately in TjmRegion::Combine, because RGN_COPY uses only one source region.
int RegionMode(TjmRegionOperation operation) {
  switch (operation) {
    case TjmRegionOperation::roSet: return RGN_COPY;
    case TjmRegionOperation::roAdd: return RGN_OR;
    case TjmRegionOperation::roSubtract: return RGN_DIFF;
    case TjmRegionOperation::roIntersect: return RGN_AND;
  }
  return RGN_COPY;
}

// Sets the font colour for a scope.
class FontColorScope {
 public:
  // The saved colour is put back in the destructor, so it also returns if drawing in between
  // throws.
  FontColorScope(platform::TFont& font, TColor color) : font_(font), saved_(font.Color()) { font.SetColor(color); }
  ~FontColorScope() { font_.SetColor(saved_); }

 private:
  platform::TFont& font_;
  TColor saved_;
};

}  // namespace

// Maps jmtf flags to DrawText flags. Left and top alignment add nothing because DT_LEFT and DT_TOP
// are zero. The prefix flag is inverted: without jmtfShowPrefix an '&' is drawn literally. Under
// word break, DT_EDITCONTROL is added unless jmtfDontBreakChars is set, and only in that case is
// jmtfNoFullWidthCharBreak honoured.
UINT TranslateTextFlags(unsigned flags) {
  UINT result = 0;
  if (flags & jmtfAlignRight) result |= DT_RIGHT;
  if (flags & jmtfCenterHorizontally) result |= DT_CENTER;
  if (flags & jmtfAlignBottom) result |= DT_BOTTOM;
  if (flags & jmtfCenterVertically) result |= DT_VCENTER;
  if (flags & jmtfSingleLine) result |= DT_SINGLELINE;
  if (flags & jmtfDontClip) result |= DT_NOCLIP;
  if (flags & jmtfExpandTabs) result |= DT_EXPANDTABS;
  if (!(flags & jmtfShowPrefix)) result |= DT_NOPREFIX;
  if (flags & jmtfWordBreak) {
    result |= DT_WORDBREAK;
    if (!(flags & jmtfDontBreakChars)) {
      result |= DT_EDITCONTROL;
    } else if (flags & jmtfNoFullWidthCharBreak) {
      result |= DT_NOFULLWIDTHCHARBREAK;
    }
  }
  if (flags & jmtfEndEllipsis) result |= DT_END_ELLIPSIS;
  if (flags & jmtfCalcRect) result |= DT_CALCRECT;
  if (flags & jmtfPathEllipsis) result |= DT_PATH_ELLIPSIS;
  if (flags & jmtfRTLReading) result |= DT_RTLREADING;
  if (flags & jmtfWordEllipsis) result |= DT_WORD_ELLIPSIS;
  return result;
}

// TjmRegion

TjmRegion::TjmRegion() : FHandle(CreateRectRgn(0, 0, 0, 0)) {}
TjmRegion::TjmRegion(const TRect& r) : FHandle(CreateRectRgnIndirect(&r)) {}
TjmRegion::TjmRegion(int left, int top, int right, int bottom) : FHandle(CreateRectRgn(left, top, right, bottom)) {}
// Takes over the handle; the destructor deletes it.
TjmRegion::TjmRegion(HRGN handle) : FHandle(handle) {}
TjmRegion::~TjmRegion() {
  if (FHandle != nullptr) DeleteObject(FHandle);
}

// GetWindowRgn copies the window's region into the new empty region. If the window has none
// (ERROR), a rectangle the size of the window anchored at 0,0 is returned instead.
std::unique_ptr<TjmRegion> TjmRegion::FromWindow(HWND window) {
  auto region = std::make_unique<TjmRegion>();
  if (GetWindowRgn(window, region->FHandle) == ERROR) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    return std::make_unique<TjmRegion>(0, 0, RectWidth(bounds), RectHeight(bounds));
  }
  return region;
}

std::unique_ptr<TjmRegion> TjmRegion::RoundRect(const TRect& r, int ellipseWidth, int ellipseHeight) {
  return std::make_unique<TjmRegion>(
      CreateRoundRectRgn(r.left + 1, r.top + 1, r.right, r.bottom, ellipseWidth, ellipseHeight));
}

void TjmRegion::Combine(const TjmRegion& region, TjmRegionOperation operation) { Combine(region.FHandle, operation); }

// roSet copies `region` into this one; the other operations combine this region with `region` and
// store the result back in FHandle.
void TjmRegion::Combine(HRGN region, TjmRegionOperation operation) {
  if (operation == TjmRegionOperation::roSet) {
    CombineRgn(FHandle, region, nullptr, RGN_COPY);
  } else {
    CombineRgn(FHandle, FHandle, region, RegionMode(operation));
  }
}

// The temporary region is deleted when it leaves scope, once CombineRgn has used it.
void TjmRegion::Combine(const TRect& r, TjmRegionOperation operation) {
  TjmRegion other(r);
  Combine(other, operation);
}

// OR-ing into a fresh empty region produces a copy with its own handle.
std::unique_ptr<TjmRegion> TjmRegion::Clone() const {
  auto clone = std::make_unique<TjmRegion>();
  clone->Combine(*this, TjmRegionOperation::roAdd);
  return clone;
}

// Null never matches. Two empty regions count as equal without asking EqualRgn.
bool TjmRegion::IsEqual(const TjmRegion* region) const {
  if (region == nullptr) return false;
  if (IsEmpty() && region->IsEmpty()) return true;
  return EqualRgn(FHandle, region->FHandle) != FALSE;
}

bool TjmRegion::IsEmpty() const {
  RECT box;
  return GetRgnBox(FHandle, &box) == NULLREGION;
}

void TjmRegion::Offset(int dx, int dy) { OffsetRgn(FHandle, dx, dy); }
bool TjmRegion::PtInRegion(int x, int y) const { return ::PtInRegion(FHandle, x, y) != FALSE; }
bool TjmRegion::RectInRegion(const TRect& r) const { return ::RectInRegion(FHandle, &r) != FALSE; }

// An empty region yields the zero rectangle rather than whatever GetRgnBox left in the box.
TRect TjmRegion::BoundsRect() const {
  RECT box{};
  if (GetRgnBox(FHandle, &box) == NULLREGION) return {0, 0, 0, 0};
  return box;
}

// TjmCanvas

TjmCanvas::TjmCanvas(platform::TCanvas* canvas) : FCanvas(canvas) {}
TjmCanvas::~TjmCanvas() = default;

int TjmCanvas::DpiX() const { return GetDeviceCaps(Handle(), LOGPIXELSX); }
int TjmCanvas::DpiY() const { return GetDeviceCaps(Handle(), LOGPIXELSY); }

// The tri-state setting defers to the wrapped canvas while it is bDefault.
bool TjmCanvas::UseRightToLeftAlignment() const {
  if (FUseRightToLeftAlignment == TkwDefaultBoolean::bDefault) return FCanvas->UseRightToLeftAlignment();
  return FUseRightToLeftAlignment == TkwDefaultBoolean::bTrue;
}

// clNone means "no fill": the brush becomes clear and its colour is left as it was.
void TjmCanvas::SetBrushColor(TColor color) {
  if (color == clNone) {
    Brush().SetStyle(TBrushStyle::bsClear);
  } else {
    Brush().SetStyle(TBrushStyle::bsSolid);
    Brush().SetColor(color);
  }
}

// A clNone pen becomes psClear whatever style was asked for; the width is set either way.
void TjmCanvas::SetPenParams(TColor color, TPenStyle style, int width) {
  Pen().SetColor(color);
  Pen().SetStyle(color == clNone ? TPenStyle::psClear : style);
  Pen().SetWidth(width);
}

// Font receives a pointer to this canvas's own font, not a copy. It stays valid only as long as
// the canvas does, and later font changes show through it.
void TjmCanvas::GetParams(TjmViewParams& params) const {
  params.Color = Brush().Color();
  params.Font = &Font();
  params.TextColor = Font().Color();
}

// The font is assigned before the text colour is set; otherwise Assign would overwrite the colour
// with the source font's own.
void TjmCanvas::SetParams(const TjmViewParams& params) {
  SetBrushColor(params.Color);
  if (params.Font != nullptr) Font().Assign(*params.Font);
  Font().SetColor(params.TextColor);
}

// GDI angles are in tenths of a degree, so 90 becomes 900. A non-zero angle also asks for TrueType
// output precision.
void TjmCanvas::SetFontAngle(int degrees) {
  LOGFONTW logFont = Font().LogFont();
  logFont.lfEscapement = degrees * 10;
  logFont.lfOrientation = degrees * 10;
  if (degrees != 0) logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  Font().SetHandle(CreateFontIndirectW(&logFont));
}

// Selects the font into the canvas DC only for the measurement, then puts back the object that was
// selected before.
int TjmCanvas::FontHeight(platform::TFont& font) {
  HDC dc = Handle();
  HGDIOBJ old = SelectObject(dc, font.Handle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  return metrics.tmHeight;
}

// The window origin is reported relative to FBaseOrigin, and SetWindowOrg adds it back, so the two
// round-trip. With a base of (10,5), setting (3,4) puts (13,9) in the DC and reads back (3,4).
TPoint TjmCanvas::WindowOrg() const {
  POINT p{};
  GetWindowOrgEx(Handle(), &p);
  return {p.x - FBaseOrigin.x, p.y - FBaseOrigin.y};
}

void TjmCanvas::SetWindowOrg(TPoint value) {
  SetWindowOrgEx(Handle(), value.x + FBaseOrigin.x, value.y + FBaseOrigin.y, nullptr);
}

TPoint TjmCanvas::ViewportOrg() const {
  POINT p{};
  GetViewportOrgEx(Handle(), &p);
  return p;
}

void TjmCanvas::SetViewportOrg(TPoint value) { SetViewportOrgEx(Handle(), value.x, value.y, nullptr); }

// The device position of logical 0,0. A viewport at (0,0) with the window origin at (20,10) gives
// (-20,-10).
TPoint TjmCanvas::DCOrigin() const {
  POINT viewport{}, window{};
  GetViewportOrgEx(Handle(), &viewport);
  GetWindowOrgEx(Handle(), &window);
  return {viewport.x - window.x, viewport.y - window.y};
}

// Low-colour means fewer than 17 bits per pixel across all planes, a palette device reporting
// NUMCOLORS above 1, or a raster printer. For example, 16 bpp with 1 plane counts as low-colour;
// 24 bpp does not.
bool TjmCanvas::IsLowColorsMode() const {
  HDC dc = Handle();
  return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) < 17 || GetDeviceCaps(dc, NUMCOLORS) > 1 ||
         GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER;
}

// Fills

void TjmCanvas::FillRect(const TRect& r, TColor color) {
  // clNone draws nothing; clDefault fills with whatever brush is already set.
  if (color == clNone) return;
  if (color != clDefault) SetBrushColor(color);
  FCanvas->FillRect(r);
}

// Tiles are anchored at multiples of the bitmap size in logical coordinates, not at r.left, so
// adjacent fills line up. FloorDiv keeps this right below zero: with r.top -5 and a bitmap height
// of 16, j starts at -1, the tile spans -16 to 0, and the source row starts at 11.
void TjmCanvas::FillRect(const TRect& r, platform::TBitmap* bitmap, bool exclude) {
  if (platform::IsRectEmpty(r)) return;
  if (bitmap != nullptr && !bitmap->Empty()) {
    const int w = bitmap->Width();
    const int h = bitmap->Height();
    HDC dc = Handle();
    HDC source = bitmap->Canvas().Handle();
    for (int j = FloorDiv(r.top, h); j * h < r.bottom; ++j) {
      for (int i = FloorDiv(r.left, w); i * w < r.right; ++i) {
        const TRect tile = RectIntersect({i * w, j * h, (i + 1) * w, (j + 1) * h}, r);
        if (platform::IsRectEmpty(tile)) continue;
        BitBlt(dc, tile.left, tile.top, RectWidth(tile), RectHeight(tile), source, tile.left - i * w, tile.top - j * h,
               SRCCOPY);
      }
    }
  } else {
    // With no bitmap, the current brush fills the rectangle.
    FCanvas->FillRect(r);
  }
  // Exclusion happens after drawing, so the fill itself is not clipped away.
  if (exclude) SetClipRegion(new TjmRegion(r), TjmRegionOperation::roSubtract);
}

// The brush is set from params.Color even when a bitmap will tile the area; it only matters when
// the bitmap is missing or empty.
void TjmCanvas::FillRect(const TRect& r, const TjmViewParams& params, bool exclude) {
  SetBrushColor(params.Color);
  FillRect(r, params.Bitmap, exclude);
}

// An invalid alpha colour draws nothing. GDI+ failures are swallowed so that painting carries on.
void TjmCanvas::FillRectAlpha(const TRect& r, TkwAlphaColor color) {
  if (!IsValidAlphaColor(color)) return;
  try {
    GdipFillRect(Handle(), r, color);
  } catch (const platform::Exception&) {
    // Drawing reports no errors.
  }
}

void TjmCanvas::FillRect(const TRect& r, TColor color, std::uint8_t alpha) { FillRectAlpha(r, AlphaColorFromColor(color, alpha)); }

void TjmCanvas::FillRectByGradient(const TRect& r, TColor color1, TColor color2, bool horizontal) {
  FillGradientRect(Handle(), r, color1, color2, horizontal);
}

// Equal colours, or an invalid second colour, give a solid fill in the first; an invalid first
// colour gives a solid fill in the second. When both are invalid, the first branch reaches
// FillRectAlpha with color1, which returns at once.
void TjmCanvas::FillRectByAlphaGradient(const TRect& r, TkwAlphaColor color1, TkwAlphaColor color2, bool horizontal) {
  if (color1 == color2 || !IsValidAlphaColor(color2)) {
    FillRectAlpha(r, color1);
  } else if (!IsValidAlphaColor(color1)) {
    FillRectAlpha(r, color2);
  } else {
    try {
      GdipFillRectByGradient(Handle(), r, color1, color2, horizontal);
    } catch (const platform::Exception&) {
      // Drawing reports no errors.
    }
  }
}

// The clNone and clDefault rules are the same as for FillRect.
void TjmCanvas::FillRegion(const TjmRegion& region, TColor color) {
  if (color == clNone) return;
  if (color != clDefault) SetBrushColor(color);
  HDC dc = FCanvas->RequireBrush();
  FillRgn(dc, region.Handle(), Brush().Handle());
}

void TjmCanvas::FrameRegion(const TjmRegion& region, TColor color, int borderWidth, int borderHeight) {
  if (color == clNone) return;
  if (color != clDefault) SetBrushColor(color);
  HDC dc = FCanvas->RequireBrush();
  FrameRgn(dc, region.Handle(), Brush().Handle(), borderWidth, borderHeight);
}

void TjmCanvas::DrawRegion(const TjmRegion& region, TColor contentColor, TColor borderColor, int borderWidth,
                           int borderHeight) {
  // Fills before framing, so the border is drawn over the content.
  FillRegion(region, contentColor);
  FrameRegion(region, borderColor, borderWidth, borderHeight);
}

// Frames and edges

void TjmCanvas::FrameBands(const TRect& r, int lineWidth, TjmBorders borders, bool fill, bool exclude) {
  // Each band is filled with the current brush and then excluded from the clip. The band itself is
  // drawn before its exclusion; only later bands lose the overlapping corner, which already has
  // the same colour.
  for (const TRect& band : FrameBandRects(r, lineWidth, borders)) {
    if (fill) FCanvas->FillRect(band);
    if (exclude) ExcludeClipRect(band);
  }
}

void TjmCanvas::FrameRect(const TRect& r, TColor color, int lineWidth, TjmBorders borders, bool exclude) {
  if (platform::IsRectEmpty(r) || color == clNone) return;
  if (color != clDefault) SetBrushColor(color);
  FrameBands(r, lineWidth, borders, true, exclude);
}

// Left and top are drawn first, then right and bottom over them. The top-right and bottom-left
// corners therefore end up in rightBottomColor.
void TjmCanvas::DrawComplexFrame(const TRect& r, TColor leftTopColor, TColor rightBottomColor, TjmBorders borders,
                                 int lineWidth) {
  FrameRect(r, leftTopColor, lineWidth, borders & (bLeft | bTop));
  FrameRect(r, rightBottomColor, lineWidth, borders & (bRight | bBottom));
}

// A one-pixel 3D edge: `outer` chooses the outer or inner colour pair, and `sunken` swaps which
// side gets the light and which the dark colour.
void TjmCanvas::DrawEdge(const TRect& r, bool sunken, bool outer, TjmBorders borders) {
  TColor leftTop, rightBottom;
  if (outer) {
    leftTop = sunken ? platform::clBtnShadow : platform::cl3DLight;
    rightBottom = sunken ? platform::clBtnHighlight : platform::cl3DDkShadow;
  } else {
    leftTop = sunken ? platform::cl3DDkShadow : platform::clBtnHighlight;
    rightBottom = sunken ? platform::cl3DLight : platform::clBtnShadow;
  }
  DrawComplexFrame(r, leftTop, rightBottom, borders, 1);
}

// Draws the frame, shrinks the content by lineWidth on each framed side, then fills it. With r
// 0,0,10,10, lineWidth 2 and left|top borders, the content is 2,2,10,10.
void TjmCanvas::Rectangle(const TRect& r, const TjmViewParams& params, bool exclude, TColor frameColor,
                          TjmBorders borders, int lineWidth) {
  FrameRect(r, frameColor, lineWidth, borders, exclude);
  TRect content = r;
  if (borders & bLeft) content.left += lineWidth;
  if (borders & bTop) content.top += lineWidth;
  if (borders & bRight) content.right -= lineWidth;
  if (borders & bBottom) content.bottom -= lineWidth;
  FillRect(content, params, exclude);
}

// Copies the area onto itself with DSTINVERT, then sets the copy mode to SRCCOPY rather than
// whatever mode was set before.
void TjmCanvas::InvertRect(const TRect& r) {
  SetCopyMode(DSTINVERT);
  FCanvas->CopyRect(r, *FCanvas, r);
  SetCopyMode(SRCCOPY);
}

// The four strips do not overlap: top and bottom run between the side strips. An overlapping pixel
// would be inverted twice and come back unchanged.
void TjmCanvas::InvertFrame(const TRect& r, int size) {
  InvertRect({r.left, r.top, r.left + size, r.bottom});
  InvertRect({r.right - size, r.top, r.right, r.bottom});
  InvertRect({r.left + size, r.top, r.right - size, r.top + size});
  InvertRect({r.left + size, r.bottom - size, r.right - size, r.bottom});
}

// The brush and font colour changes sit between SaveState and RestoreState, so the canvas's own
// font, brush and pen come back afterwards.
void TjmCanvas::DrawFocusRect(const TRect& r) {
  SaveState();
  SetBrushColor(platform::clWhite);
  Font().SetColor(platform::clBlack);
  HDC dc = FCanvas->RequireFont();
  FCanvas->RequireBrush();
  ::DrawFocusRect(dc, &r);
  RestoreState();
}

// Draws only the chosen sides by clipping away one-pixel bands for the other sides, then restores
// the clip. With `exclude`, the sides that were drawn are removed from the clip afterwards. Zero
// borders draws nothing.
void TjmCanvas::DrawFocusRectEx(const TRect& r, TjmBorders borders, bool exclude) {
  if (borders == 0) return;
  SaveClipRegion();
  ExcludeFrameRect(r, 1, jmAllBorders & ~borders);
  DrawFocusRect(r);
  RestoreClipRegion();
  if (exclude) ExcludeFrameRect(r, 1, borders);
}

// Draws nested focus rectangles, each inset by one more pixel. A width of 3 draws at r, r inset by
// 1 and r inset by 2.
void TjmCanvas::DrawDesignSelection(const TRect& r, int width) {
  for (int i = 0; i < width; ++i) DrawFocusRect(RectInflate(r, -i, -i));
}

// Lines and shapes

void TjmCanvas::Line(TPoint p1, TPoint p2) {
  MoveTo(p1.x, p1.y);
  LineTo(p2.x, p2.y);
}

// An empty vector is skipped so the platform call never sees a zero count.
void TjmCanvas::Polyline(const std::vector<TPoint>& points) {
  if (!points.empty()) FCanvas->Polyline(points.data(), static_cast<int>(points.size()));
}

void TjmCanvas::Polyline(const std::vector<TPoint>& points, TColor penColor, TPenStyle style, int width) {
  SetPenParams(penColor, style, width);
  Polyline(points);
}

void TjmCanvas::Polygon(const std::vector<TPoint>& points) {
  if (!points.empty()) FCanvas->Polygon(points.data(), static_cast<int>(points.size()));
}

void TjmCanvas::Polygon(const std::vector<TPoint>& points, TColor penColor, TColor brushColor, TPenStyle style,
                        int width) {
  SetPenParams(penColor, style, width);
  SetBrushColor(brushColor);
  Polygon(points);
}

// Text

TSize TjmCanvas::TextExtent(const String& text) { return FCanvas->TextExtent(text); }

// On entry r carries the available width. Non-empty text gets at least one pixel so the
// calculation has a width to wrap in. The measured rectangle is then aligned within the old box:
// an old width of 100 with 40 measured and centring gives dx 30.
void TjmCanvas::TextExtent(const String& text, TRect& r, unsigned flags) {
  const int oldWidth = RectWidth(r);
  const int oldHeight = RectHeight(r);
  if (!text.empty() && r.right <= r.left) r.right = r.left + 1;
  HDC dc = FCanvas->RequireFont();
  // Measured top-aligned (the platform's calculation keeps the old bottom for DT_BOTTOM); the
  // vertical alignment is applied below like the horizontal one.
  const UINT dtFlags = (TranslateTextFlags(flags) & ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT;
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, dtFlags);
  // An empty result collapses to a zero-size rectangle at the top-left, so the alignment offsets
  // are computed from a size of zero.
  if (platform::IsRectEmpty(r)) r = {r.left, r.top, r.left, r.top};
  int dx = 0;
  int dy = 0;
  if (flags & jmtfCenterHorizontally) dx = (oldWidth - RectWidth(r)) / 2;
  else if (flags & jmtfAlignRight) dx = oldWidth - RectWidth(r);
  if (flags & jmtfCenterVertically) dy = (oldHeight - RectHeight(r)) / 2;
  else if (flags & jmtfAlignBottom) dy = oldHeight - RectHeight(r);
  r = RectOffset(r, dx, dy);
}

// Only r.top moves; r.bottom stays put. When disabled, one pixel less width and height is used,
// leaving room for the offset second copy DrawText draws.
void TjmCanvas::AlignMultiLineTextRectVertically(TRect& r, const String& text, unsigned flags, bool enabled) {
  const int d = enabled ? 0 : 1;
  TRect measure{0, 0, RectWidth(r) - d, 0};
  const unsigned measureFlags =
      jmtfAlignLeft | jmtfAlignTop | (flags & (jmtfWordBreak | jmtfShowPrefix | jmtfDontBreakChars | jmtfExpandTabs));
  TextExtent(text, measure, measureFlags);
  int height = RectHeight(measure);
  // For example, a box 50 high with 16-pixel lines fits 3 lines, or 48 pixels. An 80-pixel
  // measurement is cut to 48. At least one line is always allowed.
  if ((flags & jmtfEndEllipsis) && (flags & jmtfWordBreak)) {
    // Ellipsis-truncated text shows only the lines that fit.
    TEXTMETRICW metrics{};
    GetTextMetricsW(FCanvas->RequireFont(), &metrics);
    if (metrics.tmHeight > 0) {
      const int lineHeight = static_cast<int>(metrics.tmHeight);
      const int fitting = std::max(static_cast<int>(RectHeight(r)) / lineHeight, 1) * lineHeight;
      height = std::min(height, fitting);
    }
  }
  if (flags & jmtfAlignBottom) r.top = r.bottom - height - d;
  else if (flags & jmtfCenterVertically) r.top = (r.top + r.bottom - height) / 2;
}

// The DrawTextW path paints with a transparent background, adds RTL reading if the canvas's text
// flags ask for it, and restores the old background mode. The other path draws at the top-left of
// textRect, clipped to clipRect unless jmtfDontClip is set.
void TjmCanvas::DrawTextOnce(const String& text, TRect textRect, TRect clipRect, unsigned flags, bool platformPath) {
  HDC dc = FCanvas->RequireFont();
  if (platformPath) {
    UINT dtFlags = TranslateTextFlags(flags);
    if (FCanvas->TextFlags() & ETO_RTLREADING) dtFlags |= DT_RTLREADING;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, dtFlags);
    SetBkMode(dc, oldMode);
    return;
  }
  FCanvas->RequireBrush();
  UINT options = 0;
  if (!(flags & jmtfDontClip)) options |= ETO_CLIPPED;
  if (UseRightToLeftAlignment()) options |= ETO_RTLREADING;
  ExtTextOutW(dc, textRect.left, textRect.top, options, &clipRect, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

// Text that is multi-line, or needs prefix or ellipsis handling, goes through DrawTextW.
// Single-line plain text goes through ExtTextOutW, with the alignment computed here. Text that
// fits inside r gets jmtfDontClip.
void TjmCanvas::DrawText(const String& text, const TRect& r, unsigned flags, bool enabled, TjmRotationAngle rotation) {
  if (text.empty()) return;
  if (rotation != TjmRotationAngle::ra0) {
    DrawRotatedText(text, r, flags, enabled, rotation);
    return;
  }
  TRect textRect = r;
  TRect clipRect = r;
  const bool platformPath = !(flags & jmtfSingleLine) ||
                            (flags & (jmtfShowPrefix | jmtfEndEllipsis | jmtfPathEllipsis | jmtfWordEllipsis)) != 0;
  const TSize extent = TextExtent(text);
  if (extent.cx <= RectWidth(r) && extent.cy <= RectHeight(r)) flags |= jmtfDontClip;
  const int d = enabled ? 0 : 1;

  if (platformPath) {
    if (!(flags & jmtfSingleLine) && (flags & (jmtfAlignBottom | jmtfCenterVertically)))
      AlignMultiLineTextRectVertically(textRect, text, flags, enabled);
  } else {
    const bool rightToLeft = UseRightToLeftAlignment();
    // Horizontal alignment applies only when the text is narrower than r, or in right-to-left
    // mode; otherwise it starts at r.left so its beginning stays visible. With r from 0 to 100, an
    // extent of 40 and right alignment, left becomes 60 - d.
    if (extent.cx < RectWidth(r) || rightToLeft) {
      if (flags & jmtfAlignRight) textRect.left = r.right - extent.cx - d;
      else if (flags & jmtfCenterHorizontally) textRect.left = (r.left + r.right - extent.cx) / 2;
    }
    if (extent.cy < RectHeight(r)) {
      if (flags & jmtfAlignBottom) textRect.top = r.bottom - extent.cy - d;
      else if (flags & jmtfCenterVertically) textRect.top = (r.top + r.bottom - extent.cy) / 2;
    }
    // Left-to-right text is clipped to the moved text rectangle; right-to-left text keeps r as its
    // clip.
    if (!rightToLeft) clipRect = textRect;
  }

  if (enabled) {
    DrawTextOnce(text, textRect, clipRect, flags, platformPath);
    return;
  }
  // Disabled text is drawn twice: a highlight copy one pixel down and right, then a shadow copy at
  // the original spot over it. The clear brush keeps the second pass from painting a background
  // over the first. The font colour comes back through the scope object; the brush style is
  // restored by hand.
  const TBrushStyle savedStyle = Brush().Style();
  {
    FontColorScope color(Font(), platform::clBtnHighlight);
    Brush().SetStyle(TBrushStyle::bsClear);
    textRect.left += 1;
    textRect.top += 1;
    // The highlight clip moves its left and top in by one pixel but keeps its right and bottom, so
    // the shifted copy is not cut off past r.
    const TRect highlightClip{clipRect.left + 1, clipRect.top + 1, clipRect.right, clipRect.bottom};
    DrawTextOnce(text, textRect, platformPath ? textRect : highlightClip, flags, platformPath);
    textRect = RectOffset(textRect, -1, -1);
    Font().SetColor(platform::clBtnShadow);
    DrawTextOnce(text, textRect, platformPath ? textRect : clipRect, flags, platformPath);
  }
  Brush().SetStyle(savedStyle);
}

// Copies the target area into a 32-bit bitmap and rotates it back by the inverse angle, so the
// text can be drawn unrotated over the real background. The bitmap is then rotated forward and
// copied back. After a quarter turn the bitmap's width and height are swapped, so ClientRect
// already matches the unrotated layout.
void TjmCanvas::DrawRotatedText(const String& text, const TRect& r, unsigned flags, bool enabled,
                                TjmRotationAngle rotation) {
  if (platform::IsRectEmpty(r)) return;
  TjmBitmap32 bitmap(RectWidth(r), RectHeight(r));
  BitBlt(bitmap.Canvas().Handle(), 0, 0, RectWidth(r), RectHeight(r), Handle(), r.left, r.top, SRCCOPY);
  RotateBitmap(bitmap, Inverse(rotation));
  platform::TCanvas& target = bitmap.Canvas();
  target.Font().Assign(Font());
  target.SetTextFlags(FCanvas->TextFlags());
  target.Brush().SetStyle(TBrushStyle::bsClear);
  bitmap.jmCanvas().DrawText(text, bitmap.ClientRect(), flags, enabled, TjmRotationAngle::ra0);
  target.Refresh();
  RotateBitmap(bitmap, rotation);
  BitBlt(Handle(), r.left, r.top, RectWidth(r), RectHeight(r), bitmap.Canvas().Handle(), 0, 0, SRCCOPY);
}

void TjmCanvas::DrawText(const String& text, const TRect& r, TAlignment horizontal, TjmAlignmentVert vertical,
                         bool multiLine, bool endEllipsis) {
  // The arrays are indexed by enum value, so their order must match TAlignment (left, right,
  // centre) and TjmAlignmentVert (top, bottom, centre).
  static constexpr unsigned kHorizontal[] = {jmtfAlignLeft, jmtfAlignRight, jmtfCenterHorizontally};
  static constexpr unsigned kVertical[] = {jmtfAlignTop, jmtfAlignBottom, jmtfCenterVertically};
  unsigned flags = kHorizontal[static_cast<int>(horizontal)] | kVertical[static_cast<int>(vertical)];
  flags |= multiLine ? jmtfWordBreak : jmtfSingleLine;
  if (endEllipsis) flags |= jmtfEndEllipsis;
  DrawText(text, r, flags, true);
}

// Produces one bounding rectangle per displayed line. With prefixes shown, each '&' is dropped and
// the character after it kept: "&File" becomes "File", "&&" becomes "&", and a trailing '&' stays.
void TjmCanvas::GetTextStringsBounds(String text, TRect r, std::vector<TRect>& bounds, bool enabled, unsigned flags) {
  if (flags & jmtfShowPrefix) {
    String plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'&' && i + 1 < text.size()) ++i;
      plain += text[i];
    }
    text = plain;
    flags &= ~jmtfShowPrefix;
  }
  if (!enabled) {
    r.right -= 1;
    r.bottom -= 1;
  }
  // The whole block is measured top-aligned only to find its height; the vertical placement is
  // then applied here.
  TRect block = r;
  TextExtent(text, block, flags & ~(jmtfAlignBottom | jmtfCenterVertically));
  int top = r.top;
  if (flags & jmtfAlignBottom) top = r.bottom - RectHeight(block);
  else if (flags & jmtfCenterVertically) top = (r.top + r.bottom - RectHeight(block)) / 2;

  HDC dc = FCanvas->RequireFont();
  const int width = std::max<int>(RectWidth(r), 1);
  while (!text.empty()) {
    int fit = 0;
    SIZE unused{};
    // `fit` counts the characters that fit the width. At least one is taken, so the loop always
    // makes progress even when nothing fits.
    GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), width, &fit, nullptr, &unused);
    std::size_t count = std::max(fit, 1);
    std::size_t removed = count;
    const std::size_t brk = text.substr(0, count).find_first_of(L"\r\n");
    // A line break inside the fitting part ends the line there. A CR LF or LF CR pair is removed
    // as one break, while "\n\n" counts as two.
    if (brk != String::npos) {
      count = brk;
      removed = brk + 1;
      if (removed < text.size() && (text[removed] == L'\r' || text[removed] == L'\n') && text[removed] != text[brk])
        ++removed;
    } else if (count < text.size() && text[count] != L' ') {
      const std::size_t space = text.substr(0, count).find_last_of(L' ');
      if (space != String::npos) {
        count = space + 1;
        removed = count;
        if (flags & (jmtfAlignRight | jmtfCenterHorizontally)) count = space;
      }
    }
    const String line = text.substr(0, count);
    SIZE size{};
    // An empty line is measured as a single space to get a line height, and its width is then set
    // to zero.
    GetTextExtentPoint32W(dc, line.empty() ? L" " : line.c_str(), line.empty() ? 1 : static_cast<int>(line.size()), &size);
    if (line.empty()) size.cx = 0;
    int left = r.left;
    if (flags & jmtfAlignRight) left = r.right - size.cx;
    else if (flags & jmtfCenterHorizontally) left = (r.left + r.right - size.cx) / 2;
    bounds.push_back({left, top, left + size.cx, top + size.cy});
    top += size.cy;
    text.erase(0, removed);
  }
}

// Clipping

void TjmCanvas::ExcludeClipRect(const TRect& r) { ::ExcludeClipRect(Handle(), r.left, r.top, r.right, r.bottom); }
void TjmCanvas::IntersectClipRect(const TRect& r) { ::IntersectClipRect(Handle(), r.left, r.top, r.right, r.bottom); }

// Uses the frame bands for clipping only, without filling them.
void TjmCanvas::ExcludeFrameRect(const TRect& r, int lineWidth, TjmBorders borders) {
  FrameBands(r, lineWidth, borders, false, true);
}

// GetClipRgn returns 1 only when a clip region exists. Otherwise the large square stands for the
// whole surface. Clip regions are in device coordinates; considerOrigin shifts the result into
// logical coordinates by subtracting DCOrigin.
std::unique_ptr<TjmRegion> TjmCanvas::GetClipRegion(bool considerOrigin) {
  auto region = std::make_unique<TjmRegion>();
  if (GetClipRgn(Handle(), region->Handle()) != 1)
    region = std::make_unique<TjmRegion>(0, 0, kNoClipRegionExtent, kNoClipRegionExtent);
  if (considerOrigin) {
    const TPoint origin = DCOrigin();
    region->Offset(-origin.x, -origin.y);
  }
  return region;
}

void TjmCanvas::SetClipRegion(TjmRegion* region, TjmRegionOperation operation, bool considerOrigin,
                              bool destroyRegion) {
  std::unique_ptr<TjmRegion> owned(destroyRegion ? region : nullptr);
  // The region is shifted into device coordinates and selected; SelectClipRgn uses a copy of it. A
  // region the caller keeps is shifted back, so it comes out unchanged.
  if (operation == TjmRegionOperation::roSet) {
    const TPoint origin = considerOrigin ? DCOrigin() : TPoint{0, 0};
    region->Offset(origin.x, origin.y);
    SelectClipRgn(Handle(), region->Handle());
    if (!destroyRegion) region->Offset(-origin.x, -origin.y);
    return;
  }
  // The other operations read the current clip in the same coordinate space, combine it with
  // `region`, and set the result with roSet, handing ownership of the combined region to that
  // call.
  std::unique_ptr<TjmRegion> current = GetClipRegion(considerOrigin);
  current->Combine(*region, operation);
  SetClipRegion(current.release(), TjmRegionOperation::roSet, considerOrigin, true);
}

// Saved regions form a stack: RestoreClipRegion pops the most recent one and selects it, and does
// nothing when the stack is empty.
void TjmCanvas::SaveClipRegion() { FSavedRegions.push_back(GetClipRegion()); }

void TjmCanvas::RestoreClipRegion() {
  if (FSavedRegions.empty()) return;
  TjmRegion* region = FSavedRegions.back().release();
  FSavedRegions.pop_back();
  SetClipRegion(region, TjmRegionOperation::roSet);
}

void TjmCanvas::OffsetClipRegion(int dx, int dy) { OffsetClipRgn(Handle(), dx, dy); }

bool TjmCanvas::RectVisible(const TRect& r) { return ::RectVisible(Handle(), &r) != FALSE; }

// Intersects the clip with r and requires the result to equal r. It also checks that the top-left
// pixel and the inclusive bottom-right pixel are visible.
bool TjmCanvas::RectFullyVisible(const TRect& r) {
  std::unique_ptr<TjmRegion> clip = GetClipRegion();
  TjmRegion rect(r);
  clip->Combine(rect, TjmRegionOperation::roIntersect);
  HDC dc = Handle();
  return clip->IsEqual(&rect) && PtVisible(dc, r.left, r.top) && PtVisible(dc, r.right - 1, r.bottom - 1);
}

// State

void TjmCanvas::SaveDC() {
  // The lock taken here is released in RestoreDC, so every SaveDC needs a matching RestoreDC.
  // Entries pair the DC handle with its SaveDC index.
  FCanvas->Lock();
  HDC dc = Handle();
  // The saved state must not refer to our own objects, which may be freed before it returns.
  FCanvas->Refresh();
  FSavedDCs.push_back({dc, ::SaveDC(dc)});
}

// Rebinds the canvas to the saved handle before restoring it, and pops the entry before unlocking.
// An empty stack does nothing.
void TjmCanvas::RestoreDC() {
  if (FSavedDCs.empty()) return;
  const TjmDCState saved = FSavedDCs.back();
  FCanvas->SetHandle(saved.Handle);
  FCanvas->Refresh();
  ::RestoreDC(saved.Handle, saved.State);
  FSavedDCs.pop_back();
  FCanvas->Unlock();
}

// Calls SaveDC first, then copies font, brush, pen, the RTL setting and the text flags.
// RestoreState undoes these in reverse order, so calls must nest last-in, first-out together with
// any direct SaveDC and RestoreDC calls.
void TjmCanvas::SaveState() {
  SaveDC();
  TjmCanvasState state;
  state.Font = std::make_unique<platform::TFont>();
  state.Font->Assign(Font());
  state.Brush = std::make_unique<platform::TBrush>();
  state.Brush->Assign(Brush());
  state.Pen = std::make_unique<platform::TPen>();
  state.Pen->Assign(Pen());
  state.UseRightToLeftAlignment = FUseRightToLeftAlignment;
  state.TextFlags = TextFlags();
  FSavedStates.push_back(std::move(state));
}

// Copies the objects back before RestoreDC pops the DC entry. An empty stack returns without
// calling RestoreDC.
void TjmCanvas::RestoreState() {
  if (FSavedStates.empty()) return;
  TjmCanvasState& state = FSavedStates.back();
  SetTextFlags(state.TextFlags);
  FUseRightToLeftAlignment = state.UseRightToLeftAlignment;
  Font().Assign(*state.Font);
  Brush().Assign(*state.Brush);
  Pen().Assign(*state.Pen);
  FSavedStates.pop_back();
  RestoreDC();
}

// TjmPaintCanvas

TjmPaintCanvas::~TjmPaintCanvas() {
  while (FCounter > 0) EndPaint();
}

// Records the previous canvas, the DC save index and any canvas created for this paint, switches
// to the new canvas, and only then saves state, so the saved state is the new canvas's. FCounter
// counts the open nestings.
void TjmPaintCanvas::Push(platform::TCanvas* canvas, HDC dc, int saved, std::unique_ptr<platform::TCanvas> created) {
  if (FStates.size() == FStates.capacity()) FStates.reserve(FStates.size() + 4);
  FStates.push_back({FCanvas, saved, dc, std::move(created)});
  SetCanvas(canvas);
  SaveState();
  ++FCounter;
}

// Saves the DC, then seeds a new platform canvas with the font, text colour, brush, pen and ROP2
// already selected in it. A BS_NULL brush becomes clear and any other brush solid; a zero-width
// pen becomes width 1.
void TjmPaintCanvas::BeginPaint(HDC dc) {
  const int saved = ::SaveDC(dc);
  auto canvas = std::make_unique<platform::TCanvas>();
  // The new canvas starts with what is selected in the DC.
  LOGFONTW logFont{};
  if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(logFont), &logFont) != 0) canvas->Font().SetLogFont(logFont);
  canvas->Font().SetColor(GetTextColor(dc));
  LOGBRUSH logBrush{};
  if (GetObjectW(GetCurrentObject(dc, OBJ_BRUSH), sizeof(logBrush), &logBrush) != 0) {
    canvas->Brush().SetColor(logBrush.lbColor);
    canvas->Brush().SetStyle(logBrush.lbStyle == BS_NULL ? TBrushStyle::bsClear : TBrushStyle::bsSolid);
  }
  LOGPEN logPen{};
  if (GetObjectW(GetCurrentObject(dc, OBJ_PEN), sizeof(logPen), &logPen) != 0) {
    canvas->Pen().SetColor(logPen.lopnColor);
    canvas->Pen().SetStyle(static_cast<TPenStyle>(logPen.lopnStyle & PS_STYLE_MASK));
    canvas->Pen().SetWidth(std::max<int>(logPen.lopnWidth.x, 1));
  }
  canvas->Pen().SetMode(GetROP2(dc));
  canvas->SetHandle(dc);
  platform::TCanvas* raw = canvas.get();
  Push(raw, dc, saved, std::move(canvas));
}

// The caller's canvas is used as it is: no DC is saved and no canvas is owned.
void TjmPaintCanvas::BeginPaint(platform::TCanvas& canvas) { Push(&canvas, nullptr, 0, nullptr); }

// Calls without a matching BeginPaint are ignored. State is restored while the pushed canvas is
// still current. A canvas created by BeginPaint(HDC) is freed before its DC is restored, and the
// previous canvas then becomes current again.
void TjmPaintCanvas::EndPaint() {
  if (FCounter == 0) return;
  --FCounter;
  RestoreState();
  TjmPaintCanvasState state = std::move(FStates.back());
  FStates.pop_back();
  if (state.Created) {
    state.Created.reset();
    ::RestoreDC(state.DC, state.FSaveDC);
  }
  SetCanvas(state.PrevCanvas);
}

// TjmScreenCanvas

namespace {

// A platform canvas on a cached desktop-window DC. CreateHandle obtains the DC; Release gives it
// back and detaches it, and the destructor does the same.
class ScreenPlatformCanvas : public platform::TCanvas {
 public:
  ~ScreenPlatformCanvas() override { Release(); }
  void Release() {
    if (!HandleAllocated()) return;
    HDC dc = Handle();
    SetHandle(nullptr);
    ReleaseDC(GetDesktopWindow(), dc);
  }

 protected:
  void CreateHandle() override { SetHandle(GetDCEx(GetDesktopWindow(), nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE)); }
};

}  // namespace

// The base class is built before FScreen exists, so it gets null and the canvas is attached here
// once the member is constructed.
TjmScreenCanvas::TjmScreenCanvas() : TjmCanvas(nullptr), FScreen(std::make_unique<ScreenPlatformCanvas>()) {
  SetCanvas(FScreen.get());
}

TjmScreenCanvas::~TjmScreenCanvas() = default;

// Gives the screen DC back; the handle is obtained again through CreateHandle.
void TjmScreenCanvas::Dormant() { static_cast<ScreenPlatformCanvas*>(FScreen.get())->Release(); }

// A 1x1 bitmap supplies a DC for measuring text without any window.
TjmMeasureCanvas::TjmMeasureCanvas() : TjmCanvas(nullptr), FBitmap(std::make_unique<platform::TBitmap>(1, 1)) {
  SetCanvas(&FBitmap->Canvas());
}

// Lazily created shared canvases; each returns null once finalization has begun.
TjmPaintCanvas* jmPaintCanvas() { return Shared(State().paintCanvas); }
TjmScreenCanvas* jmScreenCanvas() { return Shared(State().screenCanvas); }
TjmMeasureCanvas* jmMeasureCanvas() { return Shared(State().measureCanvas); }

// Bitmaps

TjmBitmap::TjmBitmap(int width, int height, TPixelFormat format) : TBitmap(width, height, format) {}
TjmBitmap::~TjmBitmap() = default;

// The wrapper over the bitmap's own Canvas is made on first use.
TjmCanvas& TjmBitmap::jmCanvas() {
  if (!FjmCanvas) FjmCanvas = std::make_unique<TjmCanvas>(&Canvas());
  return *FjmCanvas;
}

// A side of one pixel cannot flip, so that direction is dropped. With width 4, column 0 goes to
// column 3.
void TjmBitmap::Flip(bool horizontally, bool vertically) {
  const int w = Width();
  const int h = Height();
  horizontally = horizontally && w > 1;
  vertically = vertically && h > 1;
  if (!horizontally && !vertically) return;
  const std::vector<std::uint32_t> bits = ReadPixels(*this);
  std::vector<std::uint32_t> flipped(bits.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      flipped[static_cast<std::size_t>(vertically ? h - 1 - y : y) * w + (horizontally ? w - 1 - x : x)] =
          bits[static_cast<std::size_t>(y) * w + x];
  WritePixels(*this, flipped);
}

void TjmBitmap::Rotate(TjmRotationAngle angle) { RotateBitmap(*this, angle); }

TjmBitmap32::TjmBitmap32(int width, int height, bool clear) : TjmBitmap(width, height, TPixelFormat::pf32bit) {
  // A zero buffer makes every pixel black with zero alpha.
  if (clear) SetBitmapBits(std::vector<std::uint32_t>(static_cast<std::size_t>(Width()) * Height(), 0));
}

std::vector<std::uint32_t> TjmBitmap32::GetBitmapBits() { return ReadPixels(*this); }
void TjmBitmap32::SetBitmapBits(const std::vector<std::uint32_t>& bits) { WritePixels(*this, bits); }

// Keeps each pixel's RGB and replaces its top byte with the alpha.
void TjmBitmap32::SetAlpha(std::uint8_t alpha) {
  std::vector<std::uint32_t> bits = GetBitmapBits();
  for (std::uint32_t& p : bits) p = (p & 0xFFFFFF) | (static_cast<std::uint32_t>(alpha) << 24);
  SetBitmapBits(bits);
}

// A COLORREF is 0x00BBGGRR while pixels are 0xAARRGGBB, so red and blue are swapped to build the
// key: COLORREF 0x0000FF becomes key 0xFF0000. Matching pixels become fully transparent black,
// other pixels with alpha 0 become opaque, and the rest keep their alpha.
void TjmBitmap32::RecoverTransparency(TColor transparentColor) {
  const COLORREF rgb = Rgb(transparentColor);
  const std::uint32_t key = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  std::vector<std::uint32_t> bits = GetBitmapBits();
  for (std::uint32_t& p : bits) {
    if ((p & 0xFFFFFF) == key) p = 0;
    else if ((p >> 24) == 0) p |= 0xFF000000;
  }
  SetBitmapBits(bits);
}

// Does nothing until InitializeGraphics has found AlphaBlend in msimg32. AC_SRC_ALPHA applies
// per-pixel alpha, which AlphaBlend expects premultiplied into the colour channels, and
// constantAlpha scales the whole image. The full bitmap is stretched to r.
void TjmBitmap32::AlphaBlend(HDC dc, const TRect& r, std::uint8_t constantAlpha) {
  const AlphaBlendProc alphaBlend = State().alphaBlend;
  if (alphaBlend == nullptr || Empty()) return;
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
  alphaBlend(dc, r.left, r.top, RectWidth(r), RectHeight(r), Canvas().Handle(), 0, 0, Width(), Height(), blend);
}

// raPlus90 turns the image counter-clockwise as seen on screen: with w 3 and h 2, pixel (0,0)
// moves to (0,2), the bottom-left of the new 2-wide image. raMinus90 turns it clockwise, and ra180
// mirrors both axes. The bitmap is resized to h by w before writing, so rows use the new width.
void RotateBitmap(platform::TBitmap& bitmap, TjmRotationAngle angle) {
  if (angle == TjmRotationAngle::ra0 || bitmap.Empty()) return;
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  const std::vector<std::uint32_t> bits = ReadPixels(bitmap);
  std::vector<std::uint32_t> rotated(bits.size());
  const bool quarter = angle != TjmRotationAngle::ra180;
  const int nw = quarter ? h : w;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int nx, ny;
      switch (angle) {
        case TjmRotationAngle::raPlus90: nx = y; ny = w - 1 - x; break;
        case TjmRotationAngle::raMinus90: nx = h - 1 - y; ny = x; break;
        default: nx = w - 1 - x; ny = h - 1 - y; break;
      }
      rotated[static_cast<std::size_t>(ny) * nw + nx] = bits[static_cast<std::size_t>(y) * w + x];
    }
  }
  if (quarter) bitmap.SetSize(h, w);
  WritePixels(bitmap, rotated);
}

// Fills over a device context

void FillRectByColor(HDC dc, const TRect& r, TColor color) {
  // The brush comes from the cache, so nothing is drawn once the cache is gone.
  if (color == clNone || platform::IsRectEmpty(r)) return;
  if (HBRUSH brush = TkwSolidBrushCache::Get(color)) ::FillRect(dc, &r, brush);
}

// The gradient runs from color1 at the top or left to color2 at the bottom or right. Colours equal
// after masking give a solid fill. GradientFill takes 16-bit channels, so each 8-bit value is
// moved into the high byte: 0xFF becomes 0xFF00.
void FillGradientRect(HDC dc, const TRect& r, TColor color1, TColor color2, bool horizontal) {
  if (platform::IsRectEmpty(r)) return;
  const COLORREF c1 = Rgb(color1);
  const COLORREF c2 = Rgb(color2);
  if (c1 == c2) {
    FillRectByColor(dc, r, c1);
    return;
  }
  if (const GradientFillProc gradientFill = State().gradientFill) {
    TRIVERTEX vertices[2] = {
        {r.left, r.top, static_cast<COLOR16>(GetRValue(c1) << 8), static_cast<COLOR16>(GetGValue(c1) << 8),
         static_cast<COLOR16>(GetBValue(c1) << 8), 0},
        {r.right, r.bottom, static_cast<COLOR16>(GetRValue(c2) << 8), static_cast<COLOR16>(GetGValue(c2) << 8),
         static_cast<COLOR16>(GetBValue(c2) << 8), 0}};
    GRADIENT_RECT rect{0, 1};
    gradientFill(dc, vertices, 2, &rect, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
    return;
  }
  // Without GradientFill, the extent is split into at most 256 bands. Band i ends at MulDiv(i+1,
  // extent, n), and its colour runs from color1 at i = 0 to color2 at i = n-1. An extent of 3
  // gives three 1-pixel bands: color1, the midpoint, then color2. Empty bands are skipped.
  const int extent = horizontal ? RectWidth(r) : RectHeight(r);
  const int n = std::min(extent, 256);
  int start = 0;
  for (int i = 0; i < n; ++i) {
    const int end = MulDiv(i + 1, extent, n);
    auto channel = [&](int a, int b) { return n == 1 ? a : a + MulDiv(i, b - a, n - 1); };
    const COLORREF color = RGB(channel(GetRValue(c1), GetRValue(c2)), channel(GetGValue(c1), GetGValue(c2)),
                               channel(GetBValue(c1), GetBValue(c2)));
    if (end > start) {
      const TRect band = horizontal ? TRect{r.left + start, r.top, r.left + end, r.bottom}
                                    : TRect{r.left, r.top + start, r.right, r.top + end};
      FillRectByColor(dc, band, color);
    }
    if (end >= extent) break;
    start = end;
  }
}

// TkwSolidBrushCache

HBRUSH TkwSolidBrushCache::Get(TColor color) {
  // The brush is created on first request for a colour. The result is null when the cache is
  // unavailable during finalization.
  TkwSolidBrushCacheManager* brushes = Brushes();
  if (brushes == nullptr) return nullptr;
  return brushes->Get(color, [](TColor key) { return CreateSolidBrush(Rgb(key)); });
}

// Contains, Count and Clear never create the cache.
bool TkwSolidBrushCache::Contains(TColor color) { return State().brushes && State().brushes->Contains(color); }
std::size_t TkwSolidBrushCache::Count() { return State().brushes ? State().brushes->Count() : 0; }

void TkwSolidBrushCache::Clear() {
  if (State().brushes) State().brushes->Clear();
}

// Module

void InitializeGraphics() {
  // Runs once until finalized. If msimg32 or either entry point is missing, gradients fall back to
  // the banded fill and AlphaBlend draws nothing. The palette notifiers are initialized before the
  // notifier that clears the brush cache is created.
  ModuleState& state = State();
  if (state.initialized) return;
  state.initialized = true;
  state.finalizing = false;
  state.msimg32 = platform::LoadSystemLibrary(L"msimg32.dll");
  state.gradientFill = platform::GetSystemProc<GradientFillProc>(state.msimg32, "GradientFill");
  state.alphaBlend = platform::GetSystemProc<AlphaBlendProc>(state.msimg32, "AlphaBlend");
  // The solid brushes stand for system colours too: a colour change empties the cache.
  InitializeSystemPaletteNotifiers();
  state.notifier = std::make_unique<TjmSystemPaletteChangedNotifier>(&TkwSolidBrushCache::Clear);
}

// `finalizing` is set first so the lazy accessors cannot rebuild anything during teardown.
// Canvases go first, the notifier before the notifier subsystem, then the brush cache, and the
// library is freed only after its function pointers are cleared. `finalizing` stays set
// afterwards, so the accessors keep returning null until InitializeGraphics runs again.
void FinalizeGraphics() {
  ModuleState& state = State();
  if (!state.initialized) return;
  state.finalizing = true;
  state.paintCanvas.reset();
  state.screenCanvas.reset();
  state.measureCanvas.reset();
  state.notifier.reset();
  FinalizeSystemPaletteNotifiers();
  state.brushes.reset();
  state.gradientFill = nullptr;
  state.alphaBlend = nullptr;
  if (state.msimg32 != nullptr) FreeLibrary(state.msimg32);
  state.msimg32 = nullptr;
  state.initialized = false;
}

}  // namespace graphics
