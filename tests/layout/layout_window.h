// The progress window's layout as its form builds it, in a real window: a layout control with the
// window's tree, hosting a progress bar and a Cancel button, inside an auto-sized parent; and
// reading back what the windows show.
#pragma once

#include "editors/jmButtons.h"
#include "editors/jmProgressBar.h"
#include "layout/kwLayoutControl.h"
#include "platform/Forms.h"

#include "layout_test_support.h"
#include "../graphics/dib_surface.h"

#include <gtest/gtest.h>

#include <memory>

namespace layouttest {

inline void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Counts the re-layouts the control posts itself after a hosted control refused its size.
class TestLayoutControl : public TkwLayoutControl {
 public:
  using TkwLayoutControl::TkwLayoutControl;
  int PostedLayouts = 0;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KWLAYOUTCHANGED && wParam == 1) ++PostedLayouts;
    return TkwLayoutControl::WndProc(message, wParam, lParam);
  }
};

// A window's rectangle in its parent's client coordinates.
inline TRect WindowRectInParent(platform::TWinControl& control) {
  RECT r;
  GetWindowRect(control.Handle(), &r);
  MapWindowPoints(nullptr, GetParent(control.Handle()), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline TSize ClientSizeOf(platform::TWinControl& control) {
  RECT r;
  GetClientRect(control.Handle(), &r);
  return {r.right, r.bottom};
}

inline std::uint32_t DibColor(platform::TColor color) {
  const platform::TColor rgb = platform::ColorToRGB(color);
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// What the control's client area shows, read back from the screen.
inline std::unique_ptr<DibSurface> Capture(platform::TWinControl& control) {
  RedrawWindow(control.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const TSize size = ClientSizeOf(control);
  auto dib = std::make_unique<DibSurface>(size.cx, size.cy);
  HDC dc = GetDC(control.Handle());
  BitBlt(dib->DC(), 0, 0, size.cx, size.cy, dc, 0, 0, SRCCOPY);
  ReleaseDC(control.Handle(), dc);
  return dib;
}

// The window's layout built as its form resource builds it: every component read in the loading
// state, then told that loading ended. The logo is a plain blue 302 x 93 picture.
class LayoutWindowTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kLogoColor = 0x0000FF;

  void SetUp() override {
    form_ = std::make_unique<platform::TForm>();
    form_->SetClientSize(600, 400);
    form_->Show();
    host_ = platform::Create<platform::TWinControl>(nullptr);
    host_->SetBounds(0, 0, 600, 400);
    host_->SetParentWindow(form_->Handle());
    host_->SetAutoSize(true);
    Build(*host_);
    EndLoading();
  }
  void TearDown() override {
    platform::Free(owner_);
    platform::Free(host_);
    form_.reset();
    PumpMessages();
  }

  // The components of the form, in the loading state, the control on `parent`.
  void Build(platform::TWinControl& parent) {
    owner_ = platform::Create<platform::TComponent>(nullptr);
    owner_->Loading();
    control_ = Loading(platform::Create<TestLayoutControl>(owner_));
    control_->SetAutoSize(true);
    UseCaptionFont(control_->Font());
    control_->SetParent(&parent);
    bar_ = Loading(platform::Create<editors::TjmProgressBar>(owner_));
    bar_->Style().SetBorderColor(platform::clWindowFrame);
    bar_->Style().SetBorderStyle(lookandfeel::cbs3D);
    bar_->Style().SetTransparentBorder(false);
    bar_->SetBounds(12, 158, 302, 23);
    bar_->SetParent(control_);
    cancel_ = Loading(platform::Create<editors::TjmButton>(owner_));
    cancel_->SetBounds(214, 201, 100, 25);
    cancel_->SetText(L"Cancel");
    cancel_->SetParent(control_);

    root_ = Group(nullptr, ldVertical);
    root_->SetAlignHorz(ahLeft);
    root_->SetAlignVert(avTop);
    control_->SetRoot(root_);
    upperRow_ = Group(root_, ldHorizontal);
    upperRow_->SetAlignHorz(ahClient);
    textColumn_ = Group(upperRow_, ldVertical);
    textColumn_->SetAlignHorz(ahClient);
    textColumn_->SetAlignVert(avClient);
    logo_ = Item<TkwLayoutImageItem>(textColumn_);
    logo_->SetShowCaption(false);
    graphics::TjmBitmap32 bitmap(302, 93);
    bitmap.Canvas().Brush().SetColor(0xFF0000);  // $00BBGGRR: blue
    bitmap.Canvas().FillRect(TRect{0, 0, 302, 93});
    bitmap.MakeOpaque();
    graphics::TkwSmartGlyph image;
    image.Assign(bitmap);
    image.SetSourceDPI(96);
    logo_->SetImage(image);
    fileLine_ = Item<TkwLayoutLabeledItem>(textColumn_);
    fileLine_->SetAlignVert(avBottom);
    fileLine_->SetCaption(L"Extracting");
    progressLine_ = Item<TkwLayoutLabeledItem>(textColumn_);
    progressLine_->SetAlignVert(avBottom);
    progressLine_->SetCaption(L"Installation progress");
    barItem_ = Item<TkwLayoutItem>(textColumn_);
    barItem_->SetAlignVert(avBottom);
    barItem_->SetShowCaption(false);
    barItem_->ControlOptions().SetOriginalHeight(23);
    barItem_->ControlOptions().SetOriginalWidth(121);
    barItem_->ControlOptions().SetShowBorder(false);
    barItem_->SetControl(bar_);
    separator_ = Item<TkwLayoutSeparatorItem>(root_);
    separator_->SetAlignVert(avTop);
    buttonRow_ = Group(root_, ldHorizontal);
    buttonRow_->SetAlignVert(avTop);
    cancelItem_ = Item<TkwLayoutItem>(buttonRow_);
    cancelItem_->SetAlignHorz(ahRight);
    cancelItem_->SetShowCaption(false);
    cancelItem_->ControlOptions().SetOriginalHeight(25);
    cancelItem_->ControlOptions().SetOriginalWidth(100);
    cancelItem_->ControlOptions().SetShowBorder(false);
    cancelItem_->SetControl(cancel_);
  }

  // Loading ends for every component, the form last; the first message the control gets then
  // (here a paint) lets it calculate.
  void EndLoading() {
    for (int i = 0; i < owner_->ComponentCount(); ++i) owner_->Components(i)->Loaded();
    owner_->Loaded();
    control_->Invalidate();
    control_->Update();
    PumpMessages();
  }

  TRect BoundsOf(const TkwCustomLayoutItem* item) const {
    TkwCustomLayoutItemViewInfo* viewInfo = item->ViewInfo();
    if (viewInfo == nullptr) return TRect{};
    if (auto* image = dynamic_cast<TkwLayoutImageItemViewInfo*>(viewInfo)) return image->ImageBounds();
    if (auto* line = dynamic_cast<TkwLayoutSeparatorItemViewInfo*>(viewInfo)) return line->SeparatorBounds();
    return viewInfo->Bounds();
  }

  std::unique_ptr<platform::TForm> form_;
  platform::TWinControl* host_ = nullptr;
  platform::TComponent* owner_ = nullptr;
  TestLayoutControl* control_ = nullptr;
  editors::TjmProgressBar* bar_ = nullptr;
  editors::TjmButton* cancel_ = nullptr;
  TkwLayoutGroup* root_ = nullptr;
  TkwLayoutGroup* upperRow_ = nullptr;
  TkwLayoutGroup* textColumn_ = nullptr;
  TkwLayoutImageItem* logo_ = nullptr;
  TkwLayoutLabeledItem* fileLine_ = nullptr;
  TkwLayoutLabeledItem* progressLine_ = nullptr;
  TkwLayoutItem* barItem_ = nullptr;
  TkwLayoutSeparatorItem* separator_ = nullptr;
  TkwLayoutGroup* buttonRow_ = nullptr;
  TkwLayoutItem* cancelItem_ = nullptr;

 private:
  template <class T>
  T* Loading(T* component) {
    component->Loading();
    return component;
  }
  template <class T>
  T* Item(TkwCustomLayoutGroup* parent) {
    T* item = Loading(platform::Create<T>(owner_));
    item->SetParent(parent);
    return item;
  }
  TkwLayoutGroup* Group(TkwCustomLayoutGroup* parent, TkwLayoutDirection direction) {
    auto* group = Item<TkwLayoutGroup>(parent);
    group->SetHidden(true);
    group->SetShowBorder(false);
    group->SetLayoutDirection(direction);
    return group;
  }
};

}  // namespace layouttest
