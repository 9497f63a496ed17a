// Groups that show their border: the frame, the caption on it and the border offset enter the
// group's sizes and the rectangles of its children, in both directions and nested.
#include "layout_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace layouttest {
namespace {

// Expected numbers follow from the caption font (text height 15, average width 7) by hand:
//   frame 2 on every side;
//   border on the caption's side: frame / 2 + VDLU(4) + group border offset
//     = 1 + MulDiv(4, 15, 8) + (MulDiv(7, 7, 4) + MulDiv(7, 15, 8)) div 2 = 1 + 8 + (12 + 13) div 2 = 21;
//   border on the other sides of a captioned group: frame + group border offset = 2 + 12 = 14;
//   border of a group without a shown caption: the frame alone, 2;
//   items area offset of a non-root group 0 DLU = 0; item gap (MulDiv(4, 7, 4) + MulDiv(4, 15, 8)) div 2 = 7;
//   caption offset from the frame's corners HDLU(7) - 2 = 12 - 2 = 10; 2 pixels free before and
//   after the caption text; a caption line is 15 + 1 = 16 high.
// The root is hidden (no border) with its 12-pixel margins, so the group starts at 12, 12.
class BorderedGroupTest : public ::testing::Test {
 protected:
  BorderedGroupTest() {
    UseCaptionFont(container.GetDefaultFont());
    root = platform::Create<TkwLayoutGroup>(form);
    container.SetRoot(root);
    root->SetAlignHorz(ahLeft);
    root->SetAlignVert(avTop);
    root->SetHidden(true);
  }
  ~BorderedGroupTest() override { platform::Free(form); }

  TkwLayoutGroup* Group(TkwCustomLayoutGroup* parent, TkwLayoutDirection direction, const wchar_t* caption) {
    auto* group = platform::Create<TkwLayoutGroup>(form);
    group->SetLayoutDirection(direction);
    group->SetCaption(caption);
    group->SetParent(parent);
    return group;
  }
  TkwLayoutItem* Control(TkwCustomLayoutGroup* parent, int width, int height) {
    auto* item = platform::Create<TkwLayoutItem>(form);
    item->SetShowCaption(false);
    item->ControlOptions().SetShowBorder(false);
    item->ControlOptions().SetOriginalWidth(width);
    item->ControlOptions().SetOriginalHeight(height);
    item->SetParent(parent);
    return item;
  }
  static TSize SizeOf(const TRect& r) { return {r.right - r.left, r.bottom - r.top}; }
  static TRect BoundsOf(TkwCustomLayoutItem* item) { return item->ViewInfo()->Bounds(); }

  // The width of a text in the caption font, as the platform measures it.
  int TextWidth(const wchar_t* text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, container.GetDefaultFont().Handle());
    SIZE size{};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
  }

  CountingContainer container;
  platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
  TkwLayoutGroup* root;
};

TEST_F(BorderedGroupTest, BordersCaptionsAndDirectionsEnterTheSizes) {
  struct Case {
    const char* name;
    TkwLayoutDirection direction;
    const wchar_t* caption;
    std::function<void(TkwLayoutGroup&)> change;
    TSize size;
    TRect firstChild;  // from the group's top left corner
  } cases[] = {
      // 14 + 100 + 14 by 21 + 50 + 14.
      {"vertical, caption", ldVertical, L"Files", nullptr, {128, 85}, {14, 21, 114, 71}},
      {"vertical, caption hidden", ldVertical, L"Files", [](TkwLayoutGroup& g) { g.SetShowCaption(false); },
       {104, 54}, {2, 2, 102, 52}},
      {"vertical, empty caption", ldVertical, L"", nullptr, {104, 54}, {2, 2, 102, 52}},
      // Items 100 + 7 + 60 wide, 50 high.
      {"horizontal, caption", ldHorizontal, L"Files", nullptr, {195, 85}, {14, 21, 114, 71}},
      {"horizontal, caption hidden", ldHorizontal, L"Files", [](TkwLayoutGroup& g) { g.SetShowCaption(false); },
       {171, 54}, {2, 2, 102, 52}},
      {"caption at the bottom", ldVertical, L"Files",
       [](TkwLayoutGroup& g) { g.CaptionOptions().SetLayout(clBottom); }, {128, 85}, {14, 14, 114, 64}},
      {"caption at the left", ldVertical, L"Files", [](TkwLayoutGroup& g) { g.CaptionOptions().SetLayout(clLeft); },
       {135, 78}, {21, 14, 121, 64}},
      {"no border", ldVertical, L"Files", [](TkwLayoutGroup& g) { g.SetShowBorder(false); }, {100, 50},
       {0, 0, 100, 50}},
      {"hidden", ldVertical, L"Files", [](TkwLayoutGroup& g) { g.SetHidden(true); }, {100, 50}, {0, 0, 100, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    container.BeginUpdate();
    TkwLayoutGroup* group = Group(root, c.direction, c.caption);
    TkwLayoutItem* first = Control(group, 100, 50);
    Control(group, 60, 30);
    if (c.change) c.change(*group);
    container.EndUpdate();
    if (c.direction == ldVertical) {
      // The second child lies below the first, the item gap apart.
      EXPECT_EQ(BoundsOf(first).bottom + 7, BoundsOf(group->GetItem(1)).top);
    }
    const TSize size = c.direction == ldVertical ? TSize{c.size.cx, c.size.cy + 7 + 30} : c.size;
    EXPECT_EQ(SizeOf(BoundsOf(group)), size);
    EXPECT_EQ(BoundsOf(group).left, 12);
    EXPECT_EQ(BoundsOf(first), (graphics::RectOffset(c.firstChild, 12, 12)));
    platform::Free(group);
  }
}

// Each level adds its border: inner 128 x 85 as above, outer 14 + 128 + 14 by 21 + 85 + 14.
TEST_F(BorderedGroupTest, NestedGroupsAddTheirBorders) {
  container.BeginUpdate();
  TkwLayoutGroup* outer = Group(root, ldHorizontal, L"Outer");
  TkwLayoutGroup* inner = Group(outer, ldVertical, L"Inner");
  TkwLayoutItem* item = Control(inner, 100, 50);
  container.EndUpdate();
  EXPECT_EQ(BoundsOf(outer), (TRect{12, 12, 168, 132}));
  EXPECT_EQ(BoundsOf(inner), (TRect{26, 33, 154, 118}));
  EXPECT_EQ(BoundsOf(item), (TRect{40, 54, 140, 104}));
  EXPECT_EQ(container.ViewInfo()->ContentBounds(), (TRect{0, 0, 180, 144}));
}

// The frame's top runs through the middle of the caption line: VDLU(4) - frame / 2 = 7 below the
// group's top. The caption keeps 10 pixels from the frame's corner, its text 2 more.
TEST_F(BorderedGroupTest, FrameAndCaptionRectangles) {
  container.BeginUpdate();
  TkwLayoutGroup* group = Group(root, ldVertical, L"Files");
  Control(group, 100, 50);
  container.EndUpdate();
  auto& viewInfo = static_cast<TkwLayoutGroupViewInfo&>(*group->ViewInfo());
  const int text = TextWidth(L"Files");
  EXPECT_EQ(viewInfo.FrameBounds(), (TRect{12, 19, 140, 97}));
  EXPECT_EQ(viewInfo.ClientAreaBounds(), (TRect{26, 33, 126, 83}));
  EXPECT_EQ(viewInfo.CaptionViewInfo()->Bounds(), (TRect{22, 12, 22 + 2 + text + 1 + 2, 28}));
  EXPECT_EQ(viewInfo.CaptionViewInfo()->TextAreaBounds(), (TRect{24, 12, 24 + text, 27}));

  // Nothing of it without the border.
  group->SetShowBorder(false);
  EXPECT_EQ(static_cast<TkwLayoutGroupViewInfo&>(*group->ViewInfo()).FrameBounds(), TRect{});
  EXPECT_EQ(group->ViewInfo()->CaptionViewInfo()->Bounds(), TRect{});
}

// A caption longer than the content makes the group as wide as the caption with its offsets:
// 10 + 2 + text + 1 + 2 + 10.
TEST_F(BorderedGroupTest, ACaptionWiderThanTheContentWidensTheGroup) {
  const wchar_t* caption = L"A caption much wider than what the group holds";
  container.BeginUpdate();
  TkwLayoutGroup* group = Group(root, ldVertical, caption);
  TkwLayoutItem* item = Control(group, 20, 20);
  container.EndUpdate();
  const int width = 10 + 2 + TextWidth(caption) + 1 + 2 + 10;
  ASSERT_GT(width, 14 + 20 + 14);
  EXPECT_EQ(SizeOf(BoundsOf(group)), (TSize{width, 21 + 20 + 14}));
  EXPECT_EQ(BoundsOf(item), (TRect{26, 33, 12 + width - 14, 53}));
}

}  // namespace
}  // namespace layouttest
