// Captions that break into lines or are shortened where their width is limited, measured again
// when that width changes; horizontal groups share out widths before they ask heights.
#include "layout_test_support.h"

#include <gtest/gtest.h>

namespace layouttest {
namespace {

constexpr const wchar_t* kLongText = L"The quick brown fox jumps over the lazy dog and keeps running";

// A client-aligned root without border or margins, as wide as the host says.
class CaptionWrapTest : public ::testing::Test {
 protected:
  CaptionWrapTest() {
    UseCaptionFont(container.GetDefaultFont());
    lookAndFeel.SetOffset(looRootItemsAreaOffsetHorz, 0);
    lookAndFeel.SetOffset(looRootItemsAreaOffsetVert, 0);
    container.SetLayoutLookAndFeel(&lookAndFeel);
    container.SetClientSize({200, 400});
    root = platform::Create<TkwLayoutGroup>(form);
    root->SetShowBorder(false);
    root->SetAlignHorz(ahClient);
    root->SetAlignVert(avClient);
    container.SetRoot(root);
  }
  ~CaptionWrapTest() override {
    platform::Free(form);
    container.SetLayoutLookAndFeel(nullptr);
  }

  TkwLayoutLabeledItem* Label(TkwCustomLayoutGroup* parent, const wchar_t* text) {
    auto* label = platform::Create<TkwLayoutLabeledItem>(form);
    label->SetCaption(text);
    label->SetParent(parent);
    return label;
  }
  static TRect BoundsOf(TkwCustomLayoutItem* item) { return item->ViewInfo()->Bounds(); }
  static int HeightOf(TkwCustomLayoutItem* item) { return BoundsOf(item).bottom - BoundsOf(item).top; }

  // The platform's own measure of the text broken into lines at `width`.
  TSize Wrapped(const wchar_t* text, int width) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, container.GetDefaultFont().Handle());
    RECT r{0, 0, width, 1};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {r.right, r.bottom};
  }
  String Rectangles() {
    String out;
    container.ViewInfo()->Print(out);
    return out;
  }

  CountingContainer container;
  TkwLayoutStandardLookAndFeel lookAndFeel;
  platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
  TkwLayoutGroup* root;
};

// The text is measured at the item's width less the pixel for the embossed copy of disabled
// text, which the caption's height adds back.
TEST_F(CaptionWrapTest, AWrappedCaptionNarrowedFrom200To100IsMeasuredAgain) {
  TkwLayoutLabeledItem* label = Label(root, kLongText);
  label->CaptionOptions().SetWordWrap(true);
  const int at200 = HeightOf(label);
  EXPECT_EQ(at200, Wrapped(kLongText, 199).cy + 1);
  ASSERT_GT(at200, 16);

  container.SetClientSize({100, 400});
  const int at100 = HeightOf(label);
  EXPECT_EQ(at100, Wrapped(kLongText, 99).cy + 1);
  EXPECT_GT(at100, at200);
  EXPECT_EQ(BoundsOf(label).right, 100);
  EXPECT_LE(label->ViewInfo()->CaptionViewInfo()->TextAreaBounds().right, 100);

  // Calculated in place, it is what a calculation from scratch gives.
  const String inPlace = Rectangles();
  container.LayoutChanged();
  EXPECT_EQ(inPlace, Rectangles());
}

TEST_F(CaptionWrapTest, WhereTheTextBreaksOrIsShortened) {
  struct Case {
    const char* name;
    bool wordWrap;
    TEllipsisPosition ellipsis;
    int captionWidth;
    TkwLayoutAlignHorz rootAlign;
    TSize expected;  // the caption's text size; -1: the whole text on one line
  } cases[] = {
      {"no word wrap: one line, wider than the item", false, epNone, 0, ahClient, {-1, 15}},
      {"word wrap where the width is bounded", true, epNone, 0, ahClient, Wrapped(kLongText, 199)},
      {"word wrap in a root that takes its content's width", true, epNone, 0, ahLeft, {-1, 15}},
      {"a fixed caption width wraps without word wrap", false, epNone, 90, ahClient, {90, Wrapped(kLongText, 90).cy}},
      {"an ellipsis keeps one line within the item", false, epEndEllipsis, 0, ahClient, {199, 15}},
  };
  const int whole = Wrapped(kLongText, 10000).cx;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    container.BeginUpdate();
    root->SetAlignHorz(c.rootAlign);
    TkwLayoutLabeledItem* label = Label(root, kLongText);
    label->CaptionOptions().SetWordWrap(c.wordWrap);
    label->CaptionOptions().SetEllipsisPosition(c.ellipsis);
    label->CaptionOptions().SetWidth(c.captionWidth);
    container.EndUpdate();
    const TRect text = label->ViewInfo()->CaptionViewInfo()->TextAreaBounds();
    const TSize expected{c.expected.cx < 0 ? whole : c.expected.cx, c.expected.cy};
    if (c.ellipsis == epNone)
      EXPECT_EQ(text.right - text.left, expected.cx);
    else
      EXPECT_LE(text.right - text.left, expected.cx);
    EXPECT_EQ(text.bottom - text.top, expected.cy);
    platform::Free(label);
  }
}

// In a row beside a 50-pixel control the stretched caption gets 200 - 50 - 7 = 143 pixels, and its
// height is measured at that width (142 for the text): the row is as high as the wrapped caption.
TEST_F(CaptionWrapTest, AHorizontalGroupGivesWidthsBeforeItAsksHeights) {
  auto* row = HiddenGroup(form, root, ldHorizontal);
  auto* control = platform::Create<TkwLayoutItem>(form);
  control->SetShowCaption(false);
  control->ControlOptions().SetShowBorder(false);
  control->ControlOptions().SetOriginalWidth(50);
  control->ControlOptions().SetOriginalHeight(20);
  control->SetParent(row);
  TkwLayoutLabeledItem* label = Label(row, kLongText);
  label->SetAlignHorz(ahClient);
  label->CaptionOptions().SetWordWrap(true);

  const int height = Wrapped(kLongText, 142).cy + 1;
  ASSERT_GT(height, 20);
  EXPECT_EQ(BoundsOf(label), (TRect{57, 0, 200, height}));
  EXPECT_EQ(BoundsOf(row), (TRect{0, 0, 200, height}));
  EXPECT_EQ(BoundsOf(control), (TRect{0, 0, 50, height}));
}

}  // namespace
}  // namespace layouttest
