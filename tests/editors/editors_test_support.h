// Windows for the editor tests: a shown form with a plain windowed host, pumping, and reading
// back what a control shows on the display.
#pragma once

#include "controls/jmControls.h"
#include "platform/Forms.h"

#include "../graphics/dib_surface.h"

#include <gtest/gtest.h>

#include <memory>

inline std::uint32_t DibColor(platform::TColor color) {
  const platform::TColor rgb = platform::ColorToRGB(color);
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

inline void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The font's cell height as the system measures it.
inline int TextMetricHeight(platform::TFont& font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

// Gives the font a height at which the system measures `cellHeight` for it (font matching
// rounds, so the requested height is searched for); false when none gives it.
inline bool SetCellHeight(platform::TFont& font, int cellHeight) {
  font.SetName(L"Arial");
  for (int height = cellHeight; height > cellHeight / 2; --height) {
    for (int requested : {height, -height}) {
      font.SetHeight(requested);
      if (TextMetricHeight(font) == cellHeight) return true;
    }
  }
  return false;
}

// What the window shows, read back from the screen.
inline std::unique_ptr<DibSurface> Capture(platform::TWinControl& control) {
  control.Update();
  const platform::TRect r = control.ClientRect();
  auto dib = std::make_unique<DibSurface>(r.right, r.bottom);
  HDC dc = GetDC(control.Handle());
  BitBlt(dib->DC(), 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(control.Handle(), dc);
  return dib;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<platform::TForm>();
    form_->SetClientSize(400, 200);
    form_->Show();
    host_ = platform::Create<platform::TWinControl>(nullptr);
    host_->SetBounds(0, 0, 400, 200);
    host_->SetParentWindow(form_->Handle());
  }
  void TearDown() override {
    platform::Free(host_);
    form_.reset();
    PumpMessages();
  }

  std::unique_ptr<platform::TForm> form_;
  platform::TWinControl* host_ = nullptr;
};
