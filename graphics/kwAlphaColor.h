// Colours with alpha for translucent fills, laid out $AARRGGBB (blue in the low byte).
#pragma once

#include "platform/Graphics.h"

#include <cstdint>

namespace graphics {

using TkwAlphaColor = std::uint32_t;

constexpr TkwAlphaColor kwAlphaColorNone = 0;
// What clDefault converts to: keep the current colour.
constexpr TkwAlphaColor kwAlphaColorDefault = 0x00010203;

// 0, the default marker and $00FFFFFF are never drawn.
inline bool IsValidAlphaColor(TkwAlphaColor color) {
  return color != kwAlphaColorNone && color != kwAlphaColorDefault && color != 0x00FFFFFF;
}

inline TkwAlphaColor AlphaColorFromColor(platform::TColor color, std::uint8_t alpha = 255) {
  if (color == platform::clNone) return kwAlphaColorNone;
  if (color == platform::clDefault) return kwAlphaColorDefault;
  const platform::TColor rgb = platform::ColorToRGB(color);
  return (static_cast<TkwAlphaColor>(alpha) << 24) | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace graphics
