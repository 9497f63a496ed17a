// Painting a layout from its view infos: the control background, then the item tree (group
// children, captions, separator lines, images, borders around hosted controls), then the focus
// rectangle. Painters are short-lived: made for one element, asked to Paint, freed.
#pragma once

#include "graphics/jmGraphics.h"
#include "layout/kwLayoutViewInfos.h"

#include <memory>

namespace layout {

using graphics::TjmCanvas;

// The caption of an item: its text in the caption's colours, embossed when disabled without a
// disabled colour of its own.
class TkwLayoutItemCaptionPainter {
 public:
  explicit TkwLayoutItemCaptionPainter(TkwCustomLayoutItemViewInfo& viewInfo) : FViewInfo(viewInfo) {}
  void Paint(TjmCanvas& canvas);

 private:
  TkwCustomLayoutItemViewInfo& FViewInfo;
};

// The base of the item painters: what is drawn is skipped when the canvas says it is not visible;
// the kind's content comes first, its caption last.
class TkwCustomLayoutItemPainter {
 public:
  explicit TkwCustomLayoutItemPainter(TkwCustomLayoutItemViewInfo& viewInfo) : FViewInfo(viewInfo) {}
  virtual ~TkwCustomLayoutItemPainter() = default;
  void Paint(TjmCanvas& canvas);

 protected:
  virtual void DrawBackground(TjmCanvas& canvas) {}
  virtual void DrawContent(TjmCanvas& canvas) {}
  TkwCustomLayoutItemViewInfo& FViewInfo;
};

// A group fills its background when it is not transparent, draws its frame around its caption
// when it shows a border, and paints its children clipped to its client area; the caption last.
class TkwLayoutGroupPainter : public TkwCustomLayoutItemPainter {
 public:
  using TkwCustomLayoutItemPainter::TkwCustomLayoutItemPainter;

 protected:
  void DrawBackground(TjmCanvas& canvas) override;
  void DrawContent(TjmCanvas& canvas) override;

 private:
  TkwLayoutGroupViewInfo& ViewInfo() const { return static_cast<TkwLayoutGroupViewInfo&>(FViewInfo); }
};

class TkwLayoutSeparatorItemPainter : public TkwCustomLayoutItemPainter {
 public:
  using TkwCustomLayoutItemPainter::TkwCustomLayoutItemPainter;

 protected:
  void DrawContent(TjmCanvas& canvas) override;
};

class TkwLayoutImageItemPainter : public TkwCustomLayoutItemPainter {
 public:
  using TkwCustomLayoutItemPainter::TkwCustomLayoutItemPainter;

 protected:
  void DrawContent(TjmCanvas& canvas) override;
};

// The border around a hosted control (the control paints itself in its own window).
class TkwLayoutItemPainter : public TkwCustomLayoutItemPainter {
 public:
  using TkwCustomLayoutItemPainter::TkwCustomLayoutItemPainter;

 protected:
  void DrawContent(TjmCanvas& canvas) override;
};

// The painter of an item's kind.
std::unique_ptr<TkwCustomLayoutItemPainter> CreateItemPainter(TkwCustomLayoutItemViewInfo& viewInfo);

// The whole tree, then the focus rectangle of the focused item (none: no rectangle).
class TkwLayoutContainerPainter {
 public:
  explicit TkwLayoutContainerPainter(TkwLayoutContainerViewInfo& viewInfo) : FViewInfo(viewInfo) {}
  void Paint(TjmCanvas& canvas, const TkwCustomLayoutItem* focusedItem);

 private:
  void DrawFocusRect(TjmCanvas& canvas, const TkwCustomLayoutItem& item);
  TkwLayoutContainerViewInfo& FViewInfo;
};

// What one paint of a layout control needs from the control.
struct TkwLayoutPaintParams {
  TRect ClientBounds{};
  // No background: the parent shows through.
  bool Transparent = false;
  const TkwCustomLayoutItem* FocusedItem = nullptr;
};

// Background through the layout look-and-feel, then the container painter when the view infos
// are valid; the canvas is clipped to the client bounds and restored afterwards.
class TkwLayoutControlPainter {
 public:
  explicit TkwLayoutControlPainter(TkwLayoutContainer& container) : FContainer(container) {}
  void Paint(TjmCanvas& canvas, const TkwLayoutPaintParams& params);
  void DrawBackground(TjmCanvas& canvas, const TRect& r);

 private:
  TkwLayoutContainer& FContainer;
};

}  // namespace layout
