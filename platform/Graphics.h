// Canvases, fonts, brushes, pens and bitmaps: thin owners of GDI handles. Each object owns the
// handle it created and frees it when it changes or dies; a canvas owns no device context
// unless it says so (the bitmap canvas owns its memory DC).
#pragma once

#include "Classes.h"
#include "SyncObjs.h"
#include "Types.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// $00BBGGRR, or $FF0000nn for system colour nn.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clWindowFrame = 0xFF000006;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clHighlight = 0xFF00000D;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clBtnShadow = 0xFF000010;
constexpr TColor clBtnText = 0xFF000012;
constexpr TColor clBtnHighlight = 0xFF000014;
constexpr TColor cl3DDkShadow = 0xFF000015;
constexpr TColor cl3DLight = 0xFF000016;

// The RGB value of a colour; system colours are resolved now.
TColor ColorToRGB(TColor color);

// Something the canvas selects into its device context: it is told before the handle goes.
class TGraphicsObject {
 public:
  virtual ~TGraphicsObject() = default;
  std::function<void()> OnChanging;

 protected:
  void Changing() {
    if (OnChanging) OnChanging();
  }
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TFont : public TGraphicsObject {
 public:
  TFont();
  ~TFont() override;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  void Assign(const TFont& source);
  HFONT Handle();
  // Takes ownership of the handle and reads the attributes from it.
  void SetHandle(HFONT handle);

  String Name() const { return logFont_.lfFaceName; }
  void SetName(const String& name);
  int Height() const { return logFont_.lfHeight; }
  void SetHeight(int height);
  // Points at PixelsPerInch.
  int Size() const;
  void SetSize(int size);
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }
  unsigned Style() const;
  void SetStyle(unsigned style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const LOGFONTW& LogFont() const { return logFont_; }
  void SetLogFont(const LOGFONTW& logFont);

  // Told after every change of an attribute (not of the handle alone).
  std::function<void()> OnChange;

 private:
  void FreeHandle();
  void Changed() {
    if (OnChange) OnChange();
  }
  LOGFONTW logFont_{};
  TColor color_ = clWindowText;
  int pixelsPerInch_;
  HFONT handle_ = nullptr;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
 public:
  TBrush() = default;
  ~TBrush() override;
  TBrush(const TBrush&) = delete;
  TBrush& operator=(const TBrush&) = delete;

  void Assign(const TBrush& source);
  HBRUSH Handle();
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style);

 private:
  void FreeHandle();
  TColor color_ = clWhite;
  TBrushStyle style_ = TBrushStyle::bsSolid;
  HBRUSH handle_ = nullptr;
};

enum class TPenStyle { psSolid = PS_SOLID, psDash = PS_DASH, psDot = PS_DOT, psDashDot = PS_DASHDOT, psClear = PS_NULL, psInsideFrame = PS_INSIDEFRAME };

class TPen : public TGraphicsObject {
 public:
  TPen() = default;
  ~TPen() override;
  TPen(const TPen&) = delete;
  TPen& operator=(const TPen&) = delete;

  void Assign(const TPen& source);
  HPEN Handle();
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style);
  int Width() const { return width_; }
  void SetWidth(int width);
  // A binary raster operation (R2_COPYPEN, R2_XORPEN, ...), set on the DC with the pen.
  int Mode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }

 private:
  void FreeHandle();
  TColor color_ = clBlack;
  TPenStyle style_ = TPenStyle::psSolid;
  int width_ = 1;
  int mode_ = R2_COPYPEN;
  HPEN handle_ = nullptr;
};

class TCanvas;

// Something that can draw itself into a rectangle of a canvas.
class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  std::function<void()> OnChange;

 protected:
  void Changed() {
    if (OnChange) OnChange();
  }

 private:
  bool transparent_ = false;
};

// Drawing on a device context with a font, a brush and a pen selected on demand.
class TCanvas {
 public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The device context, created on demand by canvases that own one.
  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return dc_ != nullptr; }

  TFont& Font() { return font_; }
  TBrush& Brush() { return brush_; }
  TPen& Pen() { return pen_; }
  DWORD CopyMode() const { return copyMode_; }
  void SetCopyMode(DWORD mode) { copyMode_ = mode; }
  // ExtTextOut options used by TextOut.
  UINT TextFlags() const { return textFlags_; }
  void SetTextFlags(UINT flags) { textFlags_ = flags; }
  // True when the canvas belongs to a control that reads right to left.
  virtual bool UseRightToLeftAlignment() const { return false; }

  void Lock() { lock_.Enter(); }
  void Unlock() { lock_.Leave(); }
  // Deselects the objects so that they are selected again on the next use.
  void Refresh();

  // Each drawing call selects what it needs first.
  HDC RequireFont();
  HDC RequireBrush();
  HDC RequirePen();
  HDC RequireAll();

  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Rectangle(const TRect& r);
  void Ellipse(const TRect& r);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polygon(const TPoint* points, int count);
  void Polyline(const TPoint* points, int count);
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);
  void TextOut(int x, int y, const String& text);
  TSize TextExtent(const String& text);
  void Draw(int x, int y, TGraphic& graphic);
  void StretchDraw(const TRect& r, TGraphic& graphic);
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

 protected:
  virtual void CreateHandle() {}
  // Restores the DC's own objects before the DC goes.
  void DeselectAll();

 private:
  enum : unsigned { kFontValid = 1, kBrushValid = 2, kPenValid = 4 };
  HDC dc_ = nullptr;
  unsigned state_ = 0;
  HGDIOBJ oldFont_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
  TFont font_;
  TBrush brush_;
  TPen pen_;
  DWORD copyMode_ = SRCCOPY;
  UINT textFlags_ = 0;
  TCriticalSection lock_;
};

enum class TPixelFormat { pf24bit = 24, pf32bit = 32 };
enum class TAlphaFormat { afIgnored, afDefined, afPremultiplied };
enum class TTransparentMode { tmAuto, tmFixed };

class TBitmap;

// The canvas of a bitmap: a memory DC it owns, with the bitmap selected.
class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
  ~TBitmapCanvas() override;
  void FreeContext();

 protected:
  void CreateHandle() override;

 private:
  TBitmap& bitmap_;
  HGDIOBJ oldBitmap_ = nullptr;
};

// A device-independent bitmap (a DIB section) with its pixels in memory, rows bottom first as
// the system keeps them.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);
  ~TBitmap() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat format);
  TAlphaFormat AlphaFormat() const { return alphaFormat_; }
  void SetAlphaFormat(TAlphaFormat format) { alphaFormat_ = format; }
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }
  // With tmAuto: the colour of the bottom-left pixel.
  TColor TransparentColor();
  void SetTransparentColor(TColor color);

  HBITMAP Handle() const { return handle_; }
  TCanvas& Canvas();
  // The pixels of row y (0 is the top).
  void* ScanLine(int y);

  // A BMP file at the stream's position; raises EInvalidGraphic when it is not one.
  void LoadFromStream(TStream& stream);
  void Assign(const TBitmap& source);

  void Draw(TCanvas& canvas, const TRect& rect) override;

 private:
  friend class TBitmapCanvas;
  void Recreate(int width, int height, TPixelFormat format);

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  TAlphaFormat alphaFormat_ = TAlphaFormat::afIgnored;
  TTransparentMode transparentMode_ = TTransparentMode::tmAuto;
  TColor transparentColor_ = clDefault;
  HBITMAP handle_ = nullptr;
  void* bits_ = nullptr;
  std::unique_ptr<TBitmapCanvas> canvas_;
};

PLATFORM_ERROR_CLASS(EInvalidGraphic, Exception);

// The vertical pixels per inch of the screen: the system DPI, which a process keeps from its start.
int ScreenPixelsPerInch();

}  // namespace platform
