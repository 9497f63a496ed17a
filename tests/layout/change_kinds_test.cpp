// How changes reach the calculation: collected and calculated once when the layout is next
// read, in place (keeping the view infos) unless the set of items that take part changed, and
// always with the result a calculation from scratch gives.
#include "layout_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace layouttest {
namespace {

class ChangeKindsTest : public ::testing::Test {
 protected:
  // Every rectangle of the layout, as the painting and the placement read them.
  String Rectangles() {
    String out;
    container.ViewInfo()->Print(out);
    return out;
  }
  int Created() { return container.CurrentViewInfo()->CreatedCount(); }

  CountingContainer container;
  ProgressTree tree{container};
};

// Items added or freed one by one, outside any bracket, cost one calculation, made when a size
// is read; what is read is already the new layout.
TEST_F(ChangeKindsTest, ManyItemsAddedOrFreedWithoutABracketCalculateOnceWhenRead) {
  const int before = container.Settled();
  std::vector<TkwLayoutLabeledItem*> labels;
  for (int i = 0; i < 200; ++i) {
    auto* label = platform::Create<TkwLayoutLabeledItem>(tree.form);
    label->SetCaption(L"Line");
    label->SetParent(tree.textColumn);
    labels.push_back(label);
  }
  EXPECT_EQ(container.Calculations, before);
  // Below the logo (12 to 105), each line 7 pixels after the one before and 16 high.
  EXPECT_EQ(labels.back()->ViewInfo()->Bounds().bottom, 105 + 200 * (7 + 16));
  EXPECT_EQ(container.Calculations, before + 1);

  for (int i = 0; i < 150; ++i) platform::Free(labels[i]);
  EXPECT_EQ(container.Calculations, before + 1);
  EXPECT_EQ(labels.back()->ViewInfo()->Bounds().bottom, 105 + 50 * (7 + 16));
  EXPECT_EQ(container.Calculations, before + 2);
}

// A caption set and read at once gives the new size, without another calculation after it.
TEST_F(ChangeKindsTest, SizesReadRightAfterAChangeAreTheNewOnes) {
  tree.progressLine->SetCaption(L"Installation progress\nsecond line");
  const TRect line = tree.progressLine->ViewInfo()->Bounds();
  EXPECT_GT(line.bottom - line.top, 16 + 10);
  EXPECT_EQ(tree.BoundsOf(tree.progressBar).top, line.bottom + 7);
  const int calculations = container.Calculations;
  EXPECT_EQ(container.Settled(), calculations);
}

// Sizes, captions, offsets, alignments and the host's size are recalculated in place: no view
// info is created again. Items that appear, vanish or move make new view infos. Either way the
// rectangles are those of a calculation from scratch.
TEST_F(ChangeKindsTest, InPlaceUnlessTheItemsThatTakePartChange) {
  struct Case {
    const char* name;
    std::function<void(ProgressTree&, CountingContainer&)> change;
    bool recreated;
  } cases[] = {
      {"size option", [](ProgressTree& t, CountingContainer&) { t.cancel->SizeOptions().SetWidth(140); }, false},
      {"original size", [](ProgressTree& t, CountingContainer&) { t.progressBar->ControlOptions().SetOriginalHeight(30); },
       false},
      {"caption", [](ProgressTree& t, CountingContainer&) { t.fileLine->SetCaption(L"Extracting setup.exe"); }, false},
      {"wider caption",
       [](ProgressTree& t, CountingContainer&) {
         t.fileLine->SetCaption(L"Extracting a_file_name_that_is_much_wider_than_the_logo_of_the_window.cab");
       },
       false},
      {"offsets", [](ProgressTree& t, CountingContainer&) { t.separator->Offsets().SetTop(4); }, false},
      {"alignment", [](ProgressTree& t, CountingContainer&) { t.cancel->SetAlignHorz(ahLeft); }, false},
      {"border of a group",
       [](ProgressTree& t, CountingContainer&) {
         t.buttonRow->SetHidden(false);
         t.buttonRow->SetShowBorder(true);
       },
       true},
      {"caption of a bordered group", [](ProgressTree& t, CountingContainer&) { t.buttonRow->SetCaption(L"Buttons"); },
       false},
      {"host resized",
       [](ProgressTree& t, CountingContainer& c) {
         t.root->SetAlignHorz(ahClient);
         c.UpdateLayout();
         c.SetClientSize({500, 300});
       },
       false},
      {"item hidden", [](ProgressTree& t, CountingContainer&) { t.separator->SetVisible(false); }, true},
      {"item moved", [](ProgressTree& t, CountingContainer&) { t.separator->SetParent(t.textColumn); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rectangles();
    const int created = Created();
    c.change(tree, container);
    const String inPlace = Rectangles();
    EXPECT_EQ(Created() != created, c.recreated);
    container.LayoutChanged();
    EXPECT_EQ(inPlace, Rectangles());
  }
}

}  // namespace
}  // namespace layouttest
