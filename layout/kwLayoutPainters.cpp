/*
 * Paints a layout control. TkwLayoutControlPainter clips the canvas to the client bounds, fills
 * the background through the layout look-and-feel unless the control is transparent, then passes
 * valid view infos to TkwLayoutContainerPainter. That painter paints the root group and then the
 * focus rectangle. CreateItemPainter picks a painter for each view info; each painter draws its
 * background, then its content, then its caption, and a group's content creates painters for its
 * children in turn. Two scoped savers undo canvas state and clip changes, so a nested painter
 * hands the canvas back as it found it.
 */
#include "layout/kwLayoutPainters.h"

namespace layout {

namespace {

// Every save of the canvas is paired with its restore, also when drawing raises.
class TStateSaver {
 public:
  explicit TStateSaver(TjmCanvas& canvas) : FCanvas(canvas) { FCanvas.SaveState(); }
  ~TStateSaver() { FCanvas.RestoreState(); }
  TStateSaver(const TStateSaver&) = delete;
  TStateSaver& operator=(const TStateSaver&) = delete;

 private:
  TjmCanvas& FCanvas;
};

// Pairs SaveClipRegion with RestoreClipRegion in the same way, so an ExcludeClipRect or
// IntersectClipRect made by one painter does not reach the painters after it.
class TClipRegionSaver {
 public:
  explicit TClipRegionSaver(TjmCanvas& canvas) : FCanvas(canvas) { FCanvas.SaveClipRegion(); }
  ~TClipRegionSaver() { FCanvas.RestoreClipRegion(); }
  TClipRegionSaver(const TClipRegionSaver&) = delete;
  TClipRegionSaver& operator=(const TClipRegionSaver&) = delete;

 private:
  TjmCanvas& FCanvas;
};

}  // namespace

// Caption

void TkwLayoutItemCaptionPainter::Paint(TjmCanvas& canvas) {
  // The caption view info is dereferenced without a check, so every item view info painted here
  // must have one.
  TkwLayoutItemCaptionViewInfo& caption = *FViewInfo.CaptionViewInfo();
  if (!caption.Visible() || !canvas.RectVisible(caption.Bounds())) return;
  TkwCustomLayoutItem& item = *FViewInfo.Item();
  TkwCustomLayoutLookAndFeel& lookAndFeel = FViewInfo.LayoutLookAndFeel();
  // Brush style, font and font colour are changed below; the saver puts them back when Paint
  // returns.
  TStateSaver state(canvas);
  canvas.Brush().SetStyle(platform::TBrushStyle::bsClear);
  canvas.Font().Assign(FViewInfo.Container().GetDefaultFont());
  const bool itemEnabled = item.Enabled();
  // Both colours may be clDefault, in which case the font keeps the colour of the container's
  // default font.
  platform::TColor color = itemEnabled ? lookAndFeel.GetItemTextColor() : lookAndFeel.GetItemTextDisabledColor();
  auto rotation = graphics::TjmRotationAngle::ra0;
  if (auto* group = dynamic_cast<TkwLayoutGroupCaptionViewInfo*>(&caption)) {
    // Without a colour of its own a group caption takes the painter's group box text colour.
    color = lookAndFeel.GetGroupCaptionTextColor();
    if (color == platform::clDefault && lookAndFeel.GetPainter() != nullptr)
      color = lookAndFeel.GetPainter()->GroupBoxTextColor(itemEnabled);
    // A vertical group's caption is drawn turned by 90 degrees; every other caption is drawn
    // unrotated.
    if (group->IsVertical()) rotation = graphics::TjmRotationAngle::raPlus90;
  }
  if (color != platform::clDefault) canvas.Font().SetColor(color);
  // Without a colour of its own a disabled caption is drawn embossed by the canvas.
  const bool drawEnabled = itemEnabled || lookAndFeel.GetItemTextDisabledColor() != platform::clDefault;
  // A disabled item whose disabled colour is clDefault gets drawEnabled false, so the canvas
  // embosses the text; once a disabled colour is set, drawEnabled is true and the text is drawn
  // plainly in that colour.
  canvas.DrawText(item.Caption(), caption.TextAreaBounds(), caption.TextFlags(true), drawEnabled, rotation);
}

// Items

void TkwCustomLayoutItemPainter::Paint(TjmCanvas& canvas) {
  // An item wholly outside the visible part of the canvas is skipped, together with its children
  // and its caption.
  if (!canvas.RectVisible(FViewInfo.Bounds())) return;
  DrawBackground(canvas);
  DrawContent(canvas);
  // The caption goes last, so it lies over the background and over content such as a group's
  // frame.
  TkwLayoutItemCaptionPainter(FViewInfo).Paint(canvas);
}

// The root fills its bounds unless it is transparent; any other group only when it is not
// transparent and its look-and-feel differs from its parent's.
void TkwLayoutGroupPainter::DrawBackground(TjmCanvas& canvas) {
  TkwCustomLayoutLookAndFeel& lookAndFeel = FViewInfo.LayoutLookAndFeel();
  if (lookAndFeel.IsGroupTransparent(FViewInfo.Container().IsTransparent())) return;
  const TkwLayoutGroupViewInfo* parent = FViewInfo.ParentViewInfo();
  // A child that shares its parent's look-and-feel leaves the parent's fill showing, so nested
  // groups are not filled twice.
  if (parent != nullptr && &parent->LayoutLookAndFeel() == &lookAndFeel) return;
  canvas.FillRect(FViewInfo.Bounds(), lookAndFeel.GetGroupColor());
}

// The frame goes around the caption, which the caption painter draws last.
void TkwLayoutGroupPainter::DrawContent(TjmCanvas& canvas) {
  if (ViewInfo().HasBorder()) {
    // The caption is cut out of the clip so the frame line breaks where the caption sits; this
    // saver undoes the cut before the children are painted.
    TClipRegionSaver clip(canvas);
    if (ViewInfo().HasCaption()) canvas.ExcludeClipRect(ViewInfo().CaptionViewInfo()->Bounds());
    FViewInfo.LayoutLookAndFeel().DrawGroupFrame(canvas, ViewInfo().FrameBounds());
  }
  // A second saver, separate from the frame's, confines the children to the client area; each
  // child gets a new painter, which is freed once its Paint returns.
  TClipRegionSaver clip(canvas);
  canvas.IntersectClipRect(ViewInfo().ClientAreaBounds());
  for (int i = 0; i < ViewInfo().ItemViewInfoCount(); ++i) CreateItemPainter(*ViewInfo().ItemViewInfo(i))->Paint(canvas);
}

// The line stops 2 pixels before a shown caption.
void TkwLayoutSeparatorItemPainter::DrawContent(TjmCanvas& canvas) {
  // The cast relies on CreateItemPainter making this painter only for separator view infos.
  auto& separator = static_cast<TkwLayoutSeparatorItemViewInfo&>(FViewInfo);
  lookandfeel::TjmCustomLookAndFeelPainter* painter = FViewInfo.LayoutLookAndFeel().GetPainter();
  // Without a painter no line is drawn, but the base Paint still draws the caption.
  if (painter == nullptr) return;
  TClipRegionSaver clip(canvas);
  TkwLayoutItemCaptionViewInfo& caption = *FViewInfo.CaptionViewInfo();
  // Inflating by 2 on every side turns a caption at (10,0)-(50,12) into an excluded area of
  // (8,-2)-(52,14).
  if (caption.Visible()) canvas.ExcludeClipRect(graphics::RectInflate(caption.Bounds(), 2, 2));
  painter->DrawSeparator(canvas, separator.SeparatorBounds(), separator.IsVertical());
}

void TkwLayoutImageItemPainter::DrawContent(TjmCanvas& canvas) {
  auto& image = static_cast<TkwLayoutImageItemViewInfo&>(FViewInfo);
  auto& item = static_cast<TkwLayoutImageItem&>(*FViewInfo.Item());
  if (item.Image().Empty()) return;
  // The image is stretched to the view info's image bounds at full opacity (255).
  item.Image().StretchDraw(canvas.Handle(), image.ImageBounds(), nullptr, 255);
}

void TkwLayoutItemPainter::DrawContent(TjmCanvas& canvas) {
  auto& cell = static_cast<TkwLayoutItemViewInfo&>(FViewInfo);
  auto& item = static_cast<TkwLayoutItem&>(*FViewInfo.Item());
  const TRect& bounds = cell.CellBounds();
  // No border is drawn when the item asks for none, when its cell has no area, or when the cell is
  // outside the visible canvas.
  if (!item.ControlOptions().ShowBorder() || platform::IsRectEmpty(bounds) || !canvas.RectVisible(bounds)) return;
  FViewInfo.LayoutLookAndFeel().DrawItemControlBorder(canvas, bounds);
}

// The casts are tried in order and the first match wins; a view info of none of these kinds gets
// the base painter, which draws only its caption.
std::unique_ptr<TkwCustomLayoutItemPainter> CreateItemPainter(TkwCustomLayoutItemViewInfo& viewInfo) {
  if (dynamic_cast<TkwLayoutGroupViewInfo*>(&viewInfo)) return std::make_unique<TkwLayoutGroupPainter>(viewInfo);
  if (dynamic_cast<TkwLayoutSeparatorItemViewInfo*>(&viewInfo))
    return std::make_unique<TkwLayoutSeparatorItemPainter>(viewInfo);
  if (dynamic_cast<TkwLayoutImageItemViewInfo*>(&viewInfo)) return std::make_unique<TkwLayoutImageItemPainter>(viewInfo);
  if (dynamic_cast<TkwLayoutItemViewInfo*>(&viewInfo)) return std::make_unique<TkwLayoutItemPainter>(viewInfo);
  return std::make_unique<TkwCustomLayoutItemPainter>(viewInfo);
}

// Container

void TkwLayoutContainerPainter::Paint(TjmCanvas& canvas, const TkwCustomLayoutItem* focusedItem) {
  // Without a root view info only the focus rectangle can be drawn.
  if (TkwLayoutGroupViewInfo* root = FViewInfo.RootViewInfo()) CreateItemPainter(*root)->Paint(canvas);
  if (focusedItem != nullptr) DrawFocusRect(canvas, *focusedItem);
}

void TkwLayoutContainerPainter::DrawFocusRect(TjmCanvas& canvas, const TkwCustomLayoutItem& item) {
  // An item that has no view info in this container gets no rectangle.
  TkwCustomLayoutItemViewInfo* viewInfo = FViewInfo.FindItemViewInfo(&item);
  if (viewInfo == nullptr) return;
  const TRect r = viewInfo->Bounds();
  lookandfeel::TjmCustomLookAndFeelPainter* painter = viewInfo->LayoutLookAndFeel().GetPainter();
  if (platform::IsRectEmpty(r) || painter == nullptr ||
      !painter->SupportsNativeFocusRect(lookandfeel::TkwPaintPartID::Layout))
    return;
  TClipRegionSaver clip(canvas);
  // The rectangle is drawn at Bounds but clipped to OriginalBounds, so any part of it outside the
  // original bounds is cut off.
  canvas.IntersectClipRect(viewInfo->OriginalBounds());
  canvas.DrawFocusRect(r);
}

// Control

void TkwLayoutControlPainter::DrawBackground(TjmCanvas& canvas, const TRect& r) {
  // A container without a layout look-and-feel leaves its background unpainted.
  if (TkwCustomLayoutLookAndFeel* lookAndFeel = FContainer.GetLayoutLookAndFeel())
    lookAndFeel->DrawLayoutControlBackground(canvas, r);
}

void TkwLayoutControlPainter::Paint(TjmCanvas& canvas, const TkwLayoutPaintParams& params) {
  // The saver also undoes the client-bounds clip once painting ends.
  TStateSaver state(canvas);
  canvas.IntersectClipRect(params.ClientBounds);
  if (!params.Transparent) DrawBackground(canvas, params.ClientBounds);
  TkwLayoutContainerViewInfo* viewInfo = FContainer.ViewInfo();
  // Missing or invalid view infos are not painted, so only the background shows.
  if (viewInfo != nullptr && viewInfo->IsValid()) TkwLayoutContainerPainter(*viewInfo).Paint(canvas, params.FocusedItem);
}

}  // namespace layout
