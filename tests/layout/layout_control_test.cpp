// The layout control hosting the progress window's tree in real windows: where the hosted
// windows end up, the auto-size of the control and of its auto-sized parent, hosted controls that
// are resized from code or force their own height, the first calculation, the frozen picture of
// an update bracket, and scaling.
#include "layout_window.h"

#include <cstdlib>

namespace layouttest {
namespace {

using LayoutControlTest = LayoutWindowTest;

TEST_F(LayoutControlTest, TheWindowsTreePlacesTheControlsAndSizesControlAndParent) {
  EXPECT_EQ(WindowRectInParent(*bar_), (TRect{12, 158, 314, 181}));
  EXPECT_EQ(WindowRectInParent(*cancel_), (TRect{214, 201, 314, 226}));
  EXPECT_EQ(ClientSizeOf(*control_), (TSize{326, 238}));
  EXPECT_EQ(WindowRectInParent(*control_), (TRect{0, 0, 326, 238}));
  EXPECT_EQ(ClientSizeOf(*host_), (TSize{326, 238}));
  EXPECT_EQ(control_->PostedLayouts, 0) << "both controls take the sizes they are given";
}

// The caption neither wraps nor shortens: the text column, the control and its parent widen, and
// shrink back with the caption.
TEST_F(LayoutControlTest, ACaptionWiderThanTheLogoWidensControlAndParentAndShrinksBack) {
  fileLine_->SetCaption(L"Extracting a_file_name_that_is_much_wider_than_the_logo_of_the_window.cab");
  const int right = fileLine_->ViewInfo()->CaptionViewInfo()->Bounds().right;
  ASSERT_GT(right, 314);
  EXPECT_EQ(ClientSizeOf(*control_), (TSize{right + 12, 238}));
  EXPECT_EQ(ClientSizeOf(*host_), (TSize{right + 12, 238}));
  EXPECT_EQ(WindowRectInParent(*bar_), (TRect{12, 158, right, 181}));
  EXPECT_EQ(WindowRectInParent(*cancel_), (TRect{right - 100, 201, right, 226}));

  // Nobody reads the layout here: the window follows once the control's posted request arrives.
  fileLine_->SetCaption(L"Extracting");
  PumpMessages();
  EXPECT_EQ(ClientSizeOf(*control_), (TSize{326, 238}));
  EXPECT_EQ(ClientSizeOf(*host_), (TSize{326, 238}));
  EXPECT_EQ(WindowRectInParent(*cancel_), (TRect{214, 201, 314, 226}));
}

// The new size becomes the item's original size: the button keeps it, right-aligned in its row,
// and the row grows with it.
TEST_F(LayoutControlTest, AHostedControlResizedFromCodeKeepsItsNewSize) {
  cancel_->SetBounds(cancel_->Left(), cancel_->Top(), 150, 40);
  PumpMessages();
  EXPECT_EQ(cancelItem_->ControlOptions().OriginalWidth(), 150);
  EXPECT_EQ(cancelItem_->ControlOptions().OriginalHeight(), 40);
  EXPECT_EQ(WindowRectInParent(*cancel_), (TRect{164, 201, 314, 241}));
  EXPECT_EQ(ClientSizeOf(*control_), (TSize{326, 253}));
  EXPECT_EQ(ClientSizeOf(*host_), (TSize{326, 253}));
}

// Where the item and its control area are stretched, the stored original size stays when the
// control is moved from code: its width there is the layout's doing, not its own.
TEST_F(LayoutControlTest, AHostedControlMovedFromCodeKeepsItsStoredStretchedWidth) {
  bar_->SetBounds(bar_->Left() + 5, bar_->Top(), bar_->Width(), bar_->Height());
  PumpMessages();
  EXPECT_EQ(barItem_->ControlOptions().OriginalWidth(), 121);
  EXPECT_EQ(barItem_->ControlOptions().OriginalHeight(), 23);
  EXPECT_EQ(WindowRectInParent(*bar_), (TRect{12, 158, 314, 181}));
}

// A root stretched across leaves the width to the control, even below what the content needs;
// the auto-size follows the content's height only.
TEST_F(LayoutControlTest, AClientAlignedRootLeavesTheWidthToTheControl) {
  root_->SetAlignHorz(ahClient);
  control_->SetBounds(0, 0, 100, 100);
  PumpMessages();
  EXPECT_EQ(ClientSizeOf(*control_), (TSize{100, 238}));
}

// Anchored to both sides in a direction, the control keeps its size in it; the other direction
// still follows the content.
TEST_F(LayoutControlTest, AnAutoSizedControlAnchoredToBothSidesKeepsThatSize) {
  const struct {
    platform::TAnchors anchors;
    TSize bounds, client;
  } cases[] = {
      {platform::akLeft | platform::akTop | platform::akRight, {400, 100}, {400, 238}},
      {platform::akLeft | platform::akTop | platform::akBottom, {100, 300}, {326, 300}},
      {platform::akLeft | platform::akTop, {400, 300}, {326, 238}},
  };
  for (const auto& c : cases) {
    control_->SetAnchors(c.anchors);
    control_->SetBounds(0, 0, c.bounds.cx, c.bounds.cy);
    PumpMessages();
    EXPECT_EQ(ClientSizeOf(*control_), c.client) << c.bounds.cx << " x " << c.bounds.cy;
  }
}

// The hosted controls draw in the layout's style (their look-and-feels follow the control's,
// which follows the layout look-and-feel's), and their items follow their enabled state.
TEST_F(LayoutControlTest, HostedControlsFollowTheLayoutsLookAndFeelAndTheirItemsTheirEnabledState) {
  lookandfeel::TjmLookAndFeel& layout = control_->Container().GetLayoutLookAndFeel()->LookAndFeel();
  EXPECT_EQ(control_->LookAndFeel().MasterLookAndFeel(), &layout);
  EXPECT_EQ(cancel_->LookAndFeel().MasterLookAndFeel(), &control_->LookAndFeel());
  EXPECT_EQ(bar_->Style().LookAndFeel().MasterLookAndFeel(), &control_->LookAndFeel());
  EXPECT_EQ(cancel_->LookAndFeel().Kind(), lookandfeel::lfStandard);
  EXPECT_EQ(cancel_->LookAndFeel().NativeStyle(), lookandfeel::AreVisualStylesAvailable());

  TkwLayoutStandardLookAndFeel classic;
  classic.LookAndFeel().SetNativeStyle(false);
  control_->SetLayoutLookAndFeel(&classic);
  EXPECT_FALSE(cancel_->LookAndFeel().NativeStyle());
  EXPECT_FALSE(bar_->Style().LookAndFeel().NativeStyle());
  control_->SetLayoutLookAndFeel(nullptr);

  cancel_->SetEnabled(false);
  EXPECT_FALSE(cancelItem_->Enabled());
  cancel_->SetEnabled(true);
  EXPECT_TRUE(cancelItem_->Enabled());
}

// The captions are measured in the control's font: a larger font makes the lines taller and the
// control follows; the old font's metrics are not used again.
TEST_F(LayoutControlTest, CaptionsFollowTheControlsFont) {
  UseCaptionFont(control_->Font(), 2, 1);
  const TRect line = fileLine_->ViewInfo()->CaptionViewInfo()->Bounds();
  EXPECT_EQ(line.bottom - line.top, TkwLayoutTextMetrics::Instance().Get(control_->Font()).tmHeight + 1);
  EXPECT_GT(line.bottom - line.top, 16);
  EXPECT_GT(ClientSizeOf(*control_).cy, 238 + 2 * 16);
  EXPECT_EQ(ClientSizeOf(*host_), ClientSizeOf(*control_));

  UseCaptionFont(control_->Font());
  EXPECT_EQ(ClientSizeOf(*control_), (TSize{326, 238}));
  EXPECT_EQ(WindowRectInParent(*cancel_), (TRect{214, 201, 314, 226}));
}

// A window that insists on its own height, whatever it is given.
class FixedHeightControl : public platform::TWinControl {
 public:
  using platform::TWinControl::TWinControl;
  static constexpr int kHeight = 30;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_WINDOWPOSCHANGING) {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!(pos->flags & SWP_NOSIZE)) pos->cy = kHeight;
    }
    return platform::TWinControl::WndProc(message, wParam, lParam);
  }
};

TEST_F(LayoutControlTest, AControlThatForcesItsHeightEndsWithItAfterOnePostedLayout) {
  auto* fixed = platform::Create<FixedHeightControl>(owner_);
  fixed->SetBounds(0, 0, 100, 25);
  cancelItem_->SetControl(fixed);
  PumpMessages();
  EXPECT_EQ(control_->PostedLayouts, 1);
  EXPECT_EQ(cancelItem_->ControlOptions().OriginalHeight(), FixedHeightControl::kHeight);
  EXPECT_EQ(WindowRectInParent(*fixed), (TRect{214, 201, 314, 201 + FixedHeightControl::kHeight}));
  EXPECT_EQ(ClientSizeOf(*control_), (TSize{326, 238 + FixedHeightControl::kHeight - 25}));
}

// A control without a window whose placing fails for as long as it is armed.
class FailingControl : public platform::TControl {
 public:
  using platform::TControl::TControl;
  bool Armed = false;
  void SetBounds(int left, int top, int width, int height) override {
    if (Armed) throw platform::Exception(L"cannot be placed");
    platform::TControl::SetBounds(left, top, width, height);
  }
};

// A hosted control that fails every time it is placed: a change is reported at most twice (by
// the calculation it requests and by the paint), the control still paints (its window is left
// valid), and once the failure ends the layout is whole again.
TEST_F(LayoutControlTest, AControlThatFailsToBePlacedIsReportedAndTheWindowStillPaints) {
  auto* failing = platform::Create<FailingControl>(owner_);
  failing->SetBounds(0, 0, 100, 25);
  failing->SetParent(control_);
  cancelItem_->SetControl(failing);
  PumpMessages();
  int reports = 0;
  platform::Application.OnException = [&](const platform::Exception& error) {
    EXPECT_EQ(error.Message(), L"cannot be placed");
    ++reports;
  };
  failing->Armed = true;
  fileLine_->SetCaption(L"Extracting a much longer name than before.txt");
  MSG msg;
  int dispatched = 0;
  for (; dispatched < 500 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++dispatched) DispatchMessageW(&msg);
  platform::Application.OnException = nullptr;
  EXPECT_LT(dispatched, 500) << "the failure does not repeat by itself";
  EXPECT_GE(reports, 1);
  EXPECT_LE(reports, 2);
  EXPECT_FALSE(GetUpdateRect(control_->Handle(), nullptr, FALSE)) << "the window was painted";

  failing->Armed = false;
  fileLine_->SetCaption(L"Extracting");
  PumpMessages();
  EXPECT_EQ(failing->BoundsRect(), (TRect{214, 201, 314, 226}));
  EXPECT_EQ(WindowRectInParent(*bar_), (TRect{12, 158, 314, 181}));
}

// While the form is still being read nothing is calculated, though the control has its window
// and its size; the first message once the form exists calculates.
TEST_F(LayoutControlTest, NothingIsCalculatedBeforeTheFormIsCreatedAndTheControlSized) {
  platform::Free(owner_);
  Build(*host_);
  for (int i = 0; i < owner_->ComponentCount(); ++i) owner_->Components(i)->Loaded();
  ASSERT_TRUE(control_->HandleAllocated());
  control_->Invalidate();
  control_->Update();
  PumpMessages();
  EXPECT_EQ(control_->Container().ViewInfo(), nullptr) << "the form is still loading";
  EXPECT_TRUE(control_->IsUpdateLocked());

  owner_->Loaded();
  control_->Invalidate();
  control_->Update();
  ASSERT_NE(control_->Container().ViewInfo(), nullptr);
  EXPECT_TRUE(control_->Container().ViewInfo()->IsValid());
  EXPECT_FALSE(control_->IsUpdateLocked());
  EXPECT_EQ(ClientSizeOf(*control_), (TSize{326, 238}));
}

// Shown for the first time, a form lets its controls settle before its window appears: the
// layout's first calculation, and the size it gives the auto-sized form, come before the window
// is centred and shown, not after, when the user would see it change its size.
TEST_F(LayoutControlTest, AFormShownForTheFirstTimeAppearsAtItsFinalSizeAndCentred) {
  class ShownForm : public platform::TForm {
   public:
    TSize clientWhenShown{};

   protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_SHOWWINDOW && wParam) clientWhenShown = ClientSizeOf(*this);
      return platform::TForm::WndProc(message, wParam, lParam);
    }
  };
  platform::Free(owner_);
  ShownForm form;
  form.SetPosition(platform::TPosition::poScreenCenter);
  form.SetAutoSize(true);
  form.SetClientSize(100, 100);
  form.Handle();
  Build(form);
  for (int i = 0; i < owner_->ComponentCount(); ++i) owner_->Components(i)->Loaded();
  owner_->Loaded();
  ASSERT_EQ(control_->Container().ViewInfo(), nullptr) << "no message has reached the control yet";

  form.Show();
  EXPECT_EQ(form.clientWhenShown, (TSize{326, 238}));
  RECT window, work;
  GetWindowRect(form.Handle(), &window);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(window.left, work.left + (platform::RectWidth(work) - platform::RectWidth(window)) / 2);
  EXPECT_EQ(window.top, work.top + (platform::RectHeight(work) - platform::RectHeight(window)) / 2);
  platform::Free(owner_);
  owner_ = nullptr;
}

// The picture taken at BeginUpdate stays on the screen until EndUpdate, even when the control
// repaints; then the changed layout shows.
TEST_F(LayoutControlTest, AnUpdateBracketShowsTheFrozenPicture) {
  const auto before = Capture(*control_);
  control_->BeginUpdate();
  progressLine_->SetCaption(L"");
  logo_->SetVisible(false);
  control_->Invalidate();
  const auto frozen = Capture(*control_);
  EXPECT_EQ(frozen->Rgb(100, 50), kLogoColor);
  int differing = 0;
  for (int y = 0; y < 238; ++y)
    for (int x = 0; x < 326; ++x) differing += frozen->Rgb(x, y) != before->Rgb(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(control_->GetLockedStateImage()->Width(), 326);

  control_->EndUpdate();
  EXPECT_EQ(control_->GetLockedStateImage(), nullptr);
  const auto after = Capture(*control_);
  EXPECT_NE(after->Rgb(100, 50), kLogoColor);
  EXPECT_LT(ClientSizeOf(*control_).cy, 238 - 93);
}

// Every rectangle grows by 3/2. Sizes given in pixels scale exactly, rounded as MulDiv rounds
// (93 -> 140, 23 -> 35, 25 -> 38, 6 -> 9). The spacing comes from the scaled font's whole-pixel
// metrics (text height 24 and average width 11 for 22.5 and 10.5), so every spacing above or
// left of a rectangle (margin, item gap, caption line) may be up to 2 pixels over 3/2: the
// positions are checked exactly against the dialog-unit rule, and against 3/2 with 2 pixels per
// spacing before them.
TEST_F(LayoutControlTest, ChangeScaleGivesEveryRectangleThreeHalves) {
  control_->ChangeScale(3, 2, true);
  PumpMessages();
  // Margin 20, item gap 11 and caption lines 25 by the dialog-unit rule (progress_tree_test.cpp).
  const TEXTMETRICW metrics = TkwLayoutTextMetrics::Instance().Get(control_->Font());
  ASSERT_EQ(metrics.tmHeight, 24);
  ASSERT_EQ(metrics.tmAveCharWidth, 11);
  const int margin = 20, gap = 11, line = 25;
  const int right = margin + 453;
  struct Case {
    const char* name;
    TRect at96, actual;
    int height, spacingsBefore;
  };
  const Case cases[] = {
      {"logo", {12, 12, 314, 105}, BoundsOf(logo_), 140, 1},
      {"file line", {12, 112, 314, 128}, BoundsOf(fileLine_), line, 2},
      {"progress line", {12, 135, 314, 151}, BoundsOf(progressLine_), line, 4},
      {"progress bar", {12, 158, 314, 181}, WindowRectInParent(*bar_), 35, 6},
      {"separator", {12, 188, 314, 194}, BoundsOf(separator_), 9, 7},
      {"cancel", {214, 201, 314, 226}, WindowRectInParent(*cancel_), 38, 8},
  };
  int top = margin;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = c.at96.right == 314 && c.at96.left == 214 ? 150 : 453;
    EXPECT_EQ(c.actual, (TRect{right - width, top, right, top + c.height}));
    EXPECT_LE(std::abs(2 * c.actual.top - 3 * c.at96.top), 2 * 2 * c.spacingsBefore);
    EXPECT_LE(std::abs(2 * c.actual.left - 3 * c.at96.left), 2 * 2);
    top += c.height + gap;
  }
  const TSize content{right + margin, top - gap + margin};
  EXPECT_EQ(ClientSizeOf(*control_), content);
  EXPECT_LE(std::abs(2 * content.cx - 3 * 326), 2 * 2 * 2);
  EXPECT_LE(std::abs(2 * content.cy - 3 * 238), 2 * 2 * 9);
  EXPECT_EQ(ClientSizeOf(*host_), content);
}

}  // namespace
}  // namespace layouttest
