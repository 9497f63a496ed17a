// The platform's windowed controls: what their properties do to the real windows, and colours
// and fonts that follow the parent.
#include "platform/Controls.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::TWinControl;

// Records the notifications it receives (not the invalidation requests that follow some).
class CountingControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  // The component messages WndProc saw, from the 256 values starting at CM_BASE, in arrival order;
  // tests clear it before the step they check.
  std::vector<UINT> notifications;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // CM_INVALIDATE is left out, so a change that also asks for a repaint still records a single
    // entry; every message then goes on to the base WndProc unchanged.
    if (message >= platform::CM_BASE && message < platform::CM_BASE + 0x100 && message != platform::CM_INVALIDATE)
      notifications.push_back(message);
    return TWinControl::WndProc(message, wParam, lParam);
  }
};

// Each test gets a shown form with a 200x100 client area, a parent control hosted directly in the
// form's window, and a 50x30 child at (10,20) inside the parent.
class WindowedControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<platform::TForm>();
    form_->SetClientSize(200, 100);
    form_->Show();
    parent_ = platform::Create<CountingControl>(nullptr);
    parent_->SetBounds(0, 0, 200, 100);
    // The parent has no owner control, so its window is placed in the form's through
    // SetParentWindow rather than SetParent.
    parent_->SetParentWindow(form_->Handle());
    child_ = platform::Create<CountingControl>(parent_);
    child_->SetBounds(10, 20, 50, 30);
    // The bounds are set before SetParent, and the first test checks that the window made then
    // sits at them.
    child_->SetParent(parent_);
  }
  // Only parent_ is freed here; controls the tests create with parent_ or its children as owner
  // are not freed one by one.
  void TearDown() override { platform::Free(parent_); }

  std::unique_ptr<platform::TForm> form_;
  CountingControl* parent_ = nullptr;
  CountingControl* child_ = nullptr;
};

TEST_F(WindowedControlTest, TheWindowFollowsTheControlsProperties) {
  HWND window = child_->Handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), parent_->Handle());
  RECT r;
  GetWindowRect(window, &r);
  // GetWindowRect gives screen coordinates, and mapping both corners into the parent's client area
  // makes them comparable with SetBounds: right is 10+50=60 and bottom 20+30=50.
  MapWindowPoints(nullptr, parent_->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r, platform::Rect(10, 20, 60, 50));
  EXPECT_EQ(child_->ClientRect(), platform::Rect(0, 0, 50, 30));

  // Each case pairs a property setter with a check on the real window and the single notification
  // the change must produce.
  struct Case {
    const char* name;
    void (*change)(TWinControl&);
    bool (*shown)(HWND);
    UINT notification;
  };
  const Case cases[] = {
      {"hidden", [](TWinControl& c) { c.SetVisible(false); }, [](HWND w) { return !IsWindowVisible(w); },
       platform::CM_VISIBLECHANGED},
      {"disabled", [](TWinControl& c) { c.SetEnabled(false); }, [](HWND w) { return !IsWindowEnabled(w); },
       platform::CM_ENABLEDCHANGED},
      {"text", [](TWinControl& c) { c.SetText(L"Cancel"); },
       [](HWND w) {
         wchar_t text[16] = {};
         GetWindowTextW(w, text, 16);
         return std::wstring(text) == L"Cancel";
       },
       platform::CM_TEXTCHANGED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    child_->notifications.clear();
    c.change(*child_);
    // Applied twice while exactly one notification is expected, so setting the same value again
    // must send nothing.
    c.change(*child_);
    EXPECT_TRUE(c.shown(window));
    EXPECT_EQ(child_->notifications, std::vector<UINT>{c.notification});
  }
}

TEST_F(WindowedControlTest, ColourAndFontFollowTheParentUntilTheControlSetsItsOwn) {
  child_->SetParentColor(true);
  parent_->SetColor(platform::clRed);
  EXPECT_EQ(child_->Color(), platform::clRed);
  EXPECT_TRUE(child_->ParentColor());
  // Setting its own colour turns ParentColor off, so the parent's later lime does not reach the
  // child.
  child_->SetColor(platform::clBlue);
  EXPECT_FALSE(child_->ParentColor());
  parent_->SetColor(platform::clLime);
  EXPECT_EQ(child_->Color(), platform::clBlue);

  // The child's font is expected to follow here without SetParentFont having been called.
  parent_->Font().SetName(L"Courier New");
  EXPECT_EQ(child_->Font().Name(), L"Courier New");
  // A change through the child's own Font object, here its height, turns ParentFont off, so the
  // later Tahoma stays on the parent.
  child_->Font().SetHeight(-30);
  EXPECT_FALSE(child_->ParentFont());
  parent_->Font().SetName(L"Tahoma");
  EXPECT_EQ(child_->Font().Name(), L"Courier New");
  // Turning ParentFont back on takes the parent's whole font at once, including the height that
  // replaces the child's -30.
  child_->SetParentFont(true);
  EXPECT_EQ(child_->Font().Name(), L"Tahoma");
  EXPECT_EQ(child_->Font().Height(), parent_->Font().Height());
}

TEST_F(WindowedControlTest, AWindowIsMadeOnlyWhenAParentWindowExists) {
  auto* orphan = platform::Create<CountingControl>(nullptr);
  // With neither owner nor parent, asking for Handle returns null instead of making a window.
  EXPECT_EQ(orphan->Handle(), nullptr);
  auto* grandchild = platform::Create<CountingControl>(orphan);
  grandchild->SetParent(orphan);
  // Its parent is a control without a window, so it gets none either.
  EXPECT_FALSE(grandchild->HandleAllocated());
  // Once orphan has a parent with a window, both orphan and its child get windows, the
  // grandchild's placed under orphan's.
  orphan->SetParent(parent_);
  EXPECT_TRUE(orphan->HandleAllocated());
  EXPECT_TRUE(grandchild->HandleAllocated());
  EXPECT_EQ(GetParent(grandchild->Handle()), orphan->Handle());
  platform::Free(orphan);
  // Freeing orphan removes it from parent_'s controls, leaving child_ as the only one.
  EXPECT_EQ(parent_->ControlCount(), 1);
}

// The auto-size protocol: a windowed control fits around its visible children (plus its own
// non-client part) when AutoSize is on; turning it on adjusts at once, and AdjustSize follows the
// children afterwards.
TEST_F(WindowedControlTest, AnAutoSizedControlFitsAroundItsVisibleChildren) {
  auto* bordered = platform::Create<CountingControl>(parent_);
  bordered->SetBounds(5, 5, 100, 80);
  bordered->SetParent(parent_);
  // The border is added straight through the window style, and SWP_FRAMECHANGED makes the system
  // recompute the non-client area; frame is the width it takes, 100 minus the client width, and
  // the test expects the same in height.
  SetWindowLongPtrW(bordered->Handle(), GWL_STYLE, GetWindowLongPtrW(bordered->Handle(), GWL_STYLE) | WS_BORDER);
  SetWindowPos(bordered->Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  const int frame = 100 - bordered->ClientRect().right;
  ASSERT_GT(frame, 0);

  int width = 1, height = 1;
  // With no children, CanAutoSize is expected to refuse.
  EXPECT_FALSE(bordered->CanAutoSize(width, height));
  bordered->SetAutoSize(true);
  EXPECT_EQ(bordered->BoundsRect(), platform::Rect(5, 5, 105, 85)) << "no children: unchanged";

  auto* a = platform::Create<CountingControl>(bordered);
  a->SetBounds(10, 20, 50, 30);
  a->SetParent(bordered);
  auto* hidden = platform::Create<CountingControl>(bordered);
  hidden->SetBounds(0, 0, 500, 500);
  hidden->SetVisible(false);
  hidden->SetParent(bordered);
  bordered->AdjustSize();
  // The visible child reaches 10+50=60 across and 20+30=50 down, and the hidden 500x500 one is
  // left out: with a frame of 2 the bounds become 5,5 to 67,57.
  EXPECT_EQ(bordered->BoundsRect(), platform::Rect(5, 5, 5 + 60 + frame, 5 + 50 + frame));

  // Moved while AutoSize is off, the child now reaches 10+150=160 across and 20+10=30 down.
  a->SetBounds(10, 20, 150, 10);
  bordered->SetAutoSize(false);
  bordered->AdjustSize();
  EXPECT_EQ(bordered->Width(), 60 + frame) << "off: AdjustSize does nothing";
  // Turning AutoSize on refits at once without AdjustSize, and the new width reaches the real
  // window, not only BoundsRect.
  bordered->SetAutoSize(true);
  EXPECT_EQ(bordered->BoundsRect(), platform::Rect(5, 5, 5 + 160 + frame, 5 + 30 + frame));
  RECT r;
  GetWindowRect(bordered->Handle(), &r);
  EXPECT_EQ(r.right - r.left, 160 + frame);
}

// Windows moved by others (here straight through the system) carry the control's bounds along;
// the tab order is the windows' z-order, which the dialog keys follow.
TEST_F(WindowedControlTest, BoundsFollowTheWindowAndTheTabOrderItsZOrder) {
  SetWindowPos(child_->Handle(), nullptr, 30, 40, 70, 20, SWP_NOZORDER | SWP_NOACTIVATE);
  // SetWindowPos bypasses SetBounds, yet BoundsRect is expected to read 30,40 to 30+70=100,
  // 40+20=60.
  EXPECT_EQ(child_->BoundsRect(), platform::Rect(30, 40, 100, 60));

  auto* second = platform::Create<CountingControl>(parent_);
  second->SetParent(parent_);
  auto* third = platform::Create<CountingControl>(parent_);
  third->SetParent(parent_);
  // With child_ already at 0, new children take the next tab orders: second 1, third 2.
  EXPECT_EQ(third->TabOrder(), 2);
  third->SetTabOrder(0);
  EXPECT_EQ(third->TabOrder(), 0);
  EXPECT_EQ(child_->TabOrder(), 1);
  EXPECT_EQ(second->TabOrder(), 2);
  // GW_CHILD gives the top of the parent's z-order and GW_HWNDNEXT walks down from it, so the
  // windows must run third, child_, second, matching the tab orders.
  EXPECT_EQ(GetWindow(parent_->Handle(), GW_CHILD), third->Handle());
  EXPECT_EQ(GetWindow(third->Handle(), GW_HWNDNEXT), child_->Handle());
  EXPECT_EQ(GetWindow(child_->Handle(), GW_HWNDNEXT), second->Handle());
}

}  // namespace
