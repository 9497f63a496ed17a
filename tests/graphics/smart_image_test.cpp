/*
 * Tests for the smart glyph: loading image bytes from a stream, sizing images at a scale factor
 * and fitting them into rectangles, drawing onto a DibSurface, and the translucent and gradient
 * fills. The helpers get the logo bitmap from the program's resources, or build BMP files byte by
 * byte, and each test loads them through the same memory-stream path. The checks look at the
 * glyph's decoded top-first pixel array, its alpha format and any encoded bytes it keeps. They
 * also check that a drawing handle exists only once a draw or HandleNeeded asks for one.
 */
#include "dib_surface.h"
#include "graphics/kwDPIAwareUtils.h"
#include "graphics/kwGDIPlusClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using graphics::TjmImageFitMode;
using graphics::TkwScaleFactor;
using graphics::TkwSmartGlyph;
using platform::Rect;
using platform::Size;
using platform::TAlphaFormat;
using platform::TMemoryStream;

namespace {

// Reads the raw-data resource (type 10, RT_RCDATA) from the running module; a missing resource
// gives an empty vector, which the size assertions in the tests then catch.
std::vector<std::uint8_t> LogoBytes() {
  HRSRC resource = FindResourceW(nullptr, L"SFX_LOGO", MAKEINTRESOURCEW(10));
  if (resource == nullptr) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
  return {bytes, bytes + SizeofResource(nullptr, resource)};
}

// The stream is rewound after writing because LoadFromStream reads from the current position,
// which WriteBuffer leaves at the end.
void LoadBytes(TkwSmartGlyph& glyph, const std::vector<std::uint8_t>& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), bytes.size());
  stream.SetPosition(0);
  glyph.LoadFromStream(stream);
}

// Pixel (x, y) of the logo file, 0x00RRGGBB.
std::uint32_t LogoPixel(const std::vector<std::uint8_t>& bmp, int x, int y) {
  // The logo is a 302 x 93, 32-bit, bottom-up file with a 54-byte header, so row y is stored at
  // row 92 - y. For example, pixel (0, 0) starts at 54 + 92 * 302 * 4 = 111190.
  const std::size_t offset = 54 + (static_cast<std::size_t>(92 - y) * 302 + x) * 4;
  // Bytes are stored blue, green, red, so the low byte becomes the blue channel and the top byte
  // of the result stays zero.
  return bmp[offset] | (bmp[offset + 1] << 8) | (bmp[offset + 2] << 16);
}

// A 24-bit bottom-up BMP file of the given pixels (0x00RRGGBB, rows top first).
std::vector<std::uint8_t> Bmp24(int width, int height, const std::vector<std::uint32_t>& pixels) {
  // Rows are padded to a multiple of 4 bytes: a width of 3 needs 9 bytes, rounded to 12.
  const int stride = (width * 3 + 3) & ~3;
  // For 3 x 2 pixels that gives 54 + 12 * 2 = 78 bytes.
  const std::uint32_t size = 54 + stride * height;
  std::vector<std::uint8_t> file(size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // Header fields: file size at 2, pixel offset at 10, info header length 40 at 14, width and a
  // positive (bottom-up) height, one plane and 24 bits; compression is left zero.
  file[0] = 'B';
  file[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      // A positive height means bottom-up storage, so the top row (y = 0) is written last in the
      // file.
      const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * stride + x * 3;
      file[at] = p & 0xFF;
      file[at + 1] = (p >> 8) & 0xFF;
      file[at + 2] = (p >> 16) & 0xFF;
    }
  return file;
}

// 3 x 2 RGBA: red, green, half-transparent blue on both rows.
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03,
    0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9D, 0x74, 0x66, 0x1A, 0x00, 0x00, 0x00, 0x14, 0x49, 0x44, 0x41,
    0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x0C, 0x19, 0xFE, 0x37, 0x30, 0x20, 0x73, 0x00, 0x8E, 0x13, 0x0A,
    0xF7, 0xB6, 0xD3, 0xD4, 0x50, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

TEST(SmartImage, LogoLoadsAsPremultipliedPixelsWithoutAHandle) {
  const auto bytes = LogoBytes();
  // The size check shows a 54-byte header followed by 4 bytes per pixel and no row padding.
  ASSERT_EQ(bytes.size(), 54u + 302 * 93 * 4);
  TkwSmartGlyph glyph;
  LoadBytes(glyph, bytes);
  EXPECT_EQ(glyph.ImageData().FBitsFormat, TAlphaFormat::afPremultiplied);
  // A decoded bitmap keeps no encoded bytes, only the pixel array.
  EXPECT_FALSE(glyph.ImageData().FData);
  EXPECT_EQ(glyph.GetSize(), Size(302, 93));
  // Loading alone builds no drawing handle; the first draw creates it, as the checks below show.
  EXPECT_FALSE(glyph.HandleAllocated());
  EXPECT_EQ(glyph.ImageData().FBits[0] & 0xFFFFFF, LogoPixel(bytes, 0, 0)) << "rows top first";
  EXPECT_EQ(glyph.ImageData().FBits[92 * 302 + 301] & 0xFFFFFF, LogoPixel(bytes, 301, 92));

  DibSurface surface(302, 93);
  glyph.StretchDraw(surface.DC(), Rect(0, 0, 302, 93));
  ASSERT_TRUE(glyph.HandleAllocated());
  const auto* handle = dynamic_cast<graphics::TkwGPImageHandle*>(glyph.HandleNeeded());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->PixelFormat(), graphics::gdip::PixelFormat32bppPARGB);
}

TEST(SmartImage, SizeAtScale) {
  TkwSmartGlyph glyph;
  LoadBytes(glyph, LogoBytes());
  struct Case {
    int n, d, sourceDPI;
    SIZE expected;
  };
  // Expected sizes are the image scaled by n/d and by 96 over the source DPI, with halves rounded
  // up. For example, 93 * 3/2 = 139.5 gives 140, and 302 * 3/2 * 96/192 = 226.5 gives 227.
  for (const Case& c : std::vector<Case>{{1, 1, 96, {302, 93}}, {3, 2, 96, {453, 140}}, {3, 2, 192, {227, 70}},
                                         {1, 1, 192, {151, 47}}}) {
    TkwScaleFactor factor;
    factor.Assign(c.n, c.d, false);
    glyph.SetSourceDPI(c.sourceDPI);
    EXPECT_EQ(graphics::GetImageSizeAtScale(&glyph, factor), c.expected) << c.n << "/" << c.d << " at " << c.sourceDPI;
  }
  TkwSmartGlyph empty;
  TkwScaleFactor factor;
  // An empty glyph has size 0 x 0 at the default factor.
  EXPECT_EQ(graphics::GetImageSizeAtScale(&empty, factor), Size(0, 0));
}

TEST(SmartImage, FitRectangles) {
  struct Case {
    RECT r;
    SIZE image;
    TjmImageFitMode mode;
    int percent;
    bool centre;
    RECT expected;
  };
  // Worked examples: fitting 302 x 93 into 200 x 100 gives 200 x 61, centred with a top of 19. Fit
  // never enlarges, so in 400 x 200 the image stays 302 x 93, offset by (98/2, 107/2) = (49, 53).
  // Fill covers 200 x 200 with 400 x 200. Proportional stretch gives 200 x 100. Normal at 50
  // percent halves the image. An empty image centres to a point.
  const std::vector<Case> cases = {
      {{0, 0, 200, 100}, {302, 93}, TjmImageFitMode::ifmFit, 100, true, {0, 19, 200, 80}},
      {{0, 0, 400, 200}, {302, 93}, TjmImageFitMode::ifmFit, 100, true, {49, 53, 351, 146}},
      {{0, 0, 400, 200}, {302, 93}, TjmImageFitMode::ifmFit, 100, false, {0, 0, 302, 93}},
      {{0, 0, 200, 200}, {100, 50}, TjmImageFitMode::ifmFill, 100, false, {0, 0, 400, 200}},
      {{0, 0, 200, 200}, {100, 50}, TjmImageFitMode::ifmProportionalStretch, 100, false, {0, 0, 200, 100}},
      {{10, 10, 20, 30}, {100, 50}, TjmImageFitMode::ifmStretch, 100, false, {10, 10, 20, 30}},
      {{0, 0, 10, 10}, {100, 50}, TjmImageFitMode::ifmNormal, 50, false, {0, 0, 50, 25}},
      {{0, 0, 10, 10}, {0, 0}, TjmImageFitMode::ifmFit, 100, true, {5, 5, 5, 5}},
      // Centred where the image overflows the rectangle: the odd half pixel goes up and left.
      {{0, 0, 151, 93}, {302, 93}, TjmImageFitMode::ifmNormal, 100, true, {-76, 0, 226, 93}},
      {{0, 0, 302, 186}, {302, 93}, TjmImageFitMode::ifmFill, 100, true, {-151, 0, 453, 186}},
      {{0, 0, 604, 400}, {302, 93}, TjmImageFitMode::ifmProportionalStretch, 100, true, {0, 107, 604, 293}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(graphics::GetFitImageRect(c.r, c.image, c.mode, c.percent, c.centre), c.expected)
        << static_cast<int>(c.mode) << " " << c.r.right << "x" << c.r.bottom;
}

TEST(SmartImage, GlyphStreamWithASizePrefixLoadsLikeTheBareFile) {
  const auto bytes = LogoBytes();
  std::vector<std::uint8_t> prefixed(4);
  // The prefix is the file length in native byte order, written in front of the unchanged file.
  const auto size = static_cast<std::uint32_t>(bytes.size());
  std::memcpy(prefixed.data(), &size, 4);
  prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
  TkwSmartGlyph bare, withPrefix;
  LoadBytes(bare, bytes);
  LoadBytes(withPrefix, prefixed);
  EXPECT_EQ(withPrefix.ImageData().FBits, bare.ImageData().FBits);
  EXPECT_EQ(withPrefix.GetSize(), Size(302, 93));

  // A prefix that is not the file's size: the bytes are kept for the codecs, which find no
  // bitmap at their start.
  prefixed[0] ^= 1;
  TkwSmartGlyph wrong;
  LoadBytes(wrong, prefixed);
  EXPECT_TRUE(wrong.ImageData().FBits.empty());
  ASSERT_TRUE(wrong.ImageData().FData);
  // Decoding happens only on demand, and for these bytes it raises.
  EXPECT_THROW(wrong.HandleNeeded(), graphics::EkwException);
}

TEST(SmartImage, TwentyFourBitGlyphMakesTheBottomLeftColourTransparent) {
  const std::uint32_t key = 0xFF00FF;
  const std::vector<std::uint32_t> pixels = {0x112233, key, 0x445566, key, 0x778899, 0xAABBCC};
  TkwSmartGlyph glyph;
  // Rows top first: 0x112233, key, 0x445566, then key, 0x778899, 0xAABBCC, so the bottom-left
  // pixel, index 3, is the key.
  LoadBytes(glyph, Bmp24(3, 2, pixels));  // bottom-left is the key colour
  const auto& bits = glyph.ImageData().FBits;
  ASSERT_EQ(bits.size(), 6u);
  EXPECT_EQ(glyph.ImageData().FBitsFormat, TAlphaFormat::afPremultiplied);
  EXPECT_EQ(bits[0], 0xFF112233u);
  // Key-coloured pixels become fully zero, which is transparent in premultiplied form; the others
  // get alpha 0xFF.
  EXPECT_EQ(bits[1], 0u);
  EXPECT_EQ(bits[3], 0u);
  EXPECT_EQ(bits[5], 0xFFAABBCCu);
}

TEST(SmartImage, ThirtyTwoBitAlphaFormats) {
  struct Case {
    std::vector<std::uint32_t> pixels;
    TAlphaFormat expected;
  };
  const std::vector<Case> cases = {
      {{0x80404040, 0xFF102030}, TAlphaFormat::afPremultiplied},
      {{0x80FF4040, 0xFF102030}, TAlphaFormat::afDefined},  // red above alpha
      {{0, 0}, TAlphaFormat::afPremultiplied},              // all zero counts as alpha
  };
  // A pixel whose colour channel exceeds its alpha cannot be premultiplied, so the format is
  // reported as defined alpha.
  for (const Case& c : cases) {
    platform::TBitmap bitmap(2, 1, platform::TPixelFormat::pf32bit);
    std::memcpy(bitmap.ScanLine(0), c.pixels.data(), 8);
    TkwSmartGlyph glyph;
    glyph.Assign(bitmap);
    EXPECT_EQ(glyph.ImageData().FBitsFormat, c.expected) << std::hex << c.pixels[0];
    // Assigning a 32-bit bitmap keeps the pixel values exactly; only the format flag varies.
    EXPECT_EQ(glyph.ImageData().FBits, c.pixels);
  }
  // No alpha anywhere: the pixels become opaque.
  platform::TBitmap bitmap(2, 1, platform::TPixelFormat::pf32bit);
  const std::uint32_t opaque[2] = {0x00102030, 0x00405060};
  std::memcpy(bitmap.ScanLine(0), opaque, 8);
  graphics::TkwSmartImage image;
  image.Assign(bitmap);
  // Every alpha is zero while the colours are not, so the image gets alpha 0xFF throughout instead
  // of being fully transparent.
  EXPECT_EQ(image.ImageData().FBits, (std::vector<std::uint32_t>{0xFF102030, 0xFF405060}));
}

// A BMP file from its parts: the info header (its first field, the length, is filled in), the
// colour table or masks, and the rows as stored.
std::vector<std::uint8_t> BmpFile(std::vector<std::uint8_t> header, const std::vector<std::uint8_t>& table,
                                  const std::vector<std::uint8_t>& rows) {
  const auto headerSize = static_cast<std::uint32_t>(header.size());
  std::memcpy(header.data(), &headerSize, 4);
  // The file header is 14 bytes. For a 40-byte info header and an 8-byte palette, the pixels start
  // at 14 + 40 + 8 = 62.
  const std::uint32_t offset = 14 + headerSize + static_cast<std::uint32_t>(table.size());
  const std::uint32_t size = offset + static_cast<std::uint32_t>(rows.size());
  std::vector<std::uint8_t> file = {'B', 'M'};
  for (std::uint32_t v : {size, 0u, offset})
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), table.begin(), table.end());
  file.insert(file.end(), rows.begin(), rows.end());
  return file;
}

std::vector<std::uint8_t> InfoHeader(std::size_t length, std::int32_t width, std::int32_t height, std::uint16_t bpp,
                                     std::uint32_t compression) {
  std::vector<std::uint8_t> h(length, 0);
  // Info header fields: width at 4, height at 8, planes at 12, bit count at 14, compression at 16;
  // all other bytes stay zero.
  std::memcpy(&h[4], &width, 4);
  std::memcpy(&h[8], &height, 4);
  h[12] = 1;
  std::memcpy(&h[14], &bpp, 2);
  std::memcpy(&h[16], &compression, 4);
  return h;
}

TEST(SmartImage, BitmapFileVariants) {
  // A 124-byte header with the standard masks: the alpha survives.
  auto v5 = InfoHeader(124, 2, -1, 32, BI_BITFIELDS);
  // The red, green, blue and alpha masks follow the 40 basic header bytes. The negative height
  // above makes the file top-down.
  const std::uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  std::memcpy(&v5[40], masks, sizeof(masks));
  const std::vector<std::uint8_t> v5Rows = {0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03, 0xFF};
  TkwSmartGlyph glyph;
  LoadBytes(glyph, BmpFile(v5, {}, v5Rows));
  // Each stored pixel is read little-endian, so 10 20 30 80 becomes 0x80302010; no channel exceeds
  // 0x80, so premultiplied is kept.
  EXPECT_EQ(glyph.ImageData().FBits, (std::vector<std::uint32_t>{0x80302010, 0xFF030201}));
  EXPECT_EQ(glyph.ImageData().FBitsFormat, TAlphaFormat::afPremultiplied);

  // 8 bits with a palette (red, blue), bottom-up: top row red, blue; bottom row blue, red. The
  // bottom-left colour, blue, becomes transparent; the rest is opaque.
  const std::vector<std::uint8_t> palette = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0};
  const std::vector<std::uint8_t> rows = {1, 0, 0, 0, 0, 1, 0, 0};  // bottom row first, 4-byte aligned
  auto indexed = InfoHeader(40, 2, 2, 8, BI_RGB);
  indexed[32] = 2;  // colours used
  LoadBytes(glyph, BmpFile(indexed, palette, rows));
  // Palette entries are blue, green, red, unused: index 0 is red and index 1 is blue. The top row
  // is red, blue and the bottom row is blue, red; the blue pixels become 0.
  EXPECT_EQ(glyph.ImageData().FBits, (std::vector<std::uint32_t>{0xFFFF0000, 0, 0, 0xFFFF0000}));

  // Lengths beyond what the file holds are refused.
  auto huge = InfoHeader(40, 30000, 30000, 32, BI_RGB);
  // 30000 * 30000 * 4 bytes of rows is far more than the 8 bytes supplied.
  EXPECT_THROW(LoadBytes(glyph, BmpFile(huge, {}, v5Rows)), platform::EInvalidGraphic);
  auto negativeWidth = InfoHeader(40, -2, 1, 32, BI_RGB);
  EXPECT_THROW(LoadBytes(glyph, BmpFile(negativeWidth, {}, v5Rows)), platform::EInvalidGraphic);
  auto farOffset = BmpFile(InfoHeader(40, 2, 1, 32, BI_RGB), {}, v5Rows);
  farOffset[10] = 0xF0, farOffset[11] = farOffset[12] = farOffset[13] = 0xFF;  // pixels 4 GiB on
  EXPECT_THROW(LoadBytes(glyph, farOffset), platform::EInvalidGraphic);

  // A colour count that a 24-bit image does not use (here one of 4 MB) is not passed on.
  auto counted = InfoHeader(40, 2, 1, 24, BI_RGB);
  counted[34] = 0x10;  // colours used: 0x100000
  LoadBytes(glyph, BmpFile(counted, {}, {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0}));
  // One row of 24-bit pixels 0x102030 and 0x405060 with two padding bytes; in a single-row image
  // the bottom-left pixel is the first one.
  EXPECT_EQ(glyph.ImageData().FBits, (std::vector<std::uint32_t>{0, 0xFF405060})) << "the bottom-left colour is transparent";
}

TEST(SmartImage, SourceSettings) {
  TkwSmartGlyph glyph;
  struct Case {
    int in, out;
  };
  // The expected values show the DPI clamped to the range 30 to 480.
  for (const Case& c : std::vector<Case>{{600, 480}, {0, 30}, {144, 144}}) {
    glyph.SetSourceDPI(c.in);
    EXPECT_EQ(glyph.SourceDPI(), c.out);
  }
  LoadBytes(glyph, LogoBytes());
  int changes = 0;
  glyph.OnChange = [&] { ++changes; };
  glyph.SetSourceWidth(302);
  // A source width equal to the image's own width is stored as 0 and fires no change.
  EXPECT_EQ(glyph.SourceWidth(), 0) << "the image's own width is not stored";
  EXPECT_EQ(changes, 0);
  glyph.SetSourceWidth(151);
  // The negative height is stored as 0. The height was already 0, so only the width change counts.
  glyph.SetSourceHeight(-3);
  EXPECT_EQ(glyph.SourceSize(), Size(151, 0));
  EXPECT_EQ(changes, 1);

  TkwSmartGlyph copy;
  copy.Assign(glyph);
  // Assign carries the source settings along with the image.
  EXPECT_EQ(copy.SourceDPI(), 144);
  EXPECT_EQ(copy.SourceWidth(), 151);
  EXPECT_EQ(copy.GetSize(), Size(302, 93));
}

TEST(SmartImage, EncodedImagesAreSizedFromTheirHeaderAndDecodedOnFirstUse) {
  TkwSmartGlyph glyph;
  LoadBytes(glyph, kPng);
  ASSERT_TRUE(glyph.ImageData().FData);
  // The size comes from the encoded header; no decoding has happened yet, as the absent handle
  // shows.
  EXPECT_EQ(glyph.GetSize(), Size(3, 2));
  EXPECT_FALSE(glyph.HandleAllocated());

  DibSurface surface(3, 2, 0xFFFFFFFF);
  glyph.StretchDraw(surface.DC(), Rect(0, 0, 3, 2));
  EXPECT_TRUE(glyph.HandleAllocated());
  EXPECT_TRUE(NearRGB(surface.Rgb(0, 0), 0xFF0000, 2)) << std::hex << surface.Rgb(0, 0);
  EXPECT_TRUE(NearRGB(surface.Rgb(1, 1), 0x00FF00, 2)) << std::hex << surface.Rgb(1, 1);
  // Half-transparent blue over white gives about 0x7F7FFF.
  EXPECT_TRUE(NearRGB(surface.Rgb(2, 0), 0x7F7FFF, 3)) << std::hex << surface.Rgb(2, 0);

  // A side beyond what the format allows is no size to compute with.
  auto wide = kPng;
  wide[16] = 0x80;
  LoadBytes(glyph, wide);
  EXPECT_EQ(glyph.GetSize(), Size(0, 0));
}

TEST(SmartImage, UndecodableDataRaisesOnDemandButDrawsNothing) {
  TkwSmartGlyph glyph;
  LoadBytes(glyph, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  EXPECT_FALSE(glyph.Empty());
  try {
    glyph.HandleNeeded();
    FAIL() << "no error";
  } catch (const graphics::EkwException& e) {
    EXPECT_EQ(e.Message(), L"Unsupported image format.");
    EXPECT_STREQ(e.ClassName(), L"EkwException");
  }
  DibSurface surface(4, 4, 0xFF123456);
  // Drawing swallows the decoding error and leaves the surface unchanged; afterwards the size
  // reads 0 x 0.
  EXPECT_NO_THROW(glyph.StretchDraw(surface.DC(), Rect(0, 0, 4, 4)));
  EXPECT_TRUE(surface.AllRGB(0, 0, 4, 4, 0x123456));
  EXPECT_EQ(glyph.GetSize(), Size(0, 0));

  // A truncated bitmap file is the bitmap class's error.
  auto truncated = LogoBytes();
  truncated.resize(1000);
  // Loading a truncated bitmap file raises at once, unlike undecodable data, which raises only on
  // demand.
  EXPECT_THROW(LoadBytes(glyph, truncated), platform::EInvalidGraphic);
}

TEST(SmartImage, LogoDrawnWithTheFitRuleAtOneAndThreeHalves) {
  const auto bytes = LogoBytes();
  TkwSmartGlyph glyph;
  LoadBytes(glyph, bytes);

  // 1/1 into a larger cell: never enlarged, centred, an exact copy.
  {
    TkwScaleFactor factor;
    DibSurface surface(320, 110, 0xFF00FF00);
    const RECT cell = Rect(0, 0, 320, 110);
    const RECT r = graphics::GetFitImageRect(cell, graphics::GetImageSizeAtScale(&glyph, factor),
                                             TjmImageFitMode::ifmFit);
    // (320 - 302) / 2 = 9 and (110 - 93) / 2 = 8.5, rounded down to 8.
    ASSERT_EQ(r, Rect(9, 8, 311, 101));
    glyph.StretchDraw(surface.DC(), r);
    int mismatches = 0;
    for (int y = 0; y < 93; ++y)
      for (int x = 0; x < 302; ++x) mismatches += surface.Rgb(9 + x, 8 + y) != LogoPixel(bytes, x, y);
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(surface.AllRGB(0, 0, 320, 8, 0x00FF00)) << "nothing above";
    EXPECT_TRUE(surface.AllRGB(0, 101, 320, 110, 0x00FF00)) << "nothing below";
    EXPECT_TRUE(surface.AllRGB(311, 0, 320, 110, 0x00FF00)) << "nothing right";
  }
  // 3/2: 453 x 140 exactly filling its cell.
  {
    TkwScaleFactor factor;
    factor.Assign(3, 2, false);
    DibSurface surface(460, 150, 0xFF00FF00);
    const RECT r = graphics::GetFitImageRect(Rect(0, 0, 453, 140), graphics::GetImageSizeAtScale(&glyph, factor),
                                             TjmImageFitMode::ifmFit);
    ASSERT_EQ(r, Rect(0, 0, 453, 140));
    glyph.StretchDraw(surface.DC(), r);
    // Inside flat areas the enlarged image has the source's colours.
    struct Sample {
      int x, y;
    };
    for (const Sample& s : std::vector<Sample>{{46, 74}, {45, 30}, {200, 5}, {150, 20}, {300, 91}}) {
      // Each destination point maps back to source coordinates by 2/3, for example (300, 91) to
      // (200, 60).
      const std::uint32_t expected = LogoPixel(bytes, s.x * 2 / 3, s.y * 2 / 3);
      EXPECT_TRUE(NearRGB(surface.Rgb(s.x, s.y), expected, 24))
          << s.x << "," << s.y << ": " << std::hex << surface.Rgb(s.x, s.y) << " vs " << expected;
    }
    // The last column and row keep the image's edge colours (the shortened source and wrap mode
    // TileFlipXY): no blend with what lies outside the image.
    for (int y : {10, 70, 139}) {
      // Column 452 is the last one drawn and maps to source column 301, and row y maps to y * 93 /
      // 140.
      EXPECT_TRUE(NearRGB(surface.Rgb(452, y), LogoPixel(bytes, 301, y * 93 / 140), 6))
          << y << ": " << std::hex << surface.Rgb(452, y);
    }
    EXPECT_TRUE(NearRGB(surface.Rgb(200, 139), LogoPixel(bytes, 133, 92), 6)) << std::hex << surface.Rgb(200, 139);
    EXPECT_TRUE(surface.AllRGB(453, 0, 460, 150, 0x00FF00));
    EXPECT_TRUE(surface.AllRGB(0, 140, 460, 150, 0x00FF00));
  }
}

TEST(SmartImage, OpacityBlendsWithTheBackground) {
  platform::TBitmap bitmap(2, 2, platform::TPixelFormat::pf32bit);
  const std::uint32_t red[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
  for (int y = 0; y < 2; ++y) std::memcpy(bitmap.ScanLine(y), red + 2 * y, 8);
  TkwSmartGlyph glyph;
  glyph.Assign(bitmap);
  DibSurface surface(2, 2, 0xFF0000FF);
  // Opacity 128 out of 255: red becomes about 0x80 and the blue background keeps about 0x7F.
  glyph.StretchDraw(surface.DC(), Rect(0, 0, 2, 2), nullptr, 128);
  EXPECT_TRUE(NearRGB(surface.Rgb(0, 0), 0x80007F, 2)) << std::hex << surface.Rgb(0, 0);
}

TEST(TranslucentFill, BlendsAndSkipsInvalidColours) {
  DibSurface surface(10, 10, 0xFFFFFFFF);
  graphics::GdipFillRect(surface.DC(), Rect(2, 2, 8, 8), graphics::AlphaColorFromColor(platform::clRed, 128));
  // Red at alpha 128 over white gives about 0xFF7F7F. The right and bottom edges are exclusive, so
  // (8, 8) stays white.
  EXPECT_TRUE(NearRGB(surface.Rgb(2, 2), 0xFF7F7F, 2)) << std::hex << surface.Rgb(2, 2);
  EXPECT_TRUE(NearRGB(surface.Rgb(7, 7), 0xFF7F7F, 2));
  EXPECT_EQ(surface.Rgb(1, 1), 0xFFFFFFu);
  EXPECT_EQ(surface.Rgb(8, 8), 0xFFFFFFu);

  // Colours with zero alpha draw nothing, including the value that clDefault becomes.
  for (graphics::TkwAlphaColor invalid : {0x00000000u, 0x00010203u, 0x00FFFFFFu}) {
    DibSurface untouched(4, 4, 0xFF123456);
    graphics::GdipFillRect(untouched.DC(), Rect(0, 0, 4, 4), invalid);
    EXPECT_TRUE(untouched.AllRGB(0, 0, 4, 4, 0x123456)) << std::hex << invalid;
  }
  EXPECT_EQ(graphics::AlphaColorFromColor(platform::clNone), 0u);
  EXPECT_EQ(graphics::AlphaColorFromColor(platform::clDefault), 0x00010203u);
  // The colour is read as 0x00BBGGRR and returned as 0xAARRGGBB: 0x00332211 with alpha 0x80 gives
  // 0x80112233.
  EXPECT_EQ(graphics::AlphaColorFromColor(0x00332211, 0x80), 0x80112233u);

  DibSurface gradient(100, 4, 0xFFFFFFFF);
  // A horizontal gradient from black to white, checked at both ends and near the middle.
  graphics::GdipFillRectByGradient(gradient.DC(), Rect(0, 0, 100, 4), 0xFF000000, 0xFFFFFFFF, true);
  EXPECT_TRUE(NearRGB(gradient.Rgb(0, 1), 0x000000, 8)) << std::hex << gradient.Rgb(0, 1);
  EXPECT_TRUE(NearRGB(gradient.Rgb(50, 1), 0x808080, 12)) << std::hex << gradient.Rgb(50, 1);
  EXPECT_TRUE(NearRGB(gradient.Rgb(99, 1), 0xFFFFFF, 8)) << std::hex << gradient.Rgb(99, 1);
}

}  // namespace
