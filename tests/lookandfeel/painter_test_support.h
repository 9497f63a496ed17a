// What the painter tests share: a canvas over a DIB section, colours as DIB pixels, the
// painters by style, and the comparison with the reference images.
#pragma once

#include "lookandfeel/jmLookAndFeels.h"

#include "../graphics/dib_surface.h"
#include "painter_strip.h"
#include "png_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace paintertest {

using namespace lookandfeel;
using platform::ColorToRGB;

// DIB pixels are 0x00RRGGBB, colours 0x00BBGGRR.
inline std::uint32_t Dib(TColor color) {
  const TColor rgb = ColorToRGB(color) & 0xFFFFFF;
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

inline TjmCustomLookAndFeelPainter& Painter(TjmLookAndFeelStyle style) {
  return *LookAndFeelPaintersManager()->GetPainter(style);
}

// A canvas over a DIB surface.
class Surface {
 public:
  Surface(int width, int height) : dib_(width, height) {
    platform_.SetHandle(dib_.DC());
    canvas_ = std::make_unique<TjmCanvas>(&platform_);
  }
  ~Surface() {
    canvas_.reset();
    platform_.SetHandle(nullptr);
  }
  TjmCanvas& Canvas() { return *canvas_; }
  DibSurface& Dib() { return dib_; }

 private:
  DibSurface dib_;
  platform::TCanvas platform_;
  std::unique_ptr<TjmCanvas> canvas_;
};

// Reference images: per channel at most 8 of 255 apart, and at most 0.5 % of the pixels beyond
// that. SFX_UPDATE_REFERENCES=1 writes the images instead of comparing.
inline void ExpectMatchesReference(const TjmCustomLookAndFeelPainter& painter, const std::string& name,
                            int ignoreColumnsBefore = 0) {
  const int width = painterstrip::StripWidth();
  const int height = painterstrip::kStripHeight;
  DibSurface dib(width, height);
  painterstrip::DrawStrip(dib.DC(), painter, 0, 0);
  pngfile::Image drawn{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) drawn.pixels.push_back(dib.Rgb(x, y));
  const std::string path = std::string(SFX_LAF_REFERENCES) + "\\" + name + ".png";
  if (const char* update = std::getenv("SFX_UPDATE_REFERENCES"); update != nullptr && *update == '1') {
    ASSERT_TRUE(pngfile::Write(path, drawn)) << path;
    return;
  }
  pngfile::Image reference;
  ASSERT_TRUE(pngfile::Read(path, reference)) << path;
  ASSERT_EQ(reference.width, width);
  ASSERT_EQ(reference.height, height);
  int compared = 0, different = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = ignoreColumnsBefore; x < width; ++x) {
      ++compared;
      if (!NearRGB(drawn.pixels[y * width + x], reference.pixels[y * width + x], 8)) ++different;
    }
  }
  EXPECT_LE(different * 200, compared) << name << ": " << different << " of " << compared << " pixels differ";
}

}  // namespace paintertest
