/*
 * Builds the progress window's layout tree in code for tests that need no real window, and
 * supplies the caption font and rectangle printing they share. Every item is created with one form
 * component as owner and parented with the Item helper. The constructor builds the tree while the
 * container holds an update, and the destructor frees that owner. BoundsOf reads the rectangle the
 * tests compare for each item kind.
 */
#include "layout_test_support.h"

void PrintTo(const RECT& r, std::ostream* out) {
  *out << r.left << ',' << r.top << " - " << r.right << ',' << r.bottom;
}

namespace layouttest {

void UseCaptionFont(platform::TFont& font, int numerator, int denominator) {
  LOGFONTW logFont{};
  // A positive height asks for the cell height, which is the text height.
  logFont.lfHeight = MulDiv(15, numerator, denominator);
  // The scale goes through MulDiv, which rounds halves away from zero: 3/2 asks for 15 × 1.5 =
  // 22.5 → 23 high and 7 × 1.5 = 10.5 → 11 wide, and 1/1 keeps 15 and 7.
  logFont.lfWidth = MulDiv(7, numerator, denominator);
  logFont.lfWeight = FW_NORMAL;
  logFont.lfCharSet = DEFAULT_CHARSET;
  lstrcpyW(logFont.lfFaceName, L"DejaVu Sans");
  font.SetLogFont(logFont);
}

namespace {

template <class T>
T* Item(platform::TComponent* owner, TkwCustomLayoutGroup* parent) {
  // The owner, not the parent, is what frees the item, so callers never free it themselves.
  T* item = platform::Create<T>(owner);
  item->SetParent(parent);
  return item;
}

}  // namespace

// Hidden and borderless, the group only arranges its children in `direction` and draws nothing of
// its own.
TkwLayoutGroup* HiddenGroup(platform::TComponent* owner, TkwCustomLayoutGroup* parent, TkwLayoutDirection direction) {
  auto* group = Item<TkwLayoutGroup>(owner, parent);
  group->SetHidden(true);
  group->SetShowBorder(false);
  group->SetLayoutDirection(direction);
  return group;
}

ProgressTree::ProgressTree(CountingContainer& c) : container(c), form(platform::Create<platform::TComponent>(nullptr)) {
  UseCaptionFont(container.GetDefaultFont());
  // Every change up to the EndUpdate at the end of the constructor is made under one update of the
  // container.
  container.BeginUpdate();
  root = platform::Create<TkwLayoutGroup>(form);
  container.SetRoot(root);
  root->SetAlignHorz(ahLeft);
  root->SetAlignVert(avTop);
  root->SetHidden(true);
  root->SetShowBorder(false);

  upperRow = HiddenGroup(form, root, ldHorizontal);
  upperRow->SetAlignHorz(ahClient);
  textColumn = HiddenGroup(form, upperRow, ldVertical);
  textColumn->SetAlignHorz(ahClient);
  textColumn->SetAlignVert(avClient);

  logo = Item<TkwLayoutImageItem>(form, textColumn);
  logo->SetShowCaption(false);
  // The logo's 302 × 93 size sets its cell, 12,12 - 314,105 at 96 DPI.
  platform::TBitmap bitmap(302, 93, platform::TPixelFormat::pf32bit);
  graphics::TkwSmartGlyph image;
  image.Assign(bitmap);
  image.SetSourceDPI(96);
  logo->SetImage(image);

  fileLine = Item<TkwLayoutLabeledItem>(form, textColumn);
  fileLine->SetAlignVert(avBottom);
  fileLine->SetCaption(L"Extracting");
  progressLine = Item<TkwLayoutLabeledItem>(form, textColumn);
  progressLine->SetAlignVert(avBottom);
  progressLine->SetCaption(L"Installation progress");
  progressBar = Item<TkwLayoutItem>(form, textColumn);
  progressBar->SetAlignVert(avBottom);
  progressBar->SetCaption(L"jmProgressBar1");
  progressBar->SetShowCaption(false);
  // 121 × 23 is only the stored size; in the column the bar is stretched to the 302-pixel line
  // width.
  progressBar->ControlOptions().SetOriginalHeight(23);
  progressBar->ControlOptions().SetOriginalWidth(121);
  progressBar->ControlOptions().SetShowBorder(false);

  separator = Item<TkwLayoutSeparatorItem>(form, root);
  separator->SetAlignVert(avTop);

  buttonRow = HiddenGroup(form, root, ldHorizontal);
  buttonRow->SetAlignVert(avTop);
  cancel = Item<TkwLayoutItem>(form, buttonRow);
  cancel->SetAlignHorz(ahRight);
  cancel->SetShowCaption(false);
  cancel->ControlOptions().SetOriginalHeight(25);
  cancel->ControlOptions().SetOriginalWidth(100);
  cancel->ControlOptions().SetShowBorder(false);
  container.EndUpdate();
}

// Frees every item built above along with their owner.
ProgressTree::~ProgressTree() { platform::Free(form); }

// What the painting and the control placement read: the image, line and control rectangles
// for the leaf kinds, the item bounds otherwise.
TRect ProgressTree::BoundsOf(const TkwCustomLayoutItem* item) const {
  TkwCustomLayoutItemViewInfo* viewInfo = item->ViewInfo();
  // An item with no view info yet gives an empty rectangle.
  if (!viewInfo) return TRect{};
  if (auto* image = dynamic_cast<TkwLayoutImageItemViewInfo*>(viewInfo)) return image->ImageBounds();
  if (auto* line = dynamic_cast<TkwLayoutSeparatorItemViewInfo*>(viewInfo)) return line->SeparatorBounds();
  if (auto* control = dynamic_cast<TkwLayoutItemViewInfo*>(viewInfo)) return control->ControlBounds();
  return viewInfo->Bounds();
}

}  // namespace layouttest
