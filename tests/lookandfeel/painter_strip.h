// One painter's elements side by side, as the reference images and the painter sheet show them:
// a push button in each state, a border, a horizontal and a vertical separator.
#pragma once

#include "lookandfeel/jmLookAndFeelPainters.h"

#include "platform/Graphics.h"

namespace painterstrip {

using namespace lookandfeel;

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 6;
constexpr TjmButtonState kStates[] = {jmbsDefault, jmbsNormal, jmbsHot, jmbsPressed, jmbsDisabled};
constexpr const wchar_t* kStateNames[] = {L"Default", L"Normal", L"Hot", L"Pressed", L"Disabled"};
constexpr int kButtonCount = 5;

// Left edges of the columns: five buttons, the border, the horizontal and the vertical separator.
inline int ColumnLeft(int column) { return kGap + column * (kButtonWidth + kGap); }
constexpr int kBorderWidth = 40;
constexpr int kSeparatorWidth = 60;
inline int BorderLeft() { return ColumnLeft(kButtonCount); }
inline int SeparatorLeft() { return BorderLeft() + kBorderWidth + kGap; }
inline int VerticalSeparatorLeft() { return SeparatorLeft() + kSeparatorWidth + kGap; }
constexpr int kVerticalSeparatorWidth = 12;
inline int StripWidth() { return VerticalSeparatorLeft() + kVerticalSeparatorWidth + kGap; }
constexpr int kStripHeight = kButtonHeight + 2 * kGap;

// Draws the strip with its top-left corner at (left, top) on a clBtnFace background; with a
// caption, the buttons carry it.
inline void DrawStrip(HDC dc, const TjmCustomLookAndFeelPainter& painter, int left, int top,
                      const String& caption = L"") {
  platform::TCanvas platformCanvas;
  platformCanvas.SetHandle(dc);
  {
    TjmCanvas canvas(&platformCanvas);
    canvas.FillRect({left, top, left + StripWidth(), top + kStripHeight}, platform::clBtnFace);
    const int y = top + kGap;
    for (int i = 0; i < kButtonCount; ++i) {
      const int x = left + ColumnLeft(i);
      const TRect r{x, y, x + kButtonWidth, y + kButtonHeight};
      if (caption.empty())
        painter.DrawScaledButton(canvas, r, kStates[i], nullptr);
      else
        painter.DrawScaledButton(canvas, r, caption, kStates[i], nullptr);
    }
    const int bx = left + BorderLeft();
    canvas.FillRect({bx, y, bx + kBorderWidth, y + kButtonHeight}, platform::clWindow);
    painter.DrawBorder(canvas, {bx, y, bx + kBorderWidth, y + kButtonHeight}, painter.BorderSize());
    const int sx = left + SeparatorLeft();
    painter.DrawSeparator(canvas, {sx, y, sx + kSeparatorWidth, y + kButtonHeight}, false);
    const int vx = left + VerticalSeparatorLeft();
    painter.DrawSeparator(canvas, {vx, y, vx + kVerticalSeparatorWidth, y + kButtonHeight}, true);
  }
  platformCanvas.SetHandle(nullptr);
}

}  // namespace painterstrip
