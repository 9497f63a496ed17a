// What the layout control tells a screen reader about the window's tree: which items it lists in
// which order, the names it gives them from their captions, and the label it finds for a hosted
// control.
#include "layout/kwLayoutAccessibility.h"
#include "layout_window.h"

namespace layouttest {
namespace {

using LayoutAccessibilityTest = LayoutWindowTest;

std::vector<long> Roles(TkwLayoutControl& control) {
  std::vector<long> roles;
  for (const TkwLayoutAccessibleChild& child : LayoutAccessibleChildren(control)) roles.push_back(child.Role);
  return roles;
}

TEST_F(LayoutAccessibilityTest, TheLeavesInReadingOrderHostedControlsByTheirWindows) {
  const auto children = LayoutAccessibleChildren(*control_);
  ASSERT_EQ(children.size(), 6u);
  const long roles[] = {ROLE_SYSTEM_GRAPHIC,  ROLE_SYSTEM_STATICTEXT, ROLE_SYSTEM_STATICTEXT,
                        ROLE_SYSTEM_CLIENT,   ROLE_SYSTEM_SEPARATOR,  ROLE_SYSTEM_CLIENT};
  for (std::size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i].Role, roles[i]) << i;
  EXPECT_EQ(children[3].Window, bar_->Handle());
  EXPECT_EQ(children[5].Window, cancel_->Handle());
  EXPECT_EQ(children[1].ViewInfo, fileLine_->ViewInfo());

  progressLine_->SetVisible(false);
  const std::vector<long> without = {ROLE_SYSTEM_GRAPHIC, ROLE_SYSTEM_STATICTEXT, ROLE_SYSTEM_CLIENT,
                                     ROLE_SYSTEM_SEPARATOR, ROLE_SYSTEM_CLIENT};
  EXPECT_EQ(Roles(*control_), without) << "a hidden item is not read";
}

// Names are the captions as drawn: accelerator marks go unless the caption shows them; the
// logo's caption names it although it is not shown; a separator is named only by a caption it
// shows.
TEST_F(LayoutAccessibilityTest, NamesAreTheCaptionsAsDrawn) {
  struct Case {
    TkwCustomLayoutItem* item;
    const wchar_t* caption;
    bool showAccelChar;
    bool showCaption;
    std::size_t child;
    const wchar_t* name;
  } cases[] = {
      {fileLine_, L"E&xtracting a && b.txt", true, true, 1, L"Extracting a & b.txt"},
      {fileLine_, L"E&xtracting a && b.txt", false, true, 1, L"E&xtracting a && b.txt"},
      {logo_, L"Product logo", true, false, 0, L"Product logo"},
      {separator_, L"Options", true, false, 4, L""},
      {separator_, L"&Options", true, true, 4, L"Options"},
  };
  for (const Case& c : cases) {
    c.item->SetCaption(c.caption);
    c.item->CaptionOptions().SetShowAccelChar(c.showAccelChar);
    c.item->SetShowCaption(c.showCaption);
    PumpMessages();
    const auto children = LayoutAccessibleChildren(*control_);
    ASSERT_GT(children.size(), c.child);
    EXPECT_EQ(children[c.child].Name, c.name) << std::string(c.caption, c.caption + wcslen(c.caption));
  }
}

TEST_F(LayoutAccessibilityTest, AHostedControlIsLabelledByItsOwnCaptionElseThePlainCaptionBeforeIt) {
  EXPECT_EQ(control_->AccessibleLabelOf(*bar_), L"Installation progress");
  EXPECT_EQ(control_->AccessibleLabelOf(*cancel_), L"") << "a separator comes before it";
  barItem_->SetCaption(L"&Copied so far");
  barItem_->SetShowCaption(true);
  EXPECT_EQ(control_->AccessibleLabelOf(*bar_), L"Copied so far");
  barItem_->SetShowCaption(false);
  progressLine_->SetVisible(false);
  EXPECT_EQ(control_->AccessibleLabelOf(*bar_), L"Extracting") << "the plain caption now before it";
}

HWND gWatched = nullptr;
int gReorders = 0;

void CALLBACK CountReorders(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (event == EVENT_OBJECT_REORDER && window == gWatched && object == OBJID_CLIENT && child == CHILDID_SELF)
    ++gReorders;
}

// A reader that keeps the list of items is told when an item comes or goes, so that it reads the
// list again.
TEST_F(LayoutAccessibilityTest, AReaderIsToldWhenItemsComeOrGo) {
  PumpMessages();
  gWatched = control_->Handle();
  gReorders = 0;
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_REORDER, nullptr, &CountReorders,
                                             GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  progressLine_->SetVisible(false);
  PumpMessages();
  const int afterHiding = gReorders;
  progressLine_->SetVisible(true);
  PumpMessages();
  UnhookWinEvent(hook);
  EXPECT_GE(afterHiding, 1) << "an item went";
  EXPECT_GT(gReorders, afterHiding) << "an item came";
}

}  // namespace
}  // namespace layouttest
