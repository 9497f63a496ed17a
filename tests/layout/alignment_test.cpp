// The rule that turns stored alignments into the ones the calculation uses, and where each
// resolved alignment places an item.
#include "layout_test_support.h"

#include <gtest/gtest.h>

namespace layouttest {
namespace {

// Each test gets a borderless root group in a counting container; every item is owned by one
// component, which the destructor frees.
class AlignmentTest : public ::testing::Test {
 protected:
  AlignmentTest() {
    // The caption font is taken from the container's default before any items are built.
    UseCaptionFont(container.GetDefaultFont());
    root = platform::Create<TkwLayoutGroup>(form);
    root->SetShowBorder(false);
    container.SetRoot(root);
  }
  ~AlignmentTest() override { platform::Free(form); }

  // Adds a captionless, borderless item of the given usual size to a parent group and returns it.
  TkwLayoutItem* Control(TkwCustomLayoutGroup* parent, int width, int height) {
    auto* item = platform::Create<TkwLayoutItem>(form);
    item->SetShowCaption(false);
    item->ControlOptions().SetShowBorder(false);
    item->ControlOptions().SetOriginalWidth(width);
    item->ControlOptions().SetOriginalHeight(height);
    item->SetParent(parent);
    return item;
  }

  CountingContainer container;
  // Created without an owner; it owns every item and group the tests create, and the destructor
  // frees it.
  platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
  TkwLayoutGroup* root;
};

TEST_F(AlignmentTest, ParentManagedTakesTheParentsDefault) {
  struct Case {
    TkwLayoutDirection direction;
    TkwLayoutRealAlign expected;
  } cases[] = {
      {ldHorizontal, {ahLeft, avClient}},
      {ldVertical, {ahClient, avTop}},
      {ldTabbed, {ahClient, avClient}},
  };
  // Each item is freed after its check, so the root holds one child at a time.
  for (const auto& c : cases) {
    root->SetLayoutDirection(c.direction);
    TkwLayoutItem* item = Control(root, 10, 10);
    EXPECT_EQ(item->RealAlign(), c.expected) << "direction " << int(c.direction);
    platform::Free(item);
  }
}

// The single child of a hidden group (or a client child of a hidden horizontal left-aligned
// group) takes the group's alignment over.
TEST_F(AlignmentTest, HiddenGroupsPassTheirAlignmentOn) {
  struct Case {
    const char* name;
    TkwLayoutDirection direction;
    TkwLayoutAlignHorz groupHorz;
    bool hidden;
    int groupWidth;
    int children;
    TkwLayoutAlignHorz childHorz;
    TkwLayoutAlignHorz expected;
  } cases[] = {
      {"client child keeps client in a client group", ldHorizontal, ahClient, true, 0, 1, ahClient, ahClient},
      {"single child takes left", ldVertical, ahLeft, true, 0, 1, ahClient, ahLeft},
      {"single child takes right", ldVertical, ahRight, true, 0, 1, ahLeft, ahRight},
      {"client child of a horizontal left group", ldHorizontal, ahLeft, true, 0, 2, ahClient, ahLeft},
      {"client child of a vertical left group", ldVertical, ahLeft, true, 0, 2, ahClient, ahClient},
      {"group not hidden", ldVertical, ahLeft, false, 0, 1, ahClient, ahClient},
      {"group with a width of its own", ldVertical, ahLeft, true, 50, 1, ahClient, ahClient},
      {"several children keep theirs", ldVertical, ahCenter, true, 0, 2, ahRight, ahRight},
  };
  for (const auto& c : cases) {
    // The single or extra children are added after the group's settings. A group width of 0 means
    // it has no width of its own.
    auto* group = HiddenGroup(form, root, c.direction);
    group->SetHidden(c.hidden);
    group->SetAlignHorz(c.groupHorz);
    group->SizeOptions().SetWidth(c.groupWidth);
    TkwLayoutItem* child = Control(group, 10, 10);
    child->SetAlignHorz(c.childHorz);
    for (int i = 1; i < c.children; ++i) Control(group, 10, 10);
    EXPECT_EQ(child->RealAlignHorz(), c.expected) << c.name;
    // Freeing the group before the next case leaves the root with no leftover children.
    platform::Free(group);
  }
}

// The progress window's resolved alignments.
TEST_F(AlignmentTest, ProgressTreeResolvesAsWorkedThrough) {
  CountingContainer window;
  ProgressTree tree(window);
  // The column of text and the logo stretch across while the cancel button keeps to the right, all
  // at the top.
  EXPECT_EQ(tree.textColumn->RealAlign(), (TkwLayoutRealAlign{ahClient, avTop}));
  EXPECT_EQ(tree.cancel->RealAlign(), (TkwLayoutRealAlign{ahRight, avTop}));
  EXPECT_EQ(tree.logo->RealAlign(), (TkwLayoutRealAlign{ahClient, avTop}));
  EXPECT_EQ(tree.separator->RealAlignHorz(), ahClient);
  EXPECT_EQ(tree.buttonRow->RealAlignHorz(), ahClient);
}

TEST_F(AlignmentTest, ChangingTheStoredAlignmentClearsTheResolvedOne) {
  root->SetLayoutDirection(ldHorizontal);
  TkwLayoutItem* item = Control(root, 10, 10);
  // A horizontal root stretches its items vertically by default.
  EXPECT_EQ(item->RealAlignVert(), avClient);
  item->SetAlignVert(avBottom);
  EXPECT_EQ(item->RealAlignVert(), avBottom);
  root->SetLayoutDirection(ldVertical);
  item->SetAlignVert(avParentManaged);
  // Going back to parent managed resolves again against the root's new vertical direction, giving
  // top.
  EXPECT_EQ(item->RealAlignVert(), avTop);
}

// An item of usual size 30 x 20 in a 100 x 60 root without margins: across a vertical root by
// its horizontal alignment, across a horizontal root by its vertical one.
TEST_F(AlignmentTest, AlignmentsPlaceTheItemAcross) {
  auto* lookAndFeel = new TkwLayoutStandardLookAndFeel;
  // Zero offsets put the items area at the root's corner, so the expected bounds start at 0.
  lookAndFeel->SetOffset(looRootItemsAreaOffsetHorz, 0);
  lookAndFeel->SetOffset(looRootItemsAreaOffsetVert, 0);
  container.SetLayoutLookAndFeel(lookAndFeel);
  root->SetAlignHorz(ahClient);
  root->SetAlignVert(avClient);
  container.SetClientSize({100, 60});
  TkwLayoutItem* item = Control(root, 30, 20);

  struct Case {
    TkwLayoutDirection direction;
    TkwLayoutAlignHorz horz;
    TkwLayoutAlignVert vert;
    TRect expected;
  } cases[] = {
      {ldVertical, ahLeft, avTop, {0, 0, 30, 20}},
      {ldVertical, ahCenter, avTop, {35, 0, 65, 20}},
      {ldVertical, ahRight, avTop, {70, 0, 100, 20}},
      {ldVertical, ahClient, avTop, {0, 0, 100, 20}},
      {ldHorizontal, ahLeft, avTop, {0, 0, 30, 20}},
      {ldHorizontal, ahLeft, avCenter, {0, 20, 30, 40}},
      {ldHorizontal, ahLeft, avBottom, {0, 40, 30, 60}},
      {ldHorizontal, ahLeft, avClient, {0, 0, 30, 60}},
      // Along the direction: client stretches, far packs against the far edge, centre centres.
      {ldVertical, ahLeft, avClient, {0, 0, 30, 60}},
      {ldVertical, ahLeft, avBottom, {0, 40, 30, 60}},
      {ldHorizontal, ahCenter, avTop, {35, 0, 65, 20}},
  };
  for (const auto& c : cases) {
    // The direction and both alignments change inside one update, so the layout is computed with
    // all three in place.
    container.BeginUpdate();
    root->SetLayoutDirection(c.direction);
    item->SetAlignHorz(c.horz);
    item->SetAlignVert(c.vert);
    container.EndUpdate();
    // Centre gives (100 - 30) / 2 = 35 across and (60 - 20) / 2 = 20 down; bottom gives 60 - 20 =
    // 40.
    EXPECT_EQ(item->ViewInfo()->Bounds(), c.expected)
        << "direction " << int(c.direction) << ", " << int(c.horz) << "/" << int(c.vert);
  }
  // The container is pointed away from the look and feel before it is deleted.
  container.SetLayoutLookAndFeel(nullptr);
  delete lookAndFeel;
}

}  // namespace
}  // namespace layouttest
