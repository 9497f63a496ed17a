/*
 * Computes the on-screen geometry of a layout tree. Each item, caption, cell, separator and group
 * has a view info that first measures sizes (usual, minimum, sufficient and maximum) and then,
 * given a rectangle, places its own parts. A container view info builds the tree in an arena and
 * registers every view info in an open-addressed dictionary keyed by item. It then runs rounds in
 * which the root is placed and each group shares its items area among its children along one axis
 * and aligns them across the other. Cached sizes use zero to mean "not yet computed", and
 * MarkDirty queues a view info for Reset before the next round. A wrapped caption whose width
 * changed asks for another round.
 */
#include "layout/kwLayoutViewInfos.h"

#include "graphics/jmAccelChars.h"
#include "graphics/jmGraphics.h"
#include "graphics/kwSmartImage.h"

#include <algorithm>
#include <cstdint>

namespace layout {

namespace {

// Upper bound that MaxWidth and MaxHeight return when the size options give no positive maximum,
// so a stretched item always has a finite limit to clamp against.
constexpr int kwMaxItemSize = 32000;
// A group never reports a minimum visible width below this.
constexpr int kwGroupMinVisibleSize = 5;

// Rectangles are half-open: {10,0,30,0} is 20 wide, and an inverted rectangle gives a negative
// size.
int Width(const TRect& r) { return r.right - r.left; }
int Height(const TRect& r) { return r.bottom - r.top; }

// Moves each edge inward by its own amount. Negative amounts grow the rectangle, and amounts
// larger than the size leave it inverted.
TRect Deflate(const TRect& r, int left, int top, int right, int bottom) {
  return {r.left + left, r.top + top, r.right - right, r.bottom - bottom};
}

// Appends the form "left,top - right,bottom", for example "0,0 - 120,40", for the text dump built
// by the Print methods.
void PrintRect(String& out, const TRect& r) {
  using platform::IntToStr;
  out += IntToStr(r.left) + L',' + IntToStr(r.top) + L" - " + IntToStr(r.right) + L',' + IntToStr(r.bottom);
}

// Two spaces per tree level in the Print dump.
String Indent(int depth) { return String(static_cast<std::size_t>(depth) * 2, L' '); }

// Places a length inside [near, far) by an alignment of the first four values.
void AlignSpan(int alignment, int size, int nearEdge, int farEdge, LONG& resultNear, LONG& resultFar) {
  // Example: size 20 in [0,100). Near gives 0-20, centre gives (100-20)/2 = 40 so 40-60, and far
  // gives 80-100; any other value ignores the size and fills 0-100. Integer division puts an odd
  // leftover pixel on the far side, and a size larger than the span spills past both edges when
  // centred.
  switch (alignment) {
    case 0:
      resultNear = nearEdge;
      resultFar = nearEdge + size;
      break;
    case 1:
      resultNear = nearEdge + (farEdge - nearEdge - size) / 2;
      resultFar = resultNear + size;
      break;
    case 2:
      resultFar = farEdge;
      resultNear = farEdge - size;
      break;
    default:
      resultNear = nearEdge;
      resultFar = farEdge;
      break;
  }
}

// The distribution works along the group's major axis (x for a horizontal group, y for a
// vertical one) and across it on the minor axis; the alignments share their ordinals:
// near (left/top), centre, far (right/bottom), client.
enum TkwLayoutAlignAbs { aaNear, aaCenter, aaFar, aaClient };

// Working record for one child during a group's Calculate. It holds the sizes along the major axis
// and the resulting near and far coordinates on both axes, which TkwLayoutAxis::ToRect turns back
// into a rectangle.
struct TItemInfo {
  TkwCustomLayoutItemViewInfo* ViewInfo = nullptr;
  TkwLayoutAlignAbs MajorAlign = aaNear;
  TkwLayoutAlignAbs MinorAlign = aaNear;
  // The child's preferred major size. Non-stretched children get exactly this; stretched ones
  // share the leftover room in proportion to it.
  int SufficientMajorSize = 0;
  int CalculatedMajorSize = 0;
  int MinMajorSize = 0;
  int MaxMajorSize = 0;
  int OriginalMinorSize = 0;
  int NearMajor = 0, NearMinor = 0, FarMajor = 0, FarMinor = 0;
  // The child's original bounds before this pass, compared afterwards to detect a width change for
  // a wrapped caption.
  TRect PrevBounds{};
  // Set once the major size is final: for fixed children, or for stretched ones clamped to a
  // limit. ShareAmongStretched skips such entries.
  bool Calculated = false;
  // A word-wrapped caption: the height depends on the width given.
  bool WidthDependent = false;
};

// Maps major/minor to x/y at the edges of the distribution.
struct TkwLayoutAxis {
  // True maps major to x and minor to y.
  bool Horizontal;

  // The casts rely on the item's horizontal and vertical alignment enums sharing ordinals with
  // TkwLayoutAlignAbs.
  TkwLayoutAlignAbs MajorAlign(TkwCustomLayoutItemViewInfo& v) const {
    return static_cast<TkwLayoutAlignAbs>(Horizontal ? int(v.AlignHorz()) : int(v.AlignVert()));
  }
  TkwLayoutAlignAbs MinorAlign(TkwCustomLayoutItemViewInfo& v) const {
    return static_cast<TkwLayoutAlignAbs>(Horizontal ? int(v.AlignVert()) : int(v.AlignHorz()));
  }
  int MajorUsual(TkwCustomLayoutItemViewInfo& v) const { return Horizontal ? v.UsualWidth() : v.UsualHeight(); }
  int MinorUsual(TkwCustomLayoutItemViewInfo& v) const { return Horizontal ? v.UsualHeight() : v.UsualWidth(); }
  int MajorMin(TkwCustomLayoutItemViewInfo& v) const { return Horizontal ? v.MinWidth() : v.MinHeight(); }
  int MinorMin(TkwCustomLayoutItemViewInfo& v) const { return Horizontal ? v.MinHeight() : v.MinWidth(); }
  int MajorMax(TkwCustomLayoutItemViewInfo& v) const { return Horizontal ? v.MaxWidth() : v.MaxHeight(); }
  int MajorSufficient(TkwCustomLayoutItemViewInfo& v) const {
    return Horizontal ? v.SufficientWidth() : v.SufficientHeight();
  }
  // Example: for a vertical group, NearMajor 10, FarMajor 30, NearMinor 0 and FarMinor 50 give
  // {0,10,50,30}.
  TRect ToRect(const TItemInfo& info) const {
    if (Horizontal) return {info.NearMajor, info.NearMinor, info.FarMajor, info.FarMinor};
    return {info.NearMinor, info.NearMajor, info.FarMinor, info.FarMajor};
  }
};

// Sum (or, across, the maximum) of the children's sizes for one calculation kind.
int MajorSizeOfChildren(const TkwLayoutAxis& axis, TkwLayoutGroupViewInfo& group, TkwLayoutCalcSizeType type) {
  // Centred children are tracked apart. They sit in the middle over the others, so they add
  // neither length nor a gap, but the total is at least the largest of them.
  int sum = 0, largestCenter = 0;
  bool first = true;
  for (int i = 0; i < group.ItemViewInfoCount(); ++i) {
    TkwCustomLayoutItemViewInfo& child = *group.ItemViewInfo(i);
    TkwLayoutAlignAbs align = axis.MajorAlign(child);
    // For cstMin the child's minimum is used. Every other type, cstSufficient included, takes the
    // usual size, and a stretched child then never goes below its minimum.
    int size = type == cstMin ? axis.MajorMin(child) : axis.MajorUsual(child);
    if (type != cstMin && align == aaClient) size = std::max(axis.MajorMin(child), size);
    if (align == aaCenter) {
      largestCenter = std::max(largestCenter, size);
      continue;
    }
    // The item offset separates consecutive non-centred children only. Example: children of 50, 40
    // and 30 with offset 10, plus a centred one of 200, give sum 50+10+40+10+30 = 140 and result
    // max(140, 200) = 200.
    if (!first) sum += group.ItemOffset();
    first = false;
    sum += size;
  }
  return std::max(sum, largestCenter);
}

int MinorSizeOfChildren(const TkwLayoutAxis& axis, TkwLayoutGroupViewInfo& group, TkwLayoutCalcSizeType type) {
  // Across the axis the children lie in parallel, so the area needs only the largest of them; an
  // empty group yields 0.
  int result = 0;
  for (int i = 0; i < group.ItemViewInfoCount(); ++i) {
    TkwCustomLayoutItemViewInfo& child = *group.ItemViewInfo(i);
    result = std::max(result, type == cstMin ? axis.MinorMin(child) : axis.MinorUsual(child));
  }
  return result;
}

// Stretched children share what the fixed ones leave, in proportion to their sufficient sizes;
// the running sum keeps the rounded shares adding up exactly. A child clamped to its minimum or
// maximum is fixed and the others share again.
void ShareAmongStretched(std::vector<TItemInfo>& infos, int& sumSufficient, int& available) {
  // Repeats until a pass clamps nothing, since each clamp changes the sum and the room that the
  // rest share.
  bool clamped;
  do {
    clamped = false;
    int run = 0;
    // s and v freeze the totals for this pass. Clamps made during the pass reduce the real totals
    // only for the next pass, so later entries in this pass still share from the old values.
    const int s = sumSufficient, v = available;
    for (auto& info : infos) {
      if (info.Calculated) continue;
      // Each share is the difference of two rounded prefix totals, so the shares add up to v
      // exactly. Example: three entries of 1 sharing v=10 with s=3 give MulDiv(10,1,3)=3, then
      // 7-3=4, then 10-7=3. Another: entries of 10 and 30 sharing 100 get 25 and 75. If the first
      // has a maximum of 20 it is fixed at 20, the sum falls to 30 and the room to 80, and the
      // next pass gives the second all 80.
      int size = MulDiv(v, info.SufficientMajorSize + run, s) - MulDiv(v, run, s);
      // A clamped size is final. Unclamped entries keep their share, but are computed again if
      // another pass runs.
      if (size < info.MinMajorSize || size > info.MaxMajorSize) {
        size = size < info.MinMajorSize ? info.MinMajorSize : info.MaxMajorSize;
        info.Calculated = true;
        sumSufficient -= info.SufficientMajorSize;
        available -= size;
        clamped = true;
      }
      info.CalculatedMajorSize = size;
      run += info.SufficientMajorSize;
    }
  } while (clamped);
}

// Sizes and places the children along the major axis in [nearMajor, farMajor).
void DistributeMajor(std::vector<TItemInfo>& infos, int nearMajor, int farMajor, int gap) {
  // Centred children are not counted: they take no gap and do not reduce the room for the others.
  int counted = 0, sumSufficient = 0;
  for (const auto& info : infos) {
    if (info.MajorAlign == aaCenter) continue;
    ++counted;
    sumSufficient += info.SufficientMajorSize;
  }
  // Room for the counted children after the gaps between them. Worked example: area 0..200, gap
  // 10, and a near child of 50, a stretched one of 40 and a far one of 30. Then counted is 3,
  // available is 200 - 2*10 = 180 and sumSufficient is 120.
  int available = farMajor - nearMajor - std::max(counted - 1, 0) * gap;

  for (auto& info : infos) {
    // Every item may stretch; groups here are never collapsed.
    if (info.MajorAlign == aaClient) continue;
    // Non-stretched children, centred ones included, take exactly their sufficient size, and only
    // the non-centred ones use up room. In the example the near and far children are fixed at 50
    // and 30, leaving available 100 and sumSufficient 40, so the stretched child receives all 100.
    info.CalculatedMajorSize = info.SufficientMajorSize;
    info.Calculated = true;
    if (info.MajorAlign == aaCenter) continue;
    sumSufficient -= info.SufficientMajorSize;
    available -= info.SufficientMajorSize;
  }
  ShareAmongStretched(infos, sumSufficient, available);

  // Near and stretched children are laid from the near edge in order, each followed by the gap; in
  // the example they take 0-50 and then 60-160. Centred children sit in the middle of the whole
  // span regardless of the others.
  int pos = nearMajor;
  for (auto& info : infos) {
    int size = info.CalculatedMajorSize;
    if (info.MajorAlign == aaCenter) {
      info.NearMajor = (nearMajor + farMajor - size) / 2;
      info.FarMajor = info.NearMajor + size;
    } else if (info.MajorAlign != aaFar) {
      info.NearMajor = pos;
      info.FarMajor = pos + size;
      pos += size + gap;
    }
  }
  // Far children are laid from the far edge walking backwards, so the last far child touches the
  // edge; in the example it gets 170-200. When the sizes exceed the area, the near and far runs
  // overlap.
  int end = farMajor;
  for (auto it = infos.rbegin(); it != infos.rend(); ++it) {
    if (it->MajorAlign != aaFar) continue;
    it->FarMajor = end;
    it->NearMajor = end - it->CalculatedMajorSize;
    end -= it->CalculatedMajorSize + gap;
  }
}

// Each child keeps its usual minor size and is aligned within the full minor range; a stretched
// (client) child ignores that size and fills the range.
void PlaceMinor(std::vector<TItemInfo>& infos, int nearMinor, int farMinor) {
  for (auto& info : infos) {
    LONG resultNear, resultFar;
    AlignSpan(info.MinorAlign, info.OriginalMinorSize, nearMinor, farMinor, resultNear, resultFar);
    info.NearMinor = resultNear;
    info.FarMinor = resultFar;
  }
}

}  // namespace

// Caption

bool TkwLayoutItemCaptionViewInfo::IsTextVisible() const { return !FItemViewInfo->Item()->Caption().empty(); }

// Shown only when the caption options allow it and the item's caption text is non-empty.
bool TkwLayoutItemCaptionViewInfo::Visible() const {
  return FItemViewInfo->Item()->CaptionOptions().Visible() && IsTextVisible();
}

// Measured once per pass with the caption font; a text with line breaks is measured as
// several lines.
TSize TkwLayoutItemCaptionViewInfo::OptimalTextSize() {
  // A cached size of zero means unmeasured, so text that measures 0 by 0 is measured again on
  // every call; Reset clears the cache for the next pass.
  if (FOptimalTextSize.cx != 0 || FOptimalTextSize.cy != 0) return FOptimalTextSize;
  TkwLayoutCaptionOptions& options = FItemViewInfo->Item()->CaptionOptions();
  graphics::TjmCanvas& canvas = *graphics::jmMeasureCanvas();
  // The measuring canvas is shared, so the caption font is assigned before each measurement here
  // and in the other measuring methods.
  canvas.Font().Assign(FItemViewInfo->Container().GetDefaultFont());
  const String& text = options.Text();
  // Text with line breaks is measured as a rectangle, using the measuring flags with word break
  // and every ellipsis removed. The result's extent is taken as the text size.
  if (text.find(L'\r') != String::npos || text.find(L'\n') != String::npos) {
    const unsigned limits = graphics::jmtfWordBreak | graphics::jmtfEndEllipsis | graphics::jmtfPathEllipsis |
                            graphics::jmtfWordEllipsis;
    TRect r{0, 0, 1, 1};
    canvas.TextExtent(text, r, (TextFlags(false) & ~limits) | graphics::jmtfDontBreakChars);
    FOptimalTextSize = TSize{layout::Width(r), layout::Height(r)};
  } else {
    // A single line is measured as plain text. When accelerator characters are shown, their
    // markers are removed first so they add no width.
    FOptimalTextSize = canvas.TextExtent(options.ShowAccelChar() ? graphics::RemoveAccelChars(text) : text);
  }
  return FOptimalTextSize;
}

// Fixed when the options give a positive caption width, or when the item is held at its maximum
// width.
bool TkwLayoutItemCaptionViewInfo::IsFixedWidth() {
  return FItemViewInfo->Item()->CaptionOptions().Width() > 0 || FItemViewInfo->IsMaxWidth();
}

// Limited when the item's width is bounded, or when the caption sits above or below the cell and
// so gets the content's width.
bool TkwLayoutItemCaptionViewInfo::IsWidthLimited() {
  return FItemViewInfo->IsWidthBounded() || FItemViewInfo->IsCaptionAboveOrBelowCell();
}

// Ellipsis is taken into account while measuring only when an ellipsis position is set and the
// width is fixed or limited.
bool TkwLayoutItemCaptionViewInfo::IsEllipsisMeasured() {
  return IsWidthLimitable() && FItemViewInfo->Item()->CaptionOptions().EllipsisPosition() != epNone &&
         (IsFixedWidth() || IsWidthLimited());
}

// Wrapping applies when it is asked for and the width is limited, or when the width is fixed and
// no ellipsis is chosen.
bool TkwLayoutItemCaptionViewInfo::IsWordWrapInEffect() {
  if (!IsWidthLimitable()) return false;
  TkwLayoutCaptionOptions& options = FItemViewInfo->Item()->CaptionOptions();
  if (options.WordWrap() && IsWidthLimited()) return true;
  return IsFixedWidth() && options.EllipsisPosition() == epNone;
}

// A fixed caption width, else the room the item's last rectangle leaves inside its offsets and
// padding, less the pixel for the embossed copy (text as wide as the item would make the caption
// wider than it); never below a pixel.
int TkwLayoutItemCaptionViewInfo::AvailableTextWidth() {
  TkwCustomLayoutItem& item = *FItemViewInfo->Item();
  if (item.CaptionOptions().Width() > 0) return item.CaptionOptions().Width();
  // Example: original bounds 200 wide, offsets 4 and 4, padding 2 and 2, correction 1 give
  // 200-8-4-1 = 187. An empty or too narrow rectangle gives 1.
  const int width = layout::Width(FItemViewInfo->OriginalBounds()) - item.Offsets().Left() - item.Offsets().Right() -
                    item.Padding().Left() - item.Padding().Right() -
                    FItemViewInfo->LayoutLookAndFeel().GetDisablingCorrection();
  return std::max(width, 1);
}

TSize TkwLayoutItemCaptionViewInfo::TextSize() {
  TSize size;
  // Without wrapping or ellipsis the caption takes its single optimal measurement.
  if (!IsWordWrapInEffect() && !IsEllipsisMeasured()) {
    size = OptimalTextSize();
  } else {
    const int width = AvailableTextWidth();
    // The result is cached per width: a second call at the same width reuses FTextSize, and a
    // change of width measures again. FTextAreaWidth starts at 0 and AvailableTextWidth is at
    // least 1, so the first call always measures.
    if (FTextAreaWidth != width) {
      TkwLayoutCaptionOptions& options = FItemViewInfo->Item()->CaptionOptions();
      graphics::TjmCanvas& canvas = *graphics::jmMeasureCanvas();
      canvas.Font().Assign(FItemViewInfo->Container().GetDefaultFont());
      unsigned flags = TextFlags(false);
      if (options.Width() <= 0) flags |= graphics::jmtfDontBreakChars;
      // The rectangle starts one pixel high at the available width, and the measurement returns
      // its extent in r.
      TRect r{0, 0, width, 1};
      canvas.TextExtent(options.Text(), r, flags);
      FTextSize = TSize{layout::Width(r), layout::Height(r)};
      // A shortened text takes no more than the width it was shortened to.
      if (!IsWordWrapInEffect()) FTextSize.cx = std::min<int>(FTextSize.cx, width);
      FTextAreaWidth = width;
    }
    size = FTextSize;
  }
  // A set caption width overrides the measured width.
  if (FItemViewInfo->Item()->CaptionOptions().Width() > 0) size.cx = FItemViewInfo->Item()->CaptionOptions().Width();
  return size;
}

unsigned TkwLayoutItemCaptionViewInfo::TextFlags(bool drawing) {
  // The tables are indexed directly by the option ordinals: three horizontal alignments, three
  // vertical ones and four ellipsis positions, of which index 0 adds no flag.
  static constexpr unsigned kHorizontal[] = {graphics::jmtfAlignLeft, graphics::jmtfAlignRight,
                                             graphics::jmtfCenterHorizontally};
  static constexpr unsigned kVertical[] = {graphics::jmtfAlignTop, graphics::jmtfCenterVertically,
                                           graphics::jmtfAlignBottom};
  static constexpr unsigned kEllipsis[] = {0, graphics::jmtfPathEllipsis, graphics::jmtfEndEllipsis,
                                           graphics::jmtfWordEllipsis};
  const TkwLayoutCaptionOptions& options = FItemViewInfo->Item()->CaptionOptions();
  unsigned flags = kHorizontal[options.AlignHorz()];
  if (IsWordWrapInEffect()) flags |= graphics::jmtfWordBreak;
  // When drawing, the ellipsis flag is added whenever the width is limitable; when measuring, only
  // if the ellipsis is measured.
  if (IsWidthLimitable() && (drawing || IsEllipsisMeasured())) flags |= kEllipsis[options.EllipsisPosition()];
  // Measuring adds jmtfCalcRect, drops right alignment and takes no vertical alignment; drawing
  // takes the vertical alignment instead.
  if (drawing)
    flags |= kVertical[options.AlignVert()];
  else
    flags = (flags | graphics::jmtfCalcRect) & ~static_cast<unsigned>(graphics::jmtfAlignRight);
  if (options.ShowAccelChar()) flags |= graphics::jmtfShowPrefix;
  return flags;
}

int TkwLayoutItemCaptionViewInfo::CalculateMinWidth() {
  if (!Visible()) return 0;
  TkwLayoutCaptionOptions& options = FItemViewInfo->Item()->CaptionOptions();
  // Without wrapping, or with a set width, the minimum is simply the current width.
  if (!IsWordWrapInEffect() || options.Width() > 0) return Width();
  // The wrapped minimum is measured once, in a one-pixel-wide rectangle with jmtfDontBreakChars
  // added; zero marks it as unmeasured.
  if (FMinTextWidth == 0) {
    graphics::TjmCanvas& canvas = *graphics::jmMeasureCanvas();
    canvas.Font().Assign(FItemViewInfo->Container().GetDefaultFont());
    TRect r{0, 0, 1, 1};
    canvas.TextExtent(options.Text(), r, TextFlags(false) | graphics::jmtfDontBreakChars);
    FMinTextWidth = layout::Width(r);
  }
  // Adds the same correction pixel as CalculateWidth.
  return FMinTextWidth + FItemViewInfo->LayoutLookAndFeel().GetDisablingCorrection();
}

int TkwLayoutItemCaptionViewInfo::CalculateWidth() {
  if (!Visible()) return 0;
  return TextSize().cx + FItemViewInfo->LayoutLookAndFeel().GetDisablingCorrection();
}

int TkwLayoutItemCaptionViewInfo::CalculateHeight() {
  if (!Visible()) return 0;
  return TextSize().cy + FItemViewInfo->LayoutLookAndFeel().GetDisablingCorrection();
}

int TkwLayoutItemCaptionViewInfo::Width() {
  // Once Calculate has placed the caption, its placed size is the answer. Before that, or when it
  // has empty bounds, the size is computed from the text.
  return layout::Width(FBounds) > 0 ? layout::Width(FBounds) : CalculateWidth();
}

int TkwLayoutItemCaptionViewInfo::Height() {
  return layout::Height(FBounds) > 0 ? layout::Height(FBounds) : CalculateHeight();
}

TkwLayoutAlignHorz TkwLayoutItemCaptionViewInfo::LayoutAlignHorz() const {
  // Right-justified maps to right and centred to centre; any other value, left justification
  // included, maps to left.
  switch (FItemViewInfo->Item()->CaptionOptions().AlignHorz()) {
    case taRightJustify:
      return ahRight;
    case taCenter:
      return ahCenter;
    default:
      return ahLeft;
  }
}

TkwLayoutAlignVert TkwLayoutItemCaptionViewInfo::LayoutAlignVert() const {
  // The vertical option is cast across directly, relying on equal ordinals.
  return static_cast<TkwLayoutAlignVert>(FItemViewInfo->Item()->CaptionOptions().AlignVert());
}

void TkwLayoutItemCaptionViewInfo::Calculate(const TRect& area) {
  if (!Visible()) {
    // A hidden caption gets empty bounds, so Width and Height fall back to the computed size,
    // which is zero while hidden.
    FBounds = FTextAreaBounds = TRect{};
    return;
  }
  const int width = CalculateWidth(), height = CalculateHeight();
  // Example: a centred caption 60 by 16 in {0,0,100,30} gets bounds {20,7,80,23}, and with
  // correction 1 its text area is {20,7,79,22}.
  AlignSpan(LayoutAlignHorz(), width, area.left, area.right, FBounds.left, FBounds.right);
  AlignSpan(LayoutAlignVert(), height, area.top, area.bottom, FBounds.top, FBounds.bottom);
  const int correction = FItemViewInfo->LayoutLookAndFeel().GetDisablingCorrection();
  FTextAreaBounds = Deflate(FBounds, 0, 0, correction, correction);
}

// Clears every cache back to the zero values that mean unmeasured, so the next pass measures
// afresh.
void TkwLayoutItemCaptionViewInfo::Reset() {
  FBounds = FTextAreaBounds = TRect{};
  FOptimalTextSize = FTextSize = {0, 0};
  FTextAreaWidth = FMinTextWidth = 0;
}

// Item base

TkwCustomLayoutItemViewInfo::TkwCustomLayoutItemViewInfo(TkwCustomLayoutItem* item,
                                                         TkwLayoutContainerViewInfo* container,
                                                         TkwLayoutGroupViewInfo* parent)
    : FCaptionViewInfo(container->Arena().Make<TkwLayoutItemCaptionViewInfo>(this)),
      FItem(item),
      FContainerViewInfo(container),
      FParentViewInfo(parent),
      FLayoutLookAndFeel(item->GetLayoutLookAndFeel()) {
  // The caption view info was made in the container's arena. Registering makes this view info
  // findable from its item through FindItemViewInfo.
  container->Register(this);
}

TkwLayoutContainer& TkwCustomLayoutItemViewInfo::Container() const { return FContainerViewInfo->Container(); }

int TkwCustomLayoutItemViewInfo::DoCalculateWidth(TkwLayoutCalcSizeType) {
  // The base size is just the outer offsets, whatever the calc type; derived kinds add their
  // content to it.
  return FItem->Offsets().Left() + FItem->Offsets().Right();
}

int TkwCustomLayoutItemViewInfo::DoCalculateHeight(TkwLayoutCalcSizeType) {
  return FItem->Offsets().Top() + FItem->Offsets().Bottom();
}

// The rectangle's fields carry the four padding amounts, not coordinates, so they can be passed to
// Deflate.
TRect TkwCustomLayoutItemViewInfo::Padding() const {
  TkwLayoutPadding& p = FItem->Padding();
  return {p.Left(), p.Top(), p.Right(), p.Bottom()};
}

int TkwCustomLayoutItemViewInfo::CalculateUsualWidth() {
  TkwLayoutSizeOptions& options = FItem->SizeOptions();
  // With a set width, the result is that width plus offsets but never below what the content needs
  // at minimum; otherwise it is the content's original size. Example: width option 100, offsets 4
  // and 4, content minimum 120 give max(120, 108) = 120.
  int result = options.Width() != 0
                   ? std::max(DoCalculateWidth(cstMin), options.Width() + FItem->Offsets().Left() + FItem->Offsets().Right())
                   : DoCalculateWidth(cstOriginal);
  // Reaching a positive maximum clamps to it and sets FIsMaxWidth. The flag then clamps later
  // results too, even smaller ones, and makes IsWidthBounded and the caption's IsFixedWidth true.
  if (options.MaxWidth() > 0 && (result >= options.MaxWidth() || FIsMaxWidth)) {
    result = options.MaxWidth();
    FIsMaxWidth = true;
  }
  return result;
}

int TkwCustomLayoutItemViewInfo::CalculateUsualHeight() {
  TkwLayoutSizeOptions& options = FItem->SizeOptions();
  int result = options.Height() != 0
                   ? std::max(DoCalculateHeight(cstMin), options.Height() + FItem->Offsets().Top() + FItem->Offsets().Bottom())
                   : DoCalculateHeight(cstOriginal);
  // Height has no such flag: only a result at or above the maximum is clamped.
  if (options.MaxHeight() > 0 && result >= options.MaxHeight()) result = options.MaxHeight();
  return result;
}

int TkwCustomLayoutItemViewInfo::UsualWidth() {
  // Zero marks an uncached value, and Reset sets it back to zero.
  if (FWidth == 0) FWidth = CalculateUsualWidth();
  return FWidth;
}

int TkwCustomLayoutItemViewInfo::UsualHeight() {
  if (FHeight == 0) FHeight = CalculateUsualHeight();
  return FHeight;
}

// An item that is not stretched cannot shrink below its usual size.
int TkwCustomLayoutItemViewInfo::MinWidth() {
  if (AlignHorz() != ahClient) return UsualWidth();
  // A stretched item's minimum comes from the cstMin calculation and is cached the same way as the
  // usual size.
  if (FMinWidth == 0) FMinWidth = DoCalculateWidth(cstMin);
  return FMinWidth;
}

int TkwCustomLayoutItemViewInfo::MinHeight() {
  if (AlignVert() != avClient) return UsualHeight();
  if (FMinHeight == 0) FMinHeight = DoCalculateHeight(cstMin);
  return FMinHeight;
}

int TkwCustomLayoutItemViewInfo::MaxWidth() const {
  int value = FItem->SizeOptions().MaxWidth();
  // Example: a maximum of 0 (not set) gives 32000.
  return value > 0 ? value : kwMaxItemSize;
}

int TkwCustomLayoutItemViewInfo::MaxHeight() const {
  int value = FItem->SizeOptions().MaxHeight();
  return value > 0 ? value : kwMaxItemSize;
}

int TkwCustomLayoutItemViewInfo::SufficientWidth() {
  // A set width makes the usual width the sufficient one; otherwise the derived kind computes a
  // cstSufficient size.
  return FItem->SizeOptions().Width() != 0 ? UsualWidth() : DoCalculateWidth(cstSufficient);
}

int TkwCustomLayoutItemViewInfo::SufficientHeight() {
  return FItem->SizeOptions().Height() != 0 ? UsualHeight() : DoCalculateHeight(cstSufficient);
}

// FBounds already excludes the offsets; this also removes the padding.
TRect TkwCustomLayoutItemViewInfo::ContentBounds() const {
  TRect p = Padding();
  return Deflate(FBounds, p.left, p.top, p.right, p.bottom);
}

void TkwCustomLayoutItemViewInfo::SetOriginalBounds(const TRect& r) {
  FOriginalBounds = r;
  TkwLayoutOffsets& o = FItem->Offsets();
  // The original bounds are what the parent gave, offsets included, and FBounds lies inside the
  // offsets. Example: {0,0,100,40} with offsets of 2 on each side gives {2,2,98,38}.
  FBounds = Deflate(r, o.Left(), o.Top(), o.Right(), o.Bottom());
}

void TkwCustomLayoutItemViewInfo::Calculate(const TRect& r) { SetOriginalBounds(r); }

bool TkwCustomLayoutItemViewInfo::IsWidthBounded() {
  // Bounded by the item's own maximum or set width. Otherwise a non-stretched item is not bounded,
  // and a stretched one takes its parent's answer; a stretched item with no parent counts as
  // bounded.
  if (FIsMaxWidth || FItem->SizeOptions().Width() != 0) return true;
  if (AlignHorz() != ahClient) return false;
  return FParentViewInfo == nullptr || FParentViewInfo->IsWidthBounded();
}

bool TkwCustomLayoutItemViewInfo::HeightDependsOnWidth() {
  // Only a shown, wrapped caption makes the height follow the width. Groups use this to measure
  // such children at their new width.
  return FCaptionViewInfo->Visible() && FCaptionViewInfo->IsWordWrapInEffect();
}

void TkwCustomLayoutItemViewInfo::Reset() {
  // Clears the cached sizes and the caption's caches; the bounds and FIsMaxWidth are kept.
  FWidth = FHeight = FMinWidth = FMinHeight = 0;
  FCaptionViewInfo->Reset();
}

void TkwCustomLayoutItemViewInfo::Place(const TRect& r) {
  // A clean item given an unchanged rectangle skips its Calculate, and so the placement of
  // anything below it.
  if (!FIsDirty && r == FOriginalBounds) return;
  // Cleared first: a change found while calculating marks the item for the next round.
  FIsDirty = false;
  Calculate(r);
}

void TkwCustomLayoutItemViewInfo::MarkDirty() {
  // Queuing happens once: FNeedsReset keeps the item off the container's reset list until
  // ResetChanged clears the flag.
  FIsDirty = true;
  if (FNeedsReset) return;
  FNeedsReset = true;
  FContainerViewInfo->AddToReset(this);
}

void TkwCustomLayoutItemViewInfo::Invalidate(bool subtree) {
  // Ancestors are always marked as well. A subtree invalidation marks every view info that ForEach
  // visits.
  if (subtree)
    ForEach([](TkwCustomLayoutItemViewInfo& v) { v.MarkDirty(); });
  else
    MarkDirty();
  for (TkwCustomLayoutItemViewInfo* v = FParentViewInfo; v != nullptr; v = v->FParentViewInfo) v->MarkDirty();
}

void TkwCustomLayoutItemViewInfo::Print(String& out, int depth) const {
  // One dump line per item: indent, quoted caption, then bounds.
  out += Indent(depth) + L'"' + FItem->Caption() + L"\" ";
  PrintRect(out, FBounds);
  out += L'\n';
}

// Labeled item

TkwLayoutLabeledItemViewInfo::TkwLayoutLabeledItemViewInfo(TkwCustomLayoutItem* item,
                                                           TkwLayoutContainerViewInfo* container,
                                                           TkwLayoutGroupViewInfo* parent)
    : TkwCustomLayoutItemViewInfo(item, container, parent) {}

int TkwLayoutLabeledItemViewInfo::DoCalculateWidth(TkwLayoutCalcSizeType type) {
  TRect p = Padding();
  // Adds the caption's minimum or calculated width and the left and right padding to the offsets.
  int caption = type == cstMin ? FCaptionViewInfo->CalculateMinWidth() : FCaptionViewInfo->CalculateWidth();
  return TkwCustomLayoutItemViewInfo::DoCalculateWidth(type) + caption + p.left + p.right;
}

int TkwLayoutLabeledItemViewInfo::DoCalculateHeight(TkwLayoutCalcSizeType type) {
  TRect p = Padding();
  // Uses the caption's current Height for every calc type.
  return TkwCustomLayoutItemViewInfo::DoCalculateHeight(type) + p.top + FCaptionViewInfo->Height() + p.bottom;
}

void TkwLayoutLabeledItemViewInfo::Calculate(const TRect& r) {
  TkwCustomLayoutItemViewInfo::Calculate(r);
  // A hidden caption gets an empty area, and the caption's Calculate then clears its own bounds.
  FCaptionAreaBounds = FCaptionViewInfo->Visible() ? ContentBounds() : TRect{};
  FCaptionViewInfo->Calculate(FCaptionAreaBounds);
}

void TkwLayoutLabeledItemViewInfo::Reset() {
  // The base reset clears the caches; the caption area is also emptied for the next placement.
  TkwCustomLayoutItemViewInfo::Reset();
  FCaptionAreaBounds = TRect{};
}

// Cell items

TkwCaptionLayout TkwLayoutCellItemViewInfo::CaptionLayout() const { return Item()->CaptionOptions().Layout(); }

// Only top and bottom layouts stack the caption and the cell.
bool TkwLayoutCellItemViewInfo::IsCaptionAboveOrBelowCell() const {
  return CaptionLayout() == clTop || CaptionLayout() == clBottom;
}

int TkwLayoutCellItemViewInfo::DoCalculateWidth(TkwLayoutCalcSizeType type) {
  int w = CellWidth(type);
  int t = !FCaptionViewInfo->Visible() ? 0
          : type == cstMin             ? FCaptionViewInfo->CalculateMinWidth()
                                       : FCaptionViewInfo->Width();
  // Side by side, the element offset is added only when both parts have a positive width; stacked,
  // the wider part wins. Example: cell 100, caption 40, offset 6 give 146 for a left caption and
  // 100 for a top one. With zero offsets and padding 2 and 2, the item then needs 150.
  if (CaptionLayout() == clLeft || CaptionLayout() == clRight)
    w = (t <= 0 || w <= 0) ? w + t : w + t + LayoutLookAndFeel().GetElementOffsetHorz(Container());
  else
    w = std::max(w, t);
  TRect p = Padding();
  return TkwCustomLayoutItemViewInfo::DoCalculateWidth(type) + p.left + w + p.right;
}

int TkwLayoutCellItemViewInfo::DoCalculateHeight(TkwLayoutCalcSizeType type) {
  int h = CellHeight(type);
  int t = FCaptionViewInfo->Visible() ? FCaptionViewInfo->Height() : 0;
  // Example: cell 20, caption 16, vertical element offset 4 give 40 for a top caption and 20 for a
  // left one.
  if (CaptionLayout() == clTop || CaptionLayout() == clBottom)
    h = (t <= 0 || h <= 0) ? h + t : h + t + LayoutLookAndFeel().GetElementOffsetVert(Container());
  else
    h = std::max(h, t);
  TRect p = Padding();
  return TkwCustomLayoutItemViewInfo::DoCalculateHeight(type) + p.top + h + p.bottom;
}

// The content is split between caption and cell by the caption layout; a cell aligned to the
// far side of a caption at the near side takes its own width there and leaves the rest.
void TkwLayoutCellItemViewInfo::Calculate(const TRect& r) {
  TkwCustomLayoutItemViewInfo::Calculate(r);
  const TRect content = ContentBounds();
  FCellAreaBounds = content;
  FCaptionAreaBounds = TRect{};
  if (FCaptionViewInfo->Visible()) {
    const int eh = LayoutLookAndFeel().GetElementOffsetHorz(Container());
    const int ev = LayoutLookAndFeel().GetElementOffsetVert(Container());
    FCaptionAreaBounds = content;
    switch (CaptionLayout()) {
      case clLeft:
        // Example: content {0,0,200,30}, cell width 100, element offset 6 and caption on the left.
        // A right-aligned cell takes 100-200 and leaves the caption 0-94; otherwise a caption 40
        // wide takes 0-40 and the cell area starts at 46.
        if (CellAlignHorz() == ahRight) {
          FCellAreaBounds.left = content.right - CellWidth(cstOriginal);
          FCaptionAreaBounds.right = FCellAreaBounds.left - eh;
        } else {
          FCaptionAreaBounds.right = content.left + FCaptionViewInfo->Width();
          FCellAreaBounds.left = FCaptionAreaBounds.right + eh;
        }
        break;
      case clRight:
        // Mirror of the left case, with the cell kept at the near edge when aligned left.
        if (CellAlignHorz() == ahLeft) {
          FCellAreaBounds.right = content.left + CellWidth(cstOriginal);
          FCaptionAreaBounds.left = FCellAreaBounds.right + eh;
        } else {
          FCaptionAreaBounds.left = content.right - FCaptionViewInfo->Width();
          FCellAreaBounds.right = FCaptionAreaBounds.left - eh;
        }
        break;
      case clTop:
        // A top or bottom caption takes its own height at that edge, and the cell area keeps the
        // rest after the vertical element offset.
        FCaptionAreaBounds.bottom = content.top + FCaptionViewInfo->Height();
        FCellAreaBounds.top = FCaptionAreaBounds.bottom + ev;
        break;
      case clBottom:
        FCaptionAreaBounds.top = content.bottom - FCaptionViewInfo->Height();
        FCellAreaBounds.bottom = FCaptionAreaBounds.top - ev;
        break;
    }
  }
  // Called even when hidden, so the caption clears its own bounds.
  FCaptionViewInfo->Calculate(FCaptionAreaBounds);
  // The cell's original size is aligned inside the cell area; a stretched alignment fills the area
  // instead.
  AlignSpan(CellAlignHorz(), CellWidth(cstOriginal), FCellAreaBounds.left, FCellAreaBounds.right, FCellBounds.left,
            FCellBounds.right);
  AlignSpan(CellAlignVert(), CellHeight(cstOriginal), FCellAreaBounds.top, FCellAreaBounds.bottom, FCellBounds.top,
            FCellBounds.bottom);
}

void TkwLayoutCellItemViewInfo::Reset() {
  TkwLayoutLabeledItemViewInfo::Reset();
  FCellAreaBounds = FCellBounds = TRect{};
}

// Control item

int TkwLayoutItemViewInfo::BorderWidth() const {
  // Zero when the border is not shown.
  return Item().ControlOptions().ShowBorder() ? LayoutLookAndFeel().GetItemControlBorderWidth() : 0;
}

int TkwLayoutItemViewInfo::CellWidth(TkwLayoutCalcSizeType type) {
  TkwLayoutItemControlOptions& options = Item().ControlOptions();
  // A control that exists but is hidden takes no room; with no control, the sizes from the options
  // are still used.
  if (Item().Control() && !Item().Control()->Visible()) return 0;
  // The minimum size is used only for cstMin and only when the options do not ask to keep the
  // usual size. Example: minimum 50 and border 1 give 52.
  int size = type == cstMin && !options.IsWidthUsual() ? options.MinWidth() : options.OriginalWidth();
  return 2 * BorderWidth() + size;
}

int TkwLayoutItemViewInfo::CellHeight(TkwLayoutCalcSizeType type) {
  TkwLayoutItemControlOptions& options = Item().ControlOptions();
  if (Item().Control() && !Item().Control()->Visible()) return 0;
  int size = type == cstMin && !options.IsHeightUsual() ? options.MinHeight() : options.OriginalHeight();
  return 2 * BorderWidth() + size;
}

TkwLayoutAlignHorz TkwLayoutItemViewInfo::CellAlignHorz() const { return Item().ControlOptions().AlignHorz(); }

TkwLayoutAlignVert TkwLayoutItemViewInfo::CellAlignVert() const { return Item().ControlOptions().AlignVert(); }

TRect TkwLayoutItemViewInfo::ControlBounds() const {
  const int border = BorderWidth();
  // The control lies inside the cell, inset by the border on every side.
  return Deflate(FCellBounds, border, border, border, border);
}

void TkwLayoutItemViewInfo::Print(String& out, int depth) const {
  out += Indent(depth) + L"control ";
  PrintRect(out, ControlBounds());
  out += L'\n';
}

// Image item

TSize TkwLayoutImageItemViewInfo::ImageSize() const {
  // The image size at the container's scale factor.
  return graphics::GetImageSizeAtScale(&Item().Image(), Container().GetScaleFactor());
}

int TkwLayoutImageItemViewInfo::CellWidth(TkwLayoutCalcSizeType type) {
  // An empty image takes no room; otherwise the minimum is a fixed 20 in each direction, whatever
  // the image's size.
  if (Item().Image().Empty()) return 0;
  return type == cstMin ? 20 : ImageSize().cx;
}

int TkwLayoutImageItemViewInfo::CellHeight(TkwLayoutCalcSizeType type) {
  if (Item().Image().Empty()) return 0;
  return type == cstMin ? 20 : ImageSize().cy;
}

TRect TkwLayoutImageItemViewInfo::ImageBounds() {
  // The image is fitted into the whole cell area by the item's fit mode, not into FCellBounds.
  return graphics::GetFitImageRect(FCellAreaBounds, ImageSize(), Item().FitMode());
}

void TkwLayoutImageItemViewInfo::Print(String& out, int depth) const {
  out += Indent(depth) + L"image ";
  // ImageBounds is not const, so the cast lets this const Print call it.
  PrintRect(out, const_cast<TkwLayoutImageItemViewInfo*>(this)->ImageBounds());
  out += L'\n';
}

// Separator

TkwLayoutSeparatorItemCaptionViewInfo::TkwLayoutSeparatorItemCaptionViewInfo(TkwLayoutSeparatorItemViewInfo* separator)
    : TkwLayoutItemCaptionViewInfo(separator), FSeparator(separator) {}

TkwLayoutAlignHorz TkwLayoutSeparatorItemCaptionViewInfo::LayoutAlignHorz() const {
  // A vertical separator centres its caption across the line; a horizontal one centres it
  // vertically and uses the caption's own horizontal alignment.
  return FSeparator->IsVertical() ? ahCenter : TkwLayoutItemCaptionViewInfo::LayoutAlignHorz();
}

TkwLayoutAlignVert TkwLayoutSeparatorItemCaptionViewInfo::LayoutAlignVert() const {
  return FSeparator->IsVertical() ? TkwLayoutItemCaptionViewInfo::LayoutAlignVert() : avCenter;
}

TkwLayoutSeparatorItemViewInfo::TkwLayoutSeparatorItemViewInfo(TkwCustomLayoutItem* item,
                                                               TkwLayoutContainerViewInfo* container,
                                                               TkwLayoutGroupViewInfo* parent)
    : TkwLayoutLabeledItemViewInfo(item, container, parent) {
  // Replaces the caption view info made by the base constructor with one that knows the
  // separator's orientation; both come from the container's arena.
  FCaptionViewInfo = container->Arena().Make<TkwLayoutSeparatorItemCaptionViewInfo>(this);
}

int TkwLayoutSeparatorItemViewInfo::DoCalculateWidth(TkwLayoutCalcSizeType type) {
  TRect p = Padding();
  int caption = type == cstMin ? FCaptionViewInfo->CalculateMinWidth() : FCaptionViewInfo->CalculateWidth();
  // Never narrower than the look and feel's separator minimum. Example: minimum 10 and a hidden
  // caption with no padding give 10, plus offsets.
  return TkwCustomLayoutItemViewInfo::DoCalculateWidth(type) +
         std::max<int>(LayoutLookAndFeel().GetSeparatorItemMinWidth(Container()), caption + p.left + p.right);
}

int TkwLayoutSeparatorItemViewInfo::DoCalculateHeight(TkwLayoutCalcSizeType type) {
  TRect p = Padding();
  // The same minimum serves the height.
  return TkwCustomLayoutItemViewInfo::DoCalculateHeight(type) +
         std::max<int>(LayoutLookAndFeel().GetSeparatorItemMinWidth(Container()),
                  FCaptionViewInfo->Height() + p.top + p.bottom);
}

bool TkwLayoutSeparatorItemViewInfo::IsVertical() const {
  const TRect content = ContentBounds();
  // The placed shape decides: taller than wide is vertical, and a square is horizontal. Before
  // placement, with empty content, the item's own setting decides.
  if (!platform::IsRectEmpty(content)) return Width(content) < Height(content);
  return Item()->IsVertical();
}

// A shown caption takes its size at one end and the line starts a pixel after it; a centred
// caption leaves the line the whole area (the painter keeps the line away from it).
void TkwLayoutSeparatorItemViewInfo::Calculate(const TRect& r) {
  TkwLayoutLabeledItemViewInfo::Calculate(r);
  // The line starts as the whole content and is shortened only by a caption at one end.
  FSeparatorBounds = ContentBounds();
  if (!FCaptionViewInfo->Visible()) return;
  const TRect& caption = FCaptionViewInfo->Bounds();
  if (!IsVertical()) {
    // Example: a left-aligned caption placed at 0-40 leaves the line starting at 41.
    if (FCaptionViewInfo->LayoutAlignHorz() == ahLeft) FSeparatorBounds.left = caption.right + 1;
    if (FCaptionViewInfo->LayoutAlignHorz() == ahRight) FSeparatorBounds.right = caption.left - 1;
  } else {
    if (FCaptionViewInfo->LayoutAlignVert() == avTop) FSeparatorBounds.top = caption.bottom + 1;
    if (FCaptionViewInfo->LayoutAlignVert() == avBottom) FSeparatorBounds.bottom = caption.top - 1;
  }
}

void TkwLayoutSeparatorItemViewInfo::Print(String& out, int depth) const {
  out += Indent(depth) + L"separator ";
  PrintRect(out, FSeparatorBounds);
  out += IsVertical() ? L" vertical\n" : L" horizontal\n";
}

// Group caption

TkwLayoutGroupCaptionViewInfo::TkwLayoutGroupCaptionViewInfo(TkwLayoutGroupViewInfo* group)
    : TkwLayoutItemCaptionViewInfo(group), FGroup(group) {}

bool TkwLayoutGroupCaptionViewInfo::Visible() const {
  // Group captions appear only on groups with a border.
  return FGroup->HasBorder() && TkwLayoutItemCaptionViewInfo::Visible();
}

bool TkwLayoutGroupCaptionViewInfo::IsVertical() const {
  // Captions on the left or right side are rotated.
  return FGroup->CaptionSide() == sdLeft || FGroup->CaptionSide() == sdRight;
}

int TkwLayoutGroupCaptionViewInfo::AlongSize() {
  // The along size is the text width plus the correction plus the content offset at both ends.
  // Example: text 60, correction 1, offset 3 give 67.
  return TextSize().cx + FGroup->LayoutLookAndFeel().GetDisablingCorrection() +
         2 * FGroup->LayoutLookAndFeel().GetGroupCaptionContentOffsets();
}

int TkwLayoutGroupCaptionViewInfo::AcrossSize() {
  // The across size is the text height plus the correction.
  return TextSize().cy + FGroup->LayoutLookAndFeel().GetDisablingCorrection();
}

int TkwLayoutGroupCaptionViewInfo::CalculateWidth() {
  if (!Visible()) return 0;
  // A rotated caption swaps the two sizes, so its width is the across size.
  return IsVertical() ? AcrossSize() : AlongSize();
}

int TkwLayoutGroupCaptionViewInfo::CalculateHeight() {
  if (!Visible()) return 0;
  return IsVertical() ? AlongSize() : AcrossSize();
}

// Along its side the caption is placed by its horizontal alignment (upwards on a vertical side:
// its start is at the bottom), across it centred in the strip.
void TkwLayoutGroupCaptionViewInfo::Calculate(const TRect& area) {
  if (!Visible()) {
    FBounds = FTextAreaBounds = TRect{};
    return;
  }
  TkwCustomLayoutLookAndFeel& lookAndFeel = FGroup->LayoutLookAndFeel();
  const int content = lookAndFeel.GetGroupCaptionContentOffsets();
  const int correction = lookAndFeel.GetDisablingCorrection();
  // The horizontal alignment ordinal drives the placement along the side on both orientations.
  const int along = LayoutAlignHorz();
  if (!IsVertical()) {
    AlignSpan(along, CalculateWidth(), area.left, area.right, FBounds.left, FBounds.right);
    AlignSpan(ahCenter, CalculateHeight(), area.top, area.bottom, FBounds.top, FBounds.bottom);
    // The text area is inset by the content offset at both ends along the side, and by the
    // correction on the far edges.
    FTextAreaBounds = Deflate(FBounds, content, 0, content + correction, correction);
  } else {
    AlignSpan(ahRight - along, CalculateHeight(), area.top, area.bottom, FBounds.top, FBounds.bottom);
    AlignSpan(ahCenter, CalculateWidth(), area.left, area.right, FBounds.left, FBounds.right);
    FTextAreaBounds = Deflate(FBounds, 0, content, correction, content + correction);
  }
}

// Groups

TkwLayoutGroupViewInfo::TkwLayoutGroupViewInfo(TkwCustomLayoutGroup* group, TkwLayoutContainerViewInfo* container,
                                               TkwLayoutGroupViewInfo* parent)
    : TkwCustomLayoutItemViewInfo(group, container, parent),
      FItemViewInfos(TkwLayoutViewInfoAllocator<TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo>>(container->Arena())) {
  // Replaces the base caption view info. View infos are built only for visible items, each with
  // this group as parent, so building the root builds the whole visible tree.
  FCaptionViewInfo = container->Arena().Make<TkwLayoutGroupCaptionViewInfo>(this);
  FItemViewInfos.reserve(group->VisibleCount());
  for (int i = 0; i < group->VisibleCount(); ++i)
    FItemViewInfos.push_back(group->GetVisibleItem(i)->CreateViewInfo(container, this));
}

// Only the root and bordered groups keep a margin around their items.
void TkwLayoutGroupViewInfo::CalculateOffsets() {
  // Computed once per pass; Reset clears the flag.
  if (FOffsetsCalculated) return;
  FOffsetsCalculated = true;
  TkwLayoutContainer& container = Container();
  TkwCustomLayoutLookAndFeel& lookAndFeel = LayoutLookAndFeel();
  // Without indent the children touch each other.
  FItemOffset = Group().UseIndent() ? lookAndFeel.GetItemOffset(container) : 0;
  FItemsAreaOffsetHorz = FItemsAreaOffsetVert = 0;
  if (IsRootViewInfo()) {
    FItemsAreaOffsetHorz = lookAndFeel.GetRootItemsAreaOffsetHorz(container);
    FItemsAreaOffsetVert = lookAndFeel.GetRootItemsAreaOffsetVert(container);
  } else if (Group().ShowBorder()) {
    FItemsAreaOffsetHorz = lookAndFeel.GetItemsAreaOffsetHorz(container);
    FItemsAreaOffsetVert = lookAndFeel.GetItemsAreaOffsetVert(container);
  }
}

TkwLayoutSide TkwLayoutGroupViewInfo::CaptionSide() const {
  switch (Group().CaptionOptions().Layout()) {
    case clLeft:
      return sdLeft;
    case clRight:
      return sdRight;
    case clBottom:
      return sdBottom;
    default:
      return sdTop;
  }
}

int TkwLayoutGroupViewInfo::BorderWidth(TkwLayoutSide side) {
  if (!HasBorder()) return 0;
  // Zero without a border; otherwise it depends on the side and on where the caption sits.
  return LayoutLookAndFeel().GetGroupBorderWidth(Container(), side, HasCaption(), CaptionSide());
}

int TkwLayoutGroupViewInfo::MinVisibleSize(bool alongCaptionSide) {
  int size = 0;
  // Example: a caption 40 long with caption offset 4 gives 48. With no caption, or any result
  // below 6, the group reports 5.
  if (alongCaptionSide && HasCaption()) {
    auto& caption = static_cast<TkwLayoutGroupCaptionViewInfo&>(*FCaptionViewInfo);
    size = (caption.IsVertical() ? caption.CalculateHeight() : caption.CalculateWidth()) +
           2 * LayoutLookAndFeel().GetGroupCaptionOffset(Container());
  }
  return size < 6 ? kwGroupMinVisibleSize : size;
}

int TkwLayoutGroupViewInfo::ItemOffset() {
  // The offsets are computed lazily on the first access of any of the three.
  CalculateOffsets();
  return FItemOffset;
}

int TkwLayoutGroupViewInfo::ItemsAreaOffsetHorz() {
  CalculateOffsets();
  return FItemsAreaOffsetHorz;
}

int TkwLayoutGroupViewInfo::ItemsAreaOffsetVert() {
  CalculateOffsets();
  return FItemsAreaOffsetVert;
}

TRect TkwLayoutGroupViewInfo::Padding() const {
  // Other groups have no padding, so their items area reaches the client area.
  if (IsRootViewInfo() || Group().ShowBorder()) return TkwCustomLayoutItemViewInfo::Padding();
  return TRect{};
}

int TkwLayoutGroupViewInfo::MajorItemsAreaSize(TkwLayoutCalcSizeType type) {
  // The children's total along the group's orientation.
  return MajorSizeOfChildren(TkwLayoutAxis{IsHorizontal()}, *this, type);
}

int TkwLayoutGroupViewInfo::MinorItemsAreaSize(TkwLayoutCalcSizeType type) {
  return MinorSizeOfChildren(TkwLayoutAxis{IsHorizontal()}, *this, type);
}

int TkwLayoutGroupViewInfo::GetItemsAreaWidth(TkwLayoutCalcSizeType type) {
  return IsHorizontal() ? MajorItemsAreaSize(type) : MinorItemsAreaSize(type);
}

int TkwLayoutGroupViewInfo::GetItemsAreaHeight(TkwLayoutCalcSizeType type) {
  return IsHorizontal() ? MinorItemsAreaSize(type) : MajorItemsAreaSize(type);
}

// Example: borders 1 and 1, items area offset 5, children 100 and no padding give 112. A top
// caption with a visible size of 130 raises this to 130; the outer offsets are added after.
int TkwLayoutGroupViewInfo::DoCalculateWidth(TkwLayoutCalcSizeType type) {
  TRect p = Padding();
  int content = BorderWidth(sdLeft) + BorderWidth(sdRight) + 2 * ItemsAreaOffsetHorz() + GetItemsAreaWidth(type) +
                p.left + p.right;
  // The caption's length limits the width only when it runs along the top or bottom.
  const bool captionAcross = CaptionSide() == sdTop || CaptionSide() == sdBottom;
  return TkwCustomLayoutItemViewInfo::DoCalculateWidth(type) + std::max(MinVisibleSize(captionAcross), content);
}

int TkwLayoutGroupViewInfo::DoCalculateHeight(TkwLayoutCalcSizeType type) {
  TRect p = Padding();
  int content = BorderWidth(sdTop) + BorderWidth(sdBottom) + 2 * ItemsAreaOffsetVert() + GetItemsAreaHeight(type) +
                p.top + p.bottom;
  // Likewise the height is limited only by a caption on the left or right.
  const bool captionUpright = CaptionSide() == sdLeft || CaptionSide() == sdRight;
  return TkwCustomLayoutItemViewInfo::DoCalculateHeight(type) + std::max(MinVisibleSize(captionUpright), content);
}

// The caption takes a strip of its side as high (or, on a vertical side, as wide) as itself,
// kept the caption offset away from the frame's corners.
void TkwLayoutGroupViewInfo::CalculateCaption() {
  // Cleared first, so a group without a caption leaves an empty area.
  FCaptionAreaBounds = TRect{};
  if (HasCaption()) {
    const int offset = LayoutLookAndFeel().GetGroupCaptionOffset(Container());
    const int width = FCaptionViewInfo->CalculateWidth(), height = FCaptionViewInfo->CalculateHeight();
    FCaptionAreaBounds = FBounds;
    switch (CaptionSide()) {
      case sdTop:
        // Example: bounds {0,0,200,100}, caption offset 8 and a top caption 20 high give
        // {8,0,192,20}.
        FCaptionAreaBounds = {FBounds.left + offset, FBounds.top, FBounds.right - offset, FBounds.top + height};
        break;
      case sdBottom:
        FCaptionAreaBounds = {FBounds.left + offset, FBounds.bottom - height, FBounds.right - offset, FBounds.bottom};
        break;
      case sdLeft:
        FCaptionAreaBounds = {FBounds.left, FBounds.top + offset, FBounds.left + width, FBounds.bottom - offset};
        break;
      case sdRight:
        FCaptionAreaBounds = {FBounds.right - width, FBounds.top + offset, FBounds.right, FBounds.bottom - offset};
        break;
    }
  }
  FCaptionViewInfo->Calculate(FCaptionAreaBounds);
}

void TkwLayoutGroupViewInfo::Calculate(const TRect& r) {
  TkwCustomLayoutItemViewInfo::Calculate(r);
  // The frame comes from the look and feel; a borderless group has none.
  FFrameBounds = HasBorder() ? LayoutLookAndFeel().GetGroupFrameBounds(Container(), FBounds, HasCaption(), CaptionSide())
                             : TRect{};
  CalculateCaption();
  // The client area lies inside the borders, and the items area inside that by the items offsets
  // and the padding.
  FClientAreaBounds =
      Deflate(FBounds, BorderWidth(sdLeft), BorderWidth(sdTop), BorderWidth(sdRight), BorderWidth(sdBottom));
  const TRect p = Padding();
  FItemsAreaBounds = Deflate(FClientAreaBounds, ItemsAreaOffsetHorz() + p.left, ItemsAreaOffsetVert() + p.top,
                             ItemsAreaOffsetHorz() + p.right, ItemsAreaOffsetVert() + p.bottom);

  // Widths before heights across a horizontal group: a child whose height follows its width is
  // given its width first (its previous one while the widths are shared out, then its share),
  // and its height is asked after that.
  const TkwLayoutAxis axis{IsHorizontal()};
  std::vector<TItemInfo> infos(FItemViewInfos.size());
  for (std::size_t i = 0; i < infos.size(); ++i) {
    TkwCustomLayoutItemViewInfo& child = *FItemViewInfos[i];
    TItemInfo& info = infos[i];
    info.ViewInfo = &child;
    info.PrevBounds = child.OriginalBounds();
    info.WidthDependent = child.HeightDependsOnWidth();
    // Top and bottom are zero: only the width matters while the child's sizes are measured.
    if (axis.Horizontal && info.WidthDependent) {
      child.Reset();
      child.SetOriginalBounds(child.Item()->SizeOptions().Width() != 0
                                  ? TRect{}
                                  : TRect{info.PrevBounds.left, 0, info.PrevBounds.right, 0});
    }
    info.MajorAlign = axis.MajorAlign(child);
    info.MinorAlign = axis.MinorAlign(child);
    info.MinMajorSize = axis.MajorMin(child);
    info.MaxMajorSize = axis.MajorMax(child);
    info.SufficientMajorSize = axis.MajorSufficient(child);
  }
  const TRect a = FItemsAreaBounds;
  // Major sizes and positions are settled first along x or y, with the item offset as the gap.
  DistributeMajor(infos, axis.Horizontal ? a.left : a.top, axis.Horizontal ? a.right : a.bottom, ItemOffset());
  for (auto& info : infos) {
    if (axis.Horizontal && info.WidthDependent) {
      // The child's share becomes its width, and its caches are cleared so that MinorUsual on the
      // next line measures its height at that width.
      info.ViewInfo->SetOriginalBounds({info.NearMajor, 0, info.FarMajor, 0});
      info.ViewInfo->Reset();
    }
    // Every child is placed across the axis at its usual minor size.
    info.OriginalMinorSize = axis.MinorUsual(*info.ViewInfo);
  }
  PlaceMinor(infos, axis.Horizontal ? a.top : a.left, axis.Horizontal ? a.bottom : a.right);
  for (const auto& info : infos) {
    const TRect bounds = axis.ToRect(info);
    // Place skips children that are clean and keep the same rectangle.
    info.ViewInfo->Place(bounds);
    // Its height was measured at another width: the next round measures it again, and the
    // groups above it take the new height.
    if (info.WidthDependent && layout::Width(bounds) != layout::Width(info.PrevBounds)) {
      // Invalidate also marks every ancestor. The request makes the container's Calculate run
      // another round, within its round limit.
      info.ViewInfo->Invalidate(false);
      ContainerViewInfo()->RequestRecalculation();
    }
  }
}

void TkwLayoutGroupViewInfo::Reset() {
  // Clears the caches and the offsets flag, so the offsets are computed again with fresh settings.
  TkwCustomLayoutItemViewInfo::Reset();
  FOffsetsCalculated = false;
  FCaptionAreaBounds = FClientAreaBounds = FItemsAreaBounds = FFrameBounds = TRect{};
}

void TkwLayoutGroupViewInfo::ForEach(const std::function<void(TkwCustomLayoutItemViewInfo&)>& action) {
  // Pre-order and depth first: the group comes before its children.
  action(*this);
  for (auto& child : FItemViewInfos) child->ForEach(action);
}

void TkwLayoutGroupViewInfo::Print(String& out, int depth) const {
  // The dump names the group's orientation and then indents its children one level deeper.
  out += Indent(depth) + (IsHorizontal() ? L"row " : L"column ");
  PrintRect(out, FBounds);
  out += L'\n';
  for (const auto& child : FItemViewInfos) child->Print(out, depth + 1);
}

// Container

namespace {

// The slots of a freed container's dictionary, for the next container. The table of a large tree
// is memory apart from the heap's blocks: given back, its pages go to the system, and the next
// table would cost a page fault for each again.
std::vector<std::pair<const TkwCustomLayoutItem*, TkwCustomLayoutItemViewInfo*>>& SpareDictionary() {
  // A function-local static: one spare table for the whole process, shared by every container.
  static std::vector<std::pair<const TkwCustomLayoutItem*, TkwCustomLayoutItemViewInfo*>> slots;
  return slots;
}

// The view infos a recreating calculation makes: the group's own and those of the items that take
// part below it.
std::size_t ViewInfoCount(const TkwCustomLayoutGroup& group) {
  // Counts the group itself plus every visible item below it, recursively, the same set the group
  // constructors create view infos for.
  std::size_t count = 1;
  for (int i = 0; i < group.VisibleCount(); ++i) {
    const TkwCustomLayoutItem* child = group.GetVisibleItem(i);
    count += child->IsGroup() ? ViewInfoCount(static_cast<const TkwCustomLayoutGroup&>(*child)) : 1;
  }
  return count;
}

}  // namespace

TkwLayoutContainerViewInfo::~TkwLayoutContainerViewInfo() {
  auto& spare = SpareDictionary();
  // Keeps the larger of the two tables as the spare; the smaller one is freed with this container.
  if (FItemViewInfos.size() > spare.size()) spare.swap(FItemViewInfos);
}

void TkwLayoutContainerViewInfo::Calculate(bool recreate) {
  TkwCustomLayoutGroup* root = FContainer->Root();
  if (recreate || !FRootViewInfo) {
    // The old tree is dropped and the reset list cleared before the arena is rewound, since both
    // refer to view infos in the arena.
    FIsValid = false;
    FNeedReset.clear();
    FRootViewInfo.reset();
    FArena.Rewind();
    // The visible item lists are rebuilt first, since both the count and the constructors walk
    // them.
    root->BuildVisibleItemsList(true);
    // The dictionary is sized for the count, and then the root's constructor builds and registers
    // the whole tree.
    ClearDictionary(ViewInfoCount(*root));
    FRootViewInfo = FArena.Make<TkwLayoutRootViewInfo>(root, this, nullptr);
  }
  // Another round follows while one changed what an earlier answer depended on; a layout that
  // keeps changing (captions wrapping back and forth) stops after a few.
  constexpr int kMaxRounds = 8;
  int round = 0;
  do {
    // Cleared before placing; a group sets it again through RequestRecalculation.
    FNeedRecalculate = false;
    // Applies the resets queued by the previous round, so invalidated caches are recomputed.
    ResetChanged();
    const TSize client = FContainer->ClientSize();
    // Example: a client of 800 by 600 with a stretched root of minimum width 900 gives width 900,
    // so the content may exceed the client. A non-stretched root takes its usual size.
    const int width = FRootViewInfo->AlignHorz() != ahClient ? FRootViewInfo->UsualWidth()
                                                             : std::max<int>(client.cx, FRootViewInfo->MinWidth());
    const int height = FRootViewInfo->AlignVert() != avClient ? FRootViewInfo->UsualHeight()
                                                              : std::max<int>(client.cy, FRootViewInfo->MinHeight());
    FContentBounds = {0, 0, width, height};
    FRootViewInfo->Place(FContentBounds);
  } while (FNeedRecalculate && ++round < kMaxRounds);
  FIsValid = true;
}

void TkwLayoutContainerViewInfo::ResetChanged() {
  // Each queued view info loses its flag, so MarkDirty can queue it again later.
  for (TkwCustomLayoutItemViewInfo* viewInfo : FNeedReset) {
    viewInfo->FNeedsReset = false;
    viewInfo->Reset();
  }
  FNeedReset.clear();
}

namespace {

// Heap addresses share their low bits (alignment) and their high ones: the multiplication spreads
// the bits between, and the upper half of the product is folded into the lower.
std::size_t Slot(const TkwCustomLayoutItem* item, std::size_t mask) {
  // The shift drops the low four bits before the multiplication.
  const std::uint64_t h = (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item)) >> 4) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h ^ (h >> 32)) & mask;
}

}  // namespace

// The slot that holds `item`, or the empty one where it goes.
std::size_t TkwLayoutContainerViewInfo::SlotOf(const TkwCustomLayoutItem* item) const {
  // The mask is size - 1, so it acts as a modulo only when the table size is a power of two.
  const std::size_t mask = FItemViewInfos.size() - 1;
  // Linear probing, wrapping through the mask. It ends because Register keeps the table at most
  // half full, so an empty slot is always reached.
  std::size_t slot = Slot(item, mask);
  while (FItemViewInfos[slot].first != nullptr && FItemViewInfos[slot].first != item) slot = (slot + 1) & mask;
  return slot;
}

void TkwLayoutContainerViewInfo::Register(TkwCustomLayoutItemViewInfo* viewInfo) {
  ++FCreatedCount;
  // Grows before inserting when the new count would pass half the slots; for example, 16 slots
  // hold at most 8 entries.
  if (2 * (FItemViewInfoCount + 1) > FItemViewInfos.size()) GrowDictionary();
  auto& entry = FItemViewInfos[SlotOf(viewInfo->Item())];
  // A second view info for the same item replaces the first and does not raise the count.
  if (entry.first == nullptr) ++FItemViewInfoCount;
  entry = {viewInfo->Item(), viewInfo};
}

void TkwLayoutContainerViewInfo::GrowDictionary() {
  // The new table has at least kMinDictionarySlots slots, otherwise twice the old size. Entries
  // are reinserted because their slots depend on the mask.
  std::vector<std::pair<const TkwCustomLayoutItem*, TkwCustomLayoutItemViewInfo*>> old(
      std::max<std::size_t>(kMinDictionarySlots, 2 * FItemViewInfos.size()));
  old.swap(FItemViewInfos);
  for (const auto& entry : old)
    if (entry.first != nullptr) FItemViewInfos[SlotOf(entry.first)] = entry;
}

// Sized once for the view infos to come, so that registering them never grows and rehashes the
// slots (a growing table of a large tree would also be allocated afresh at every size on the
// way). The slots stay when they fit and the tree has not shrunk much (the next tree is mostly
// the same size); else a freed container's slots serve when they fit.
void TkwLayoutContainerViewInfo::ClearDictionary(std::size_t viewInfoCount) {
  // The minimum is doubled until the table is at least twice the count plus one. Example: 100 view
  // infos need at least 202 slots.
  std::size_t slots = kMinDictionarySlots;
  while (slots < 2 * (viewInfoCount + 1)) slots *= 2;
  FItemViewInfoCount = 0;
  // A table fits if it has at least the needed slots and no more than eight times as many, so a
  // much smaller tree does not keep a table far beyond its needs.
  const auto fits = [slots](const TDictionary& table) { return table.size() >= slots && table.size() <= 8 * slots; };
  if (!fits(FItemViewInfos)) {
    if (fits(SpareDictionary())) {
      FItemViewInfos.swap(SpareDictionary());
    } else {
      // A freshly assigned table is already empty, so no fill is needed.
      FItemViewInfos.assign(slots, {});
      return;
    }
  }
  // A kept or swapped table is emptied, with null marking free slots. After a swap, this
  // container's previous table becomes the spare.
  std::fill(FItemViewInfos.begin(), FItemViewInfos.end(), std::pair<const TkwCustomLayoutItem*, TkwCustomLayoutItemViewInfo*>{});
}

TkwCustomLayoutItemViewInfo* TkwLayoutContainerViewInfo::FindItemViewInfo(const TkwCustomLayoutItem* item) const {
  // Before any dictionary exists, or for a null item (null marks free slots), nothing is found.
  if (FItemViewInfos.empty() || item == nullptr) return nullptr;
  const auto& entry = FItemViewInfos[SlotOf(item)];
  return entry.first != nullptr ? entry.second : nullptr;
}

void TkwLayoutContainerViewInfo::Print(String& out) const {
  // The dump starts with the content bounds and then lists the tree from the root.
  out += L"content ";
  PrintRect(out, FContentBounds);
  out += L'\n';
  if (FRootViewInfo) FRootViewInfo->Print(out, 0);
}

}  // namespace layout
