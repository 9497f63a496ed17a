// The layout item tree (groups, labeled, separator, image and control items with their option
// objects), the container that owns the tree's calculation, and the view infos the calculation
// fills: one rectangle per item, caption, hosted control, image and separator line.
#pragma once

#include "graphics/kwGDIPlusClasses.h"
#include "layout/kwLayoutLookAndFeels.h"
#include "layout/kwLayoutViewInfoArena.h"
#include "platform/Controls.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace layout {

using platform::String;
using platform::TRect;
using platform::TSize;

enum TkwLayoutAlignHorz : std::uint8_t { ahLeft, ahCenter, ahRight, ahClient, ahParentManaged };
enum TkwLayoutAlignVert : std::uint8_t { avTop, avCenter, avBottom, avClient, avParentManaged };
struct TkwLayoutAlign {
  TkwLayoutAlignHorz Horz = ahParentManaged;
  TkwLayoutAlignVert Vert = avParentManaged;
  bool operator==(const TkwLayoutAlign&) const = default;
};
// Resolved alignments hold only the first four values of each half.
using TkwLayoutRealAlign = TkwLayoutAlign;

enum TkwLayoutDirection : std::uint8_t { ldHorizontal, ldVertical, ldTabbed };
enum TkwCaptionLayout : std::uint8_t { clLeft, clTop, clRight, clBottom };
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TkwAlignmentVert : std::uint8_t { tavTop, tavCenter, tavBottom };
enum TEllipsisPosition : std::uint8_t { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
enum TkwLayoutCalcSizeType { cstMin, cstSufficient, cstOriginal };

// Change kinds of the single change path.
enum TkwLayoutChangeKind { lckLayout = 0, lckSize = 3 };

class TkwCustomLayoutItem;
class TkwCustomLayoutGroup;
class TkwLayoutContainer;
class TkwLayoutContainerViewInfo;
class TkwCustomLayoutItemViewInfo;
class TkwLayoutGroupViewInfo;

// Four pixel values by side; indexes Bottom = 1, Left = 2, Right = 3, Top = 4.
class TkwLayoutOffsets {
 public:
  enum { oiBottom = 1, oiLeft, oiRight, oiTop };
  explicit TkwLayoutOffsets(TkwCustomLayoutItem* owner) : FOwner(owner) {}
  virtual ~TkwLayoutOffsets() = default;

  virtual int GetValue(int index) const;
  void SetValue(int index, int value);
  int Bottom() const { return GetValue(oiBottom); }
  int Left() const { return GetValue(oiLeft); }
  int Right() const { return GetValue(oiRight); }
  int Top() const { return GetValue(oiTop); }
  void SetBottom(int v) { SetValue(oiBottom, v); }
  void SetLeft(int v) { SetValue(oiLeft, v); }
  void SetRight(int v) { SetValue(oiRight, v); }
  void SetTop(int v) { SetValue(oiTop, v); }
  void ChangeScale(int m, int d);

 protected:
  virtual void ValueWritten(int index) {}
  int& Field(int index);
  TkwCustomLayoutItem* FOwner;

 private:
  int FBottom = 0, FLeft = 0, FRight = 0, FTop = 0;
};

// A padding side reads its own value once written; unwritten sides read the look-and-feel's
// padding, which is 0 for every kind here.
class TkwLayoutPadding : public TkwLayoutOffsets {
 public:
  using TkwLayoutOffsets::TkwLayoutOffsets;
  int GetValue(int index) const override;
  unsigned AssignedValues() const { return FAssignedValues; }

 protected:
  void ValueWritten(int index) override { FAssignedValues |= 1u << (index - 1); }

 private:
  unsigned FAssignedValues = 0;
};

class TkwLayoutSizeOptions {
 public:
  explicit TkwLayoutSizeOptions(TkwCustomLayoutItem* owner) : FOwner(owner) {}
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int MaxWidth() const { return FMaxWidth; }
  int MaxHeight() const { return FMaxHeight; }
  // Negative sizes are ignored; a size above a positive maximum is cut to it.
  void SetWidth(int value);
  void SetHeight(int value);
  // A negative maximum becomes 0; the current size is applied again.
  void SetMaxWidth(int value);
  void SetMaxHeight(int value);
  void ChangeScale(int m, int d);

 private:
  void Changed();
  TkwCustomLayoutItem* FOwner;
  int FWidth = 0, FHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// The captions items show until one is assigned.
enum TkwLayoutDefaultCaption : std::uint8_t { dcNewItem, dcNewGroup, dcLabel, dcSeparator, dcImage, dcHiddenGroup };
// One string for all items of a kind.
const String& LayoutDefaultCaption(TkwLayoutDefaultCaption caption);

// What the caption options of an item kind start with.
struct TkwLayoutCaptionDefaults {
  TkwLayoutDefaultCaption Text;
  bool Visible;
  TkwAlignmentVert AlignVert;
  TkwCaptionLayout Layout;
};

class TkwLayoutCaptionOptions {
 public:
  TkwLayoutCaptionOptions(TkwCustomLayoutItem* owner, const TkwLayoutCaptionDefaults& defaults)
      : FOwner(owner),
        FDefaultCaption(&LayoutDefaultCaption(defaults.Text)),
        FVisible(defaults.Visible),
        FAlignVert(defaults.AlignVert),
        FLayout(defaults.Layout) {}

  // The user caption once one was assigned, else the default caption.
  const String& Text() const { return FIsCaptionAssigned ? FUserCaption : *FDefaultCaption; }
  void SetText(const String& value);
  void SetDefaultCaption(TkwLayoutDefaultCaption value) { FDefaultCaption = &LayoutDefaultCaption(value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  TAlignment AlignHorz() const { return FAlignHorz; }
  void SetAlignHorz(TAlignment value);
  TkwAlignmentVert AlignVert() const { return FAlignVert; }
  void SetAlignVert(TkwAlignmentVert value);
  TkwCaptionLayout Layout() const { return FLayout; }
  void SetLayout(TkwCaptionLayout value);
  int Width() const { return FWidth; }
  // A negative width is stored as 0.
  void SetWidth(int value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool value);
  // Labeled kinds: the text breaks into lines where its width is limited (see the caption view
  // info), or is shortened with an ellipsis.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition value);

 private:
  void Changed();
  TkwCustomLayoutItem* FOwner;
  const String* FDefaultCaption;
  String FUserCaption;
  bool FIsCaptionAssigned = false;
  bool FVisible;
  TAlignment FAlignHorz = taLeftJustify;
  TkwAlignmentVert FAlignVert;
  TkwCaptionLayout FLayout;
  int FWidth = 0;
  bool FShowAccelChar = true;
  bool FWordWrap = false;
  TEllipsisPosition FEllipsisPosition = epNone;
};

class TkwLayoutItemControlOptions {
 public:
  explicit TkwLayoutItemControlOptions(TkwCustomLayoutItem* owner) : FOwner(owner) {}
  TkwLayoutAlignHorz AlignHorz() const { return FAlignHorz; }
  void SetAlignHorz(TkwLayoutAlignHorz value);
  TkwLayoutAlignVert AlignVert() const { return FAlignVert; }
  void SetAlignVert(TkwLayoutAlignVert value);
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int value);
  int MinHeight() const { return FMinHeight; }
  void SetMinHeight(int value);
  int OriginalWidth() const { return FOriginalWidth; }
  void SetOriginalWidth(int value);
  int OriginalHeight() const { return FOriginalHeight; }
  void SetOriginalHeight(int value);
  bool ShowBorder() const { return FShowBorder; }
  void SetShowBorder(bool value);
  bool IsWidthUsual() const { return FAlignHorz != ahClient; }
  bool IsHeightUsual() const { return FAlignVert != avClient; }
  void ChangeScale(int m, int d);

 private:
  void Changed();
  TkwCustomLayoutItem* FOwner;
  TkwLayoutAlignHorz FAlignHorz = ahClient;
  TkwLayoutAlignVert FAlignVert = avClient;
  int FMinHeight = 20, FMinWidth = 20;
  int FOriginalHeight = 0, FOriginalWidth = 0;
  bool FShowBorder = true;
};

// Items are components owned by the form; Parent links them into the tree.
class TkwCustomLayoutItem : public platform::TComponent, public IkwLayoutLookAndFeelFreeNotification {
 public:
  explicit TkwCustomLayoutItem(platform::TComponent* owner);
  ~TkwCustomLayoutItem() override;

  TkwCustomLayoutGroup* Parent() const { return FParent; }
  void SetParent(TkwCustomLayoutGroup* value);
  // Position in the parent's items, -1 without a parent.
  int Index() const;
  void SetIndex(int value);
  // The "Index" read from a form; children are sorted by it when loading ends.
  int LoadedIndex() const { return FLoadedIndex; }
  void SetLoadedIndex(int value) { FLoadedIndex = value; }

  TkwLayoutContainer* Container() const { return FContainer; }
  bool IsRoot() const;
  virtual bool IsGroup() const { return false; }

  TkwLayoutAlignHorz AlignHorz() const { return FAlign.Horz; }
  void SetAlignHorz(TkwLayoutAlignHorz value);
  TkwLayoutAlignVert AlignVert() const { return FAlign.Vert; }
  void SetAlignVert(TkwLayoutAlignVert value);
  TkwLayoutRealAlign RealAlign();
  TkwLayoutAlignHorz RealAlignHorz();
  TkwLayoutAlignVert RealAlignVert();
  // Drawn vertically (separators): no parent, across a horizontal parent, or stretched
  // vertically in a vertical one.
  bool IsVertical();

  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  // Own flag AND the parent's effective value.
  bool Enabled() const;
  void SetEnabled(bool value);

  TkwLayoutOffsets& Offsets() { return FOffsets; }
  TkwLayoutPadding& Padding() { return FPadding; }
  TkwLayoutSizeOptions& SizeOptions() { return FSizeOptions; }
  TkwLayoutCaptionOptions& CaptionOptions() { return FCaptionOptions; }
  const String& Caption() const { return FCaptionOptions.Text(); }
  void SetCaption(const String& value) { FCaptionOptions.SetText(value); }
  bool ShowCaption() const { return FCaptionOptions.Visible(); }
  void SetShowCaption(bool value) { FCaptionOptions.SetVisible(value); }

  TkwCustomLayoutLookAndFeel* LayoutLookAndFeel() const { return FLayoutLookAndFeel; }
  void SetLayoutLookAndFeel(TkwCustomLayoutLookAndFeel* value);
  // Own, else the parent's, else the container's.
  TkwCustomLayoutLookAndFeel* GetLayoutLookAndFeel() const;
  // A freed own look-and-feel leaves the item with the inherited one.
  void LayoutLookAndFeelDestroying(TkwCustomLayoutLookAndFeel* sender) override;

  TkwCustomLayoutItemViewInfo* ViewInfo() const;
  virtual TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                           TkwLayoutGroupViewInfo* parent) = 0;

  // The single change path of every setter.
  void Changed(TkwLayoutChangeKind kind = lckLayout);
  virtual void ChangeScale(int m, int d);
  void BeforeDestruction() override;

 protected:
  // Each item kind starts its caption options with its own defaults.
  TkwCustomLayoutItem(platform::TComponent* owner, const TkwLayoutCaptionDefaults& captionDefaults);
  virtual void SetContainer(TkwLayoutContainer* value) { FContainer = value; }
  void ResetRealAlign();
  bool IsLoading() const { return (ComponentState() & platform::csLoading) != 0; }
  bool IsDestroying() const { return (ComponentState() & platform::csDestroying) != 0; }

 private:
  friend class TkwCustomLayoutGroup;
  friend class TkwLayoutContainer;
  TkwLayoutAlignHorz DoGetRealAlignHorz();
  TkwLayoutAlignVert DoGetRealAlignVert();

  TkwLayoutAlign FAlign;
  TkwLayoutAlign FRealAlign;
  // The resolved alignment is valid while this equals the process-wide generation: clearing the
  // cache of a whole subtree is then one increment, however large the subtree.
  unsigned FRealAlignGeneration = 0;
  TkwLayoutContainer* FContainer = nullptr;
  bool FEnabled = true;
  TkwCustomLayoutLookAndFeel* FLayoutLookAndFeel = nullptr;
  int FLoadedIndex = -2;
  TkwLayoutOffsets FOffsets{this};
  TkwLayoutPadding FPadding{this};
  TkwCustomLayoutGroup* FParent = nullptr;
  bool FVisible = true;
  // Part of the item: one allocation less per item, and its fields beside the item's.
  TkwLayoutCaptionOptions FCaptionOptions;
  TkwLayoutSizeOptions FSizeOptions{this};
};

class TkwCustomLayoutGroup : public TkwCustomLayoutItem {
 public:
  explicit TkwCustomLayoutGroup(platform::TComponent* owner);
  ~TkwCustomLayoutGroup() override;
  bool IsGroup() const override { return true; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TkwCustomLayoutItem* GetItem(int index) const;
  // Children that take part in the layout, in order; the list is rebuilt when next asked after a
  // change, so adding n children one by one costs n, not n squared.
  int VisibleCount() const;
  TkwCustomLayoutItem* GetVisibleItem(int index) const;
  void BuildVisibleItemsList(bool recursive);

  TkwLayoutDirection LayoutDirection() const { return FLayoutDirection; }
  void SetLayoutDirection(TkwLayoutDirection value);
  bool Hidden() const { return FHidden; }
  void SetHidden(bool value);
  // True only when not hidden and set.
  bool ShowBorder() const { return !FHidden && FShowBorder; }
  void SetShowBorder(bool value);
  bool UseIndent() const { return FUseIndent; }
  void SetUseIndent(bool value);
  bool LayoutLookAndFeelException() const { return FLayoutLookAndFeelException; }
  void SetLayoutLookAndFeelException(bool value);
  bool CanMoveTo(TkwCustomLayoutGroup* parent) const;

  TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                   TkwLayoutGroupViewInfo* parent) override;
  void ChangeScale(int m, int d) override;
  void Loaded() override;

 private:
  friend class TkwCustomLayoutItem;
  friend class TkwLayoutContainer;
  void SetContainer(TkwLayoutContainer* value) override;
  bool TakesPart(TkwCustomLayoutItem* child) const;
  void ResetSubtreeRealAlign();
  void InvalidateVisibleItems();
  void EnsureVisibleItems() const;

  platform::TSmallBlockVector<TkwCustomLayoutItem*> FItems;
  mutable platform::TSmallBlockVector<TkwCustomLayoutItem*> FVisibleItems;
  mutable bool FVisibleItemsValid = false;
  TkwLayoutDirection FLayoutDirection = ldVertical;
  bool FHidden = false;
  bool FShowBorder = true;
  bool FUseIndent = true;
  bool FLayoutLookAndFeelException = false;
};

class TkwLayoutGroup : public TkwCustomLayoutGroup {
 public:
  using TkwCustomLayoutGroup::TkwCustomLayoutGroup;
};

class TkwCustomLayoutLabeledItem : public TkwCustomLayoutItem {
 public:
  using TkwCustomLayoutItem::TkwCustomLayoutItem;
};

class TkwLayoutLabeledItem : public TkwCustomLayoutLabeledItem {
 public:
  explicit TkwLayoutLabeledItem(platform::TComponent* owner);
  TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                   TkwLayoutGroupViewInfo* parent) override;
};

class TkwLayoutSeparatorItem : public TkwCustomLayoutLabeledItem {
 public:
  explicit TkwLayoutSeparatorItem(platform::TComponent* owner);
  TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                   TkwLayoutGroupViewInfo* parent) override;
};

class TkwLayoutImageItem : public TkwCustomLayoutLabeledItem {
 public:
  explicit TkwLayoutImageItem(platform::TComponent* owner);
  graphics::TkwSmartGlyph& Image() { return FImage; }
  // Copies the image into the item's own glyph; reported as a size change.
  void SetImage(const graphics::TkwSmartGlyph& value);
  graphics::TjmImageFitMode FitMode() const { return FFitMode; }
  void SetFitMode(graphics::TjmImageFitMode value);
  TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                   TkwLayoutGroupViewInfo* parent) override;

 private:
  graphics::TkwSmartGlyph FImage;
  graphics::TjmImageFitMode FFitMode = graphics::TjmImageFitMode::ifmFit;
};

// Hosts one control; the calculation uses only the control options' original size.
class TkwLayoutItem : public TkwCustomLayoutLabeledItem {
 public:
  explicit TkwLayoutItem(platform::TComponent* owner);
  ~TkwLayoutItem() override;
  platform::TControl* Control() const { return FControl; }
  void SetControl(platform::TControl* value);
  TkwLayoutItemControlOptions& ControlOptions() { return FControlOptions; }
  void ChangeScale(int m, int d) override;
  TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                   TkwLayoutGroupViewInfo* parent) override;

 protected:
  void Notification(platform::TComponent* component, platform::TOperation operation) override;
  void SetContainer(TkwLayoutContainer* value) override;

 private:
  platform::TControl* FControl = nullptr;
  TkwLayoutItemControlOptions FControlOptions{this};
};

// Owns the calculation of one tree. The hosting control supplies the caption font and the
// scale; without a host the container keeps its own font.
class TkwLayoutContainer : public IkwLayoutLookAndFeelUser {
 public:
  TkwLayoutContainer();
  virtual ~TkwLayoutContainer();
  TkwLayoutContainer(const TkwLayoutContainer&) = delete;
  TkwLayoutContainer& operator=(const TkwLayoutContainer&) = delete;

  TkwCustomLayoutGroup* Root() const { return FRoot; }
  void SetRoot(TkwCustomLayoutGroup* value);

  void BeginUpdate() { ++FUpdateCount; }
  // Only the outermost bracket recalculates. A close without an open bracket is ignored: a count
  // below zero would stop every later calculation.
  void EndUpdate();
  void CancelUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  bool IsUpdateLocked() const { return FUpdateCount > 0; }
  bool IsLoading() const { return FLoading; }
  void BeginLoading() { FLoading = true; }
  // Sorts the loaded children and calculates once.
  void EndLoading();
  bool IsDestroying() const { return FDestroying; }

  TkwCustomLayoutLookAndFeel* LayoutLookAndFeel() const { return FLayoutLookAndFeel; }
  void SetLayoutLookAndFeel(TkwCustomLayoutLookAndFeel* value);
  // The assigned look-and-feel, else the shared default instance.
  TkwCustomLayoutLookAndFeel* GetLayoutLookAndFeel() const;

  // Width and height of the host's client area, which a client-aligned root fills.
  TSize ClientSize() const { return FClientSize; }
  // The host was resized: the layout is calculated in place at once.
  void SetClientSize(TSize value);

  bool CanCalculate() const;
  // Calculates now, creating the view infos again.
  void LayoutChanged();
  // Changes of the items are collected and calculated once, when the view infos are next read,
  // when the host's posted request arrives, or here.
  void UpdateLayout();
  // An item's change: what it touched is calculated again in place when next needed. A size
  // change touches the item and its ancestors, any other change its subtree as well.
  void ItemChanged(TkwCustomLayoutItem& item, TkwLayoutChangeKind kind);
  // The set of view infos no longer matches the tree (an item moved, appeared or vanished, or took
  // another look-and-feel): the next calculation creates them again.
  void StructureChanged();
  // The scale change of the host reaches every item's option objects.
  void ChangeScale(int m, int d);

  // The calculated view infos, after any pending calculation.
  TkwLayoutContainerViewInfo* ViewInfo();
  // As they are, without calculating: for the host's reactions to a calculation.
  TkwLayoutContainerViewInfo* CurrentViewInfo() const { return FViewInfo.get(); }

  // A hosted control joins or leaves the tree (its item was attached, or the control changed or
  // is being destroyed): the host parents it and watches its messages.
  virtual void AttachControl(TkwLayoutItem& item) {}
  virtual void DetachControl(TkwLayoutItem& item, bool controlDestroying) {}

  // The host draws no background: groups without a colour of their own let its parent show.
  virtual bool IsTransparent() const { return false; }

  platform::TFont& GetDefaultFont() override { return FFont; }
  TkwScaleFactor& GetScaleFactor() override { return FScaleFactor; }
  void LookAndFeelChanged() override { LayoutChanged(); }
  // A freed look-and-feel of the container's own gives way to the default instance.
  void LayoutLookAndFeelDestroying(TkwCustomLayoutLookAndFeel* sender) override;

  // Raised after each completed calculation (the host auto-sizes and repaints).
  std::function<void()> OnChanged;

 protected:
  // One pass over the tree; the host places its controls afterwards.
  virtual void CalculateViewInfos(bool recreate);
  virtual bool HasHostingControl() const { return true; }
  // A calculation is pending: a host asks itself to run it soon (UpdateLayout).
  virtual void RequestCalculation() {}

 private:
  TkwCustomLayoutGroup* FRoot = nullptr;
  int FUpdateCount = 0;
  bool FLoading = false;
  bool FDestroying = false;
  bool FInLayoutChanged = false;
  bool FCalculationDireNeeded = false;
  bool FNeedRecreate = true;
  TkwCustomLayoutLookAndFeel* FLayoutLookAndFeel = nullptr;
  TSize FClientSize{0, 0};
  platform::TFont FFont;
  TkwScaleFactor FScaleFactor;
  std::unique_ptr<TkwLayoutContainerViewInfo> FViewInfo;
};

}  // namespace layout
