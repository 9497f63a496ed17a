// The form as a window: auto-size around its children, scaling to a DPI (children, fonts and the
// client area follow) and WM_DPICHANGED with its suggested rectangle.
#include "form_test_components.h"

#include <gtest/gtest.h>

#include <memory>

namespace formtest {
namespace {

// Dispatches everything queued for this thread, so the window messages from showing or destroying
// the form are handled before the test looks at the windows.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

TRect WindowRect(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

TRect ClientRectOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return r;
}

class FormTest : public ::testing::Test {
 protected:
  // The layout every test starts from: a 300 by 200 client area, panel at 10,20 sized 100 by 50 in
  // the form, and child at 4,6 sized 30 by 20 in panel; both are owned by the form.
  void SetUp() override {
    form = std::make_unique<TTestForm>();
    form->SetClientSize(300, 200);
    panel = Create<TTestPanel>(form.get());
    panel->SetBounds(10, 20, 100, 50);
    panel->SetParent(form.get());
    child = Create<TTestPanel>(form.get());
    child->SetBounds(4, 6, 30, 20);
    child->SetParent(panel);
    form->Font().SetHeight(-12);
    form->Show();
    PumpMessages();
  }
  void TearDown() override {
    form.reset();
    PumpMessages();
  }

  std::unique_ptr<TTestForm> form;
  TTestPanel* panel = nullptr;
  TTestPanel* child = nullptr;
};

TEST_F(FormTest, IsATopLevelWindowThatOwnsItsComponents) {
  const HWND window = form->Handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), nullptr);
  EXPECT_EQ(GetAncestor(panel->Handle(), GA_ROOT), window);
  EXPECT_EQ(ClientRectOf(window), (TRect{0, 0, 300, 200}));
  // The form's bounds follow its window.
  EXPECT_EQ(form->BoundsRect(), WindowRect(window));
  EXPECT_EQ(form->ComponentCount(), 2);
  form->SetCaption(L"Title");
  wchar_t text[32];
  GetWindowTextW(window, text, 32);
  EXPECT_STREQ(text, L"Title");
}

// Auto-size adds no margin: 10 + 100 by 20 + 50 gives a 110 by 70 client area, and after the panel
// grows, 10 + 250 by 20 + 150 gives 260 by 170.
TEST_F(FormTest, AutoSizeFitsTheClientAreaAroundTheChildren) {
  form->SetAutoSize(true);
  EXPECT_EQ(ClientRectOf(form->Handle()), (TRect{0, 0, 110, 70}));
  panel->SetBounds(10, 20, 250, 150);
  form->AdjustSize();
  EXPECT_EQ(ClientRectOf(form->Handle()), (TRect{0, 0, 260, 170}));
  EXPECT_EQ(form->BoundsRect(), WindowRect(form->Handle()));
}

// 144 over 96 is 1.5: panel at 10,20 sized 100 by 50 becomes 15,30 sized 150 by 75, child at 4,6
// sized 30 by 20 becomes 6,9 sized 45 by 30, the client area 450 by 300, and font height -12
// becomes -18.
TEST_F(FormTest, ScalingReachesEveryChildWithTheRatio) {
  form->ScaleForPPI(144);
  EXPECT_EQ(form->CurrentPPI(), 144);
  EXPECT_EQ(panel->scaleCalls, (std::vector<TTestPanel::Scale>{{144, 96, true}}));
  EXPECT_EQ(child->scaleCalls, (std::vector<TTestPanel::Scale>{{144, 96, true}}));
  EXPECT_EQ(panel->BoundsRect(), (TRect{15, 30, 165, 105}));
  EXPECT_EQ(child->BoundsRect(), (TRect{6, 9, 51, 39}));
  EXPECT_EQ(ClientRectOf(form->Handle()), (TRect{0, 0, 450, 300}));
  // The form's font is scaled; children that keep ParentFont take it.
  EXPECT_EQ(form->Font().Height(), -18);
  EXPECT_EQ(panel->Font().Height(), -18);
  EXPECT_EQ(child->Font().Height(), -18);
  // The windows are where the controls say.
  RECT r;
  GetWindowRect(child->Handle(), &r);
  // Maps the child's screen rectangle into panel's client coordinates, where the child's
  // BoundsRect is measured.
  MapWindowPoints(nullptr, panel->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(TRect(r), child->BoundsRect());
}

TEST_F(FormTest, DpiChangeScalesAndAppliesTheSuggestedRectangle) {
  RECT suggested{40, 50, 40 + 480, 50 + 350};
  // Both halves of wParam carry the new DPI and lParam points to the suggested window rectangle,
  // which the window takes exactly while its children scale as with ScaleForPPI.
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(WindowRect(form->Handle()), TRect(suggested));
  EXPECT_EQ(form->BoundsRect(), TRect(suggested));
  EXPECT_EQ(panel->BoundsRect(), (TRect{15, 30, 165, 105}));
  EXPECT_EQ(form->Font().Height(), -18);

  // Back to 96 DPI: the same sizes as before.
  RECT back{40, 50, 40 + 320, 50 + 240};
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(WindowRect(form->Handle()), TRect(back));
  // These sizes survive the round trip because every value times 1.5 is whole, so scaling by 96
  // over 144 gives the originals back.
  EXPECT_EQ(panel->BoundsRect(), (TRect{10, 20, 110, 70}));
  EXPECT_EQ(child->BoundsRect(), (TRect{4, 6, 34, 26}));
  EXPECT_EQ(form->Font().Height(), -12);
}

TEST_F(FormTest, AnAutoSizedFormTakesThePositionOfTheSuggestedRectangleAndFitsItsContent) {
  form->SetAutoSize(true);
  RECT suggested{40, 50, 40 + 600, 50 + 500};
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  const TRect window = WindowRect(form->Handle());
  EXPECT_EQ(window.left, 40);
  EXPECT_EQ(window.top, 50);
  // The 600 by 500 size is not used: the client area fits the scaled panel, whose right and bottom
  // are 165 and 105.
  EXPECT_EQ(ClientRectOf(form->Handle()), (TRect{0, 0, 165, 105}));
}

}  // namespace
}  // namespace formtest
