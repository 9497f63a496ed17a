// The image container over GDI+: its codecs, the glyph with a source DPI, the shared GDI+ paint
// canvas, image attributes for opacity, and translucent fills.
#pragma once

#include "kwAlphaColor.h"
#include "kwException.h"
#include "kwGDIPlusAPI.h"
#include "kwSmartImage.h"
#include "platform/SyncObjs.h"


namespace graphics {

// Raises EkwGdipException for a status other than Ok.
void CheckGdipStatus(gdip::GpStatus status);

// A GDI+ image; the pixels it was made over (if any) belong to its image.
class TkwGPImageHandle : public TkwSmartImageCustomHandle {
 public:
  explicit TkwGPImageHandle(gdip::GpImage* handle) : FHandle(handle) {}
  ~TkwGPImageHandle() override;
  void Draw(HDC dc, const TRectF& dest, const TRectF& source, HPALETTE palette, std::uint8_t alpha) override;
  TSize GetSize() const override;
  bool Empty() const override { return FHandle == nullptr; }
  gdip::GpImage* Handle() const { return FHandle; }
  // GDI+'s pixel format of the image.
  int PixelFormat() const;

 private:
  gdip::GpImage* FHandle;
};

// The core draw of a GDI+ image from a source to a destination rectangle. With no attributes
// given, an enlarged bitmap gets wrap mode TileFlipXY and alpha below 255 its colour matrix.
void GdipDrawImage(gdip::GpGraphics* graphics, gdip::GpImage* image, const TRectF& dest, const TRectF& source,
                   gdip::GpImageAttributes* attributes, std::uint8_t alpha);

// GDI+ drawing on device contexts: BeginPaint creates a graphics object over the DC, EndPaint
// deletes it; pairs nest. One shared instance, guarded for use from any thread.
class TkwGPPaintCanvas {
 public:
  void BeginPaint(HDC dc);
  void EndPaint();
  gdip::GpGraphics* Graphics() const;
  int Depth() const { return static_cast<int>(FStack.size()); }

 private:
  std::vector<gdip::GpGraphics*> FStack;
  platform::TCriticalSection FLock;
};

TkwGPPaintCanvas* GPPaintCanvas();

// The glyph of a control: an image with the DPI it was made for.
class TkwSmartGlyph : public TkwCustomSmartImage {
 public:
  TkwSmartGlyph() { SetTransparent(true); }
  int SourceDPI() const { return FSourceDPI; }
  void SetSourceDPI(int value);
  int SourceWidth() const { return FSourceWidth; }
  void SetSourceWidth(int value);
  int SourceHeight() const { return FSourceHeight; }
  void SetSourceHeight(int value);
  // (SourceWidth, SourceHeight) when either is stored, otherwise the image's size.
  TSize SourceSize() const;
  using TkwCustomSmartImage::Assign;
  void Assign(const TkwSmartGlyph& source);

 protected:
  // Also accepts a bitmap file preceded by its own size as a 32-bit value.
  bool IsBitmapStream(platform::TStream& stream) const override;

 private:
  int FSourceDPI = kwDefaultDPI;
  int FSourceHeight = 0;
  int FSourceWidth = 0;
};

using TkwSmartImage = TkwCustomSmartImage;

// The source size of a non-empty image converted from its source DPI to the factor.
TSize GetImageSizeAtScale(const platform::TGraphic* image, const TkwScaleFactor& factor);

// Translucent fills through the shared paint canvas; colours that are not valid draw nothing.
void GdipFillRect(HDC dc, const TRect& r, TkwAlphaColor color);
void GdipFillRectByGradient(HDC dc, const TRect& r, TkwAlphaColor color1, TkwAlphaColor color2, bool horizontal);

// GDI+ is loaded at its first use (an image decoded or drawn, a translucent fill), not at
// start-up: a window that closes before it first paints never needs it. The first call while
// the module runs acquires the library and registers the codecs it offers; null when the system
// has no GDI+, and after shut-down has begun.
const gdip::TkwGdiPlusAPI* LoadGdiPlus();

// Module start-up and shut-down; shut-down releases GDI+ when it was loaded.
void InitializeGDIPlusClasses();
void FinalizeGDIPlusClasses();

}  // namespace graphics
