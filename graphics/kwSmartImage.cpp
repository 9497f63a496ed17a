/*
 * Holds an image either as 32-bit pixels or as encoded bytes, and turns it into a drawable handle
 * only when it is first needed. LoadFromStream converts bitmap files to pixels at once through
 * LoadFromBitmap and keeps any other format as a memory stream. HandleNeeded later gives those
 * pixels or bytes to each registered codec in order until one builds a handle, which stays cached
 * in FHandle until FreeHandle. GetSize first asks the codecs to read the size from the header and
 * decodes only as a last resort. The codec list is filled on demand by a provider that runs once.
 */
#include "kwSmartImage.h"

#include "kwException.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace graphics {

namespace {

using platform::TAlphaFormat;

// The provider set by SetProvider; Items clears it before calling it, so it runs at most once per
// SetProvider.
void (*gCodecsProvider)() = nullptr;

// A function-local static is built on its first call, so codecs registered from other static
// initialisers find the list ready.
std::vector<const TkwSmartImageCodec*>& Codecs() {
  static std::vector<const TkwSmartImageCodec*> codecs;
  return codecs;
}

// B, G, R, A of a TColor's RGB value.
std::uint32_t ColorToPixelRGB(platform::TColor color) {
  const platform::TColor rgb = platform::ColorToRGB(color);
  // Swaps the R and B bytes into the 0xAARRGGBB layout of FBits, with alpha 0: an RGB value
  // 0x00332211 (R 0x11, G 0x22, B 0x33) becomes 0x00112233.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Restores the stream's position when it goes out of scope.
class PositionGuard {
 public:
  explicit PositionGuard(platform::TStream& stream) : stream_(stream), position_(stream.Position()) {}
  ~PositionGuard() { stream_.SetPosition(position_); }

 private:
  platform::TStream& stream_;
  std::int64_t position_;
};

}  // namespace

// sx and sy are the rectangle-to-image ratios. For a 200x100 rectangle and a 50x50 image, sx=4 and
// sy=2. Proportional gives 100x100. Fit keeps 50x50 because min(sx,sy)=2 is at least 1. Fill gives
// 200x200, which overflows the rectangle so that it is covered. A zero image dimension gives a 0x0
// size.
TRect GetFitImageRect(const TRect& r, TSize imageSize, TjmImageFitMode mode, int percent, bool centre) {
  const int w = imageSize.cx;
  const int h = imageSize.cy;
  const int rw = platform::RectWidth(r);
  const int rh = platform::RectHeight(r);
  TSize size{0, 0};
  if (w != 0 && h != 0) {
    const double sx = static_cast<double>(rw) / w;
    const double sy = static_cast<double>(rh) / h;
    double cx = w;
    double cy = h;
    auto proportional = [&] {
      if (sy <= sx) {
        cx = w * sy;
        cy = rh;
      } else {
        cx = rw;
        cy = h * sx;
      }
    };
    switch (mode) {
      case TjmImageFitMode::ifmNormal:
        break;
      case TjmImageFitMode::ifmStretch:
        cx = rw;
        cy = rh;
        break;
      case TjmImageFitMode::ifmProportionalStretch:
        proportional();
        break;
      case TjmImageFitMode::ifmFit:
        // Fit only shrinks: an image smaller than the rectangle keeps its own size.
        if (std::min(sx, sy) < 1) proportional();
        break;
      case TjmImageFitMode::ifmFill:
        if (sy >= sx) {
          cx = w * sy;
          cy = rh;
        } else {
          cx = rw;
          cy = h * sx;
        }
        break;
    }
    size = {static_cast<int>(std::trunc(cx)), static_cast<int>(std::trunc(cy))};
    // Percent scales only the Normal mode, e.g. 50x50 at 150 becomes 75x75.
    if (mode == TjmImageFitMode::ifmNormal && percent != 100)
      size = {MulDiv(size.cx, percent, 100), MulDiv(size.cy, percent, 100)};
  }
  if (centre) return RectCenter(r, size);
  return {r.left, r.top, r.left + size.cx, r.top + size.cy};
}

// TkwSmartImageCustomHandle

void TkwSmartImageCustomHandle::Draw(HDC dc, const TRect& dest, const TRect& source, HPALETTE palette,
                                     std::uint8_t alpha) {
  // Converts the integer rectangles for the float overload that derived handles implement.
  auto toF = [](const TRect& r) {
    return TRectF{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                  static_cast<float>(r.bottom)};
  };
  Draw(dc, toF(dest), toF(source), palette, alpha);
}

TRect TkwSmartImageCustomHandle::GetClientRect() const {
  const TSize size = GetSize();
  return {0, 0, size.cx, size.cy};
}

// TkwSmartImageData

void TkwSmartImageData::Clear() {
  FBits.clear();
  // clear alone keeps the capacity; shrink_to_fit releases the pixel memory as well.
  FBits.shrink_to_fit();
  FBitsFormat = TAlphaFormat::afIgnored;
  FData.reset();
  FSize = {0, 0};
}

// TkwSmartImageCodecsRepository

void TkwSmartImageCodecsRepository::Register(const TkwSmartImageCodec* codec) {
  // A codec already in the list is not added twice, so its position in the order does not change.
  if (std::find(Codecs().begin(), Codecs().end(), codec) == Codecs().end()) Codecs().push_back(codec);
}

void TkwSmartImageCodecsRepository::Unregister(const TkwSmartImageCodec* codec) {
  auto found = std::find(Codecs().begin(), Codecs().end(), codec);
  if (found != Codecs().end()) Codecs().erase(found);
}

void TkwSmartImageCodecsRepository::SetProvider(void (*provider)()) { gCodecsProvider = provider; }

const std::vector<const TkwSmartImageCodec*>& TkwSmartImageCodecsRepository::Items() {
  // The provider is cleared before it runs, so a call to Items made from inside the provider does
  // not start it again.
  if (const auto provider = std::exchange(gCodecsProvider, nullptr)) provider();
  return Codecs();
}

// TkwCustomSmartImage

TkwCustomSmartImage::~TkwCustomSmartImage() { FreeHandle(); }

void TkwCustomSmartImage::FreeHandle() { FHandle.reset(); }

bool TkwCustomSmartImage::IsBitmapStream(platform::TStream& stream) const {
  // The position is restored so that the bitmap loader reads the file from its first byte.
  PositionGuard guard(stream);
  std::uint8_t header[14];
  // 14 bytes is the bitmap file header; a shorter stream, or one not starting with 'B','M', is not
  // a bitmap.
  return stream.Read(header, sizeof(header)) == sizeof(header) && header[0] == 'B' && header[1] == 'M';
}

void TkwCustomSmartImage::LoadFromStream(platform::TStream& stream) {
  // The old handle must go before the data changes, because a handle may point into FBits.
  FreeHandle();
  FImageData.Clear();
  if (IsBitmapStream(stream)) {
    platform::TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    LoadFromBitmap(bitmap);
  } else {
    // Only the bytes from the current position to the end are kept; with none left, the image
    // stays empty.
    const std::int64_t remaining = stream.Size() - stream.Position();
    if (remaining > 0) {
      FImageData.FData = std::make_unique<platform::TMemoryStream>();
      FImageData.FData->CopyFrom(stream, remaining);
      FImageData.FData->SetPosition(0);
    }
  }
  Changed();
}

void TkwCustomSmartImage::LoadFromBitmap(platform::TBitmap& bitmap) {
  FImageData.Clear();
  // The image is transparent when either the container or the bitmap asks for it.
  FImageData.FTransparent = Transparent() || bitmap.Transparent();
  FImageData.FTransparentMode = bitmap.TransparentMode();
  FImageData.FTransparentColor = bitmap.TransparentColor();
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  // A bitmap with no pixels leaves the image empty.
  if (width <= 0 || height <= 0) return;

  std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
  // 32-bit rows are copied as they are. Other formats go through GetDIBits at 32 bits, and the
  // negative height makes the rows top-first, as FBits expects.
  if (bitmap.PixelFormat() == platform::TPixelFormat::pf32bit) {
    for (int y = 0; y < height; ++y)
      std::memcpy(&bits[static_cast<std::size_t>(y) * width], bitmap.ScanLine(y), static_cast<std::size_t>(width) * 4);
  } else {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap.Handle(), 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
  }

  // For a 32-bit bitmap with no declared alpha, alpha is taken as meaningful if any pixel has it
  // or if every pixel is zero. It counts as premultiplied only if no channel exceeds its alpha:
  // 0x80404040 passes, while 0x80FF0000 makes the format Defined.
  TAlphaFormat format = bitmap.AlphaFormat();
  if (format == TAlphaFormat::afIgnored && bitmap.PixelFormat() == platform::TPixelFormat::pf32bit) {
    const bool allZero = std::all_of(bits.begin(), bits.end(), [](std::uint32_t p) { return p == 0; });
    const bool anyAlpha = std::any_of(bits.begin(), bits.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
    if (anyAlpha || allZero) {
      const bool premultiplied = std::all_of(bits.begin(), bits.end(), [](std::uint32_t p) {
        const std::uint32_t a = p >> 24;
        return (p & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && ((p >> 16) & 0xFF) <= a;
      });
      format = premultiplied ? TAlphaFormat::afPremultiplied : TAlphaFormat::afDefined;
    }
  }
  // Without alpha, pixels of the transparent colour become 0 and all others become opaque, which
  // is already premultiplied. The default 0xFFFFFFFF never equals a 24-bit value, so nothing turns
  // transparent. In auto mode the bottom-left pixel, in the last row, sets the colour.
  if (format == TAlphaFormat::afIgnored) {
    std::uint32_t transparent = 0xFFFFFFFF;
    if (FImageData.FTransparent) {
      transparent = FImageData.FTransparentMode == platform::TTransparentMode::tmFixed
                        ? ColorToPixelRGB(FImageData.FTransparentColor)
                        : bits[static_cast<std::size_t>(height - 1) * width] & 0xFFFFFF;
    }
    for (std::uint32_t& p : bits) p = (p & 0xFFFFFF) == transparent ? 0 : (p | 0xFF000000);
    format = TAlphaFormat::afPremultiplied;
  }
  FImageData.FBits = std::move(bits);
  FImageData.FBitsFormat = format;
  FImageData.FSize = {width, height};
}

void TkwCustomSmartImage::Assign(const TkwCustomSmartImage& source) {
  // Guards against self-assignment, because the Clear below would otherwise wipe the source before
  // it is copied.
  if (&source == this) return;
  FreeHandle();
  FImageData.Clear();
  const TkwSmartImageData& from = source.FImageData;
  FImageData.FTransparentColor = from.FTransparentColor;
  FImageData.FTransparentMode = from.FTransparentMode;
  FImageData.FTransparent = from.FTransparent;
  FImageData.FBits = from.FBits;
  FImageData.FBitsFormat = from.FBitsFormat;
  FImageData.FSize = from.FSize;
  // The encoded bytes go into a new stream, so the two images never share one position.
  if (from.FData) {
    FImageData.FData = std::make_unique<platform::TMemoryStream>();
    const auto& bytes = from.FData->Bytes();
    FImageData.FData->WriteBuffer(bytes.data(), bytes.size());
    FImageData.FData->SetPosition(0);
  }
  Changed();
}

void TkwCustomSmartImage::Assign(platform::TBitmap& bitmap) {
  FreeHandle();
  LoadFromBitmap(bitmap);
  Changed();
}

void TkwCustomSmartImage::Clear() {
  FreeHandle();
  FImageData.Clear();
  Changed();
}

// Once decoded, the handle decides whether the image is empty.
bool TkwCustomSmartImage::Empty() const { return FHandle ? FHandle->Empty() : FImageData.Empty(); }

TSize TkwCustomSmartImage::GetSize() const {
  if (FHandle) return FHandle->GetSize();
  if (FImageData.Empty()) return {0, 0};
  // FSize is mutable, so this const method can cache a size found from a header; 0x0 means not yet
  // known.
  if (FImageData.FSize.cx > 0 || FImageData.FSize.cy > 0) return FImageData.FSize;
  platform::TMemoryStream& data = *FImageData.FData;
  // Each codec reads from the start, and the position is reset afterwards so a later decode also
  // starts at byte 0.
  for (const TkwSmartImageCodec* codec : TkwSmartImageCodecsRepository::Items()) {
    data.SetPosition(0);
    TSize size{0, 0};
    if (codec->GetSize(data, size)) {
      data.SetPosition(0);
      FImageData.FSize = size;
      return size;
    }
  }
  data.SetPosition(0);
  // No codec reads this format's header: the size comes from decoding it.
  try {
    // A successful decode stays cached in FHandle; a failed one reports 0x0 instead of raising.
    return HandleNeeded()->GetSize();
  } catch (const platform::Exception&) {
    return {0, 0};
  }
}

TRect TkwCustomSmartImage::GetClientRect() const {
  const TSize size = GetSize();
  return {0, 0, size.cx, size.cy};
}

// Const, yet it fills the mutable FHandle. Empty data gets an empty handle rather than an
// exception. The pixels are passed without a copy, which is why every path that changes FBits
// frees the handle first.
TkwSmartImageCustomHandle* TkwCustomSmartImage::HandleNeeded() const {
  if (FHandle) return FHandle.get();
  const auto& codecs = TkwSmartImageCodecsRepository::Items();
  TkwSmartImageHandlePtr handle;
  if (FImageData.Empty()) {
    handle = std::make_unique<TkwSmartImageEmptyHandle>();
  } else if (!FImageData.FBits.empty()) {
    auto* bits = const_cast<std::uint32_t*>(FImageData.FBits.data());
    for (const TkwSmartImageCodec* codec : codecs) {
      if (codec->CanLoadFromBits() &&
          codec->Load(bits, FImageData.FBitsFormat, FImageData.FSize.cx, FImageData.FSize.cy, handle))
        break;
    }
  } else {
    platform::TMemoryStream& data = *FImageData.FData;
    for (const TkwSmartImageCodec* codec : codecs) {
      data.SetPosition(0);
      if (codec->Load(data, handle)) break;
    }
    data.SetPosition(0);
  }
  // FHandle is left unset, so the next call tries the codecs again.
  if (!handle) throw EkwException(L"Unsupported image format.");
  FHandle = std::move(handle);
  return FHandle.get();
}

void TkwCustomSmartImage::StretchDraw(HDC dc, const TRect& r, HPALETTE palette, std::uint8_t alpha) {
  try {
    TkwSmartImageCustomHandle* handle = HandleNeeded();
    // Draws the whole image, i.e. its client rectangle, stretched into r.
    handle->Draw(dc, r, handle->GetClientRect(), palette, alpha);
  } catch (const platform::Exception&) {
    // Drawing reports no errors: raised here, it would come back with every paint.
  }
}

// Canvas drawing uses no palette and full opacity.
void TkwCustomSmartImage::Draw(platform::TCanvas& canvas, const TRect& r) { StretchDraw(canvas.Handle(), r, nullptr, 255); }

}  // namespace graphics
