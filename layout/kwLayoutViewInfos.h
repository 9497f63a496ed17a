// The calculation's results: per item its size answers (minimum, usual, sufficient, maximum)
// and its rectangles, per group the distribution of its items area among the children. The
// painting and the host's control placement only read them.
#pragma once

#include "layout/kwLayoutContainer.h"


namespace layout {

// View infos are made in their container's arena and end with it: they own nothing outside it.

// The text and image of an item's caption: measured once per pass, then placed in the area the
// item gives it.
class TkwLayoutItemCaptionViewInfo {
 public:
  explicit TkwLayoutItemCaptionViewInfo(TkwCustomLayoutItemViewInfo* itemViewInfo) : FItemViewInfo(itemViewInfo) {}
  virtual ~TkwLayoutItemCaptionViewInfo() = default;

  bool IsTextVisible() const;
  // Shown when the options say so and there is text to show.
  virtual bool Visible() const;
  // The text's size at the width it has: measured again when that width changes.
  TSize TextSize();
  // The text's size without a limit of width (several lines only at its own line breaks).
  TSize OptimalTextSize();
  // The text breaks into lines: it asks for word wrap and its width is limited (the item's width
  // is bounded, or the caption lies above or below its cell), or the caption has a fixed width
  // and no ellipsis.
  bool IsWordWrapInEffect();
  // The canvas text flags the caption is measured or drawn with.
  unsigned TextFlags(bool drawing);
  virtual int CalculateWidth();
  virtual int CalculateHeight();
  // Its width; a caption that wraps because its item's width is bounded may narrow down to its
  // longest word, so that its item can be narrowed at all.
  int CalculateMinWidth();
  // The explicit caption width when set, else the bounds' size when positive, else calculated.
  int Width();
  int Height();
  virtual TkwLayoutAlignHorz LayoutAlignHorz() const;
  virtual TkwLayoutAlignVert LayoutAlignVert() const;

  virtual void Calculate(const TRect& area);
  void Reset();
  const TRect& Bounds() const { return FBounds; }
  const TRect& TextAreaBounds() const { return FTextAreaBounds; }

 protected:
  // Labeled kinds may wrap or shorten their text; separators and groups keep it whole.
  virtual bool IsWidthLimitable() const { return true; }

  TkwCustomLayoutItemViewInfo* FItemViewInfo;
  TRect FBounds{};
  TRect FTextAreaBounds{};

 private:
  bool IsFixedWidth();
  bool IsWidthLimited();
  bool IsEllipsisMeasured();
  int AvailableTextWidth();

  TSize FOptimalTextSize{0, 0};
  int FMinTextWidth = 0;
  // The size measured at FTextAreaWidth (0: not measured).
  TSize FTextSize{0, 0};
  int FTextAreaWidth = 0;
};

class TkwCustomLayoutItemViewInfo {
 public:
  TkwCustomLayoutItemViewInfo(TkwCustomLayoutItem* item, TkwLayoutContainerViewInfo* container,
                              TkwLayoutGroupViewInfo* parent);
  virtual ~TkwCustomLayoutItemViewInfo() = default;
  TkwCustomLayoutItemViewInfo(const TkwCustomLayoutItemViewInfo&) = delete;
  TkwCustomLayoutItemViewInfo& operator=(const TkwCustomLayoutItemViewInfo&) = delete;

  TkwCustomLayoutItem* Item() const { return FItem; }
  TkwLayoutContainerViewInfo* ContainerViewInfo() const { return FContainerViewInfo; }
  TkwLayoutGroupViewInfo* ParentViewInfo() const { return FParentViewInfo; }
  TkwCustomLayoutLookAndFeel& LayoutLookAndFeel() const { return *FLayoutLookAndFeel; }
  TkwLayoutContainer& Container() const;

  TkwLayoutRealAlign Align() const { return FItem->RealAlign(); }
  TkwLayoutAlignHorz AlignHorz() const { return FItem->RealAlignHorz(); }
  TkwLayoutAlignVert AlignVert() const { return FItem->RealAlignVert(); }

  int UsualWidth();
  int UsualHeight();
  int MinWidth();
  int MinHeight();
  int MaxWidth() const;
  int MaxHeight() const;
  int SufficientWidth();
  int SufficientHeight();
  // The usual width was cut to the size options' maximum.
  bool IsMaxWidth() const { return FIsMaxWidth; }
  // The item gets a width it does not choose: a fixed or reached maximum width, or stretched
  // across a parent whose width is bounded (the root: by the host).
  bool IsWidthBounded();
  // A word-wrapped caption: the height follows the width the item is given.
  bool HeightDependsOnWidth();
  virtual bool IsCaptionAboveOrBelowCell() const { return false; }

  // The rectangle given by the parent, and that rectangle less the item's offsets.
  const TRect& OriginalBounds() const { return FOriginalBounds; }
  const TRect& Bounds() const { return FBounds; }
  // Bounds less padding.
  TRect ContentBounds() const;

  virtual void Calculate(const TRect& r);
  // The rectangle given, before the content is calculated (a horizontal group gives its
  // word-wrapped children their widths before it asks their heights).
  void SetOriginalBounds(const TRect& r);
  // Calculates at r unless nothing changed since the last calculation at r: a subtree untouched
  // by the changes keeps its rectangles.
  void Place(const TRect& r);
  // Clears the caches of one pass.
  virtual void Reset();
  // A change reached the item (and, when asked, every item below it): its caches and those of
  // its ancestors are cleared before the next pass, which calculates them again.
  void Invalidate(bool subtree);
  // Every view info of the subtree, this one first.
  virtual void ForEach(const std::function<void(TkwCustomLayoutItemViewInfo&)>& action) { action(*this); }
  virtual void Print(String& out, int depth) const;

  TkwLayoutItemCaptionViewInfo* CaptionViewInfo() const { return FCaptionViewInfo.get(); }

 protected:
  virtual int DoCalculateWidth(TkwLayoutCalcSizeType type);
  virtual int DoCalculateHeight(TkwLayoutCalcSizeType type);
  int CalculateUsualWidth();
  int CalculateUsualHeight();
  virtual TRect Padding() const;

  TkwLayoutViewInfoPtr<TkwLayoutItemCaptionViewInfo> FCaptionViewInfo;
  TRect FOriginalBounds{};
  TRect FBounds{};

 private:
  TkwCustomLayoutItem* FItem;
  TkwLayoutContainerViewInfo* FContainerViewInfo;
  TkwLayoutGroupViewInfo* FParentViewInfo;
  TkwCustomLayoutLookAndFeel* FLayoutLookAndFeel;
  friend class TkwLayoutContainerViewInfo;
  void MarkDirty();
  // A new view info has nothing cached and is calculated by the next pass.
  bool FIsDirty = true;
  bool FNeedsReset = false;
  bool FIsMaxWidth = false;
  int FWidth = 0, FHeight = 0, FMinWidth = 0, FMinHeight = 0;
};

// A caption and nothing else: the caption takes the whole content area.
class TkwLayoutLabeledItemViewInfo : public TkwCustomLayoutItemViewInfo {
 public:
  TkwLayoutLabeledItemViewInfo(TkwCustomLayoutItem* item, TkwLayoutContainerViewInfo* container,
                               TkwLayoutGroupViewInfo* parent);
  const TRect& CaptionAreaBounds() const { return FCaptionAreaBounds; }
  void Calculate(const TRect& r) override;
  void Reset() override;

 protected:
  int DoCalculateWidth(TkwLayoutCalcSizeType type) override;
  int DoCalculateHeight(TkwLayoutCalcSizeType type) override;
  TRect FCaptionAreaBounds{};
};

// A caption beside, above or below a cell (a hosted control or an image).
class TkwLayoutCellItemViewInfo : public TkwLayoutLabeledItemViewInfo {
 public:
  using TkwLayoutLabeledItemViewInfo::TkwLayoutLabeledItemViewInfo;
  const TRect& CellAreaBounds() const { return FCellAreaBounds; }
  // Where the cell itself lies inside its area, by its layout alignment.
  const TRect& CellBounds() const { return FCellBounds; }
  bool IsCaptionAboveOrBelowCell() const override;
  void Calculate(const TRect& r) override;
  void Reset() override;

 protected:
  int DoCalculateWidth(TkwLayoutCalcSizeType type) override;
  int DoCalculateHeight(TkwLayoutCalcSizeType type) override;
  virtual int CellWidth(TkwLayoutCalcSizeType type) = 0;
  virtual int CellHeight(TkwLayoutCalcSizeType type) = 0;
  virtual TkwLayoutAlignHorz CellAlignHorz() const { return ahClient; }
  virtual TkwLayoutAlignVert CellAlignVert() const { return avClient; }
  TkwCaptionLayout CaptionLayout() const;

  TRect FCellAreaBounds{};
  TRect FCellBounds{};
};

class TkwLayoutItemViewInfo : public TkwLayoutCellItemViewInfo {
 public:
  using TkwLayoutCellItemViewInfo::TkwLayoutCellItemViewInfo;
  // The hosted control's rectangle: the cell less the control border.
  TRect ControlBounds() const;
  int BorderWidth() const;
  void Print(String& out, int depth) const override;

 protected:
  int CellWidth(TkwLayoutCalcSizeType type) override;
  int CellHeight(TkwLayoutCalcSizeType type) override;
  TkwLayoutAlignHorz CellAlignHorz() const override;
  TkwLayoutAlignVert CellAlignVert() const override;

 private:
  TkwLayoutItem& Item() const { return static_cast<TkwLayoutItem&>(*TkwCustomLayoutItemViewInfo::Item()); }
};

class TkwLayoutImageItemViewInfo : public TkwLayoutCellItemViewInfo {
 public:
  using TkwLayoutCellItemViewInfo::TkwLayoutCellItemViewInfo;
  // The image's size fitted into the cell area by the fit mode, centred.
  TRect ImageBounds();
  void Print(String& out, int depth) const override;

 protected:
  int CellWidth(TkwLayoutCalcSizeType type) override;
  int CellHeight(TkwLayoutCalcSizeType type) override;

 private:
  TSize ImageSize() const;
  TkwLayoutImageItem& Item() const {
    return static_cast<TkwLayoutImageItem&>(*TkwCustomLayoutItemViewInfo::Item());
  }
};

class TkwLayoutSeparatorItemViewInfo;

// A separator's caption sits centred across the line: vertically on a horizontal separator,
// horizontally on a vertical one; along the line its own alignment places it.
class TkwLayoutSeparatorItemCaptionViewInfo : public TkwLayoutItemCaptionViewInfo {
 public:
  explicit TkwLayoutSeparatorItemCaptionViewInfo(TkwLayoutSeparatorItemViewInfo* separator);
  TkwLayoutAlignHorz LayoutAlignHorz() const override;
  TkwLayoutAlignVert LayoutAlignVert() const override;

 protected:
  bool IsWidthLimitable() const override { return false; }

 private:
  TkwLayoutSeparatorItemViewInfo* FSeparator;
};

class TkwLayoutSeparatorItemViewInfo : public TkwLayoutLabeledItemViewInfo {
 public:
  TkwLayoutSeparatorItemViewInfo(TkwCustomLayoutItem* item, TkwLayoutContainerViewInfo* container,
                                 TkwLayoutGroupViewInfo* parent);
  // The rectangle the line is drawn centred across.
  const TRect& SeparatorBounds() const { return FSeparatorBounds; }
  bool IsVertical() const;
  void Calculate(const TRect& r) override;
  void Print(String& out, int depth) const override;

 protected:
  int DoCalculateWidth(TkwLayoutCalcSizeType type) override;
  int DoCalculateHeight(TkwLayoutCalcSizeType type) override;

 private:
  TRect FSeparatorBounds{};
};

class TkwLayoutGroupViewInfo;

// A group's caption sits on its frame, shown only with the border. Its size keeps a gap free of
// the frame line before and after the text; on the left or right side it is turned to read
// upwards, so its width and height are those of the text exchanged.
class TkwLayoutGroupCaptionViewInfo : public TkwLayoutItemCaptionViewInfo {
 public:
  explicit TkwLayoutGroupCaptionViewInfo(TkwLayoutGroupViewInfo* group);
  bool Visible() const override;
  bool IsVertical() const;
  int CalculateWidth() override;
  int CalculateHeight() override;
  void Calculate(const TRect& area) override;

 protected:
  bool IsWidthLimitable() const override { return false; }

 private:
  // Along the side, across it.
  int AlongSize();
  int AcrossSize();
  TkwLayoutGroupViewInfo* FGroup;
};

class TkwLayoutGroupViewInfo : public TkwCustomLayoutItemViewInfo {
 public:
  TkwLayoutGroupViewInfo(TkwCustomLayoutGroup* group, TkwLayoutContainerViewInfo* container,
                         TkwLayoutGroupViewInfo* parent);

  TkwCustomLayoutGroup& Group() const { return static_cast<TkwCustomLayoutGroup&>(*Item()); }
  int ItemViewInfoCount() const { return static_cast<int>(FItemViewInfos.size()); }
  TkwCustomLayoutItemViewInfo* ItemViewInfo(int index) const { return FItemViewInfos[index].get(); }
  int ItemOffset();
  int ItemsAreaOffsetHorz();
  int ItemsAreaOffsetVert();
  const TRect& ItemsAreaBounds() const { return FItemsAreaBounds; }
  // Bounds less the border widths: what the children are painted within.
  const TRect& ClientAreaBounds() const { return FClientAreaBounds; }
  const TRect& FrameBounds() const { return FFrameBounds; }
  const TRect& CaptionAreaBounds() const { return FCaptionAreaBounds; }
  // A frame is drawn around a group that shows its border; its caption only then.
  bool HasBorder() const { return Group().ShowBorder(); }
  bool HasCaption() const { return FCaptionViewInfo->Visible(); }
  TkwLayoutSide CaptionSide() const;
  int BorderWidth(TkwLayoutSide side);

  // The children's summed or largest sizes inside the items area.
  int GetItemsAreaWidth(TkwLayoutCalcSizeType type);
  int GetItemsAreaHeight(TkwLayoutCalcSizeType type);

  void Calculate(const TRect& r) override;
  void Reset() override;
  void ForEach(const std::function<void(TkwCustomLayoutItemViewInfo&)>& action) override;
  void Print(String& out, int depth) const override;

 protected:
  int DoCalculateWidth(TkwLayoutCalcSizeType type) override;
  int DoCalculateHeight(TkwLayoutCalcSizeType type) override;
  TRect Padding() const override;
  virtual bool IsRootViewInfo() const { return false; }

 private:
  bool IsHorizontal() const { return Group().LayoutDirection() == ldHorizontal; }
  void CalculateOffsets();
  // The caption's minimum along its side with its offsets from the frame's corners; below 6
  // pixels 5.
  int MinVisibleSize(bool alongCaptionSide);
  void CalculateCaption();
  int MajorItemsAreaSize(TkwLayoutCalcSizeType type);
  int MinorItemsAreaSize(TkwLayoutCalcSizeType type);

  // In the arena too.
  TkwLayoutViewInfoList<TkwCustomLayoutItemViewInfo> FItemViewInfos;
  bool FOffsetsCalculated = false;
  int FItemOffset = 0;
  int FItemsAreaOffsetHorz = 0;
  int FItemsAreaOffsetVert = 0;
  TRect FCaptionAreaBounds{};
  TRect FClientAreaBounds{};
  TRect FItemsAreaBounds{};
  TRect FFrameBounds{};
};

class TkwLayoutRootViewInfo : public TkwLayoutGroupViewInfo {
 public:
  using TkwLayoutGroupViewInfo::TkwLayoutGroupViewInfo;

 protected:
  bool IsRootViewInfo() const override { return true; }
};

class TkwLayoutContainerViewInfo {
 public:
  explicit TkwLayoutContainerViewInfo(TkwLayoutContainer* container) : FContainer(container) {}
  ~TkwLayoutContainerViewInfo();
  TkwLayoutContainerViewInfo(const TkwLayoutContainerViewInfo&) = delete;
  TkwLayoutContainerViewInfo& operator=(const TkwLayoutContainerViewInfo&) = delete;

  TkwLayoutContainer& Container() const { return *FContainer; }
  // Where the view infos are made.
  TkwLayoutViewInfoArena& Arena() { return FArena; }
  // Recreating builds the view infos again from the items that take part.
  void Calculate(bool recreate);
  TkwLayoutGroupViewInfo* RootViewInfo() const { return FRootViewInfo.get(); }
  TkwCustomLayoutItemViewInfo* FindItemViewInfo(const TkwCustomLayoutItem* item) const;
  void Register(TkwCustomLayoutItemViewInfo* viewInfo);
  // How many view infos were created so far: a calculation in place creates none.
  int CreatedCount() const { return FCreatedCount; }
  // Cleared at the start of the next pass.
  void AddToReset(TkwCustomLayoutItemViewInfo* viewInfo) { FNeedReset.push_back(viewInfo); }
  // The pass is repeated once it ends.
  void RequestRecalculation() { FNeedRecalculate = true; }
  const TRect& ContentBounds() const { return FContentBounds; }
  bool IsValid() const { return FIsValid; }
  // Every rectangle, one item a line, for comparing in tests and diagnostics.
  void Print(String& out) const;

 private:
  void ResetChanged();
  std::size_t SlotOf(const TkwCustomLayoutItem* item) const;
  // Empties the dictionary and makes room for that many view infos.
  void ClearDictionary(std::size_t viewInfoCount);
  void GrowDictionary();

  static constexpr std::size_t kMinDictionarySlots = 64;

  TkwLayoutContainer* FContainer;
  // Outlives the view infos made in it.
  TkwLayoutViewInfoArena FArena;
  TkwLayoutViewInfoPtr<TkwLayoutGroupViewInfo> FRootViewInfo;
  // The dictionary from item to view info: one block, not a node per item, open-addressed with
  // linear probing and kept at most half full; the slot count is a power of two.
  using TDictionary = std::vector<std::pair<const TkwCustomLayoutItem*, TkwCustomLayoutItemViewInfo*>>;
  TDictionary FItemViewInfos;
  std::size_t FItemViewInfoCount = 0;
  std::vector<TkwCustomLayoutItemViewInfo*> FNeedReset;
  TRect FContentBounds{};
  bool FIsValid = false;
  bool FNeedRecalculate = false;
  int FCreatedCount = 0;
};

}  // namespace layout
