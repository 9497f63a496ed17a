#include "kwGDIPlusClasses.h"

#include "kwDPIAwareUtils.h"
#include "kwValueCache.h"

#include <cstring>
#include <iterator>

namespace graphics {

namespace {

using namespace gdip;
using platform::TStream;

const wchar_t* const kStatusNames[] = {
    L"Ok", L"GenericError", L"InvalidParameter", L"OutOfMemory", L"ObjectBusy", L"InsufficientBuffer",
    L"NotImplemented", L"Win32Error", L"WrongState", L"Aborted", L"FileNotFound", L"ValueOverflow",
    L"AccessDenied", L"UnknownImageFormat", L"FontFamilyNotFound", L"FontStyleNotFound", L"NotTrueTypeFont",
    L"UnsupportedGdiplusVersion", L"GdiplusNotInitialized", L"PropertyNotFound", L"PropertyNotSupported",
    L"ProfileNotFound"};

const TkwGdiPlusAPI& Api() {
  const TkwGdiPlusAPI* api = LoadGdiPlus();
  if (api == nullptr) throw EkwGdipException(L"Invalid operation in GDI+ (Code: 18; Enum: GdiplusNotInitialized)");
  return *api;
}

// Restores the stream's position when it goes out of scope.
class PositionGuard {
 public:
  explicit PositionGuard(TStream& stream) : stream_(stream), position_(stream.Position()) {}
  ~PositionGuard() { stream_.SetPosition(position_); }

 private:
  TStream& stream_;
  std::int64_t position_;
};

bool ReadAt(TStream& stream, std::int64_t offset, void* buffer, std::size_t count) {
  PositionGuard guard(stream);
  stream.Seek(offset, platform::SeekOrigin::soCurrent);
  return stream.Read(buffer, count) == count;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Hands GDI+ a copy of the rest of the stream; GDI+ keeps its own reference to it.
bool LoadThroughGdiPlus(TStream& stream, TkwSmartImageHandlePtr& handle) {
  const std::int64_t remaining = stream.Size() - stream.Position();
  if (remaining <= 0) return false;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(remaining));
  if (memory == nullptr) return false;
  void* bytes = GlobalLock(memory);
  {
    PositionGuard guard(stream);
    stream.ReadBuffer(bytes, static_cast<std::size_t>(remaining));
  }
  GlobalUnlock(memory);
  IStream* istream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &istream))) {
    GlobalFree(memory);
    return false;
  }
  GpImage* image = nullptr;
  const GpStatus status = Api().GdipLoadImageFromStream(istream, &image);
  istream->Release();
  if (status != Ok || image == nullptr) return false;
  handle = std::make_unique<TkwGPImageHandle>(image);
  return true;
}

// A codec found by the signature at the start of the stream and decoded by GDI+.
class TkwGPImageCodec : public TkwSmartImageCodec {
 public:
  bool Load(TStream& stream, TkwSmartImageHandlePtr& handle) const override {
    return CanLoadStream(stream) && LoadThroughGdiPlus(stream, handle);
  }
};

class TkwGPImageCodecBMP : public TkwGPImageCodec {
 public:
  bool CanLoadFromBits() const override { return true; }
  bool CanLoadStream(TStream& stream) const override {
    char signature[2];
    return ReadAt(stream, 0, signature, 2) && signature[0] == 'B' && signature[1] == 'M';
  }
  bool GetSize(TStream& stream, TSize& size) const override {
    std::uint8_t header[14 + 4 + 8];
    if (!CanLoadStream(stream) || !ReadAt(stream, 0, header, 18)) return false;
    std::uint32_t headerSize;
    std::memcpy(&headerSize, header + 14, 4);
    if (headerSize == 12) {
      std::uint16_t wh[2];
      if (!ReadAt(stream, 18, wh, sizeof(wh))) return false;
      size = {wh[0], wh[1]};
    } else {
      std::int32_t wh[2];
      if (!ReadAt(stream, 18, wh, sizeof(wh))) return false;
      size = {wh[0], wh[1] < 0 ? -wh[1] : wh[1]};
    }
    return true;
  }
  bool Load(std::uint32_t* bits, platform::TAlphaFormat format, int width, int height,
            TkwSmartImageHandlePtr& handle) const override {
    const int pixelFormat = format == platform::TAlphaFormat::afIgnored  ? PixelFormat32bppRGB
                            : format == platform::TAlphaFormat::afDefined ? PixelFormat32bppARGB
                                                                          : PixelFormat32bppPARGB;
    GpImage* image = nullptr;
    CheckGdipStatus(Api().GdipCreateBitmapFromScan0(width, height, width * 4, pixelFormat,
                                                    reinterpret_cast<BYTE*>(bits), &image));
    handle = std::make_unique<TkwGPImageHandle>(image);
    return true;
  }
};

class TkwGPImageCodecPNG : public TkwGPImageCodec {
 public:
  bool CanLoadStream(TStream& stream) const override {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::uint8_t bytes[8];
    return ReadAt(stream, 0, bytes, 8) && std::memcmp(bytes, kSignature, 8) == 0;
  }
  bool GetSize(TStream& stream, TSize& size) const override {
    std::uint8_t ihdr[8];
    if (!CanLoadStream(stream) || !ReadAt(stream, 16, ihdr, 8)) return false;
    // The format allows sides up to 2^31 - 1; anything else is not a size to compute with.
    const std::uint32_t width = BigEndian32(ihdr), height = BigEndian32(ihdr + 4);
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return false;
    size = {static_cast<LONG>(width), static_cast<LONG>(height)};
    return true;
  }
};

// Formats recognised by their leading bytes only.
class TkwGPImageCodecSignature : public TkwGPImageCodec {
 public:
  using Test = bool (*)(const std::uint8_t* bytes);
  explicit TkwGPImageCodecSignature(Test test) : test_(test) {}
  // The tests look at most at the first 44 bytes; a shorter file reads as zeros beyond its end.
  bool CanLoadStream(TStream& stream) const override {
    std::uint8_t bytes[44] = {};
    PositionGuard guard(stream);
    return stream.Read(bytes, sizeof(bytes)) >= 4 && test_(bytes);
  }

 private:
  Test test_;
};

const TkwGPImageCodecBMP gCodecBMP;
const TkwGPImageCodecPNG gCodecPNG;
const TkwGPImageCodecSignature gCodecTIFF([](const std::uint8_t* b) {
  return (b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) || (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42);
});
const TkwGPImageCodecSignature gCodecGIF([](const std::uint8_t* b) { return std::memcmp(b, "GIF8", 4) == 0; });
const TkwGPImageCodecSignature gCodecJPEG([](const std::uint8_t* b) { return b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; });
const TkwGPImageCodecSignature gCodecEMF([](const std::uint8_t* b) {
  return b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 && std::memcmp(b + 40, " EMF", 4) == 0;
});
const TkwGPImageCodecSignature gCodecWMF([](const std::uint8_t* b) {
  return (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A) || ((b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0);
});
const TkwGPImageCodecSignature gCodecICO([](const std::uint8_t* b) { return b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0; });

struct Registration {
  const TkwSmartImageCodec* codec;
  const wchar_t* mimeType;  // null: registered whenever GDI+ is loaded
};

const Registration kRegistrations[] = {
    {&gCodecBMP, nullptr},          {&gCodecPNG, L"image/png"}, {&gCodecTIFF, L"image/tiff"},
    {&gCodecGIF, L"image/gif"},     {&gCodecJPEG, L"image/jpeg"}, {&gCodecEMF, nullptr},
    {&gCodecWMF, nullptr},          {&gCodecICO, L"image/x-icon"}};

bool DecoderOffered(const wchar_t* mimeType) {
  const TkwGdiPlusAPI& api = Api();
  UINT count = 0;
  UINT size = 0;
  if (api.GdipGetImageDecodersSize(&count, &size) != Ok || size == 0) return false;
  std::vector<std::uint8_t> buffer(size);
  auto* decoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  if (api.GdipGetImageDecoders(count, size, decoders) != Ok) return false;
  for (UINT i = 0; i < count; ++i)
    if (decoders[i].MimeType != nullptr && _wcsicmp(decoders[i].MimeType, mimeType) == 0) return true;
  return false;
}

// Image attributes made once and reused; the alpha matrix is rebuilt only when alpha changes.
class AttributesCache {
 public:
  ~AttributesCache() { Free(); }
  GpImageAttributes* Alpha(std::uint8_t alpha) { return Get(alpha_, alphaValue_, alpha, false); }
  GpImageAttributes* Wrap(std::uint8_t alpha) { return Get(wrap_, wrapValue_, alpha, true); }
  void Free() {
    if (const TkwGdiPlusAPI* api = GdiPlus()) {
      if (alpha_ != nullptr) api->GdipDisposeImageAttributes(alpha_);
      if (wrap_ != nullptr) api->GdipDisposeImageAttributes(wrap_);
    }
    alpha_ = wrap_ = nullptr;
    alphaValue_ = wrapValue_ = -1;
  }

 private:
  static GpImageAttributes* Get(GpImageAttributes*& slot, int& value, std::uint8_t alpha, bool wrap) {
    const TkwGdiPlusAPI& api = Api();
    if (slot == nullptr) {
      CheckGdipStatus(api.GdipCreateImageAttributes(&slot));
      if (wrap) CheckGdipStatus(api.GdipSetImageAttributesWrapMode(slot, WrapModeTileFlipXY, 0, FALSE));
    }
    if (value != alpha) {
      ColorMatrix matrix{};
      for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
      matrix.m[3][3] = alpha / 255.0f;
      CheckGdipStatus(api.GdipSetImageAttributesColorMatrix(slot, ColorAdjustTypeBitmap, TRUE, &matrix, nullptr, 0));
      value = alpha;
    }
    return slot;
  }
  GpImageAttributes* alpha_ = nullptr;
  GpImageAttributes* wrap_ = nullptr;
  int alphaValue_ = -1;
  int wrapValue_ = -1;
};

struct FreeGdipBrush {
  void operator()(GpBrush* brush) const {
    if (const TkwGdiPlusAPI* api = GdiPlus()) api->GdipDeleteBrush(brush);
  }
};
using TkwGPSolidBrushCacheManager = TkwValueCacheManager<TkwAlphaColor, GpBrush*, FreeGdipBrush>;

struct ModuleState {
  bool initialized = false;
  bool finalizing = false;
  bool libraryAcquired = false;
  std::unique_ptr<TkwGPPaintCanvas> paintCanvas;
  AttributesCache attributes;
  std::unique_ptr<TkwGPSolidBrushCacheManager> solidBrushes;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

GpBrush* SolidBrush(TkwAlphaColor color) {
  ModuleState& state = State();
  if (!state.solidBrushes) state.solidBrushes = std::make_unique<TkwGPSolidBrushCacheManager>(100);
  return state.solidBrushes->Get(color, [](TkwAlphaColor key) {
    GpBrush* brush = nullptr;
    CheckGdipStatus(Api().GdipCreateSolidFill(key, &brush));
    return brush;
  });
}

// Begins painting on the DC and ends it on every path.
class PaintScope {
 public:
  explicit PaintScope(HDC dc) : canvas_(GPPaintCanvas()) {
    if (canvas_ == nullptr) throw EkwGdipException(L"Invalid operation in GDI+ (Code: 18; Enum: GdiplusNotInitialized)");
    canvas_->BeginPaint(dc);
  }
  ~PaintScope() { canvas_->EndPaint(); }
  GpGraphics* Graphics() const { return canvas_->Graphics(); }

 private:
  TkwGPPaintCanvas* canvas_;
};

}  // namespace

void CheckGdipStatus(GpStatus status) {
  if (status == Ok) return;
  const DWORD lastError = GetLastError();
  const platform::String name =
      status >= 0 && status < static_cast<int>(std::size(kStatusNames)) ? kStatusNames[status] : L"Unknown";
  if (lastError != 0) {
    throw EkwGdipException(platform::Format(L"Invalid operation in GDI+ (Code: %d; Enum: %s; Message: %s)",
                                            {std::int64_t{status}, name, platform::SysErrorMessage(lastError)}));
  }
  throw EkwGdipException(platform::Format(L"Invalid operation in GDI+ (Code: %d; Enum: %s)", {std::int64_t{status}, name}));
}

// TkwGPImageHandle

TkwGPImageHandle::~TkwGPImageHandle() {
  if (FHandle == nullptr) return;
  if (const TkwGdiPlusAPI* api = GdiPlus()) api->GdipDisposeImage(FHandle);
}

TSize TkwGPImageHandle::GetSize() const {
  if (FHandle == nullptr) return {0, 0};
  UINT width = 0;
  UINT height = 0;
  CheckGdipStatus(Api().GdipGetImageWidth(FHandle, &width));
  CheckGdipStatus(Api().GdipGetImageHeight(FHandle, &height));
  return {static_cast<LONG>(width), static_cast<LONG>(height)};
}

int TkwGPImageHandle::PixelFormat() const {
  int format = 0;
  if (FHandle != nullptr) CheckGdipStatus(Api().GdipGetImagePixelFormat(FHandle, &format));
  return format;
}

void TkwGPImageHandle::Draw(HDC dc, const TRectF& dest, const TRectF& source, HPALETTE, std::uint8_t alpha) {
  if (FHandle == nullptr) return;
  PaintScope paint(dc);
  GpImageAttributes* attributes = nullptr;
  if (alpha < 255) {
    int type = 0;
    CheckGdipStatus(Api().GdipGetImageType(FHandle, &type));
    if (type == ImageTypeBitmap) attributes = State().attributes.Alpha(alpha);
  }
  GdipDrawImage(paint.Graphics(), FHandle, dest, source, attributes, alpha);
}

void GdipDrawImage(GpGraphics* graphics, GpImage* image, const TRectF& dest, const TRectF& source,
                   GpImageAttributes* attributes, std::uint8_t alpha) {
  const TkwGdiPlusAPI& api = Api();
  const float dw = dest.Right - dest.Left;
  const float dh = dest.Bottom - dest.Top;
  float sw = source.Right - source.Left;
  float sh = source.Bottom - source.Top;
  BOOL visible = FALSE;
  CheckGdipStatus(api.GdipIsVisibleRect(graphics, dest.Left, dest.Top, dw, dh, &visible));
  if (!visible || sw < 1 || sh < 1 || dw < 1 || dh < 1) return;

  int type = 0;
  CheckGdipStatus(api.GdipGetImageType(image, &type));
  const bool enlarged = (sw > 1 && sw < dw) || (sh > 1 && sh < dh);
  if (type == ImageTypeBitmap) {
    int offsetMode = 0;
    CheckGdipStatus(api.GdipGetPixelOffsetMode(graphics, &offsetMode));
    // Without half-pixel offsets an enlarged bitmap would blend its last row and column with
    // what lies beyond them.
    if (offsetMode != PixelOffsetModeHalf) {
      if (sw > 1 && sw < dw) sw -= 1 - sw / dw;
      if (sh > 1 && sh < dh) sh -= 1 - sh / dh;
    }
  }
  UINT saved = 0;
  bool clipped = false;
  if (type == ImageTypeMetafile) {
    UINT w = 0, h = 0;
    CheckGdipStatus(api.GdipGetImageWidth(image, &w));
    CheckGdipStatus(api.GdipGetImageHeight(image, &h));
    if (static_cast<float>(w) != dw || static_cast<float>(h) != dh) {
      CheckGdipStatus(api.GdipSaveGraphics(graphics, &saved));
      CheckGdipStatus(api.GdipSetClipRect(graphics, dest.Left, dest.Top, dw, dh, CombineModeIntersect));
      clipped = true;
    }
  }
  if (attributes == nullptr) {
    if (enlarged) {
      attributes = State().attributes.Wrap(alpha);
    } else if (alpha < 255) {
      attributes = State().attributes.Alpha(alpha);
    }
  }
  const GpStatus status = api.GdipDrawImageRectRect(graphics, image, dest.Left, dest.Top, dw, dh, source.Left,
                                                    source.Top, sw, sh, UnitPixel, attributes, nullptr, nullptr);
  if (clipped) api.GdipRestoreGraphics(graphics, saved);
  CheckGdipStatus(status);
}

// TkwGPPaintCanvas

void TkwGPPaintCanvas::BeginPaint(HDC dc) {
  FLock.Enter();
  GpGraphics* graphics = nullptr;
  const GpStatus status = Api().GdipCreateFromHDC(dc, &graphics);
  if (status != Ok) {
    FLock.Leave();
    CheckGdipStatus(status);
  }
  FStack.push_back(graphics);
}

void TkwGPPaintCanvas::EndPaint() {
  if (FStack.empty()) return;
  GpGraphics* graphics = FStack.back();
  FStack.pop_back();
  if (const TkwGdiPlusAPI* api = GdiPlus()) api->GdipDeleteGraphics(graphics);
  FLock.Leave();
}

GpGraphics* TkwGPPaintCanvas::Graphics() const { return FStack.empty() ? nullptr : FStack.back(); }

TkwGPPaintCanvas* GPPaintCanvas() {
  ModuleState& state = State();
  if (!state.paintCanvas && !state.finalizing && LoadGdiPlus() != nullptr)
    state.paintCanvas = std::make_unique<TkwGPPaintCanvas>();
  return state.paintCanvas.get();
}

// TkwSmartGlyph

void TkwSmartGlyph::SetSourceDPI(int value) {
  value = CheckSourceDPI(value);
  if (value == FSourceDPI) return;
  FSourceDPI = value;
  Changed();
}

void TkwSmartGlyph::SetSourceWidth(int value) {
  if (value <= 0 || value == Width()) value = 0;
  if (value == FSourceWidth) return;
  FSourceWidth = value;
  Changed();
}

void TkwSmartGlyph::SetSourceHeight(int value) {
  if (value <= 0 || value == Height()) value = 0;
  if (value == FSourceHeight) return;
  FSourceHeight = value;
  Changed();
}

TSize TkwSmartGlyph::SourceSize() const {
  if (FSourceWidth != 0 || FSourceHeight != 0) return {FSourceWidth, FSourceHeight};
  return GetSize();
}

void TkwSmartGlyph::Assign(const TkwSmartGlyph& source) {
  TkwCustomSmartImage::Assign(source);
  FSourceDPI = source.FSourceDPI;
  FSourceHeight = source.FSourceHeight;
  FSourceWidth = source.FSourceWidth;
}

bool TkwSmartGlyph::IsBitmapStream(platform::TStream& stream) const {
  if (TkwCustomSmartImage::IsBitmapStream(stream)) return true;
  const std::int64_t start = stream.Position();
  std::uint32_t size = 0;
  std::uint8_t header[14];
  if (stream.Read(&size, 4) == 4 && stream.Read(header, sizeof(header)) == sizeof(header) && header[0] == 'B' &&
      header[1] == 'M') {
    std::uint32_t fileSize;
    std::memcpy(&fileSize, header + 2, 4);
    if (fileSize == size) {
      stream.SetPosition(start + 4);
      return true;
    }
  }
  stream.SetPosition(start);
  return false;
}

TSize GetImageSizeAtScale(const platform::TGraphic* image, const TkwScaleFactor& factor) {
  if (image == nullptr || image->Empty()) return {0, 0};
  if (const auto* glyph = dynamic_cast<const TkwSmartGlyph*>(image))
    return factor.Apply(glyph->SourceSize(), glyph->SourceDPI(), kwDefaultDPI);
  return factor.Apply(TSize{image->Width(), image->Height()}, kwDefaultDPI, kwDefaultDPI);
}

// Fills

void GdipFillRect(HDC dc, const TRect& r, TkwAlphaColor color) {
  if (!IsValidAlphaColor(color) || platform::IsRectEmpty(r)) return;
  PaintScope paint(dc);
  CheckGdipStatus(Api().GdipFillRectangleI(paint.Graphics(), SolidBrush(color), r.left, r.top, platform::RectWidth(r),
                                           platform::RectHeight(r)));
}

void GdipFillRectByGradient(HDC dc, const TRect& r, TkwAlphaColor color1, TkwAlphaColor color2, bool horizontal) {
  if (platform::IsRectEmpty(r)) return;
  if (color1 == color2 || color2 == kwAlphaColorDefault) {
    GdipFillRect(dc, r, color1);
    return;
  }
  const TkwGdiPlusAPI& api = Api();
  PaintScope paint(dc);
  // Over a rectangle one pixel larger on every side, so that the edges get the end colours
  // exactly and the tiled pattern never shows.
  const GpRect area{r.left - 1, r.top - 1, platform::RectWidth(r) + 2, platform::RectHeight(r) + 2};
  GpBrush* brush = nullptr;
  CheckGdipStatus(api.GdipCreateLineBrushFromRectI(
      &area, color1, color2, horizontal ? LinearGradientModeHorizontal : LinearGradientModeVertical, WrapModeTile, &brush));
  const GpStatus status =
      api.GdipFillRectangleI(paint.Graphics(), brush, r.left, r.top, platform::RectWidth(r), platform::RectHeight(r));
  api.GdipDeleteBrush(brush);
  CheckGdipStatus(status);
}

// Module

const TkwGdiPlusAPI* LoadGdiPlus() {
  ModuleState& state = State();
  if (state.initialized && !state.finalizing && !state.libraryAcquired) {
    state.libraryAcquired = true;
    if (TkwGdiPlusLibrary::Acquire()->IsLoaded()) {
      for (const Registration& registration : kRegistrations) {
        if (registration.mimeType == nullptr || DecoderOffered(registration.mimeType))
          TkwSmartImageCodecsRepository::Register(registration.codec);
      }
    }
  }
  return GdiPlus();
}

void InitializeGDIPlusClasses() {
  ModuleState& state = State();
  if (state.initialized) return;
  state.initialized = true;
  state.finalizing = false;
  TkwSmartImageCodecsRepository::SetProvider([] { LoadGdiPlus(); });
}

void FinalizeGDIPlusClasses() {
  ModuleState& state = State();
  if (!state.initialized) return;
  state.finalizing = true;
  for (const Registration& registration : kRegistrations) TkwSmartImageCodecsRepository::Unregister(registration.codec);
  state.paintCanvas.reset();
  state.attributes.Free();
  state.solidBrushes.reset();
  TkwSmartImageCodecsRepository::SetProvider(nullptr);
  if (state.libraryAcquired) TkwGdiPlusLibrary::Release();
  state.libraryAcquired = false;
  state.initialized = false;
}

}  // namespace graphics
