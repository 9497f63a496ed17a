// What the labeled, separator and image items measure and where their content goes.
#include "layout_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace layouttest {
namespace {

class ItemsTest : public ::testing::Test {
 protected:
  ItemsTest() {
    UseCaptionFont(container.GetDefaultFont());
    root = platform::Create<TkwLayoutGroup>(form);
    root->SetShowBorder(false);
    container.SetRoot(root);
  }
  ~ItemsTest() override { platform::Free(form); }

  template <class T>
  T* Add(TkwCustomLayoutGroup* parent) {
    T* item = platform::Create<T>(form);
    item->SetParent(parent);
    return item;
  }
  // A row of an item `height` pixels tall beside an upright separator 60 wide, and below it a
  // separator across.
  std::pair<TkwLayoutSeparatorItem*, TkwLayoutSeparatorItem*> UprightAndAcross(int height) {
    auto* row = HiddenGroup(form, root, ldHorizontal);
    auto* tall = Add<TkwLayoutItem>(row);
    tall->SetShowCaption(false);
    tall->ControlOptions().SetOriginalHeight(height);
    tall->ControlOptions().SetOriginalWidth(40);
    auto* upright = Add<TkwLayoutSeparatorItem>(row);
    upright->SizeOptions().SetWidth(60);
    return {upright, Add<TkwLayoutSeparatorItem>(root)};
  }
  static TSize SizeOf(TkwCustomLayoutItem* item) {
    const TRect& r = item->ViewInfo()->Bounds();
    return {r.right - r.left, r.bottom - r.top};
  }

  CountingContainer container;
  platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
  TkwLayoutGroup* root;
};

// Captions are one text line plus the pixel for the embossed disabled copy; ampersands mark the
// accelerator and are not measured while it is shown.
TEST_F(ItemsTest, CaptionsMeasureTheirText) {
  root->SetAlignHorz(ahLeft);
  auto* plain = Add<TkwLayoutLabeledItem>(root);
  plain->SetAlignHorz(ahLeft);
  plain->SetCaption(L"AB");
  auto* accel = Add<TkwLayoutLabeledItem>(root);
  accel->SetAlignHorz(ahLeft);
  accel->SetCaption(L"A&B");
  auto* literal = Add<TkwLayoutLabeledItem>(root);
  literal->SetAlignHorz(ahLeft);
  literal->SetCaption(L"A&B");
  literal->CaptionOptions().SetShowAccelChar(false);
  auto* twoLines = Add<TkwLayoutLabeledItem>(root);
  twoLines->SetCaption(L"AB\r\nAB");
  auto* empty = Add<TkwLayoutLabeledItem>(root);
  empty->SetCaption(L"");

  EXPECT_EQ(SizeOf(plain).cy, 16);
  EXPECT_EQ(SizeOf(accel), SizeOf(plain));
  EXPECT_GT(SizeOf(literal).cx, SizeOf(plain).cx);
  EXPECT_EQ(SizeOf(twoLines).cy, 31);
  EXPECT_EQ(SizeOf(empty).cy, 0);
  EXPECT_EQ(empty->ViewInfo()->UsualWidth(), 0);
}

// Without caption a separator is 6 x 6: across a vertical group it stretches and lies
// horizontally, in a horizontal group it stands upright.
TEST_F(ItemsTest, SeparatorOrientationFollowsItsGroup) {
  auto* row = HiddenGroup(form, root, ldHorizontal);
  auto* tall = Add<TkwLayoutItem>(row);
  tall->SetShowCaption(false);
  tall->ControlOptions().SetOriginalHeight(40);
  tall->ControlOptions().SetOriginalWidth(40);
  auto* upright = Add<TkwLayoutSeparatorItem>(row);
  auto* across = Add<TkwLayoutSeparatorItem>(root);

  auto* uprightView = static_cast<TkwLayoutSeparatorItemViewInfo*>(upright->ViewInfo());
  auto* acrossView = static_cast<TkwLayoutSeparatorItemViewInfo*>(across->ViewInfo());
  EXPECT_TRUE(uprightView->IsVertical());
  EXPECT_EQ(SizeOf(upright), (TSize{6, 44}));
  EXPECT_FALSE(acrossView->IsVertical());
  EXPECT_EQ(SizeOf(across).cy, 6);
  EXPECT_EQ(SizeOf(across).cx, SizeOf(row).cx);

  // A caption shown at the left keeps the line a pixel away from it.
  across->SetCaption(L"Details");
  across->SetShowCaption(true);
  acrossView = static_cast<TkwLayoutSeparatorItemViewInfo*>(across->ViewInfo());
  const TRect& caption = acrossView->CaptionViewInfo()->Bounds();
  EXPECT_EQ(acrossView->SeparatorBounds().left, caption.right + 1);
  EXPECT_EQ(acrossView->SeparatorBounds().right, acrossView->Bounds().right);
}

// Across the line the caption is centred whatever its own alignment across says: a caption at
// the bottom of a tall horizontal separator would sit beside nothing.
TEST_F(ItemsTest, SeparatorCaptionIsCentredAcrossTheLine) {
  const auto [upright, across] = UprightAndAcross(60);
  across->SizeOptions().SetHeight(40);
  for (auto* separator : {upright, across}) {
    separator->SetCaption(L"Details");
    separator->SetShowCaption(true);
    separator->CaptionOptions().SetAlignVert(tavBottom);
  }

  struct Case {
    const char* name;
    TkwLayoutSeparatorItem* separator;
    bool vertical;
  } cases[] = {{"horizontal separator, caption centred vertically", across, false},
               {"vertical separator, caption centred horizontally", upright, true}};
  for (const auto& c : cases) {
    auto* view = static_cast<TkwLayoutSeparatorItemViewInfo*>(c.separator->ViewInfo());
    ASSERT_EQ(view->IsVertical(), c.vertical) << c.name;
    const TRect content = view->ContentBounds();
    const TRect& caption = view->CaptionViewInfo()->Bounds();
    const int before = c.vertical ? caption.left - content.left : caption.top - content.top;
    const int after = c.vertical ? content.right - caption.right : content.bottom - caption.bottom;
    EXPECT_GT(before, 0) << c.name;
    EXPECT_LE(std::abs(before - after), 1) << c.name;
  }
}

// A 101 x 61 control item with a 40 x 20 cell: the caption takes its side of the content, the
// cell area the rest less the element offset, and the cell is aligned inside its area (a cell
// aligned away from a caption at the near side takes its own width there and leaves the caption
// the rest; a centred cell in an odd remainder goes half a pixel left).
TEST_F(ItemsTest, CellItemsSplitTheirContentByTheCaptionLayout) {
  struct Case {
    const char* name;
    bool caption;
    TkwCaptionLayout layout;
    TAlignment captionAlign;
    TkwLayoutAlignHorz cellHorz;
    TkwLayoutAlignVert cellVert;
  } cases[] = {
      {"caption left", true, clLeft, taLeftJustify, ahClient, avClient},
      {"caption right", true, clRight, taLeftJustify, ahClient, avClient},
      {"caption top", true, clTop, taLeftJustify, ahClient, avClient},
      {"caption bottom", true, clBottom, taLeftJustify, ahClient, avClient},
      {"caption left, cell right", true, clLeft, taRightJustify, ahRight, avClient},
      {"caption right, cell left", true, clRight, taLeftJustify, ahLeft, avClient},
      {"no caption, cell centred", false, clLeft, taLeftJustify, ahCenter, avCenter},
  };
  root->SetAlignHorz(ahLeft);
  root->SetAlignVert(avTop);
  auto* item = Add<TkwLayoutItem>(root);
  item->SetAlignHorz(ahLeft);
  item->SetCaption(L"AB");
  item->ControlOptions().SetShowBorder(false);
  item->ControlOptions().SetOriginalWidth(40);
  item->ControlOptions().SetOriginalHeight(20);
  item->SizeOptions().SetWidth(101);
  item->SizeOptions().SetHeight(61);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    container.BeginUpdate();
    item->SetShowCaption(c.caption);
    item->CaptionOptions().SetLayout(c.layout);
    item->CaptionOptions().SetAlignHorz(c.captionAlign);
    item->ControlOptions().SetAlignHorz(c.cellHorz);
    item->ControlOptions().SetAlignVert(c.cellVert);
    container.EndUpdate();
    auto* view = static_cast<TkwLayoutItemViewInfo*>(item->ViewInfo());
    const int eh = view->LayoutLookAndFeel().GetElementOffsetHorz(container);
    const int ev = view->LayoutLookAndFeel().GetElementOffsetVert(container);
    const TRect content = view->ContentBounds();
    ASSERT_EQ(content, (TRect{12, 12, 113, 73}));
    const TRect& caption = view->CaptionViewInfo()->Bounds();
    const int cw = caption.right - caption.left, ch = caption.bottom - caption.top;
    TRect cell = content;
    switch (c.layout) {
      case clLeft:
        if (c.cellHorz == ahRight) {
          cell.left = content.right - 40;
          EXPECT_EQ(caption.right, cell.left - eh);
        } else {
          if (c.caption) {
            EXPECT_EQ(caption.left, content.left);
            cell.left = caption.right + eh;
          }
        }
        break;
      case clRight:
        if (c.cellHorz == ahLeft) {
          cell.right = content.left + 40;
          EXPECT_EQ(caption.left, cell.right + eh);
        } else {
          EXPECT_EQ(caption.right, content.right);
          cell.right = caption.left - eh;
        }
        break;
      case clTop:
        EXPECT_EQ(caption.top, content.top);
        cell.top = content.top + ch + ev;
        break;
      case clBottom:
        EXPECT_EQ(caption.bottom, content.bottom);
        cell.bottom = content.bottom - ch - ev;
        break;
    }
    EXPECT_EQ(cw > 0, c.caption);
    if (c.cellHorz == ahCenter) cell = {content.left + 30, content.top + 20, content.left + 70, content.top + 40};
    EXPECT_EQ(view->CellBounds(), cell);
  }
}

// A caption shown at one end of a separator keeps the line a pixel away from it along the line;
// a centred caption leaves the whole content to the line (the painter keeps it off the caption).
TEST_F(ItemsTest, SeparatorLineMakesRoomForItsCaption) {
  const auto [upright, across] = UprightAndAcross(80);
  for (auto* separator : {upright, across}) {
    separator->SetCaption(L"Details");
    separator->SetShowCaption(true);
  }
  struct Case {
    const char* name;
    TkwLayoutSeparatorItem* separator;
    TAlignment horz;
    TkwAlignmentVert vert;
  } cases[] = {
      {"at the left", across, taLeftJustify, tavCenter},
      {"at the right", across, taRightJustify, tavCenter},
      {"centred along a horizontal line", across, taCenter, tavBottom},
      {"at the top", upright, taLeftJustify, tavTop},
      {"at the bottom", upright, taLeftJustify, tavBottom},
      {"centred along a vertical line", upright, taLeftJustify, tavCenter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    container.BeginUpdate();
    c.separator->CaptionOptions().SetAlignHorz(c.horz);
    c.separator->CaptionOptions().SetAlignVert(c.vert);
    container.EndUpdate();
    auto* view = static_cast<TkwLayoutSeparatorItemViewInfo*>(c.separator->ViewInfo());
    ASSERT_EQ(view->IsVertical(), c.separator == upright);
    const TRect content = view->ContentBounds();
    const TRect& caption = view->CaptionViewInfo()->Bounds();
    TRect line = content;
    if (c.separator == across) {
      if (c.horz == taLeftJustify) line.left = caption.right + 1;
      if (c.horz == taRightJustify) line.right = caption.left - 1;
    } else {
      if (c.vert == tavTop) line.top = caption.bottom + 1;
      if (c.vert == tavBottom) line.bottom = caption.top - 1;
    }
    EXPECT_EQ(view->SeparatorBounds(), line);
  }
}

TEST_F(ItemsTest, ImageItemIsItsImagesSize) {
  auto* image = Add<TkwLayoutImageItem>(root);
  image->SetShowCaption(false);
  image->SetAlignHorz(ahLeft);
  EXPECT_EQ(SizeOf(image), (TSize{0, 0}));
  platform::TBitmap bitmap(60, 30, platform::TPixelFormat::pf32bit);
  graphics::TkwSmartGlyph glyph;
  glyph.Assign(bitmap);
  glyph.SetSourceDPI(192);  // made for twice the DPI: half the size here
  image->SetImage(glyph);
  EXPECT_EQ(SizeOf(image), (TSize{30, 15}));

  // A shown caption lies left of the image, the element offset away.
  image->SetShowCaption(true);
  auto* view = static_cast<TkwLayoutImageItemViewInfo*>(image->ViewInfo());
  const TRect& caption = view->CaptionViewInfo()->Bounds();
  EXPECT_EQ(view->CellAreaBounds().left, caption.right + 5);
  EXPECT_EQ(view->ImageBounds().right - view->ImageBounds().left, 30);
}

}  // namespace
}  // namespace layouttest
