// The image container: an image held as encoded file bytes or as 32-bit pixels, decoded on first
// use by the first registered codec that can, sized without decoding where the format allows,
// and drawn stretched into a rectangle with an overall opacity.
#pragma once

#include "jmGeometry.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace graphics {

enum class TjmImageFitMode { ifmNormal, ifmStretch, ifmProportionalStretch, ifmFit, ifmFill };

// Where an image of the size goes in r under the fit mode.
TRect GetFitImageRect(const TRect& r, TSize imageSize, TjmImageFitMode mode, int percent = 100, bool centre = true);

// A decoded image.
class TkwSmartImageCustomHandle {
 public:
  virtual ~TkwSmartImageCustomHandle() = default;
  virtual void Draw(HDC dc, const TRectF& dest, const TRectF& source, HPALETTE palette, std::uint8_t alpha) = 0;
  void Draw(HDC dc, const TRect& dest, const TRect& source, HPALETTE palette, std::uint8_t alpha);
  virtual TSize GetSize() const = 0;
  virtual bool Empty() const = 0;
  TRect GetClientRect() const;
};

class TkwSmartImageEmptyHandle : public TkwSmartImageCustomHandle {
 public:
  void Draw(HDC, const TRectF&, const TRectF&, HPALETTE, std::uint8_t) override {}
  TSize GetSize() const override { return {0, 0}; }
  bool Empty() const override { return true; }
};

struct TkwSmartImageData {
  platform::TColor FTransparentColor = platform::clDefault;
  platform::TTransparentMode FTransparentMode = platform::TTransparentMode::tmAuto;
  // B, G, R, A bytes per pixel (0xAARRGGBB as numbers), rows top first.
  std::vector<std::uint32_t> FBits;
  platform::TAlphaFormat FBitsFormat = platform::TAlphaFormat::afIgnored;
  std::unique_ptr<platform::TMemoryStream> FData;
  mutable TSize FSize{0, 0};
  bool FTransparent = false;

  bool Empty() const { return !FData && FBits.empty(); }
  void Clear();
};

using TkwSmartImageHandlePtr = std::unique_ptr<TkwSmartImageCustomHandle>;

// A decoder. Signature tests read at the stream's position and restore it.
class TkwSmartImageCodec {
 public:
  virtual ~TkwSmartImageCodec() = default;
  virtual bool CanLoadFromBits() const { return false; }
  virtual bool CanLoadStream(platform::TStream& stream) const = 0;
  virtual bool GetSize(platform::TStream& stream, TSize& size) const { return false; }
  virtual bool Load(platform::TStream& stream, TkwSmartImageHandlePtr& handle) const = 0;
  // The handle may keep pointing at the pixels: they must outlive it.
  virtual bool Load(std::uint32_t* bits, platform::TAlphaFormat format, int width, int height,
                    TkwSmartImageHandlePtr& handle) const {
    return false;
  }
};

// The registered codecs, in registration order.
class TkwSmartImageCodecsRepository {
 public:
  static void Register(const TkwSmartImageCodec* codec);
  static void Unregister(const TkwSmartImageCodec* codec);
  // Registers the codecs of a decoding library that is loaded only when first needed: the
  // provider runs once, at the first request for the codecs after it is set.
  static void SetProvider(void (*provider)());
  static const std::vector<const TkwSmartImageCodec*>& Items();
};

class TkwCustomSmartImage : public platform::TGraphic {
 public:
  TkwCustomSmartImage() = default;
  ~TkwCustomSmartImage() override;
  TkwCustomSmartImage(const TkwCustomSmartImage&) = delete;
  TkwCustomSmartImage& operator=(const TkwCustomSmartImage&) = delete;

  // A bitmap file becomes pixels at once; anything else is kept as bytes until first use.
  void LoadFromStream(platform::TStream& stream);
  void Assign(const TkwCustomSmartImage& source);
  // Takes the pixels of a platform bitmap.
  void Assign(platform::TBitmap& bitmap);
  void Clear();

  bool Empty() const override;
  TSize GetSize() const;
  int Width() const override { return GetSize().cx; }
  int Height() const override { return GetSize().cy; }
  TRect GetClientRect() const;
  const TkwSmartImageData& ImageData() const { return FImageData; }
  bool HandleAllocated() const { return FHandle != nullptr; }

  // Raises EkwException "Unsupported image format." when no codec decodes the data.
  TkwSmartImageCustomHandle* HandleNeeded() const;

  // Draws nothing when the image cannot be drawn: a paint must not raise.
  void StretchDraw(HDC dc, const TRect& r, HPALETTE palette = nullptr, std::uint8_t alpha = 255);
  void Draw(platform::TCanvas& canvas, const TRect& r) override;

 protected:
  // True when the stream holds a bitmap file at its position, which is left at its start.
  virtual bool IsBitmapStream(platform::TStream& stream) const;

 private:
  void FreeHandle();
  void LoadFromBitmap(platform::TBitmap& bitmap);

  TkwSmartImageData FImageData;
  mutable TkwSmartImageHandlePtr FHandle;
};

}  // namespace graphics
