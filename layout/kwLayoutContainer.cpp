/*
 * Keeps the model of a layout: option objects report their changes to the owning item, items and
 * groups form a tree under a container's root, and the container turns those changes into
 * recalculations of its view infos. Setters go through Assign, so only a real change notifies.
 * Structural edits such as reparenting, visibility or look-and-feel changes mark the view infos
 * for recreation, while other edits invalidate only the item's own view info. BeginUpdate and
 * EndUpdate batch edits into one calculation request. Each item caches its resolved alignment, and
 * a global generation counter voids every cache at once.
 */
#include "layout/kwLayoutContainer.h"

#include "graphics/kwException.h"
#include "layout/kwLayoutViewInfos.h"

#include <algorithm>
#include <iterator>

namespace layout {

namespace {

// Returns whether the field changed, so a setter can skip notifying when the same value is
// assigned again.
template <class T>
bool Assign(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Resolved alignments cached before the last increment are stale.
unsigned gRealAlignGeneration = 1;

}  // namespace

// Shared: a caption of eight characters or more would be a heap block in every item.
const String& LayoutDefaultCaption(TkwLayoutDefaultCaption caption) {
  // The array is indexed by the enumerator's value, so its entries follow the enumeration's order,
  // and a new enumerator needs an entry here.
  static const String captions[] = {L"New Item", L"New Group", L"Label", L"Separator", L"Image", L"Hidden Group"};
  return captions[caption];
}

// Offsets and padding

int& TkwLayoutOffsets::Field(int index) {
  // Any index that is not bottom, left or right, including an out-of-range one, maps to FTop.
  switch (index) {
    case oiBottom:
      return FBottom;
    case oiLeft:
      return FLeft;
    case oiRight:
      return FRight;
    default:
      return FTop;
  }
}

// The const_cast only lets the getter reuse Field; the value is read, never written.
int TkwLayoutOffsets::GetValue(int index) const { return const_cast<TkwLayoutOffsets*>(this)->Field(index); }

void TkwLayoutOffsets::SetValue(int index, int value) {
  // The write is recorded before the equality test, so even writing the current value counts as
  // written.
  ValueWritten(index);
  if (!Assign(Field(index), value)) return;
  FOwner->Changed();
}

// No Changed call is made here; TkwLayoutContainer::ChangeScale marks the structure changed around
// the scaling. For example, MulDiv(10, 3, 2) gives 15.
void TkwLayoutOffsets::ChangeScale(int m, int d) {
  for (int index = oiBottom; index <= oiTop; ++index) Field(index) = MulDiv(Field(index), m, d);
}

int TkwLayoutPadding::GetValue(int index) const {
  // A side that was never written reads as 0, whatever the stored value. The bit tested is index -
  // 1.
  return (FAssignedValues & (1u << (index - 1))) ? TkwLayoutOffsets::GetValue(index) : 0;
}

// Size options

void TkwLayoutSizeOptions::SetWidth(int value) {
  // A negative width is ignored, not clamped. A maximum of 0 means no limit. For example, with a
  // maximum of 100, SetWidth(150) stores 100.
  if (value < 0) return;
  if (FMaxWidth > 0) value = std::min(value, FMaxWidth);
  if (Assign(FWidth, value)) Changed();
}

void TkwLayoutSizeOptions::SetHeight(int value) {
  if (value < 0) return;
  if (FMaxHeight > 0) value = std::min(value, FMaxHeight);
  if (Assign(FHeight, value)) Changed();
}

void TkwLayoutSizeOptions::SetMaxWidth(int value) {
  // A negative maximum becomes 0, meaning no limit. The current width is then passed back through
  // SetWidth so it obeys the new limit. For example, width 200 followed by SetMaxWidth(120) leaves
  // width 120, and Changed runs twice.
  if (!Assign(FMaxWidth, std::max(value, 0))) return;
  Changed();
  SetWidth(FWidth);
}

void TkwLayoutSizeOptions::SetMaxHeight(int value) {
  if (!Assign(FMaxHeight, std::max(value, 0))) return;
  Changed();
  SetHeight(FHeight);
}

// Scaling does not notify, as in the other ChangeScale methods.
void TkwLayoutSizeOptions::ChangeScale(int m, int d) {
  FWidth = MulDiv(FWidth, m, d);
  FHeight = MulDiv(FHeight, m, d);
  FMaxWidth = MulDiv(FMaxWidth, m, d);
  FMaxHeight = MulDiv(FMaxHeight, m, d);
}

// lckSize makes ItemChanged invalidate the item's view info with false, unlike the default kind.
void TkwLayoutSizeOptions::Changed() { FOwner->Changed(lckSize); }

// Caption options

void TkwLayoutCaptionOptions::SetText(const String& value) {
  // The first assignment counts as a change even when the text is unchanged, because it switches
  // the caption from the default to the user's text.
  bool changed = !FIsCaptionAssigned || FUserCaption != value;
  FIsCaptionAssigned = true;
  FUserCaption = value;
  if (changed) Changed();
}

void TkwLayoutCaptionOptions::SetVisible(bool value) {
  if (Assign(FVisible, value)) Changed();
}

void TkwLayoutCaptionOptions::SetAlignHorz(TAlignment value) {
  if (Assign(FAlignHorz, value)) Changed();
}

void TkwLayoutCaptionOptions::SetAlignVert(TkwAlignmentVert value) {
  if (Assign(FAlignVert, value)) Changed();
}

void TkwLayoutCaptionOptions::SetLayout(TkwCaptionLayout value) {
  if (Assign(FLayout, value)) Changed();
}

void TkwLayoutCaptionOptions::SetWidth(int value) {
  if (Assign(FWidth, std::max(value, 0))) Changed();
}

void TkwLayoutCaptionOptions::SetShowAccelChar(bool value) {
  if (Assign(FShowAccelChar, value)) Changed();
}

void TkwLayoutCaptionOptions::SetWordWrap(bool value) {
  if (Assign(FWordWrap, value)) Changed();
}

void TkwLayoutCaptionOptions::SetEllipsisPosition(TEllipsisPosition value) {
  if (Assign(FEllipsisPosition, value)) Changed();
}

// Unlike size options, caption changes use the default change kind.
void TkwLayoutCaptionOptions::Changed() { FOwner->Changed(); }

// Control options

void TkwLayoutItemControlOptions::SetAlignHorz(TkwLayoutAlignHorz value) {
  if (Assign(FAlignHorz, value)) Changed();
}

void TkwLayoutItemControlOptions::SetAlignVert(TkwLayoutAlignVert value) {
  if (Assign(FAlignVert, value)) Changed();
}

void TkwLayoutItemControlOptions::SetMinWidth(int value) {
  // Unlike the size options, the minimum and original sizes are stored without any clamping.
  if (Assign(FMinWidth, value)) Changed();
}

void TkwLayoutItemControlOptions::SetMinHeight(int value) {
  if (Assign(FMinHeight, value)) Changed();
}

void TkwLayoutItemControlOptions::SetOriginalWidth(int value) {
  if (Assign(FOriginalWidth, value)) Changed();
}

void TkwLayoutItemControlOptions::SetOriginalHeight(int value) {
  if (Assign(FOriginalHeight, value)) Changed();
}

void TkwLayoutItemControlOptions::SetShowBorder(bool value) {
  if (Assign(FShowBorder, value)) Changed();
}

void TkwLayoutItemControlOptions::ChangeScale(int m, int d) {
  FMinWidth = MulDiv(FMinWidth, m, d);
  FMinHeight = MulDiv(FMinHeight, m, d);
  FOriginalWidth = MulDiv(FOriginalWidth, m, d);
  FOriginalHeight = MulDiv(FOriginalHeight, m, d);
}

void TkwLayoutItemControlOptions::Changed() { FOwner->Changed(); }

// Items

TkwCustomLayoutItem::TkwCustomLayoutItem(platform::TComponent* owner)
    : TkwCustomLayoutItem(owner, {dcNewItem, true, tavCenter, clLeft}) {}

// The defaults give each kind its own default caption, caption visibility, vertical caption
// alignment and caption layout.
TkwCustomLayoutItem::TkwCustomLayoutItem(platform::TComponent* owner, const TkwLayoutCaptionDefaults& captionDefaults)
    : TComponent(owner), FCaptionOptions(this, captionDefaults) {}

TkwCustomLayoutItem::~TkwCustomLayoutItem() = default;

// The root is detached first, so the container no longer points at the dying item. The
// look-and-feel and parent changes are then bracketed in one update, so they request at most one
// calculation.
void TkwCustomLayoutItem::BeforeDestruction() {
  TComponent::BeforeDestruction();
  TkwLayoutContainer* container = FContainer;
  if (container && container->Root() == this) container->SetRoot(nullptr);
  if (container) container->BeginUpdate();
  SetLayoutLookAndFeel(nullptr);
  SetParent(nullptr);
  if (container) container->EndUpdate();
}

// This is true only while the item's container names it as root; a root has no parent.
bool TkwCustomLayoutItem::IsRoot() const { return FContainer != nullptr && FContainer->Root() == this; }

void TkwCustomLayoutItem::SetParent(TkwCustomLayoutGroup* value) {
  // Setting the same parent, or moving a group into its own subtree, is silently ignored.
  if (FParent == value || (IsGroup() && !static_cast<TkwCustomLayoutGroup*>(this)->CanMoveTo(value))) return;
  TkwLayoutContainer* oldContainer = FContainer;
  if (oldContainer) {
    // The old container stays in an update for the whole move, so no half-moved tree is
    // calculated. Its EndUpdate at the end requests the calculation.
    oldContainer->BeginUpdate();
    oldContainer->StructureChanged();
  }
  if (FParent) {
    // Alignments resolved under the old parent can depend on that parent's child count, for
    // example when a hidden group has one child, so they are voided before the removal.
    FParent->ResetSubtreeRealAlign();
    auto& items = FParent->FItems;
    // From the end: children are mostly freed in the reverse order of their creation.
    if (auto it = std::find(items.rbegin(), items.rend(), this); it != items.rend()) items.erase(std::next(it).base());
    FParent->InvalidateVisibleItems();
  }
  FParent = value;
  if (FParent) {
    FParent->ResetSubtreeRealAlign();
    FParent->FItems.push_back(this);
    // The item takes the new parent's container, so a subtree moved between containers follows
    // along.
    SetContainer(FParent->Container());
    FParent->InvalidateVisibleItems();
  } else if (!IsRoot()) {
    SetContainer(nullptr);
  }
  if (FContainer) FContainer->StructureChanged();
  // This runs after the parent and container are set, so the next RealAlign call resolves against
  // the new parent.
  ResetRealAlign();
  Changed();
  if (oldContainer) oldContainer->EndUpdate();
}

// Returns -1 when the item has no parent.
int TkwCustomLayoutItem::Index() const {
  if (!FParent) return -1;
  const auto& items = FParent->FItems;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TkwCustomLayoutItem::SetIndex(int value) {
  // A move to the same index, or to an out-of-range one, is ignored. The insert index is taken
  // after the removal. For example, in [A, B, C], calling SetIndex(2) on B gives [A, C] and then
  // [A, C, B].
  if (!FParent || value == Index() || value < 0 || value >= FParent->Count()) return;
  auto& items = FParent->FItems;
  items.erase(items.begin() + Index());
  items.insert(items.begin() + value, this);
  FParent->InvalidateVisibleItems();
  if (FContainer) FContainer->StructureChanged();
  FParent->Changed();
}

void TkwCustomLayoutItem::SetAlignHorz(TkwLayoutAlignHorz value) {
  if (!Assign(FAlign.Horz, value)) return;
  Changed();
}

void TkwCustomLayoutItem::SetAlignVert(TkwLayoutAlignVert value) {
  if (!Assign(FAlign.Vert, value)) return;
  Changed();
}

// Clears only this item's cache; the other items are reset through gRealAlignGeneration.
void TkwCustomLayoutItem::ResetRealAlign() { FRealAlign = TkwLayoutAlign{}; }

TkwLayoutRealAlign TkwCustomLayoutItem::RealAlign() { return {RealAlignHorz(), RealAlignVert()}; }

TkwLayoutAlignHorz TkwCustomLayoutItem::RealAlignHorz() {
  // A stale generation clears both halves, so each half is recomputed on its next read.
  if (FRealAlignGeneration != gRealAlignGeneration) {
    FRealAlign = TkwLayoutAlign{};
    FRealAlignGeneration = gRealAlignGeneration;
  }
  // A cached value of ahParentManaged means not resolved yet.
  if (FRealAlign.Horz != ahParentManaged) return FRealAlign.Horz;
  TkwLayoutAlignHorz value = DoGetRealAlignHorz();
  // While the item is being destroyed, the value is computed but not cached, since the tree around
  // the item is coming apart.
  if (!IsDestroying()) FRealAlign.Horz = value;
  return value;
}

TkwLayoutAlignVert TkwCustomLayoutItem::RealAlignVert() {
  if (FRealAlignGeneration != gRealAlignGeneration) {
    FRealAlign = TkwLayoutAlign{};
    FRealAlignGeneration = gRealAlignGeneration;
  }
  if (FRealAlign.Vert != avParentManaged) return FRealAlign.Vert;
  TkwLayoutAlignVert value = DoGetRealAlignVert();
  if (!IsDestroying()) FRealAlign.Vert = value;
  return value;
}

// A parent-managed half takes the parent's default for its children; the children of a hidden
// group without a width of its own may take the group's alignment over.
TkwLayoutAlignHorz TkwCustomLayoutItem::DoGetRealAlignHorz() {
  // The root resolves parent-managed alignment to client.
  if (!FParent) return FAlign.Horz == ahParentManaged ? ahClient : FAlign.Horz;
  // A group inside a tabbed parent always fills its page.
  if (IsGroup() && FParent->LayoutDirection() == ldTabbed) return ahClient;
  TkwLayoutAlignHorz value = FAlign.Horz;
  // In a horizontal parent, a parent-managed item lines up on the left; in any other parent it
  // fills.
  if (value == ahParentManaged) value = FParent->LayoutDirection() == ldHorizontal ? ahLeft : ahClient;
  // A hidden group with no width of its own passes its own alignment down. Its only child takes
  // the group's alignment unless that alignment is client. A filling child of a horizontal hidden
  // group that is left-aligned becomes left-aligned. For example, the only child of a
  // right-aligned hidden group resolves to ahRight.
  if (FParent->Hidden() && FParent->SizeOptions().Width() == 0) {
    TkwLayoutAlignHorz p = FParent->RealAlignHorz();
    if ((FParent->Count() == 1 && p != ahClient) ||
        (value == ahClient && FParent->LayoutDirection() == ldHorizontal && p == ahLeft))
      value = p;
  }
  return value;
}

TkwLayoutAlignVert TkwCustomLayoutItem::DoGetRealAlignVert() {
  if (!FParent) return FAlign.Vert == avParentManaged ? avClient : FAlign.Vert;
  if (IsGroup() && FParent->LayoutDirection() == ldTabbed) return avClient;
  TkwLayoutAlignVert value = FAlign.Vert;
  // This mirrors the horizontal case: parent-managed means top in a vertical parent and client
  // elsewhere.
  if (value == avParentManaged) value = FParent->LayoutDirection() == ldVertical ? avTop : avClient;
  if (FParent->Hidden() && FParent->SizeOptions().Height() == 0) {
    TkwLayoutAlignVert p = FParent->RealAlignVert();
    if ((FParent->Count() == 1 && p != avClient) ||
        (value == avClient && FParent->LayoutDirection() == ldVertical && p == avTop))
      value = p;
  }
  return value;
}

// The root counts as vertical. In a horizontal parent, an item counts as vertical unless it fills
// horizontally; in other parents, only when it fills vertically.
bool TkwCustomLayoutItem::IsVertical() {
  if (!FParent) return true;
  if (FParent->LayoutDirection() == ldHorizontal) return RealAlignHorz() != ahClient;
  return RealAlignVert() == avClient;
}

void TkwCustomLayoutItem::SetVisible(bool value) {
  if (!Assign(FVisible, value)) return;
  if (FParent) FParent->InvalidateVisibleItems();
  if (FContainer) FContainer->StructureChanged();
  Changed();
}

// A disabled group disables every descendant, whatever the descendant's own flag says.
bool TkwCustomLayoutItem::Enabled() const { return FEnabled && (!FParent || FParent->Enabled()); }

void TkwCustomLayoutItem::SetEnabled(bool value) {
  if (Assign(FEnabled, value)) Changed();
}

void TkwCustomLayoutItem::SetLayoutLookAndFeel(TkwCustomLayoutLookAndFeel* value) {
  if (FLayoutLookAndFeel == value) return;
  // The free notification is how the item learns that the look-and-feel is being freed, through
  // LayoutLookAndFeelDestroying.
  if (FLayoutLookAndFeel) FLayoutLookAndFeel->RemoveFreeNotification(this);
  FLayoutLookAndFeel = value;
  if (FLayoutLookAndFeel) FLayoutLookAndFeel->FreeNotification(this);
  if (FContainer) FContainer->StructureChanged();
  Changed();
}

void TkwCustomLayoutItem::LayoutLookAndFeelDestroying(TkwCustomLayoutLookAndFeel* sender) {
  if (FLayoutLookAndFeel != sender) return;
  FLayoutLookAndFeel = nullptr;
  if (FContainer) FContainer->StructureChanged();
  Changed();
}

TkwCustomLayoutLookAndFeel* TkwCustomLayoutItem::GetLayoutLookAndFeel() const {
  if (FLayoutLookAndFeel) return FLayoutLookAndFeel;
  // The nearest ancestor whose look-and-feel is not marked as an exception wins. An exception
  // group's look-and-feel still applies to that group itself through FLayoutLookAndFeel.
  for (const TkwCustomLayoutGroup* group = FParent; group; group = group->Parent()) {
    if (group->LayoutLookAndFeel() && !group->LayoutLookAndFeelException()) return group->LayoutLookAndFeel();
  }
  // The default instance may be null once the library has shut down.
  return FContainer ? FContainer->GetLayoutLookAndFeel() : TkwDefaultLayoutLookAndFeels::GetInstance();
}

TkwCustomLayoutItemViewInfo* TkwCustomLayoutItem::ViewInfo() const {
  if (!FContainer || !FContainer->ViewInfo()) return nullptr;
  return FContainer->ViewInfo()->FindItemViewInfo(this);
}

void TkwCustomLayoutItem::Changed(TkwLayoutChangeKind kind) {
  // Changes made while loading or destroying are dropped; EndLoading recalculates everything.
  if (IsLoading() || IsDestroying()) return;
  // A layout change voids the cached alignments, including those of the whole subtree when the
  // item is a group.
  if (kind == lckLayout) {
    ResetRealAlign();
    if (IsGroup()) static_cast<TkwCustomLayoutGroup*>(this)->ResetSubtreeRealAlign();
  }
  if (FContainer) FContainer->ItemChanged(*this, kind);
}

void TkwCustomLayoutItem::ChangeScale(int m, int d) {
  FOffsets.ChangeScale(m, d);
  FPadding.ChangeScale(m, d);
  FSizeOptions.ChangeScale(m, d);
}

// Groups

TkwCustomLayoutGroup::TkwCustomLayoutGroup(platform::TComponent* owner)
    : TkwCustomLayoutItem(owner, {dcNewGroup, true, tavTop, clTop}) {}

// The children are not freed here; they only lose their parent pointer, so they never reach the
// freed group.
TkwCustomLayoutGroup::~TkwCustomLayoutGroup() {
  for (auto* item : FItems) item->FParent = nullptr;
}

TkwCustomLayoutItem* TkwCustomLayoutGroup::GetItem(int index) const {
  // An out-of-range index yields null.
  return index >= 0 && index < Count() ? FItems[index] : nullptr;
}

TkwCustomLayoutItem* TkwCustomLayoutGroup::GetVisibleItem(int index) const {
  // The VisibleCount call in the test rebuilds the list before indexing into it.
  return index >= 0 && index < VisibleCount() ? FVisibleItems[index] : nullptr;
}

int TkwCustomLayoutGroup::VisibleCount() const {
  EnsureVisibleItems();
  return static_cast<int>(FVisibleItems.size());
}

bool TkwCustomLayoutGroup::TakesPart(TkwCustomLayoutItem* child) const {
  // A hidden group takes part only while it holds something visible. For example, a hidden group
  // whose children are all invisible drops out of its parent's list.
  if (!child->Visible()) return false;
  if (!child->IsGroup()) return true;
  auto* group = static_cast<TkwCustomLayoutGroup*>(child);
  return !group->Hidden() || group->VisibleCount() > 0;
}

void TkwCustomLayoutGroup::EnsureVisibleItems() const {
  // The list is rebuilt lazily; the members are mutable, so const readers can refill them.
  if (FVisibleItemsValid) return;
  FVisibleItems.clear();
  for (auto* child : FItems)
    if (TakesPart(child)) FVisibleItems.push_back(child);
  FVisibleItemsValid = true;
}

void TkwCustomLayoutGroup::BuildVisibleItemsList(bool recursive) {
  // Child groups are rebuilt first, so this group's TakesPart checks see fresh lists.
  if (recursive)
    for (auto* child : FItems)
      if (child->IsGroup()) static_cast<TkwCustomLayoutGroup*>(child)->BuildVisibleItemsList(true);
  FVisibleItemsValid = false;
  EnsureVisibleItems();
}

// Whether a hidden group takes part depends on its children: the groups above it decide again.
void TkwCustomLayoutGroup::InvalidateVisibleItems() {
  // The walk goes up to the root, because a parent's list depends on whether this group takes
  // part.
  for (TkwCustomLayoutGroup* group = this; group != nullptr; group = group->Parent()) group->FVisibleItemsValid = false;
}

void TkwCustomLayoutGroup::SetLayoutDirection(TkwLayoutDirection value) {
  // Any value past ldTabbed is refused with an exception.
  if (value > ldTabbed) throw graphics::EkwException(L"TkwCustomLayoutGroup.GetHelperClass fails");
  if (Assign(FLayoutDirection, value)) Changed();
}

void TkwCustomLayoutGroup::SetHidden(bool value) {
  if (!Assign(FHidden, value)) return;
  // A non-root group that becomes hidden with an empty caption gets the default caption for hidden
  // groups.
  if (FHidden && !IsRoot() && CaptionOptions().Text().empty()) CaptionOptions().SetDefaultCaption(dcHiddenGroup);
  InvalidateVisibleItems();
  if (Container()) Container()->StructureChanged();
  Changed();
}

void TkwCustomLayoutGroup::SetShowBorder(bool value) {
  if (Assign(FShowBorder, value)) Changed();
}

void TkwCustomLayoutGroup::SetUseIndent(bool value) {
  if (Assign(FUseIndent, value)) Changed();
}

void TkwCustomLayoutGroup::SetLayoutLookAndFeelException(bool value) {
  if (!Assign(FLayoutLookAndFeelException, value)) return;
  if (Container()) Container()->StructureChanged();
  Changed();
}

// A group may not move into its own subtree.
bool TkwCustomLayoutGroup::CanMoveTo(TkwCustomLayoutGroup* parent) const {
  // This follows the parent chain from the target upward. For example, if group A contains B,
  // A.SetParent(B) meets A on that chain and is refused.
  for (const TkwCustomLayoutGroup* group = parent; group; group = group->Parent())
    if (group == this) return false;
  return true;
}

// Every cached resolved alignment goes, the subtree's among them.
void TkwCustomLayoutGroup::ResetSubtreeRealAlign() {
  ResetRealAlign();
  // The counter is global, so every item's cache goes, in every container and not just in this
  // subtree.
  ++gRealAlignGeneration;
}

void TkwCustomLayoutGroup::SetContainer(TkwLayoutContainer* value) {
  // The new container is passed down recursively, so every item in the subtree ends up in it.
  TkwCustomLayoutItem::SetContainer(value);
  for (auto* child : FItems) child->SetContainer(value);
}

void TkwCustomLayoutGroup::ChangeScale(int m, int d) {
  TkwCustomLayoutItem::ChangeScale(m, d);
  for (auto* child : FItems) child->ChangeScale(m, d);
}

// Items without a loaded index (-2) come first; equal indexes keep their reading order.
void TkwCustomLayoutGroup::Loaded() {
  TkwCustomLayoutItem::Loaded();
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TkwCustomLayoutItem* a, const TkwCustomLayoutItem* b) {
                     return a->LoadedIndex() < b->LoadedIndex();
                   });
  InvalidateVisibleItems();
}

// The root gets its own view-info type; the other groups get the plain group view info.
TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> TkwCustomLayoutGroup::CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                                       TkwLayoutGroupViewInfo* parent) {
  if (IsRoot()) return container->Arena().Make<TkwLayoutRootViewInfo>(this, container, parent);
  return container->Arena().Make<TkwLayoutGroupViewInfo>(this, container, parent);
}

// Leaf kinds

TkwLayoutLabeledItem::TkwLayoutLabeledItem(platform::TComponent* owner)
    : TkwCustomLayoutLabeledItem(owner, {dcLabel, true, tavCenter, clLeft}) {}

TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> TkwLayoutLabeledItem::CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                                       TkwLayoutGroupViewInfo* parent) {
  return container->Arena().Make<TkwLayoutLabeledItemViewInfo>(this, container, parent);
}

TkwLayoutSeparatorItem::TkwLayoutSeparatorItem(platform::TComponent* owner)
    : TkwCustomLayoutLabeledItem(owner, {dcSeparator, false, tavBottom, clLeft}) {}

TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> TkwLayoutSeparatorItem::CreateViewInfo(
    TkwLayoutContainerViewInfo* container, TkwLayoutGroupViewInfo* parent) {
  return container->Arena().Make<TkwLayoutSeparatorItemViewInfo>(this, container, parent);
}

TkwLayoutImageItem::TkwLayoutImageItem(platform::TComponent* owner)
    : TkwCustomLayoutLabeledItem(owner, {dcImage, true, tavCenter, clLeft}) {}

// An image assignment always notifies, as a size change, without comparing the old and new image.
void TkwLayoutImageItem::SetImage(const graphics::TkwSmartGlyph& value) {
  FImage.Assign(value);
  Changed(lckSize);
}

void TkwLayoutImageItem::SetFitMode(graphics::TjmImageFitMode value) {
  if (Assign(FFitMode, value)) Changed();
}

TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> TkwLayoutImageItem::CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                                     TkwLayoutGroupViewInfo* parent) {
  return container->Arena().Make<TkwLayoutImageItemViewInfo>(this, container, parent);
}

TkwLayoutItem::TkwLayoutItem(platform::TComponent* owner)
    : TkwCustomLayoutLabeledItem(owner, {dcNewItem, true, tavCenter, clLeft}) {}

TkwLayoutItem::~TkwLayoutItem() {
  // Detaches are called with false here and in the other setters; only Notification passes true,
  // when the control itself is being removed.
  if (!FControl) return;
  if (Container()) Container()->DetachControl(*this, false);
  FControl->RemoveFreeNotification(this);
}

void TkwLayoutItem::SetControl(platform::TControl* value) {
  if (FControl == value) return;
  if (FControl) {
    if (Container()) Container()->DetachControl(*this, false);
    FControl->RemoveFreeNotification(this);
  }
  FControl = value;
  if (FControl) {
    // The new control is attached only when the item already has a container; otherwise
    // SetContainer attaches it later.
    FControl->FreeNotification(this);
    if (Container()) Container()->AttachControl(*this);
  }
  Changed();
}

void TkwLayoutItem::SetContainer(TkwLayoutContainer* value) {
  if (value == Container()) return;
  // A hosted control follows its item from one container to another.
  if (FControl && Container()) Container()->DetachControl(*this, false);
  TkwCustomLayoutLabeledItem::SetContainer(value);
  if (FControl && Container()) Container()->AttachControl(*this);
}

void TkwLayoutItem::Notification(platform::TComponent* component, platform::TOperation operation) {
  TkwCustomLayoutLabeledItem::Notification(component, operation);
  // The control is being freed, so the pointer is cleared to keep the item from touching it again.
  if (operation == platform::TOperation::opRemove && component == FControl) {
    if (Container()) Container()->DetachControl(*this, true);
    FControl = nullptr;
    Changed();
  }
}

void TkwLayoutItem::ChangeScale(int m, int d) {
  TkwCustomLayoutLabeledItem::ChangeScale(m, d);
  FControlOptions.ChangeScale(m, d);
}

TkwLayoutViewInfoPtr<TkwCustomLayoutItemViewInfo> TkwLayoutItem::CreateViewInfo(TkwLayoutContainerViewInfo* container,
                                                                                TkwLayoutGroupViewInfo* parent) {
  return container->Arena().Make<TkwLayoutItemViewInfo>(this, container, parent);
}

// Container

// The default look-and-feel is gone once the library has shut down; a container made then has
// nothing to calculate with.
TkwLayoutContainer::TkwLayoutContainer() {
  TkwCustomLayoutLookAndFeel* lookAndFeel = GetLayoutLookAndFeel();
  if (!lookAndFeel) throw graphics::EkwException(L"TkwLayoutContainer.Create fails: the library has shut down");
  lookAndFeel->AddUser(this);
}

TkwLayoutContainer::~TkwLayoutContainer() {
  // FDestroying makes CanCalculate false, so nothing torn down below can start a calculation. The
  // view infos go before the root is detached.
  FDestroying = true;
  FViewInfo.reset();
  if (auto* lookAndFeel = GetLayoutLookAndFeel()) lookAndFeel->RemoveUser(this);
  TkwLayoutTextMetrics::Instance().Unregister(&FFont);
  if (FRoot) FRoot->SetContainer(nullptr);
}

void TkwLayoutContainer::SetRoot(TkwCustomLayoutGroup* value) {
  if (FRoot == value) return;
  // The view infos describe the old tree, so they are dropped along with it.
  if (FRoot) FRoot->SetContainer(nullptr);
  FViewInfo.reset();
  FRoot = value;
  if (FRoot) {
    FRoot->SetContainer(this);
    LayoutChanged();
  }
}

// The outermost close asks for one calculation; it runs when next needed.
void TkwLayoutContainer::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored. Only the outermost close, when the
  // count reaches 0, goes on.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  FCalculationDireNeeded = true;
  if (CanCalculate()) RequestCalculation();
}

void TkwLayoutContainer::EndLoading() {
  // Changes dropped while loading are covered by one full change here.
  FLoading = false;
  LayoutChanged();
}

void TkwLayoutContainer::SetLayoutLookAndFeel(TkwCustomLayoutLookAndFeel* value) {
  if (FLayoutLookAndFeel == value) return;
  GetLayoutLookAndFeel()->RemoveUser(this);
  FLayoutLookAndFeel = value;
  GetLayoutLookAndFeel()->AddUser(this);
  LayoutChanged();
}

// The default instance freed at shut-down leaves nothing to fall back to: the container then
// stops calculating.
void TkwLayoutContainer::LayoutLookAndFeelDestroying(TkwCustomLayoutLookAndFeel* sender) {
  if (FLayoutLookAndFeel != sender) return;
  FLayoutLookAndFeel = nullptr;
  // If no default look-and-feel remains, nothing is registered, and CanCalculate stays false.
  if (auto* lookAndFeel = GetLayoutLookAndFeel()) lookAndFeel->AddUser(this);
  LayoutChanged();
}

TkwCustomLayoutLookAndFeel* TkwLayoutContainer::GetLayoutLookAndFeel() const {
  return FLayoutLookAndFeel ? FLayoutLookAndFeel : TkwDefaultLayoutLookAndFeels::GetInstance();
}

void TkwLayoutContainer::SetClientSize(TSize value) {
  // A new size always marks a calculation as needed, even when the size is unchanged.
  FClientSize = value;
  FCalculationDireNeeded = true;
  UpdateLayout();
}

bool TkwLayoutContainer::CanCalculate() const {
  // Every condition must hold: not destroying, not loading, no open update, a root, a
  // look-and-feel, and a hosting control.
  return !FDestroying && !FLoading && FUpdateCount == 0 && FRoot && GetLayoutLookAndFeel() && HasHostingControl();
}

void TkwLayoutContainer::LayoutChanged() {
  StructureChanged();
  UpdateLayout();
}

void TkwLayoutContainer::StructureChanged() {
  // Recreate the view infos rather than only invalidating them.
  FNeedRecreate = true;
  FCalculationDireNeeded = true;
}

void TkwLayoutContainer::ItemChanged(TkwCustomLayoutItem& item, TkwLayoutChangeKind kind) {
  FCalculationDireNeeded = true;
  // When a recreation is pending or no view infos exist, the flag is enough. Otherwise only this
  // item's view info is invalidated; lckSize passes false.
  if (!FNeedRecreate && FViewInfo)
    if (TkwCustomLayoutItemViewInfo* viewInfo = FViewInfo->FindItemViewInfo(&item))
      viewInfo->Invalidate(kind != lckSize);
  if (CanCalculate()) RequestCalculation();
}

void TkwLayoutContainer::UpdateLayout() {
  // FInLayoutChanged stops a calculation from starting another while it runs.
  if (!FCalculationDireNeeded || FInLayoutChanged || !CanCalculate()) return;
  FCalculationDireNeeded = false;
  const bool recreate = FNeedRecreate || !FViewInfo;
  FNeedRecreate = false;
  FInLayoutChanged = true;
  // An open update makes CanCalculate false, so changes made during the calculation only set flags
  // and request nothing.
  BeginUpdate();
  // A calculation that fails (placing the hosted controls runs their code) must not leave the
  // container locked for good, nor its view infos taken for calculated.
  try {
    CalculateViewInfos(recreate);
  } catch (...) {
    CancelUpdate();
    FInLayoutChanged = false;
    // StructureChanged forces the next calculation to recreate the view infos from scratch.
    StructureChanged();
    throw;
  }
  CancelUpdate();
  FInLayoutChanged = false;
  // OnChanged fires only after a calculation that succeeded.
  if (OnChanged) OnChanged();
}

TkwLayoutContainerViewInfo* TkwLayoutContainer::ViewInfo() {
  // Reading the view infos calculates them on demand. The result is null if no calculation has
  // ever been possible.
  UpdateLayout();
  return FViewInfo.get();
}

void TkwLayoutContainer::CalculateViewInfos(bool recreate) {
  if (!FViewInfo) FViewInfo = std::make_unique<TkwLayoutContainerViewInfo>(this);
  FViewInfo->Calculate(recreate);
}

void TkwLayoutContainer::ChangeScale(int m, int d) {
  // The scale factor changes even without a root. The items are scaled inside an update, so only
  // one calculation is requested.
  FScaleFactor.Change(m, d);
  if (!FRoot) return;
  BeginUpdate();
  StructureChanged();
  FRoot->ChangeScale(m, d);
  EndUpdate();
}

}  // namespace layout
