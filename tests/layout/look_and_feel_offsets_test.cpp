// Dialog units to pixels with the caption font, the metrics cache, and the option objects'
// rules for stored values.
#include "layout_test_support.h"

#include <gtest/gtest.h>

namespace layouttest {
namespace {

TEST(LayoutLookAndFeelTest, OffsetsInPixelsFollowTheCaptionFont) {
  CountingContainer container;
  TkwCustomLayoutLookAndFeel& lookAndFeel = *container.GetLayoutLookAndFeel();
  ASSERT_TRUE(TkwDefaultLayoutLookAndFeels::IsDefault(&lookAndFeel));
  EXPECT_STREQ(lookAndFeel.Description(), L"Standard");

  UseCaptionFont(container.GetDefaultFont());  // text height 15, average width 7
  EXPECT_EQ(lookAndFeel.GetItemOffset(container), 7);
  EXPECT_EQ(lookAndFeel.GetRootItemsAreaOffsetHorz(container), 12);
  EXPECT_EQ(lookAndFeel.GetRootItemsAreaOffsetVert(container), 12);
  EXPECT_EQ(lookAndFeel.GetElementOffsetHorz(container), 5);
  EXPECT_EQ(lookAndFeel.GetElementOffsetVert(container), 5);
  EXPECT_EQ(lookAndFeel.GetGroupBorderOffset(container), 12);
  EXPECT_EQ(lookAndFeel.GetItemsAreaOffsetHorz(container), 0);

  // A changed font is measured again: the cached metrics go with the change.
  const int cached = TkwLayoutTextMetrics::Instance().Count();
  UseCaptionFont(container.GetDefaultFont(), 2, 1);
  EXPECT_EQ(TkwLayoutTextMetrics::Instance().Count(), cached - 1);
  TEXTMETRICW m = TkwLayoutTextMetrics::Instance().Get(container.GetDefaultFont());
  EXPECT_EQ(lookAndFeel.GetItemOffset(container), (MulDiv(4, m.tmAveCharWidth, 4) + MulDiv(4, m.tmHeight, 8)) / 2);
  EXPECT_GT(lookAndFeel.GetItemOffset(container), 7);
}

TEST(LayoutLookAndFeelTest, DialogUnitConversion) {
  platform::TFont font;
  UseCaptionFont(font);
  struct Case {
    int dlu, pixels, horizontal, vertical;
  } cases[] = {
      // (MulDiv(a, 7, 4) + MulDiv(a, 15, 8)) div 2; MulDiv rounds halves away from zero.
      {0, 0, 0, 0}, {1, 2, 2, 2}, {3, 5, 5, 6}, {4, 7, 7, 8}, {7, 12, 12, 13}, {-4, -7, -7, -8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TkwCustomLayoutLookAndFeel::DLUToPixels(font, c.dlu), c.pixels) << c.dlu;
    EXPECT_EQ(TkwCustomLayoutLookAndFeel::HDLUToPixels(font, c.dlu), c.horizontal) << c.dlu;
    EXPECT_EQ(TkwCustomLayoutLookAndFeel::VDLUToPixels(font, c.dlu), c.vertical) << c.dlu;
  }
  TkwLayoutTextMetrics::Instance().Unregister(&font);
}

// A look-and-feel rescaled with its owner keeps its pixel offsets: the stored values go back
// to 96-DPI units before the font converts them.
TEST(LayoutLookAndFeelTest, RescaledOffsetsConvertFromTheirOwnScale) {
  CountingContainer container;
  UseCaptionFont(container.GetDefaultFont());
  TkwLayoutStandardLookAndFeel lookAndFeel;
  lookAndFeel.ChangeScale(3, 2);
  EXPECT_EQ(lookAndFeel.Offsets().Value(looItemOffset), 6);
  EXPECT_EQ(lookAndFeel.GetItemOffset(container), 7);
  EXPECT_TRUE(lookAndFeel.Offsets().IsStored(looItemOffset));
  EXPECT_FALSE(TkwLayoutStandardLookAndFeel().Offsets().IsStored(looItemOffset));
  EXPECT_FALSE(lookAndFeel.Offsets().IsStored(looGroupBorderOffset));
}

// A root holding a group that holds a labeled item, all owned by `form`.
struct ItemInAGroup {
  platform::TComponent* form;
  TkwLayoutGroup* root;
  TkwLayoutGroup* group;
  TkwLayoutLabeledItem* item;
};

ItemInAGroup MakeItemInAGroup(CountingContainer& container) {
  platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
  auto* root = platform::Create<TkwLayoutGroup>(form);
  container.SetRoot(root);
  auto* group = platform::Create<TkwLayoutGroup>(form);
  group->SetParent(root);
  auto* item = platform::Create<TkwLayoutLabeledItem>(form);
  item->SetParent(group);
  return {form, root, group, item};
}

TEST(LayoutLookAndFeelTest, AssigningALookAndFeelToTheContainerSwitchesItsItems) {
  CountingContainer container;
  const auto [form, root, group, item] = MakeItemInAGroup(container);
  EXPECT_TRUE(TkwDefaultLayoutLookAndFeels::IsDefault(item->GetLayoutLookAndFeel()));

  TkwLayoutStandardLookAndFeel own, forGroup;
  container.SetLayoutLookAndFeel(&own);
  EXPECT_EQ(item->GetLayoutLookAndFeel(), &own);
  group->SetLayoutLookAndFeel(&forGroup);
  EXPECT_EQ(item->GetLayoutLookAndFeel(), &forGroup);
  group->SetLayoutLookAndFeelException(true);
  EXPECT_EQ(item->GetLayoutLookAndFeel(), &own);

  // A changed offset of the container's look-and-feel recalculates.
  const int before = container.Settled();
  own.SetOffset(looItemOffset, 8);
  EXPECT_EQ(container.Calculations, before + 1);
  platform::Free(form);
  container.SetLayoutLookAndFeel(nullptr);
}

TEST(LayoutItemOptionsTest, StoredValuesAreKeptInRange) {
  CountingContainer container;
  platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
  auto* root = platform::Create<TkwLayoutGroup>(form);
  container.SetRoot(root);
  auto* item = platform::Create<TkwLayoutLabeledItem>(form);

  item->SizeOptions().SetMaxWidth(40);
  item->SizeOptions().SetWidth(50);
  EXPECT_EQ(item->SizeOptions().Width(), 40);
  item->SizeOptions().SetWidth(-1);
  EXPECT_EQ(item->SizeOptions().Width(), 40);
  item->SizeOptions().SetMaxWidth(-5);
  EXPECT_EQ(item->SizeOptions().MaxWidth(), 0);
  item->CaptionOptions().SetWidth(-3);
  EXPECT_EQ(item->CaptionOptions().Width(), 0);

  // Unwritten padding sides read the look-and-feel's (0); written ones are marked assigned.
  item->Padding().SetLeft(4);
  EXPECT_EQ(item->Padding().AssignedValues(), 2u);
  EXPECT_EQ(item->Padding().Left(), 4);
  item->Offsets().SetTop(6);
  item->ChangeScale(3, 2);
  EXPECT_EQ(item->Padding().Left(), 6);
  EXPECT_EQ(item->Offsets().Top(), 9);
  EXPECT_EQ(item->SizeOptions().Width(), 60);
  platform::Free(form);
}

TEST(LayoutItemTreeTest, ParentsIndexesAndLoadingOrder) {
  CountingContainer container;
  platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
  auto* root = platform::Create<TkwLayoutGroup>(form);
  container.SetRoot(root);
  auto* outer = platform::Create<TkwLayoutGroup>(form);
  outer->SetParent(root);
  auto* inner = platform::Create<TkwLayoutGroup>(form);
  inner->SetParent(outer);

  outer->SetParent(inner);  // its own descendant: ignored
  EXPECT_EQ(outer->Parent(), root);
  EXPECT_EQ(root->Index(), -1);
  EXPECT_EQ(inner->Index(), 0);

  // Read from a form with "Index" 2, 0, 1 (and one item without): sorted when loading ends.
  container.BeginLoading();
  root->Loading();
  TkwLayoutLabeledItem* read[4];
  const int loadedIndex[4] = {2, 0, 1, -2};
  for (int i = 0; i < 4; ++i) {
    read[i] = platform::Create<TkwLayoutLabeledItem>(form);
    read[i]->Loading();
    read[i]->SetLoadedIndex(loadedIndex[i]);
    read[i]->SetParent(root);
  }
  for (auto* item : read) item->Loaded();
  root->Loaded();
  const int before = container.Calculations;
  container.EndLoading();
  EXPECT_EQ(container.Calculations, before + 1);
  EXPECT_EQ(root->GetItem(0), outer);
  EXPECT_EQ(root->GetItem(1), read[3]);
  EXPECT_EQ(root->GetItem(2), read[1]);
  EXPECT_EQ(root->GetItem(3), read[2]);
  EXPECT_EQ(root->GetItem(4), read[0]);

  read[0]->SetIndex(0);
  EXPECT_EQ(root->GetItem(0), read[0]);
  EXPECT_EQ(read[0]->ViewInfo(), container.ViewInfo()->RootViewInfo()->ItemViewInfo(0));
  platform::Free(form);
}

// An item is enabled only while its own flag is set and every group above it is enabled.
TEST(LayoutItemTreeTest, AnItemIsEnabledOnlyWhileItsGroupsAre) {
  CountingContainer container;
  const auto [form, root, group, item] = MakeItemInAGroup(container);

  group->SetEnabled(false);
  EXPECT_FALSE(item->Enabled());
  EXPECT_TRUE(root->Enabled());
  root->SetEnabled(false);
  group->SetEnabled(true);
  EXPECT_FALSE(group->Enabled());
  EXPECT_FALSE(item->Enabled());
  root->SetEnabled(true);
  EXPECT_TRUE(item->Enabled());
  item->SetEnabled(false);
  EXPECT_FALSE(item->Enabled());
  platform::Free(form);
}

}  // namespace
}  // namespace layouttest
