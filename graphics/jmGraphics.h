// The canvas every painter draws on: a platform canvas plus colour sentinels, frames with chosen
// sides, two-colour 3D edges, text with the library's flags, clip-region and state stacks; the
// region object, the shared canvases, bitmaps that carry a canvas, and the solid brush cache.
#pragma once

#include "jmGeometry.h"
#include "kwAlphaColor.h"
#include "platform/Graphics.h"

#include <memory>
#include <vector>

namespace graphics {

using platform::TColor;
using platform::clDefault;
using platform::clNone;

// Three-way settings; also a lazily filled cache where bDefault means "not computed yet".
enum class TkwDefaultBoolean { bFalse, bTrue, bDefault };

// The canvas's text flags.
enum : unsigned {
  jmtfAlignLeft = 1,
  jmtfAlignRight = 2,
  jmtfCenterHorizontally = 4,
  jmtfAlignTop = 8,
  jmtfAlignBottom = 16,
  jmtfCenterVertically = 32,
  jmtfSingleLine = 64,
  jmtfDontClip = 128,
  jmtfExpandTabs = 256,
  jmtfShowPrefix = 512,
  jmtfWordBreak = 1024,
  jmtfEndEllipsis = 2048,
  jmtfCalcRect = 4096,
  jmtfPathEllipsis = 8192,
  jmtfDontBreakChars = 16384,
  jmtfNoFullWidthCharBreak = 32768,
  jmtfRTLReading = 65536,
  jmtfWordEllipsis = 131072,
};

// The platform DrawText flags for the canvas's text flags.
UINT TranslateTextFlags(unsigned flags);

enum class TjmRotationAngle { ra0, raPlus90, raMinus90, ra180 };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TjmAlignmentVert { vaTop, vaBottom, vaCenter };
enum class TjmRegionOperation { roSet, roAdd, roSubtract, roIntersect };

// Owns one GDI region.
class TjmRegion {
 public:
  TjmRegion();
  explicit TjmRegion(const TRect& r);
  TjmRegion(int left, int top, int right, int bottom);
  // Takes ownership of the handle.
  explicit TjmRegion(HRGN handle);
  // The window's own region, or its bounds when it has none.
  static std::unique_ptr<TjmRegion> FromWindow(HWND window);
  static std::unique_ptr<TjmRegion> RoundRect(const TRect& r, int ellipseWidth, int ellipseHeight);
  ~TjmRegion();
  TjmRegion(const TjmRegion&) = delete;
  TjmRegion& operator=(const TjmRegion&) = delete;

  HRGN Handle() const { return FHandle; }
  void Combine(const TjmRegion& region, TjmRegionOperation operation);
  void Combine(HRGN region, TjmRegionOperation operation);
  void Combine(const TRect& r, TjmRegionOperation operation);
  std::unique_ptr<TjmRegion> Clone() const;
  // True when both are empty or equal; false for a missing region.
  bool IsEqual(const TjmRegion* region) const;
  bool IsEmpty() const;
  void Offset(int dx, int dy);
  bool PtInRegion(int x, int y) const;
  bool RectInRegion(const TRect& r) const;
  // All zeros for an empty region.
  TRect BoundsRect() const;

 private:
  HRGN FHandle;
};

// What styles hand to painters.
struct TjmViewParams {
  platform::TBitmap* Bitmap = nullptr;
  TColor Color = clDefault;
  platform::TFont* Font = nullptr;
  TColor TextColor = clDefault;
};

class TjmCanvas {
 public:
  // Over a platform canvas it does not own.
  explicit TjmCanvas(platform::TCanvas* canvas);
  virtual ~TjmCanvas();
  TjmCanvas(const TjmCanvas&) = delete;
  TjmCanvas& operator=(const TjmCanvas&) = delete;

  platform::TCanvas* Canvas() const { return FCanvas; }
  // Only with all stacks empty.
  void SetCanvas(platform::TCanvas* canvas) { FCanvas = canvas; }
  HDC Handle() const { return FCanvas->Handle(); }
  platform::TBrush& Brush() const { return FCanvas->Brush(); }
  platform::TPen& Pen() const { return FCanvas->Pen(); }
  platform::TFont& Font() const { return FCanvas->Font(); }
  DWORD CopyMode() const { return FCanvas->CopyMode(); }
  void SetCopyMode(DWORD mode) { FCanvas->SetCopyMode(mode); }
  UINT TextFlags() const { return FCanvas->TextFlags(); }
  void SetTextFlags(UINT flags) { FCanvas->SetTextFlags(flags); }
  int DpiX() const;
  int DpiY() const;
  void Lock() { FCanvas->Lock(); }
  void Unlock() { FCanvas->Unlock(); }
  void Refresh() { FCanvas->Refresh(); }
  bool UseRightToLeftAlignment() const;
  void SetUseRightToLeftAlignment(TkwDefaultBoolean value) { FUseRightToLeftAlignment = value; }

  void SetBrushColor(TColor color);
  void SetPenParams(TColor color, platform::TPenStyle style, int width);
  void GetParams(TjmViewParams& params) const;
  void SetParams(const TjmViewParams& params);
  void SetFontAngle(int degrees);
  int FontHeight(platform::TFont& font);

  TPoint BaseOrigin() const { return FBaseOrigin; }
  void SetBaseOrigin(TPoint value) { FBaseOrigin = value; }
  TPoint WindowOrg() const;
  void SetWindowOrg(TPoint value);
  TPoint ViewportOrg() const;
  void SetViewportOrg(TPoint value);
  // Viewport origin minus window origin: device = logical + DCOrigin.
  TPoint DCOrigin() const;
  bool IsLowColorsMode() const;

  // Fills
  void FillRect(const TRect& r, TColor color);
  void FillRect(const TRect& r, platform::TBitmap* bitmap, bool exclude = false);
  void FillRect(const TRect& r, const TjmViewParams& params, bool exclude = false);
  // Translucent, through GDI+; alpha colours that are not valid draw nothing.
  void FillRectAlpha(const TRect& r, TkwAlphaColor color);
  void FillRect(const TRect& r, TColor color, std::uint8_t alpha);
  void FillRectByGradient(const TRect& r, TColor color1, TColor color2, bool horizontal);
  void FillRectByAlphaGradient(const TRect& r, TkwAlphaColor color1, TkwAlphaColor color2, bool horizontal);
  void FillRegion(const TjmRegion& region, TColor color);
  void FrameRegion(const TjmRegion& region, TColor color, int borderWidth = 1, int borderHeight = 1);
  void DrawRegion(const TjmRegion& region, TColor contentColor, TColor borderColor, int borderWidth = 1,
                  int borderHeight = 1);

  // Frames and edges
  void FrameRect(const TRect& r, TColor color = clDefault, int lineWidth = 1, TjmBorders borders = jmAllBorders,
                 bool exclude = false);
  void DrawComplexFrame(const TRect& r, TColor leftTopColor, TColor rightBottomColor,
                        TjmBorders borders = jmAllBorders, int lineWidth = 1);
  void DrawEdge(const TRect& r, bool sunken, bool outer, TjmBorders borders = jmAllBorders);
  void Rectangle(const TRect& r, const TjmViewParams& params, bool exclude, TColor frameColor,
                 TjmBorders borders = jmAllBorders, int lineWidth = 1);
  void InvertRect(const TRect& r);
  void InvertFrame(const TRect& r, int size);
  void DrawFocusRect(const TRect& r);
  void DrawFocusRectEx(const TRect& r, TjmBorders borders, bool exclude = false);
  void DrawDesignSelection(const TRect& r, int width);

  // Lines and shapes
  void MoveTo(int x, int y) { FCanvas->MoveTo(x, y); }
  void LineTo(int x, int y) { FCanvas->LineTo(x, y); }
  void Line(TPoint p1, TPoint p2);
  void Polyline(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points, TColor penColor, platform::TPenStyle style = platform::TPenStyle::psSolid,
                int width = 1);
  void Polygon(const std::vector<TPoint>& points);
  void Polygon(const std::vector<TPoint>& points, TColor penColor, TColor brushColor,
               platform::TPenStyle style = platform::TPenStyle::psSolid, int width = 1);
  void Rectangle(const TRect& r) { FCanvas->Rectangle(r); }
  void Ellipse(const TRect& r) { FCanvas->Ellipse(r); }
  void SetPixel(int x, int y, TColor color) { FCanvas->SetPixel(x, y, color); }
  void Draw(int x, int y, platform::TGraphic& graphic) { FCanvas->Draw(x, y, graphic); }
  void StretchDraw(const TRect& r, platform::TGraphic& graphic) { FCanvas->StretchDraw(r, graphic); }
  void CopyRect(const TRect& dest, platform::TCanvas& source, const TRect& sourceRect) {
    FCanvas->CopyRect(dest, source, sourceRect);
  }

  // Text
  TSize TextExtent(const platform::String& text);
  int TextWidth(const platform::String& text) { return TextExtent(text).cx; }
  int TextHeight(const platform::String& text) { return TextExtent(text).cy; }
  // Measures in r (text flags) and keeps the alignment the flags ask for within r's old size.
  void TextExtent(const platform::String& text, TRect& r, unsigned flags);
  void DrawText(const platform::String& text, const TRect& r, unsigned flags, bool enabled = true,
                TjmRotationAngle rotation = TjmRotationAngle::ra0);
  void DrawText(const platform::String& text, const TRect& r, TAlignment horizontal, TjmAlignmentVert vertical,
                bool multiLine, bool endEllipsis);
  void TextOut(int x, int y, const platform::String& text) { FCanvas->TextOut(x, y, text); }
  void AlignMultiLineTextRectVertically(TRect& r, const platform::String& text, unsigned flags, bool enabled);
  // One rectangle per line that DrawText would draw, appended to bounds.
  void GetTextStringsBounds(platform::String text, TRect r, std::vector<TRect>& bounds, bool enabled, unsigned flags);

  // Clipping
  void ExcludeClipRect(const TRect& r);
  void IntersectClipRect(const TRect& r);
  void ExcludeFrameRect(const TRect& r, int lineWidth = 1, TjmBorders borders = jmAllBorders);
  // A new region the caller owns; (0, 0, 30000, 30000) when the DC has no clip region.
  std::unique_ptr<TjmRegion> GetClipRegion(bool considerOrigin = true);
  // Takes the region over; it is freed unless destroyRegion is false.
  void SetClipRegion(TjmRegion* region, TjmRegionOperation operation, bool considerOrigin = true,
                     bool destroyRegion = true);
  void SaveClipRegion();
  void RestoreClipRegion();
  void OffsetClipRegion(int dx, int dy);
  bool RectVisible(const TRect& r);
  bool RectFullyVisible(const TRect& r);

  // State
  void SaveDC();
  void RestoreDC();
  void SaveState();
  void RestoreState();
  int DCStateDepth() const { return static_cast<int>(FSavedDCs.size()); }
  int ClipRegionDepth() const { return static_cast<int>(FSavedRegions.size()); }
  int StateDepth() const { return static_cast<int>(FSavedStates.size()); }

 protected:
  platform::TCanvas* FCanvas;

 private:
  struct TjmDCState {
    HDC Handle;
    int State;
  };
  struct TjmCanvasState {
    std::unique_ptr<platform::TFont> Font;
    std::unique_ptr<platform::TBrush> Brush;
    std::unique_ptr<platform::TPen> Pen;
    TkwDefaultBoolean UseRightToLeftAlignment;
    UINT TextFlags;
  };
  void FrameBands(const TRect& r, int lineWidth, TjmBorders borders, bool fill, bool exclude);
  void DrawTextOnce(const platform::String& text, TRect textRect, TRect clipRect, unsigned flags, bool platformPath);
  void DrawRotatedText(const platform::String& text, const TRect& r, unsigned flags, bool enabled,
                       TjmRotationAngle rotation);

  std::vector<TjmDCState> FSavedDCs;
  std::vector<std::unique_ptr<TjmRegion>> FSavedRegions;
  std::vector<TjmCanvasState> FSavedStates;
  TkwDefaultBoolean FUseRightToLeftAlignment = TkwDefaultBoolean::bDefault;
  TPoint FBaseOrigin{0, 0};
};

// A canvas re-targeted by nested BeginPaint/EndPaint pairs.
class TjmPaintCanvas : public TjmCanvas {
 public:
  TjmPaintCanvas() : TjmCanvas(nullptr) {}
  ~TjmPaintCanvas() override;
  // Paints on the DC through a fresh platform canvas that starts with the DC's font, brush and pen.
  void BeginPaint(HDC dc);
  void BeginPaint(platform::TCanvas& canvas);
  void EndPaint();
  int Depth() const { return FCounter; }

 private:
  struct TjmPaintCanvasState {
    platform::TCanvas* PrevCanvas;
    int FSaveDC;
    HDC DC;
    std::unique_ptr<platform::TCanvas> Created;
  };
  void Push(platform::TCanvas* canvas, HDC dc, int saved, std::unique_ptr<platform::TCanvas> created);
  std::vector<TjmPaintCanvasState> FStates;
  int FCounter = 0;
};

// Draws on the desktop window; the device context is fetched on first use and given back by
// Dormant.
class TjmScreenCanvas : public TjmCanvas {
 public:
  TjmScreenCanvas();
  ~TjmScreenCanvas() override;
  void Dormant();

 private:
  std::unique_ptr<platform::TCanvas> FScreen;
};

// Measures text where no window canvas exists: over a 1 x 1 bitmap it owns.
class TjmMeasureCanvas : public TjmCanvas {
 public:
  TjmMeasureCanvas();

 private:
  std::unique_ptr<platform::TBitmap> FBitmap;
};

// The shared canvases: created on first request, never again once shut-down has begun.
TjmPaintCanvas* jmPaintCanvas();
TjmScreenCanvas* jmScreenCanvas();
TjmMeasureCanvas* jmMeasureCanvas();

// A platform bitmap that carries a TjmCanvas.
class TjmBitmap : public platform::TBitmap {
 public:
  TjmBitmap(int width, int height, platform::TPixelFormat format = platform::TPixelFormat::pf24bit);
  TjmBitmap(TSize size, platform::TPixelFormat format = platform::TPixelFormat::pf24bit)
      : TjmBitmap(size.cx, size.cy, format) {}
  explicit TjmBitmap(const TRect& r, platform::TPixelFormat format = platform::TPixelFormat::pf24bit)
      : TjmBitmap(platform::RectWidth(r), platform::RectHeight(r), format) {}
  ~TjmBitmap() override;

  TjmCanvas& jmCanvas();
  TRect ClientRect() const { return {0, 0, Width(), Height()}; }
  void Flip(bool horizontally, bool vertically);
  void Rotate(TjmRotationAngle angle);

 private:
  std::unique_ptr<TjmCanvas> FjmCanvas;
};

// 32-bit pixels (0xAARRGGBB), rows top first in the arrays below.
class TjmBitmap32 : public TjmBitmap {
 public:
  TjmBitmap32(int width, int height, bool clear = false);
  std::vector<std::uint32_t> GetBitmapBits();
  void SetBitmapBits(const std::vector<std::uint32_t>& bits);
  void SetAlpha(std::uint8_t alpha);
  void MakeOpaque() { SetAlpha(255); }
  // Pixels of the colour become transparent; other pixels with alpha 0 become opaque.
  void RecoverTransparency(TColor transparentColor);
  // Blends the premultiplied pixels onto the DC.
  void AlphaBlend(HDC dc, const TRect& r, std::uint8_t constantAlpha = 255);
};

// Rotates the pixels; raPlus90 turns counter-clockwise.
void RotateBitmap(platform::TBitmap& bitmap, TjmRotationAngle angle);

// Fills through the solid brush cache; clNone draws nothing.
void FillRectByColor(HDC dc, const TRect& r, TColor color);
// A two-colour linear gradient: GradientFill when msimg32 offers it, else bands.
void FillGradientRect(HDC dc, const TRect& r, TColor color1, TColor color2, bool horizontal);

// Colour to GDI brush, 128 entries, oldest evicted first; emptied when the system colours
// change. Its brushes are never deleted by the caller.
class TkwSolidBrushCache {
 public:
  static HBRUSH Get(TColor color);
  static bool Contains(TColor color);
  static std::size_t Count();
  static void Clear();
};

// Module start-up and shut-down.
void InitializeGraphics();
void FinalizeGraphics();

}  // namespace graphics
