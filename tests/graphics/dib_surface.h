// A 32-bit top-down DIB section with a memory DC, for reading back what was drawn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>

class DibSurface {
 public:
  DibSurface(int width, int height, std::uint32_t fill = 0xFFFFFFFF) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~DibSurface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  HDC DC() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0xAARRGGBB.
  std::uint32_t Pixel(int x, int y) const {
    GdiFlush();
    return bits_[static_cast<std::size_t>(y) * width_ + x];
  }
  // The pixel without its alpha byte, which GDI leaves undefined.
  std::uint32_t Rgb(int x, int y) const { return Pixel(x, y) & 0xFFFFFF; }
  void Fill(std::uint32_t value) {
    GdiFlush();
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = value;
  }
  // True when every pixel of the rectangle has the RGB value.
  bool AllRGB(int left, int top, int right, int bottom, std::uint32_t rgb) const {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (Rgb(x, y) != rgb) return false;
    return true;
  }

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::uint32_t* bits_ = nullptr;
};

// Channels of two 0x..RRGGBB values differ by at most `tolerance`.
inline bool NearRGB(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}
