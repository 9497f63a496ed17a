#include "layout/kwLayoutControl.h"

#include "layout/kwLayoutAccessibility.h"

#include <vector>

namespace layout {

using platform::csDestroying;
using platform::csLoading;

namespace {

// Placements nest when a placed control moves others from its own size messages; deeper than
// this they stop.
constexpr int kMaxPlaceControlsDepth = 3;

template <class T>
class TCounterGuard {
 public:
  explicit TCounterGuard(T& counter) : FCounter(counter) { ++FCounter; }
  ~TCounterGuard() { --FCounter; }
  TCounterGuard(const TCounterGuard&) = delete;
  TCounterGuard& operator=(const TCounterGuard&) = delete;

 private:
  T& FCounter;
};

class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
};

TSize SizeOf(const TRect& r) { return {platform::RectWidth(r), platform::RectHeight(r)}; }
TSize SizeOf(const platform::TControl& control) { return {control.Width(), control.Height()}; }

}  // namespace

// Container

TkwLayoutControlContainer::TkwLayoutControlContainer(TkwLayoutControl& control) : FControl(control) {}

// The hooks lead into this object: they go before it does (the base's own detaching, which runs
// later, no longer reaches this class).
TkwLayoutControlContainer::~TkwLayoutControlContainer() {
  for (auto& [item, hosted] : FHostedControls)
    if (!(hosted.Control->ComponentState() & csDestroying)) hosted.Control->SetWindowProc(hosted.PreviousWindowProc);
  FHostedControls.clear();
  // The metrics cache knows the caption font by its address, which the next font may reuse.
  TkwLayoutTextMetrics::Instance().Unregister(&FControl.Font());
}

platform::TFont& TkwLayoutControlContainer::GetDefaultFont() { return FControl.Font(); }

bool TkwLayoutControlContainer::IsTransparent() const { return FControl.Transparent() || FControl.ParentBackground(); }

// Nothing is calculated before the control's window exists or while the control is read from
// its form.
bool TkwLayoutControlContainer::HasHostingControl() const {
  return FControl.HandleAllocated() && !(FControl.ComponentState() & (csLoading | csDestroying));
}

void TkwLayoutControlContainer::LayoutLookAndFeelDestroying(TkwCustomLayoutLookAndFeel* sender) {
  const bool own = LayoutLookAndFeel() == sender;
  TkwLayoutContainer::LayoutLookAndFeelDestroying(sender);
  if (own) FControl.UpdateLookAndFeelMaster();
}

void TkwLayoutControlContainer::CalculateViewInfos(bool recreate) {
  TkwLayoutContainer::CalculateViewInfos(recreate);
  PlaceControls();
}

// The next paint calculates first, should it come before the posted request.
void TkwLayoutControlContainer::RequestCalculation() {
  if (!FControl.HandleAllocated()) return;
  FControl.Invalidate();
  if (FCalculationRequested) return;
  FCalculationRequested = PostMessageW(FControl.Handle(), WM_KWLAYOUTCHANGED, 0, 0) != FALSE;
}

// A refused size was taken as the item's original size, which left the calculation pending.
void TkwLayoutControlContainer::CalculationRequestArrived(bool relayout) {
  if (!relayout) FCalculationRequested = false;
  UpdateLayout();
}

void TkwLayoutControlContainer::AttachControl(TkwLayoutItem& item) {
  platform::TControl* control = item.Control();
  if (control == nullptr || IsDestroying() || FHostedControls.count(&item) != 0) return;
  BeginUpdate();
  struct TEnd {
    TkwLayoutControlContainer& container;
    ~TEnd() { container.CancelUpdate(); }
  } end{*this};

  // Enabled before the control is watched: its answer must not become the item's own flag.
  control->SetEnabled(item.Enabled());
  THostedControl& hosted = FHostedControls[&item];
  hosted.Control = control;
  hosted.PreviousWindowProc = control->WindowProc();
  control->SetWindowProc(
      [this, &item](UINT message, WPARAM wParam, LPARAM lParam) { return HostedControlMessage(item, message, wParam, lParam); });
  control->SetParent(&FControl);
  // Controls with a look-and-feel of their own draw in the layout's style.
  if (auto* owner = dynamic_cast<lookandfeel::IjmLookAndFeelContainer*>(control))
    owner->LookAndFeelOf()->SetMasterLookAndFeel(&FControl.LookAndFeel());
  // A form stores the original size with the item; otherwise the control's size is it.
  TkwLayoutItemControlOptions& options = item.ControlOptions();
  const bool stored = (item.ComponentState() & csLoading) && (options.OriginalWidth() != 0 || options.OriginalHeight() != 0);
  if (!stored) TakeControlSizeAsOriginal(item, false);
}

void TkwLayoutControlContainer::DetachControl(TkwLayoutItem& item, bool controlDestroying) {
  auto it = FHostedControls.find(&item);
  if (it == FHostedControls.end()) return;
  if (!controlDestroying) {
    it->second.Control->SetWindowProc(it->second.PreviousWindowProc);
    if (auto* owner = dynamic_cast<lookandfeel::IjmLookAndFeelContainer*>(it->second.Control))
      owner->LookAndFeelOf()->SetMasterLookAndFeel(nullptr);
  }
  FHostedControls.erase(it);
}

// In a direction where both the item and its control area stretch, a stored size is kept: the
// control's size there is the layout's doing, not its own.
void TkwLayoutControlContainer::TakeControlSizeAsOriginal(TkwLayoutItem& item, bool keepStretched) {
  platform::TControl& control = *item.Control();
  TkwLayoutItemControlOptions& options = item.ControlOptions();
  const bool keepWidth = keepStretched && item.RealAlignHorz() == ahClient && options.AlignHorz() == ahClient &&
                         options.OriginalWidth() > 0;
  const bool keepHeight = keepStretched && item.RealAlignVert() == avClient && options.AlignVert() == avClient &&
                          options.OriginalHeight() > 0;
  BeginUpdate();
  if (!keepWidth) options.SetOriginalWidth(control.Width());
  if (!keepHeight) options.SetOriginalHeight(control.Height());
  CancelUpdate();
}

// Every message reaches the control first. Size messages caused by the layout's own placement or
// by scaling are not taken for changes made by others.
LRESULT TkwLayoutControlContainer::HostedControlMessage(TkwLayoutItem& item, UINT message, WPARAM wParam, LPARAM lParam) {
  THostedControl& hosted = FHostedControls.at(&item);
  platform::TControl* control = hosted.Control;
  const platform::TControl::TWindowProc previous = hosted.PreviousWindowProc;
  const bool ignored = hosted.LockCount > 0 || FIsPlacingControls || IsScalingControls() || IsDestroying() ||
                       (control->ComponentState() & (csDestroying | csLoading));
  if (message == WM_WINDOWPOSCHANGING && !ignored) {
    // The window's own size: a control may have stored the new bounds before it moves.
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    RECT current;
    if (!(pos->flags & SWP_NOSIZE) && GetWindowRect(pos->hwnd, &current))
      hosted.NewSize = {pos->cx != current.right - current.left ? pos->cx : -1,
                        pos->cy != current.bottom - current.top ? pos->cy : -1};
  }
  if (message == WM_SIZE) {
    // What the control does to itself while it handles its own size is its own business.
    ++hosted.LockCount;
    const LRESULT result = previous(message, wParam, lParam);
    if (auto it = FHostedControls.find(&item); it != FHostedControls.end()) --it->second.LockCount;
    return result;
  }
  const LRESULT result = previous(message, wParam, lParam);
  if (ignored || FHostedControls.count(&item) == 0) return result;

  switch (message) {
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      const bool resized = hosted.NewSize.cx != -1 || hosted.NewSize.cy != -1;
      hosted.NewSize = {-1, -1};
      if (resized || !(pos->flags & SWP_NOMOVE)) {
        TakeControlSizeAsOriginal(item, true);
        item.Changed();
      }
      break;
    }
    case platform::CM_ENABLEDCHANGED:
      item.SetEnabled(control->Enabled());
      break;
    default:
      break;
  }
  return result;
}

void TkwLayoutControlContainer::PlaceControls() {
  TkwLayoutContainerViewInfo* viewInfo = CurrentViewInfo();
  if (viewInfo == nullptr || !viewInfo->IsValid() || FPlaceControlsCounter == kMaxPlaceControlsDepth) return;
  TCounterGuard<int> depth(FPlaceControlsCounter);

  struct TPlacement {
    TkwLayoutItem* Item;
    platform::TControl* Control;
    TRect Bounds;
    TSize PreviousSize;
  };
  std::vector<TPlacement> placements;
  viewInfo->RootViewInfo()->ForEach([&](TkwCustomLayoutItemViewInfo& v) {
    auto* cell = dynamic_cast<TkwLayoutItemViewInfo*>(&v);
    if (cell == nullptr) return;
    auto* item = static_cast<TkwLayoutItem*>(v.Item());
    if (item->Control() != nullptr && item->Control()->Visible())
      placements.push_back({item, item->Control(), cell->ControlBounds(), SizeOf(*item->Control())});
  });
  if (placements.empty()) return;

  {
    TFlagGuard placing(FIsPlacingControls);
    std::vector<const TPlacement*> windows;
    for (const TPlacement& p : placements) {
      auto* windowed = dynamic_cast<platform::TWinControl*>(p.Control);
      // A window already in place is left out: moving it there would still cost the system a
      // round of position messages, after every caption change.
      if (windowed != nullptr && windowed->HandleAllocated()) {
        if (windowed->BoundsRect() != p.Bounds) windows.push_back(&p);
      } else {
        p.Control->SetBoundsRect(p.Bounds);
      }
    }
    // One batch: the windows move together, without repaints in between.
    HDWP batch = windows.empty() ? nullptr : BeginDeferWindowPos(static_cast<int>(windows.size()));
    for (const TPlacement* p : windows) {
      HWND window = static_cast<platform::TWinControl*>(p->Control)->Handle();
      if (batch != nullptr)
        batch = DeferWindowPos(batch, window, nullptr, p->Bounds.left, p->Bounds.top, platform::RectWidth(p->Bounds),
                               platform::RectHeight(p->Bounds), SWP_NOZORDER | SWP_NOACTIVATE);
      if (batch == nullptr) p->Control->SetBoundsRect(p->Bounds);
    }
    if (batch != nullptr) EndDeferWindowPos(batch);
  }

  // A control that changed, but not to the size given, keeps its own size; one that did not
  // change at all refused the move and stays where it is.
  bool relayout = false;
  for (const TPlacement& p : placements) {
    const TSize actual = SizeOf(*p.Control);
    if (actual == SizeOf(p.Bounds) || actual == p.PreviousSize) continue;
    TakeControlSizeAsOriginal(*p.Item, false);
    relayout = true;
  }
  // Asynchronous: a control that keeps refusing its size cannot make the placement recurse.
  if (relayout && FControl.HandleAllocated()) PostMessageW(FControl.Handle(), WM_KWLAYOUTCHANGED, 1, 0);
}

// Control

TkwLayoutControl::TkwLayoutControl(platform::TComponent* owner)
    : controls::TjmControl(owner), FContainer(std::make_unique<TkwLayoutControlContainer>(*this)) {
  SetBorderStyle(controls::jmcbsNone);
  SetControlStyle(ControlStyle() | platform::csOpaque);
  SetBounds(0, 0, 250, 300);
  FContainer->OnChanged = [this] { LayoutChanged(); };
  UpdateLookAndFeelMaster();
}

TkwLayoutControl::~TkwLayoutControl() {
  // The window's last messages must still find the container.
  DestroyHandle();
  FContainer->OnChanged = nullptr;
}

void TkwLayoutControl::AfterConstruction() {
  controls::TjmControl::AfterConstruction();
  // A frame for other controls: the keyboard passes it by.
  SetTabStop(false);
}

void TkwLayoutControl::BeforeDestruction() {
  controls::TjmControl::BeforeDestruction();
  FLockedStateImage.reset();
}

// The bracket opened here stays open until the control has its size and its form exists
// (WndProc): the first calculation sees the final size.
void TkwLayoutControl::Loaded() {
  controls::TjmControl::Loaded();
  FContainer->BeginUpdate();
  if (FLoadedAutoContentSizes != 0) SetAutoContentSizes(FLoadedAutoContentSizes);
  FJustLoaded = true;
}

bool TkwLayoutControl::IsParentFormCreating() const {
  for (const platform::TControl* c = this; c != nullptr; c = c->Parent())
    if (c->ComponentState() & csLoading) return true;
  for (const platform::TComponent* c = Owner(); c != nullptr; c = c->Owner())
    if (c->ComponentState() & csLoading) return true;
  return false;
}

void TkwLayoutControl::CreateParams(platform::TCreateParams& params) {
  controls::TjmControl::CreateParams(params);
  // The keyboard's tab order runs on into the hosted controls.
  params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TkwLayoutControl::CreateWnd() {
  FContainer->BeginUpdate();
  try {
    controls::TjmControl::CreateWnd();
  } catch (...) {
    FContainer->CancelUpdate();
    throw;
  }
  FContainer->EndUpdate();
  FContainer->UpdateLayout();
}

LRESULT TkwLayoutControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (FJustLoaded && FIsSizeSet && !(ComponentState() & csDestroying) && !IsParentFormCreating()) {
    FJustLoaded = false;
    FContainer->EndUpdate();
    FContainer->UpdateLayout();
  }
  switch (message) {
    case WM_SIZE: {
      const LRESULT result = controls::TjmControl::WndProc(message, wParam, lParam);
      FIsSizeSet = true;
      if (ComponentState() & csDestroying) return result;
      FContainer->SetClientSize(SizeOf(ClientRect()));
      return result;
    }
    case WM_KWLAYOUTCHANGED:
      FContainer->CalculationRequestArrived(wParam == 1);
      return 0;
    case WM_PAINT:
      // Sizes and positions settle before the paint begins, not while it draws. A calculation
      // that fails (a hosted control's own code runs in it) is reported once the window has
      // painted: a window left invalid would get the paint, and the failure, again at once.
      try {
        FContainer->UpdateLayout();
      } catch (...) {
        controls::TjmControl::WndProc(message, wParam, lParam);
        throw;
      }
      return controls::TjmControl::WndProc(message, wParam, lParam);
    default:
      return controls::TjmControl::WndProc(message, wParam, lParam);
  }
}

// After every calculation: the control and the auto-sized parents above it take their sizes.
void TkwLayoutControl::LayoutChanged() {
  if (ComponentState() & csDestroying) return;
  if (FFocusedItem != nullptr && FContainer->CurrentViewInfo()->FindItemViewInfo(FFocusedItem) == nullptr)
    FFocusedItem = nullptr;
  AdjustSizeUpwards();
  Invalidate();
  AnnounceAccessibleChanges();
}

void TkwLayoutControl::AnnounceAccessibleChanges() {
  if (!HandleAllocated()) return;
  std::vector<String> names;
  for (const TkwLayoutAccessibleChild& child : LayoutAccessibleChildren(*this)) names.push_back(child.Name);
  if (names.size() != FAnnouncedNames.size()) {
    if (!FAnnouncedNames.empty()) platform::NotifyAccessibleEvent(EVENT_OBJECT_REORDER, Handle(), CHILDID_SELF);
  } else {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] != FAnnouncedNames[i])
        platform::NotifyAccessibleEvent(EVENT_OBJECT_NAMECHANGE, Handle(), static_cast<LONG>(i + 1));
  }
  FAnnouncedNames = std::move(names);
}

platform::TAccessibleObject* TkwLayoutControl::CreateAccessibleObject() {
  return new TkwLayoutControlAccessible(*this);
}

String TkwLayoutControl::AccessibleLabelOf(const platform::TControl& child) {
  return LayoutAccessibleLabelOf(*this, child);
}

void TkwLayoutControl::AdjustSizeUpwards() {
  AdjustSize();
  for (platform::TWinControl* parent = Parent(); parent != nullptr && parent->AutoSize(); parent = parent->Parent())
    parent->AdjustSize();
}

bool TkwLayoutControl::CanAutoSize(int& newWidth, int& newHeight) {
  TkwLayoutContainerViewInfo* viewInfo = FContainer->CurrentViewInfo();
  if (viewInfo == nullptr || !viewInfo->IsValid() || Root() == nullptr) return false;
  const TSize client = SizeOf(ClientRect());
  const TSize content = SizeOf(viewInfo->ContentBounds());
  // Anchored to both sides, the control takes its size in that direction from its parent.
  constexpr platform::TAnchors leftAndRight = platform::akLeft | platform::akRight;
  constexpr platform::TAnchors topAndBottom = platform::akTop | platform::akBottom;
  if (Root()->RealAlignHorz() != ahClient && (Anchors() & leftAndRight) != leftAndRight)
    newWidth = Width() - client.cx + content.cx;
  if (Root()->RealAlignVert() != avClient && (Anchors() & topAndBottom) != topAndBottom)
    newHeight = Height() - client.cy + content.cy;
  return true;
}

void TkwLayoutControl::BeginUpdate() {
  if (!IsUpdateLocked() && HandleAllocated() && IsWindowVisible(Handle())) CaptureLockedStateImage();
  FContainer->BeginUpdate();
}

void TkwLayoutControl::EndUpdate() {
  if (!IsUpdateLocked()) return;
  FContainer->EndUpdate();
  if (IsUpdateLocked()) return;
  FLockedStateImage.reset();
  Invalidate();
}

void TkwLayoutControl::CancelUpdate() {
  if (!IsUpdateLocked()) return;
  FContainer->CancelUpdate();
  if (IsUpdateLocked()) return;
  FLockedStateImage.reset();
  Invalidate();
}

// The picture as the user sees it, child windows included.
void TkwLayoutControl::CaptureLockedStateImage() {
  const TRect client = ClientRect();
  if (platform::IsRectEmpty(client)) return;
  UpdateWithChildren();
  auto image = std::make_unique<graphics::TjmBitmap>(client);
  HWND window = Handle();
  HDC dc = GetDCEx(window, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  BitBlt(image->Canvas().Handle(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  FLockedStateImage = std::move(image);
}

void TkwLayoutControl::DoPaint() {
  controls::TjmControl::DoPaint();
  if (ComponentState() & (csLoading | csDestroying)) return;
  graphics::TjmCanvas& canvas = ActualCanvas();
  const TRect client = ClientRect();
  TkwLayoutControlPainter painter(*FContainer);
  if (IsUpdateLocked()) {
    if (FLockedStateImage == nullptr) {
      painter.DrawBackground(canvas, client);
      return;
    }
    const int oldMode = SetStretchBltMode(canvas.Handle(), COLORONCOLOR);
    StretchBlt(canvas.Handle(), 0, 0, client.right, client.bottom, FLockedStateImage->Canvas().Handle(), 0, 0,
               FLockedStateImage->Width(), FLockedStateImage->Height(), SRCCOPY);
    SetStretchBltMode(canvas.Handle(), oldMode);
    return;
  }
  TkwLayoutPaintParams params;
  params.ClientBounds = client;
  params.Transparent = Transparent() || ParentBackground();
  params.FocusedItem = Focused() ? FFocusedItem : nullptr;
  painter.Paint(canvas, params);
}

// Scaling moves and sizes the hosted controls as well; the layout places them again once, at the
// end, with the items' sizes rescaled.
void TkwLayoutControl::ChangeScale(int m, int d, bool isDpiChange) {
  if (m == d) return;
  FContainer->BeginUpdate();
  FContainer->BeginScaling();
  try {
    FContainer->ChangeScale(m, d);
    controls::TjmControl::ChangeScale(m, d, isDpiChange);
  } catch (...) {
    FContainer->EndScaling();
    FContainer->CancelUpdate();
    throw;
  }
  FContainer->EndScaling();
  FContainer->EndUpdate();
}

// The caption fonts follow the control's font; the metrics cache has dropped the old font.
void TkwLayoutControl::FontChanged() {
  controls::TjmControl::FontChanged();
  FContainer->LayoutChanged();
}

void TkwLayoutControl::LookAndFeelChanged(lookandfeel::TjmLookAndFeel* sender, lookandfeel::TjmLookAndFeelValues values) {
  controls::TjmControl::LookAndFeelChanged(sender, values);
  if (FContainer == nullptr || (ComponentState() & (csLoading | csDestroying))) return;
  FContainer->LayoutChanged();
  InvalidateWithChildren();
}

bool TkwLayoutControl::NeedRedrawOnResize() const {
  return FRedrawOnResize && FContainer->GetLayoutLookAndFeel()->NeedRedrawOnResize();
}

void TkwLayoutControl::UpdateLookAndFeelMaster() {
  if (TkwCustomLayoutLookAndFeel* lookAndFeel = FContainer->GetLayoutLookAndFeel())
    LookAndFeel().SetMasterLookAndFeel(&lookAndFeel->LookAndFeel());
}

void TkwLayoutControl::SetLayoutLookAndFeel(TkwCustomLayoutLookAndFeel* value) {
  if (value == LayoutLookAndFeel()) return;
  FContainer->SetLayoutLookAndFeel(value);
  UpdateLookAndFeelMaster();
  Invalidate();
}

TkwLayoutAutoContentSizes TkwLayoutControl::AutoContentSizes() const {
  if (Root() == nullptr || (ComponentState() & csLoading)) return FLoadedAutoContentSizes;
  return (Root()->AlignHorz() == ahParentManaged ? acsWidth : 0u) | (Root()->AlignVert() == avParentManaged ? acsHeight : 0u);
}

// A size in the set follows the control (the root is parent-managed there); one taken out keeps
// the alignment the root has now.
void TkwLayoutControl::SetAutoContentSizes(TkwLayoutAutoContentSizes value) {
  if ((ComponentState() & csLoading) || Root() == nullptr) {
    FLoadedAutoContentSizes = value;
    return;
  }
  if (value == AutoContentSizes()) return;
  TkwCustomLayoutGroup& root = *Root();
  FContainer->BeginUpdate();
  root.SetAlignHorz((value & acsWidth) ? ahParentManaged : root.RealAlignHorz());
  root.SetAlignVert((value & acsHeight) ? avParentManaged : root.RealAlignVert());
  FContainer->EndUpdate();
}

void TkwLayoutControl::SetParentBackground(bool value) {
  if (value == ParentBackground()) return;
  unsigned style = ControlStyle();
  style = value ? (style | platform::csParentBackground) & ~static_cast<unsigned>(platform::csOpaque)
                : (style | platform::csOpaque) & ~static_cast<unsigned>(platform::csParentBackground);
  SetControlStyle(style);
  Invalidate();
}

// A click on an item focuses the control (FocusOnClick) and gives that item the focus rectangle.
void TkwLayoutControl::DoMouseDown(platform::TMouseButton button, platform::TPoint p, bool doubleClick) {
  controls::TjmControl::DoMouseDown(button, p, doubleClick);
  TkwLayoutContainerViewInfo* viewInfo = FContainer->ViewInfo();
  if (viewInfo == nullptr || !viewInfo->IsValid()) return;
  const TkwCustomLayoutItem* hit = nullptr;
  viewInfo->RootViewInfo()->ForEach([&](TkwCustomLayoutItemViewInfo& v) {
    if (!v.Item()->IsGroup() && PtInRect(&v.Bounds(), p)) hit = v.Item();
  });
  if (hit == FFocusedItem) return;
  FFocusedItem = hit;
  Invalidate();
}

void TkwLayoutControl::FocusChanged() {
  controls::TjmControl::FocusChanged();
  Invalidate();
}

}  // namespace layout
