/*
 * Builds what a screen reader sees of a layout control by walking the calculated view-info tree.
 * Each leaf item becomes one child with a role, a name and, for a hosted control, that control's
 * window. LayoutAccessibleLabelOf walks the same tree to find the text that labels a hosted
 * control. TkwLayoutControlAccessible rebuilds the child list on every query and maps the reader's
 * one-based child ids onto it, with CHILDID_SELF standing for the control itself.
 */
#include "layout/kwLayoutAccessibility.h"

#include "graphics/jmAccelChars.h"
#include "layout/kwLayoutControl.h"

namespace layout {

namespace {

// The caption as drawn: accelerator marks go unless the caption shows them literally.
String CaptionName(TkwCustomLayoutItem& item) {
  const String text = item.Caption();
  return item.CaptionOptions().ShowAccelChar() ? graphics::RemoveAccelChars(text) : text;
}

// Separators, images and hosting items derive from TkwCustomLayoutLabeledItem rather than from
// TkwLayoutLabeledItem, so none of them counts as a plain label.
bool IsPlainLabel(const TkwCustomLayoutItem& item) { return dynamic_cast<const TkwLayoutLabeledItem*>(&item) != nullptr; }

// Null for a group, which only arranges, and for a control without a window, which a reader
// cannot reach.
bool DescribeLeaf(TkwCustomLayoutItemViewInfo& viewInfo, TkwLayoutAccessibleChild& child) {
  TkwCustomLayoutItem& item = *viewInfo.Item();
  if (item.IsGroup()) return false;
  // This is set before the checks below, but a child that returns false is dropped by the caller,
  // so a partly filled child is never kept.
  child.ViewInfo = &viewInfo;
  if (auto* hosting = dynamic_cast<TkwLayoutItem*>(&item)) {
    auto* control = dynamic_cast<platform::TWinControl*>(hosting->Control());
    // An item without a control, a control that is not a windowed control, or a windowed control
    // whose handle does not exist yet, are all left out.
    if (control == nullptr || !control->HandleAllocated()) return false;
    child.Window = control->Handle();
    // No name is set: the hosted window answers for itself.
    child.Role = ROLE_SYSTEM_CLIENT;
  } else if (dynamic_cast<TkwLayoutImageItem*>(&item) != nullptr) {
    child.Role = ROLE_SYSTEM_GRAPHIC;
    child.Name = CaptionName(item);
  } else if (dynamic_cast<TkwLayoutSeparatorItem*>(&item) != nullptr) {
    child.Role = ROLE_SYSTEM_SEPARATOR;
    // A separator stays in the list even when it has no caption to show, but then it has no name.
    if (item.ShowCaption()) child.Name = CaptionName(item);
  } else {
    // Everything else, such as TkwLayoutLabeledItem, is read as static text.
    child.Role = ROLE_SYSTEM_STATICTEXT;
    child.Name = CaptionName(item);
  }
  return true;
}

}  // namespace

std::vector<TkwLayoutAccessibleChild> LayoutAccessibleChildren(TkwLayoutControl& control) {
  std::vector<TkwLayoutAccessibleChild> children;
  TkwLayoutContainerViewInfo* viewInfo = control.Container().ViewInfo();
  if (viewInfo == nullptr || !viewInfo->IsValid() || viewInfo->RootViewInfo() == nullptr) return children;
  // The order in which ForEach visits the tree is the reading order, and so the order of the child
  // ids.
  viewInfo->RootViewInfo()->ForEach([&](TkwCustomLayoutItemViewInfo& itemViewInfo) {
    TkwLayoutAccessibleChild child;
    if (DescribeLeaf(itemViewInfo, child)) children.push_back(std::move(child));
  });
  return children;
}

String LayoutAccessibleLabelOf(TkwLayoutControl& control, const platform::TControl& hosted) {
  TkwLayoutContainerViewInfo* viewInfo = control.Container().ViewInfo();
  if (viewInfo == nullptr || !viewInfo->IsValid() || viewInfo->RootViewInfo() == nullptr) return {};
  // This holds the last non-group item visited before the hosted one, and it may lie in an earlier
  // group. For example, a label that ends one group labels a bar that starts the next. If that
  // previous item is a separator or another hosted item, the label stays empty.
  TkwCustomLayoutItem* previous = nullptr;
  String label;
  bool found = false;
  viewInfo->RootViewInfo()->ForEach([&](TkwCustomLayoutItemViewInfo& itemViewInfo) {
    TkwCustomLayoutItem& item = *itemViewInfo.Item();
    // Once the match is found, the rest of the walk does nothing.
    if (found || item.IsGroup()) return;
    auto* hosting = dynamic_cast<TkwLayoutItem*>(&item);
    if (hosting != nullptr && hosting->Control() == &hosted) {
      found = true;
      if (item.ShowCaption() && !item.Caption().empty())
        label = CaptionName(item);
      else if (previous != nullptr && IsPlainLabel(*previous))
        label = CaptionName(*previous);
      return;
    }
    previous = &item;
  });
  return label;
}

// TkwLayoutControlAccessible

TkwLayoutControlAccessible::TkwLayoutControlAccessible(TkwLayoutControl& control) : TAccessibleObject(control) {}

std::vector<TkwLayoutAccessibleChild> TkwLayoutControlAccessible::Children() {
  return LayoutAccessibleChildren(static_cast<TkwLayoutControl&>(Control()));
}

int TkwLayoutControlAccessible::ChildCount() { return static_cast<int>(Children().size()); }

// Child ids are one-based: child 1 is element 0 of the list.
HWND TkwLayoutControlAccessible::ChildWindow(int child) { return Children()[child - 1].Window; }

long TkwLayoutControlAccessible::Role(int child) {
  return child == CHILDID_SELF ? ROLE_SYSTEM_CLIENT : Children()[child - 1].Role;
}

String TkwLayoutControlAccessible::Name(int child) {
  // The control itself gets an empty name here.
  return child == CHILDID_SELF ? String() : Children()[child - 1].Name;
}

long TkwLayoutControlAccessible::State(int child) {
  if (child == CHILDID_SELF) return TAccessibleObject::State(child);
  // Item Enabled also requires every parent group to be enabled.
  const bool enabled = Control().Enabled() && Children()[child - 1].ViewInfo->Item()->Enabled();
  // What the control draws is hidden with it, as the hosted windows are.
  const bool visible = IsWindowVisible(Control().Handle()) != FALSE;
  // Every child is reported as read-only.
  return STATE_SYSTEM_READONLY | (enabled ? 0 : STATE_SYSTEM_UNAVAILABLE) | (visible ? 0 : STATE_SYSTEM_INVISIBLE);
}

TRect TkwLayoutControlAccessible::Bounds(int child) {
  return child == CHILDID_SELF ? TAccessibleObject::Bounds(child) : Children()[child - 1].ViewInfo->Bounds();
}

}  // namespace layout
