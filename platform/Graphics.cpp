/*
 * Wraps GDI drawing objects: fonts, brushes and pens create their handles lazily and free them
 * when their description changes, and a canvas selects them into its device context only when a
 * drawing call needs them. Before any of these tools deletes its handle it calls Changing, and the
 * canvas's hooks answer by putting the context's original object back, so a handle is never
 * deleted while still selected. Bitmaps are bottom-up DIB sections drawn through a memory-context
 * canvas, and LoadFromStream reads BMP streams with every size bounded before anything is
 * allocated.
 */
#include "Graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Rows are padded to a multiple of 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 = 3 words, so
// 12 bytes, 9 of them pixels.
int StrideOf(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

[[noreturn]] void RaiseInvalidBitmap() { throw EInvalidGraphic(L"Bitmap image is not valid"); }

// A fixed limit keeps every size computation of a hostile header within 32 bits.
constexpr int kMaxBitmapSide = 32768;
// At the largest side and 32 bits a bitmap would need 4 GiB, so this byte limit is what actually
// rejects such a header.
constexpr std::int64_t kMaxBitmapBytes = 256 * 1024 * 1024;

}  // namespace

TColor ColorToRGB(TColor color) {
  // A top byte of all ones marks a system colour whose index is in the low byte: 0xFF00000F asks
  // GetSysColor for index 15.
  if ((color & 0xFF000000) == 0xFF000000) return GetSysColor(static_cast<int>(color & 0xFF));
  return color;
}

// Read once: the system DPI is fixed for the life of a process, and every font made asks for it,
// while a screen context is a round trip to the display (tens of microseconds under Wine).
int ScreenPixelsPerInch() {
  // The lambda runs once, on the first call; a function-local static is initialised once even when
  // several threads call at the same time.
  static const int dpi = [] {
    HDC dc = GetDC(nullptr);
    const int value = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return value;
  }();
  return dpi;
}

// TFont

TFont::TFont() : pixelsPerInch_(ScreenPixelsPerInch()) {
  wcscpy(logFont_.lfFaceName, L"Tahoma");
  // A negative height asks for the character height; 8 points at 96 DPI is -MulDiv(8, 96, 72) =
  // -11, as MulDiv rounds 10.67.
  logFont_.lfHeight = -MulDiv(8, pixelsPerInch_, 72);
  logFont_.lfWeight = FW_NORMAL;
  logFont_.lfCharSet = DEFAULT_CHARSET;
}

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
  // Changing runs before DeleteObject so a canvas can deselect the handle while it is still valid.
  if (handle_ == nullptr) return;
  Changing();
  DeleteObject(handle_);
  handle_ = nullptr;
}

void TFont::Assign(const TFont& source) {
  // Worked out before logFont_ is overwritten; a change of colour alone keeps the handle, while a
  // different description frees it. The PPI is copied without counting as a change.
  const bool changed = std::memcmp(&source.logFont_, &logFont_, sizeof(logFont_)) != 0 || source.color_ != color_;
  if (std::memcmp(&source.logFont_, &logFont_, sizeof(logFont_)) != 0) {
    FreeHandle();
    logFont_ = source.logFont_;
  }
  color_ = source.color_;
  pixelsPerInch_ = source.pixelsPerInch_;
  if (changed) Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

HFONT TFont::Handle() {
  // Created on first use and kept until a change frees it; if creation fails the next call tries
  // again.
  if (handle_ == nullptr) handle_ = CreateFontIndirectW(&logFont_);
  return handle_;
}

void TFont::SetHandle(HFONT handle) {
  LOGFONTW logFont{};
  // A handle GetObjectW cannot describe is ignored; an accepted one becomes this font's own and is
  // deleted by FreeHandle later.
  if (handle == nullptr || GetObjectW(handle, sizeof(logFont), &logFont) == 0) return;
  FreeHandle();
  logFont_ = logFont;
  handle_ = handle;
  Changed();
}

void TFont::SetLogFont(const LOGFONTW& logFont) {
  // An identical description neither frees the handle nor reports a change.
  if (std::memcmp(&logFont, &logFont_, sizeof(logFont)) == 0) return;
  FreeHandle();
  logFont_ = logFont;
  Changed();
}

void TFont::SetName(const String& name) {
  LOGFONTW logFont = logFont_;
  std::fill(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName), L'\0');
  // Zero-filling first and copying at most LF_FACESIZE - 1 characters keeps the name terminated; a
  // longer name is cut.
  name.copy(logFont.lfFaceName, LF_FACESIZE - 1);
  SetLogFont(logFont);
}

void TFont::SetHeight(int height) {
  LOGFONTW logFont = logFont_;
  logFont.lfHeight = height;
  SetLogFont(logFont);
}

// The inverse of SetSize: -11 at 96 DPI gives -MulDiv(-11, 72, 96) = 8.
int TFont::Size() const { return -MulDiv(logFont_.lfHeight, 72, pixelsPerInch_); }

void TFont::SetSize(int size) { SetHeight(-MulDiv(size, pixelsPerInch_, 72)); }

unsigned TFont::Style() const {
  // Any weight from FW_BOLD up reads as bold; SetStyle writes only FW_BOLD or FW_NORMAL, so other
  // weights do not survive a round trip.
  return (logFont_.lfWeight >= FW_BOLD ? fsBold : 0u) | (logFont_.lfItalic ? fsItalic : 0u) |
         (logFont_.lfUnderline ? fsUnderline : 0u) | (logFont_.lfStrikeOut ? fsStrikeOut : 0u);
}

void TFont::SetStyle(unsigned style) {
  LOGFONTW logFont = logFont_;
  logFont.lfWeight = (style & fsBold) ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = (style & fsItalic) != 0;
  logFont.lfUnderline = (style & fsUnderline) != 0;
  logFont.lfStrikeOut = (style & fsStrikeOut) != 0;
  SetLogFont(logFont);
}

// TBrush

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
  if (handle_ == nullptr) return;
  Changing();
  DeleteObject(handle_);
  handle_ = nullptr;
}

// Through the setters, so the handle is freed only when a value actually differs.
void TBrush::Assign(const TBrush& source) {
  SetColor(source.color_);
  SetStyle(source.style_);
}

HBRUSH TBrush::Handle() {
  if (handle_ == nullptr) {
    // A clear brush is a null brush; every other style becomes a solid brush of the colour, its
    // top byte masked off.
    if (style_ == TBrushStyle::bsClear) {
      LOGBRUSH logBrush{BS_NULL, 0, 0};
      handle_ = CreateBrushIndirect(&logBrush);
    } else {
      handle_ = CreateSolidBrush(ColorToRGB(color_) & 0xFFFFFF);
    }
  }
  return handle_;
}

void TBrush::SetColor(TColor color) {
  if (color == color_) return;
  // Freeing the handle is enough: Handle builds the next one from the new colour.
  FreeHandle();
  color_ = color;
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style == style_) return;
  FreeHandle();
  style_ = style;
}

// TPen

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() {
  if (handle_ == nullptr) return;
  Changing();
  DeleteObject(handle_);
  handle_ = nullptr;
}

void TPen::Assign(const TPen& source) {
  SetColor(source.color_);
  SetStyle(source.style_);
  SetWidth(source.width_);
  // The mix mode is not part of the pen's handle; RequirePen applies it with SetROP2 on every
  // call.
  mode_ = source.mode_;
}

HPEN TPen::Handle() {
  if (handle_ == nullptr) handle_ = CreatePen(static_cast<int>(style_), width_, ColorToRGB(color_) & 0xFFFFFF);
  return handle_;
}

void TPen::SetColor(TColor color) {
  if (color == color_) return;
  FreeHandle();
  color_ = color;
}

void TPen::SetStyle(TPenStyle style) {
  if (style == style_) return;
  FreeHandle();
  style_ = style;
}

void TPen::SetWidth(int width) {
  if (width == width_) return;
  FreeHandle();
  width_ = width;
}

// TCanvas

TCanvas::TCanvas() {
  // A handle about to be freed must not stay selected in the DC.
  font_.OnChanging = [this] {
    // Puts back the object the context held before this canvas selected the font, and clears the
    // flag so the next RequireFont selects the new handle.
    if (dc_ != nullptr && (state_ & kFontValid)) SelectObject(dc_, oldFont_);
    state_ &= ~kFontValid;
  };
  brush_.OnChanging = [this] {
    if (dc_ != nullptr && (state_ & kBrushValid)) SelectObject(dc_, oldBrush_);
    state_ &= ~kBrushValid;
  };
  pen_.OnChanging = [this] {
    if (dc_ != nullptr && (state_ & kPenValid)) SelectObject(dc_, oldPen_);
    state_ &= ~kPenValid;
  };
}

// The context gets its original objects back first; the hooks capture this canvas, so they are
// cleared before it goes.
TCanvas::~TCanvas() {
  DeselectAll();
  font_.OnChanging = nullptr;
  brush_.OnChanging = nullptr;
  pen_.OnChanging = nullptr;
}

HDC TCanvas::Handle() {
  // CreateHandle supplies the context and may leave it null, which every drawing call checks.
  if (dc_ == nullptr) CreateHandle();
  return dc_;
}

void TCanvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  // The old context gets its original objects back, and the cleared state makes each tool be
  // selected afresh into the new one.
  DeselectAll();
  dc_ = dc;
}

void TCanvas::DeselectAll() {
  if (dc_ != nullptr) {
    if (state_ & kFontValid) SelectObject(dc_, oldFont_);
    if (state_ & kBrushValid) SelectObject(dc_, oldBrush_);
    if (state_ & kPenValid) SelectObject(dc_, oldPen_);
  }
  // Cleared even without a context, so nothing counts as selected.
  state_ = 0;
}

void TCanvas::Refresh() { DeselectAll(); }

HDC TCanvas::RequireFont() {
  HDC dc = Handle();
  if (dc == nullptr) return nullptr;
  if (!(state_ & kFontValid)) {
    oldFont_ = SelectObject(dc, font_.Handle());
    state_ |= kFontValid;
  }
  // Set on every call: a font's colour changes without a new handle or deselection, so the context
  // would otherwise keep the old one.
  SetTextColor(dc, ColorToRGB(font_.Color()) & 0xFFFFFF);
  return dc;
}

HDC TCanvas::RequireBrush() {
  HDC dc = Handle();
  if (dc == nullptr) return nullptr;
  if (!(state_ & kBrushValid)) {
    oldBrush_ = SelectObject(dc, brush_.Handle());
    state_ |= kBrushValid;
  }
  SetBkColor(dc, ColorToRGB(brush_.Color()) & 0xFFFFFF);
  // A clear brush also makes text backgrounds transparent, as TextOut goes through RequireBrush.
  SetBkMode(dc, brush_.Style() == TBrushStyle::bsClear ? TRANSPARENT : OPAQUE);
  return dc;
}

HDC TCanvas::RequirePen() {
  HDC dc = Handle();
  if (dc == nullptr) return nullptr;
  if (!(state_ & kPenValid)) {
    oldPen_ = SelectObject(dc, pen_.Handle());
    state_ |= kPenValid;
  }
  SetROP2(dc, pen_.Mode());
  return dc;
}

// All three return the same context from Handle; the brush's result is passed on.
HDC TCanvas::RequireAll() {
  RequireFont();
  RequirePen();
  return RequireBrush();
}

void TCanvas::FillRect(const TRect& r) {
  // Both fill and frame use only the brush; the pen plays no part.
  if (HDC dc = RequireBrush()) ::FillRect(dc, &r, brush_.Handle());
}

void TCanvas::FrameRect(const TRect& r) {
  if (HDC dc = RequireBrush()) ::FrameRect(dc, &r, brush_.Handle());
}

void TCanvas::Rectangle(const TRect& r) {
  if (HDC dc = RequireAll()) ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void TCanvas::Ellipse(const TRect& r) {
  if (HDC dc = RequireAll()) ::Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

void TCanvas::MoveTo(int x, int y) {
  if (HDC dc = Handle()) MoveToEx(dc, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  if (HDC dc = RequirePen()) ::LineTo(dc, x, y);
}

void TCanvas::Polygon(const TPoint* points, int count) {
  if (HDC dc = RequireAll()) ::Polygon(dc, points, count);
}

void TCanvas::Polyline(const TPoint* points, int count) {
  if (HDC dc = RequirePen()) ::Polyline(dc, points, count);
}

TColor TCanvas::Pixel(int x, int y) {
  HDC dc = Handle();
  // clNone stands for no context, never for a pixel read.
  return dc != nullptr ? GetPixel(dc, x, y) : clNone;
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (HDC dc = Handle()) ::SetPixel(dc, x, y, ColorToRGB(color) & 0xFFFFFF);
}

void TCanvas::TextOut(int x, int y, const String& text) {
  HDC dc = RequireFont();
  if (dc == nullptr) return;
  // The brush sets the background colour and mode the text cell is drawn with.
  RequireBrush();
  ExtTextOutW(dc, x, y, textFlags_, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

TSize TCanvas::TextExtent(const String& text) {
  TSize size{0, 0};
  if (HDC dc = RequireFont()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  // Draw uses the graphic's own size; StretchDraw scales it into the given rectangle.
  graphic.Draw(*this, {x, y, x + graphic.Width(), y + graphic.Height()});
}

void TCanvas::StretchDraw(const TRect& r, TGraphic& graphic) { graphic.Draw(*this, r); }

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
  HDC dc = Handle();
  HDC sourceDC = source.Handle();
  if (dc == nullptr || sourceDC == nullptr) return;
  // Scaled from source to destination with the canvas's raster operation.
  StretchBlt(dc, dest.left, dest.top, RectWidth(dest), RectHeight(dest), sourceDC, sourceRect.left, sourceRect.top,
             RectWidth(sourceRect), RectHeight(sourceRect), copyMode_);
}

// TBitmapCanvas

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

// A memory context like the screen's; the bitmap's original is kept so FreeContext can select it
// back before deleting the context.
void TBitmapCanvas::CreateHandle() {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  if (bitmap_.handle_ != nullptr) oldBitmap_ = SelectObject(dc, bitmap_.handle_);
  SetHandle(dc);
}

// SetHandle(nullptr) deselects font, brush and pen while the context still exists; the DIB is then
// released before DeleteDC.
void TBitmapCanvas::FreeContext() {
  if (!HandleAllocated()) return;
  HDC dc = Handle();
  SetHandle(nullptr);
  if (oldBitmap_ != nullptr) SelectObject(dc, oldBitmap_);
  oldBitmap_ = nullptr;
  DeleteDC(dc);
}

// TBitmap

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) { Recreate(width, height, format); }

TBitmap::~TBitmap() {
  // The canvas goes first so its context no longer holds the DIB when it is deleted.
  canvas_.reset();
  if (handle_ != nullptr) DeleteObject(handle_);
}

void TBitmap::Recreate(int width, int height, TPixelFormat format) {
  // The DIB must leave the context before deletion; the next Canvas().Handle() makes a new context
  // that selects the new DIB.
  if (canvas_) canvas_->FreeContext();
  if (handle_ != nullptr) DeleteObject(handle_);
  handle_ = nullptr;
  bits_ = nullptr;
  // Negative sizes become 0; a zero side, or a failed creation, leaves an empty bitmap with no
  // handle.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  format_ = format;
  if (width_ > 0 && height_ > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    // A positive height makes a bottom-up DIB, which ScanLine reverses.
    info.bmiHeader.biHeight = height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(format_);
    info.bmiHeader.biCompression = BI_RGB;
    handle_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (handle_ == nullptr) {
      width_ = height_ = 0;
      bits_ = nullptr;
    }
  }
  Changed();
}

void TBitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  Recreate(width, height, format_);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  Recreate(width_, height_, format);
}

TColor TBitmap::TransparentColor() {
  // In automatic mode the bottom-left pixel is the transparent colour; SetTransparentColor
  // switches to the fixed mode.
  if (transparentMode_ == TTransparentMode::tmFixed || Empty()) return transparentColor_;
  return Canvas().Pixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  transparentMode_ = TTransparentMode::tmFixed;
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(*this);
  return *canvas_;
}

void* TBitmap::ScanLine(int y) {
  if (bits_ == nullptr || y < 0 || y >= height_) return nullptr;
  // Pending GDI drawing must land in the bits before they are touched directly.
  GdiFlush();
  const int stride = StrideOf(width_, static_cast<int>(format_));
  // Bottom-up: with height 10, row 0 starts at 9 strides into the buffer.
  return static_cast<std::uint8_t*>(bits_) + static_cast<std::size_t>(height_ - 1 - y) * stride;
}

void TBitmap::LoadFromStream(TStream& stream) {
  BITMAPFILEHEADER file{};
  // The file header must be read whole and carry the bitmap signature.
  if (stream.Read(&file, sizeof(file)) != sizeof(file) || file.bfType != 0x4D42) RaiseInvalidBitmap();
  DWORD headerSize = 0;
  if (stream.Read(&headerSize, sizeof(headerSize)) != sizeof(headerSize)) RaiseInvalidBitmap();
  // Either the old core header or an info header of at most 1024 bytes, which bounds the header's
  // allocation.
  if (headerSize != sizeof(BITMAPCOREHEADER) && (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > 1024))
    RaiseInvalidBitmap();
  std::vector<std::uint8_t> header(headerSize);
  // The size field leads the buffer, so either header structure can be copied from its start.
  std::memcpy(header.data(), &headerSize, sizeof(headerSize));
  stream.ReadBuffer(header.data() + sizeof(headerSize), headerSize - sizeof(headerSize));

  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, header.data(), sizeof(core));
    info.biWidth = core.bcWidth;
    info.biHeight = core.bcHeight;
    info.biPlanes = core.bcPlanes;
    info.biBitCount = core.bcBitCount;
    info.biCompression = BI_RGB;
  } else {
    std::memcpy(&info, header.data(), sizeof(info));
    info.biSize = sizeof(info);
  }
  const int width = info.biWidth;
  // A negative height means top-down rows; info.biHeight keeps the sign for the row copy below.
  const int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
  const int bpp = info.biBitCount;
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) RaiseInvalidBitmap();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) RaiseInvalidBitmap();

  // Colour table, or the three masks of BI_BITFIELDS after a 40-byte header.
  std::size_t tableEntries = 0;
  // Palette entries are capped at 2^bpp: 8 bits with biClrUsed 0 gives 256 entries, 1024 bytes, or
  // 768 with the core header's 3-byte entries.
  if (bpp <= 8) tableEntries = info.biClrUsed != 0 ? std::min<DWORD>(info.biClrUsed, 1u << bpp) : 1u << bpp;
  std::size_t tableBytes = tableEntries * (headerSize == sizeof(BITMAPCOREHEADER) ? 3 : 4);
  // Here the 12 bytes read are the three masks, not a palette.
  if (info.biCompression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER)) tableBytes = 12;
  std::vector<std::uint8_t> table(tableBytes);
  stream.ReadBuffer(table.data(), table.size());
  // The system sizes the colour table from this count: it must not claim more than was read.
  info.biClrUsed = static_cast<DWORD>(tableEntries);
  info.biClrImportant = 0;

  std::int64_t dataSize;
  if (info.biCompression == BI_RGB || info.biCompression == BI_BITFIELDS) {
    // Uncompressed data is stride times height: 100 pixels at 24 bits is 300 bytes a row. RLE data
    // takes the header's own size.
    dataSize = static_cast<std::int64_t>(StrideOf(width, bpp)) * height;
  } else if (info.biCompression == BI_RLE8 || info.biCompression == BI_RLE4) {
    dataSize = info.biSizeImage;
  } else {
    RaiseInvalidBitmap();
  }
  // Also rejects RLE data whose header gives size 0.
  if (dataSize <= 0 || dataSize > kMaxBitmapBytes) RaiseInvalidBitmap();
  const std::int64_t consumed = sizeof(file) + headerSize + tableBytes;
  // The pixel data cannot start inside parts already read.
  if (file.bfOffBits < consumed) RaiseInvalidBitmap();
  // Nothing is allocated for what the stream does not hold.
  const std::int64_t gap = file.bfOffBits - consumed;
  // Both the skipped gap and the pixel data must fit in what remains of the stream.
  if (gap + dataSize > stream.Size() - stream.Position()) RaiseInvalidBitmap();
  stream.SetPosition(stream.Position() + gap);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(dataSize));
  if (stream.Read(data.data(), data.size()) != data.size()) RaiseInvalidBitmap();

  // Masks of BI_BITFIELDS: after a 40-byte header, or inside a longer one.
  std::uint32_t masks[3] = {0, 0, 0};
  if (info.biCompression == BI_BITFIELDS) {
    if (headerSize == sizeof(BITMAPINFOHEADER)) {
      std::memcpy(masks, table.data(), sizeof(masks));
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) + sizeof(masks)) {
      std::memcpy(masks, header.data() + sizeof(BITMAPINFOHEADER), sizeof(masks));
      // Masks from a longer header go into the table so they follow the 40-byte header built
      // below.
      table.assign(reinterpret_cast<std::uint8_t*>(masks), reinterpret_cast<std::uint8_t*>(masks) + sizeof(masks));
    }
  }
  const bool standardMasks = masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
  // Only 32-bit data with no masks or the standard masks is copied as is; everything else is
  // converted to 24 bits.
  const bool raw32 = bpp == 32 && (info.biCompression == BI_RGB || (info.biCompression == BI_BITFIELDS && standardMasks));
  Recreate(width, height, raw32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
  if (handle_ == nullptr) RaiseInvalidBitmap();
  if (raw32) {
    // Kept byte for byte: the system's conversions would lose the alpha byte.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
      // A bottom-up file stores the last row first.
      const int fileRow = info.biHeight < 0 ? row : height - 1 - row;
      std::memcpy(ScanLine(row), data.data() + static_cast<std::size_t>(fileRow) * stride, stride);
    }
  } else {
    // Room for the largest table, 256 entries, and for three masks.
    std::vector<std::uint8_t> fullInfo(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + 12);
    std::memcpy(fullInfo.data(), &info, sizeof(info));
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
      auto* quads = reinterpret_cast<RGBQUAD*>(fullInfo.data() + sizeof(info));
      // Core palette triples become RGBQUADs with a zero reserved byte.
      for (std::size_t i = 0; i < tableEntries; ++i) quads[i] = {table[i * 3], table[i * 3 + 1], table[i * 3 + 2], 0};
    } else {
      std::memcpy(fullInfo.data() + sizeof(info), table.data(), table.size());
    }
    HDC dc = GetDC(nullptr);
    const int lines = SetDIBits(dc, handle_, 0, static_cast<UINT>(height), data.data(),
                                reinterpret_cast<BITMAPINFO*>(fullInfo.data()), DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // SetDIBits reports the lines it converted; none means the data was refused.
    if (lines == 0) RaiseInvalidBitmap();
  }
  alphaFormat_ = TAlphaFormat::afIgnored;
  Changed();
}

void TBitmap::Assign(const TBitmap& source) {
  Recreate(source.width_, source.height_, source.format_);
  // Recreate gave the same size and format, so both buffers share the stride; a failed creation on
  // either side copies nothing.
  if (handle_ != nullptr && source.bits_ != nullptr) {
    GdiFlush();
    std::memcpy(bits_, source.bits_, static_cast<std::size_t>(StrideOf(width_, static_cast<int>(format_))) * height_);
  }
  alphaFormat_ = source.alphaFormat_;
  transparentMode_ = source.transparentMode_;
  transparentColor_ = source.transparentColor_;
  SetTransparent(source.Transparent());
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  HDC dc = canvas.Handle();
  if (dc == nullptr || Empty()) return;
  // Copied from the bitmap's own canvas context, scaled to the rectangle with the target's copy
  // mode.
  StretchBlt(dc, rect.left, rect.top, RectWidth(rect), RectHeight(rect), Canvas().Handle(), 0, 0, width_, height_,
             canvas.CopyMode());
}

}  // namespace platform
