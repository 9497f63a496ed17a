// Sharing a group's items area among its children along the group's direction, and the
// update brackets that collect changes into one calculation.
#include "layout_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace layouttest {
namespace {

// A client-aligned root without margins, 100 x 200, whose children are control items of given
// sizes (their sufficient sizes are their original sizes).
class DistributionTest : public ::testing::Test {
 protected:
  DistributionTest() {
    UseCaptionFont(container.GetDefaultFont());
    // Zeroing the root's items area offsets makes every expected edge start at 0 rather than at
    // the look-and-feel's default margin.
    lookAndFeel.SetOffset(looRootItemsAreaOffsetHorz, 0);
    lookAndFeel.SetOffset(looRootItemsAreaOffsetVert, 0);
    container.SetLayoutLookAndFeel(&lookAndFeel);
    container.SetClientSize({100, 200});
    root = platform::Create<TkwLayoutGroup>(form);
    root->SetShowBorder(false);
    root->SetAlignHorz(ahClient);
    root->SetAlignVert(avClient);
    container.SetRoot(root);
  }
  // The look-and-feel is detached in the body because members are destroyed in reverse order of
  // declaration: lookAndFeel goes before container, which would otherwise still point at it.
  ~DistributionTest() override {
    platform::Free(form);
    container.SetLayoutLookAndFeel(nullptr);
  }

  // One child of a run: height is its size along the run's direction, and align is also used for
  // the horizontal run. maxHeight becomes the maximum width or height; the default 0 leaves the
  // child unclamped, as the 146-pixel client child in the cases shows.
  struct Child {
    int height;
    TkwLayoutAlignVert align;
    int maxHeight = 0;
  };
  // Vertical heights for a vertical root, widths for a horizontal one.
  std::vector<TRect> Distribute(TkwLayoutDirection direction, const std::vector<Child>& children) {
    // Inside the bracket, adding every child causes only one calculation, at EndUpdate.
    container.BeginUpdate();
    root->SetLayoutDirection(direction);
    std::vector<TkwLayoutItem*> items;
    for (const auto& c : children) {
      auto* item = platform::Create<TkwLayoutItem>(form);
      item->SetShowCaption(false);
      item->ControlOptions().SetShowBorder(false);
      // The cross size is fixed at 10 and the child's size goes along the direction, so both runs
      // share one table of cases.
      item->ControlOptions().SetOriginalWidth(direction == ldVertical ? 10 : c.height);
      item->ControlOptions().SetOriginalHeight(direction == ldVertical ? c.height : 10);
      if (direction == ldVertical) {
        item->SetAlignVert(c.align);
        item->SizeOptions().SetMaxHeight(c.maxHeight);
      } else {
        // The cast assumes each vertical alignment value names its horizontal counterpart (top as
        // left, bottom as right). The cases expect identical edges in both directions.
        item->SetAlignHorz(static_cast<TkwLayoutAlignHorz>(c.align));
        item->SizeOptions().SetMaxWidth(c.maxHeight);
      }
      item->SetParent(root);
      items.push_back(item);
    }
    container.EndUpdate();
    // Only the two edges along the direction are kept and the others are zeroed, so the caller
    // reads near and far the same way for either run.
    std::vector<TRect> result;
    for (auto* item : items) {
      TRect r = item->ViewInfo()->Bounds();
      result.push_back(direction == ldVertical ? TRect{0, r.top, 0, r.bottom} : TRect{r.left, 0, r.right, 0});
    }
    return result;
  }

  CountingContainer container;
  TkwLayoutStandardLookAndFeel lookAndFeel;
  platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
  TkwLayoutGroup* root;
};

// Worked numbers with the 7-pixel item gap: a client child between 10 and 30 gets 200 - 10 - 30 -
// 2 * 7 = 146, so 17 to 163. Far children pack from 200 up: 180 to 200, then 163 to 173. A centred
// 20 lies at (200 - 20) / 2 = 90; the next near child follows the first as if the centred one were
// absent.
TEST_F(DistributionTest, ChildrenShareTheItemsArea) {
  struct Case {
    const char* name;
    bool useIndent;
    std::vector<Child> children;
    std::vector<std::pair<int, int>> expected;  // near, far along the direction
  } cases[] = {
      {"near children keep their sizes", true,
       {{10, avTop}, {20, avTop}, {30, avTop}}, {{0, 10}, {17, 37}, {44, 74}}},
      {"a client child takes the rest", true,
       {{10, avTop}, {20, avClient}, {30, avTop}}, {{0, 10}, {17, 163}, {170, 200}}},
      {"client children share in proportion", false,
       {{10, avClient}, {20, avClient}, {0, avBottom}}, {{0, 67}, {67, 200}, {200, 200}}},
      {"a child clamped to its maximum leaves the rest to the others", false,
       {{10, avClient, 20}, {10, avClient}}, {{0, 20}, {20, 200}}},
      {"far children pack against the far edge in order", true,
       {{10, avBottom}, {20, avBottom}}, {{163, 173}, {180, 200}}},
      {"a centred child does not move its siblings", true,
       {{10, avTop}, {20, avCenter}, {30, avTop}}, {{0, 10}, {90, 110}, {17, 47}}},
  };
  for (TkwLayoutDirection direction : {ldVertical, ldHorizontal}) {
    for (const auto& c : cases) {
      std::vector<Child> children = c.children;
      // Along x the root is 100 wide: scale the expectations' area by halving the sizes would
      // change the rounding, so the horizontal run uses a 200-wide client.
      container.SetClientSize(direction == ldVertical ? TSize{100, 200} : TSize{200, 100});
      root->SetUseIndent(c.useIndent);
      std::vector<TRect> bounds = Distribute(direction, children);
      ASSERT_EQ(bounds.size(), c.expected.size());
      for (std::size_t i = 0; i < bounds.size(); ++i) {
        int nearEdge = direction == ldVertical ? bounds[i].top : bounds[i].left;
        int farEdge = direction == ldVertical ? bounds[i].bottom : bounds[i].right;
        EXPECT_EQ(std::make_pair(nearEdge, farEdge), c.expected[i])
            << c.name << ", child " << i << (direction == ldVertical ? ", vertical" : ", horizontal");
      }
      // Freeing runs from the last index down because each free removes the item from the root and
      // shifts the later ones. This empties the root for the next case.
      for (int i = root->Count() - 1; i >= 0; --i) platform::Free(root->GetItem(i));
    }
  }
}

TEST_F(DistributionTest, TwoClientChildrenRoundToAnExactSum) {
  container.SetClientSize({100, 100});
  root->SetUseIndent(false);
  // Without the indent, the two client children split the whole 100 with no gap between them.
  std::vector<TRect> bounds = Distribute(ldVertical, {{10, avClient}, {20, avClient}});
  EXPECT_EQ(bounds[0].bottom - bounds[0].top, 33);  // MulDiv(100, 10, 30)
  EXPECT_EQ(bounds[1].bottom - bounds[1].top, 67);  // MulDiv(100, 30, 30) - 33
}

TEST_F(DistributionTest, ClientRootGrowsWithTheHostButNotBelowItsMinimum) {
  Distribute(ldVertical, {{150, avTop}, {150, avTop}});
  // The children need 150 + 7 + 150 = 307, more than the host's 200, so the client root stays at
  // that minimum height while its width follows the host's 100.
  EXPECT_EQ(container.ViewInfo()->ContentBounds(), (TRect{0, 0, 100, 307}));
  root->SetAlignHorz(ahLeft);
  root->SetAlignVert(avTop);
  // Aligned left and top, the root takes its content's width, which is the children's original 10.
  EXPECT_EQ(container.ViewInfo()->ContentBounds(), (TRect{0, 0, 10, 307}));
  // A host smaller than the minimum in both directions; stretched across, the children may
  // shrink to their controls' minimum width of 20.
  root->SetAlignHorz(ahClient);
  root->SetAlignVert(avClient);
  container.SetClientSize({4, 50});
  EXPECT_EQ(container.ViewInfo()->ContentBounds(), (TRect{0, 0, 20, 307}));
}

TEST_F(DistributionTest, UpdateBracketsCalculateOnceAtTheOutermostEnd) {
  auto* item = platform::Create<TkwLayoutItem>(form);
  item->SetParent(root);
  const int before = container.Settled();

  container.BeginUpdate();
  container.BeginUpdate();
  item->SetAlignHorz(ahLeft);
  item->SetAlignVert(avBottom);
  item->SetCaption(L"Ten");
  item->SetShowCaption(false);
  item->Offsets().SetLeft(1);
  item->Offsets().SetTop(2);
  item->Padding().SetRight(3);
  item->SizeOptions().SetWidth(40);
  item->ControlOptions().SetOriginalWidth(30);
  item->ControlOptions().SetOriginalHeight(20);
  // Closing the inner bracket calculates nothing while the outer one is still open.
  container.EndUpdate();
  EXPECT_EQ(container.Settled(), before);
  container.EndUpdate();
  EXPECT_EQ(container.Settled(), before + 1);

  // A cancelled bracket calculates nothing itself; its changes wait for the next reader.
  container.BeginUpdate();
  item->SetAlignHorz(ahRight);
  // Calculations is read directly and stays unchanged after the cancel; Settled then makes the
  // pending calculation.
  container.CancelUpdate();
  EXPECT_EQ(container.Calculations, before + 1);
  EXPECT_EQ(container.Settled(), before + 2);

  item->SetAlignHorz(ahRight);  // unchanged: no calculation
  EXPECT_EQ(container.Settled(), before + 2);
  item->SetAlignHorz(ahCenter);
  EXPECT_EQ(container.Settled(), before + 3);
}

TEST_F(DistributionTest, HiddenGroupHasNoMarginAndTakesNoPartWhenEmpty) {
  auto* group = HiddenGroup(form, root, ldVertical);
  // An empty hidden group takes no part, so the root counts no visible item.
  EXPECT_EQ(root->VisibleCount(), 0);
  group->SetHidden(false);
  // Shown, the same group takes part even though it is empty.
  EXPECT_EQ(root->VisibleCount(), 1);
  group->SetHidden(true);
  auto* item = platform::Create<TkwLayoutItem>(form);
  item->SetShowCaption(false);
  item->ControlOptions().SetShowBorder(false);
  item->ControlOptions().SetOriginalHeight(10);
  item->SetParent(group);
  // Hidden but holding a child, the group takes part again.
  EXPECT_EQ(root->VisibleCount(), 1);
  // A hidden group has neither border nor margin, so its single child fills exactly the group's
  // rectangle.
  EXPECT_EQ(item->ViewInfo()->Bounds(), group->ViewInfo()->Bounds());
}

}  // namespace
}  // namespace layouttest
