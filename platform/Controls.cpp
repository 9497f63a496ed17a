/*
 * Builds the component and control tree over Win32 windows. Components own their children and free
 * them last to first. They also keep two-way free-notification links, so each side learns when the
 * other goes. Controls keep their bounds, font, color and state and report changes as CM_ messages
 * through Perform, which parents pass on to their children. Windowed controls create their window
 * on first need under a class registered on first use, route its messages from StaticWndProc to
 * WndProc through the pointer stored at WM_NCCREATE, and drop their handle at WM_NCDESTROY; custom
 * controls paint through a canvas bound to the paint context.
 */
#include "Controls.h"

#include "Accessibility.h"
#include "Forms.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

// Class name that CreateParams uses unless an override sets another; each distinct name is
// registered once per module.
constexpr wchar_t kControlClass[] = L"TPlatformControl";

// Searched from the end: components are mostly freed in the reverse order of their creation, so
// freeing an owner with n components costs n, not n squared. A list holds an item once.
void EraseFrom(TSmallBlockVector<TComponent*>& list, TComponent* item) {
  // std::next(it).base() turns the reverse iterator into the forward iterator naming the same
  // element.
  if (auto it = std::find(list.rbegin(), list.rend(), item); it != list.rend()) list.erase(std::next(it).base());
}

// Registers the class once; returns the window procedure of the system class it extends, if any.
WNDPROC RegisterControlClass(const TCreateParams& params, WNDPROC windowProc) {
  // When SystemClassName names an existing system class, its definition is copied under
  // WinClassName with windowProc in place of its procedure. The original procedure is returned so
  // DefaultHandler can pass unhandled messages to it.
  WNDCLASSEXW system{};
  system.cbSize = sizeof system;
  const bool superclass = !params.SystemClassName.empty() &&
                          GetClassInfoExW(nullptr, params.SystemClassName.c_str(), &system);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // When the class is already registered, the system procedure is still returned, so every window
  // of a superclass, not just the first, gets its defaultProc_.
  if (GetClassInfoExW(instance, params.WinClassName.c_str(), &existing)) return superclass ? system.lpfnWndProc : nullptr;
  if (superclass) {
    WNDCLASSEXW wc = system;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.lpszClassName = params.WinClassName.c_str();
    RegisterClassExW(&wc);
    return system.lpfnWndProc;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // CS_DBLCLKS makes the system send the double-click messages that WndProc turns into MouseDown
  // calls with the double-click flag.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = params.Background;
  wc.lpszClassName = params.WinClassName.c_str();
  RegisterClassExW(&wc);
  return nullptr;
}

}  // namespace

// TComponent

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  // The owner is told during this base constructor, before any derived part of this component
  // exists, so its Notification can rely only on the TComponent part.
  if (owner_ != nullptr) owner_->InsertComponent(this);
}

TComponent::~TComponent() {
  // Set here as well for a component deleted without Free, so base-class code running below sees
  // the flag.
  state_ |= csDestroying;
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    // The link runs both ways; it is cut from the other side before that side is notified, so its
    // Notification cannot reach back into this dying component through its list.
    EraseFrom(other->freeNotifies_, this);
    other->Notification(this, TOperation::opRemove);
  }
  while (!components_.empty()) Free(components_.back());
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

// Runs while the object is still whole, before delete, so derived destructors already see
// csDestroying: CreateHandle refuses, and CM_INVALIDATE and WM_GETOBJECT are ignored.
void TComponent::BeforeDestruction() { state_ |= csDestroying; }

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  // Each direction is recorded once, so whichever of the two is destroyed first removes itself
  // from the other and notifies it with opRemove.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
    freeNotifies_.push_back(component);
  if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
      component->freeNotifies_.end())
    component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr) return;
  EraseFrom(freeNotifies_, component);
  EraseFrom(component->freeNotifies_, this);
}

// Does nothing here; overrides are told opInsert when a component is added and opRemove when an
// owned or linked component goes.
void TComponent::Notification(TComponent* component, TOperation operation) {}

void TComponent::InsertComponent(TComponent* component) {
  components_.push_back(component);
  Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  EraseFrom(components_, component);
  // An owner that is being destroyed has lost its derived parts already.
  if (!(state_ & csDestroying)) Notification(component, TOperation::opRemove);
}

void Free(TComponent* component) {
  if (component == nullptr) return;
  component->BeforeDestruction();
  delete component;
}

// TControl

TControl::TControl(TComponent* owner)
    : TComponent(owner),
      windowProc_([this](UINT message, WPARAM wParam, LPARAM lParam) { return WndProc(message, wParam, lParam); }) {
  // A change made to the font from outside ends the following of the parent's font, through
  // FontChanged.
  font_.OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
  // Cleared first, so a font change during destruction cannot call FontChanged on a control being
  // torn down.
  font_.OnChange = nullptr;
  // A parent clears parent_ of its children in its own destructor, so a child that outlives its
  // parent skips this list.
  if (parent_ != nullptr) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_ == nullptr) return;
  // A new child goes to the end of the sibling list, which is also the end of the tab order; it
  // then pulls the font and color of the new parent if it follows them.
  parent_->controls_.push_back(this);
  if (parentFont_) Perform(CM_PARENTFONTCHANGED);
  if (parentColor_) Perform(CM_PARENTCOLORCHANGED);
}

// Only records the bounds, with no Resize and no window call; message handlers use it to take on
// bounds the window already has.
void TControl::StoreBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  StoreBounds(left, top, width, height);
  Resize();
}

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  // The new value travels as wParam; TWinControl then shows the window without activating it, or
  // hides it.
  Perform(CM_VISIBLECHANGED, value);
}

void TControl::SetText(const String& value) {
  if (value == text_) return;
  text_ = value;
  Perform(CM_TEXTCHANGED);
}

void TControl::FontChanged() {
  // Any font change that did not come through the parent ends the link, so later changes in the
  // parent no longer overwrite this font.
  parentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool value) {
  if (value == parentFont_) return;
  parentFont_ = value;
  if (parentFont_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  // An explicit color ends the following of the parent's color.
  parentColor_ = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  if (value == parentColor_) return;
  parentColor_ = value;
  if (parentColor_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  if (autoSize_) AdjustSize();
}

bool TControl::CanAutoSize(int& newWidth, int& newHeight) { return false; }

void TControl::AdjustSize() {
  if (!autoSize_) return;
  int newWidth = width_;
  int newHeight = height_;
  // When CanAutoSize finds no reason to change (it returns false here by default), the bounds stay
  // as they are.
  if (CanAutoSize(newWidth, newHeight)) SetBounds(left_, top_, newWidth, newHeight);
}

void TControl::ChangeScale(int m, int d, bool isDpiChange) {
  if (m == d) return;
  // MulDiv rounds to the nearest integer: scaling from 96 to 144 PPI, with m 144 and d 96, turns a
  // left of 10 into 15 and a width of 80 into 120.
  SetBounds(MulDiv(left_, m, d), MulDiv(top_, m, d), MulDiv(width_, m, d), MulDiv(height_, m, d));
  // A control that follows its parent's font gets the already scaled font from the parent instead.
  if (parentFont_) return;
  // A font with an explicit character width keeps its proportions.
  LOGFONTW logFont = font_.LogFont();
  logFont.lfHeight = MulDiv(logFont.lfHeight, m, d);
  logFont.lfWidth = MulDiv(logFont.lfWidth, m, d);
  // An lfHeight of -12 becomes -18 for m 144 and d 96; an lfWidth of 0 stays 0.
  font_.SetLogFont(logFont);
}

void TControl::ScaleForPPI(int newPPI) {
  if (newPPI == currentPPI_) return;
  const int old = currentPPI_;
  currentPPI_ = newPPI;
  // Scales by the new PPI over the old one: going from 96 to 120 calls ChangeScale(120, 96), a
  // factor of 1.25.
  ChangeScale(newPPI, old, true);
}

LRESULT TControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CM_PARENTFONTCHANGED:
      if (parentFont_ && parent_ != nullptr) {
        font_.Assign(parent_->Font());
        // Assign may run the font's OnChange, and FontChanged clears parentFont_; setting it back
        // keeps the control following its parent.
        parentFont_ = true;
      }
      return 0;
    case CM_PARENTCOLORCHANGED:
      if (parentColor_ && parent_ != nullptr && parent_->Color() != color_) {
        // color_ is set directly, not through SetColor, so parentColor_ stays true.
        color_ = parent_->Color();
        Perform(CM_COLORCHANGED);
      }
      return 0;
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
      // At this level each of these changes only needs a repaint.
      Invalidate();
      return 0;
    default:
      return 0;
  }
}

// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  if (accessible_ != nullptr) {
    accessible_->Disconnect();
    // Disconnected before release, so any reference the accessibility system still holds no longer
    // reaches this control.
    accessible_->Release();
  }
  // Children are orphaned, not freed; their own destructors then skip the freed sibling list.
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
  // Called while the object is still a TWinControl, so WM_NCDESTROY still reaches this class's
  // WndProc and clears handle_.
  DestroyHandle();
}

HWND TWinControl::Handle() {
  // The window is made on first request; the result stays null for a child control whose parent
  // has no window yet.
  CreateHandle();
  return handle_;
}

HWND TWinControl::ParentHandle() {
  if (Parent() != nullptr) return Parent()->Handle();
  // Without a parent control, the window given to SetParentWindow is used, which may be null.
  return parentWindow_;
}

void TWinControl::SetParentWindow(HWND window) {
  if (window == parentWindow_) return;
  parentWindow_ = window;
  // A parent control's window takes precedence; the stored window only matters while the control
  // has no parent.
  if (Parent() != nullptr) return;
  if (handle_ != nullptr && window != nullptr)
    ::SetParent(handle_, window);
  else if (window == nullptr)
    DestroyHandle();
  else
    CreateHandle();
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  TControl::SetParent(parent);
  // The handle follows the new place: it is destroyed when there is no parent window, moved under
  // the parent window when one exists, or created now.
  HWND parentHandle = ParentHandle();
  if (parentHandle == nullptr)
    DestroyHandle();
  else if (handle_ != nullptr)
    ::SetParent(handle_, parentHandle);
  else
    CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& params) {
  // The default is a child window; the visible, disabled and tab-stop bits copy the control's
  // state at creation time.
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (Visible()) params.Style |= WS_VISIBLE;
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (tabStop_) params.Style |= WS_TABSTOP;
  params.WinClassName = kControlClass;
  // Win32 takes a system color index plus 1 as a class brush.
  params.Background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void TWinControl::CreateHandle() {
  if (handle_ != nullptr || (ComponentState() & csDestroying)) return;
  if (ParentHandle() == nullptr) {
    // A child window waits for its parent's window; a top-level one needs none.
    TCreateParams params;
    CreateParams(params);
    if (params.Style & WS_CHILD) return;
  }
  CreateWnd();
  if (handle_ == nullptr) return;
  // Children are created only after this window exists, because their ParentHandle is this window.
  for (TControl* child : controls_)
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->CreateHandle();
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // The class is registered on first use; defaultProc_ becomes the superclassed system procedure,
  // or null for the plain class.
  defaultProc_ = RegisterControlClass(params, &TWinControl::StaticWndProc);
  // WM_NCCREATE stores the object and the handle, so the first messages reach WndProc already.
  CreateWindowExW(params.ExStyle, params.WinClassName.c_str(), Text().c_str(), params.Style, Left(), Top(),
                  Width(), Height(), ParentHandle(), nullptr, GetModuleHandleW(nullptr), this);
}

void TWinControl::DestroyHandle() {
  // handle_ is not cleared here but in the WM_NCDESTROY handler, which also covers windows
  // destroyed by the system.
  if (handle_ != nullptr) DestroyWindow(handle_);
}

TRect TWinControl::ClientRect() const {
  // Without a window, the base class's rectangle is used.
  if (handle_ == nullptr) return TControl::ClientRect();
  TRect r;
  GetClientRect(handle_, &r);
  return r;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  if (handle_ != nullptr && IsIconic(handle_)) {
    // A minimized window keeps its icon's place: the bounds are the ones it is restored to.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(handle_, &placement)) {
      // The restored rectangle is in work-area coordinates, so it moves by the difference.
      RECT& normal = placement.rcNormalPosition;
      // For example, with the restored left at 50, moving Left from 100 to 130 makes the restored
      // left 80, and the width and height are set anew.
      normal.left += left - Left();
      normal.top += top - Top();
      normal.right = normal.left + width;
      normal.bottom = normal.top + height;
      // Shown as it is: neither activated nor, when hidden, shown.
      placement.showCmd = IsWindowVisible(handle_) ? SW_SHOWMINNOACTIVE : SW_HIDE;
      SetWindowPlacement(handle_, &placement);
    }
    StoreBounds(left, top, width, height);
  } else {
    StoreBounds(left, top, width, height);
    if (handle_ != nullptr) {
      SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
      // The system may give the window other bounds (a top-level window is kept within the size
      // the screen allows) and, when they are the ones it had, reports no change.
      StoreWindowBounds();
    }
  }
  // In both branches Resize runs once, after the stored bounds are final.
  Resize();
}

void TWinControl::StoreWindowBounds() {
  RECT r;
  if (!GetWindowRect(handle_, &r)) return;
  if (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD)
    MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
  StoreBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool TWinControl::CanAutoSize(int& newWidth, int& newHeight) {
  int right = 0;
  int bottom = 0;
  bool any = false;
  for (const TControl* child : controls_) {
    if (!child->Visible()) continue;
    any = true;
    // Child bounds are relative to this control's client area, and hidden children do not count.
    right = std::max(right, child->Left() + child->Width());
    bottom = std::max(bottom, child->Top() + child->Height());
  }
  if (!any) return false;
  const TRect client = ClientRect();
  // The frame around the client area is kept: children reaching to 200, with Width 220 and a
  // client width of 200, give a newWidth of 220.
  newWidth = right + Width() - RectWidth(client);
  newHeight = bottom + Height() - RectHeight(client);
  return true;
}

bool TWinControl::CanFocus() const {
  // Every control up to the top must be visible and enabled, and then the root window must be too.
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  if (handle_ == nullptr) return false;
  HWND root = GetAncestor(handle_, GA_ROOT);
  return IsWindowVisible(root) && IsWindowEnabled(root);
}

void TWinControl::SetFocus() {
  if (HWND window = Handle()) ::SetFocus(window);
}

void TWinControl::SetTabStop(bool value) {
  if (value == tabStop_) return;
  tabStop_ = value;
  if (handle_ == nullptr) return;
  const LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
  // A live window gets the style bit changed at once; otherwise CreateParams applies it when the
  // window is created.
  SetWindowLongPtrW(handle_, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP)));
}

int TWinControl::TabOrder() const {
  if (Parent() == nullptr) return -1;
  int order = 0;
  for (TControl* sibling : Parent()->controls_) {
    if (sibling == this) return order;
    // Only windowed siblings count: with siblings [non-windowed control, edit, button], the button
    // has order 1.
    if (dynamic_cast<TWinControl*>(sibling) != nullptr) ++order;
  }
  return -1;
}

// The sibling list holds the tab order; the windows follow it in their z-order, which is the
// order the dialog keys visit them in.
void TWinControl::SetTabOrder(int value) {
  if (Parent() == nullptr || value < 0 || value == TabOrder()) return;
  auto& siblings = Parent()->controls_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  auto position = siblings.begin();
  // The control goes before the windowed sibling that now holds that order; a value past the last
  // one appends it.
  for (int order = 0; position != siblings.end(); ++position)
    if (dynamic_cast<TWinControl*>(*position) != nullptr && order++ == value) break;
  siblings.insert(position, this);
  // Each window is placed right after the previous one, the first at the top, so the z-order
  // matches the list.
  HWND previous = HWND_TOP;
  for (TControl* sibling : siblings) {
    auto* windowed = dynamic_cast<TWinControl*>(sibling);
    if (windowed == nullptr || windowed->handle_ == nullptr) continue;
    SetWindowPos(windowed->handle_, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = windowed->handle_;
  }
}

// Sent as a message, so derived WndProcs can handle it.
void TWinControl::Invalidate() { Perform(CM_INVALIDATE); }

void TWinControl::NotifyShowing() {
  for (TControl* child : controls_)
    if (auto* control = dynamic_cast<TWinControl*>(child); control != nullptr && control->Visible()) {
      // Grandchildren are told first, then the child itself.
      control->NotifyShowing();
      control->Perform(CM_SHOWINGCHANGED);
    }
}

void TWinControl::Update() {
  if (handle_ != nullptr) UpdateWindow(handle_);
}

void TWinControl::ChangeScale(int m, int d, bool isDpiChange) {
  if (m == d) return;
  TControl::ChangeScale(m, d, isDpiChange);
  // Children's bounds are relative to this control, so they scale by the same factor.
  for (TControl* child : controls_) child->ChangeScale(m, d, isDpiChange);
}

void TWinControl::TrackMouse() {
  if (mouseTracked_) return;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = handle_;
  // TME_LEAVE asks for one WM_MOUSELEAVE; mouseTracked_ stops later moves from asking again until
  // that message resets it.
  TrackMouseEvent(&track);
  mouseTracked_ = true;
  Perform(CM_MOUSEENTER);
  // Through lParam, the parent learns which child the mouse entered.
  if (Parent() != nullptr) Parent()->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
}

LRESULT TWinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  if (handle_ == nullptr) return 0;
  // A superclassed system control keeps its own behavior by getting the messages this class does
  // not handle.
  if (defaultProc_ != nullptr) return CallWindowProcW(defaultProc_, handle_, message, wParam, lParam);
  return DefWindowProcW(handle_, message, wParam, lParam);
}

TWinControl* TWinControl::FindChildControl(HWND window) const {
  if (window == nullptr) return nullptr;
  // Only direct children are searched; a notification from a deeper window falls through to
  // DefaultHandler.
  for (TControl* child : controls_)
    if (auto* windowed = dynamic_cast<TWinControl*>(child); windowed != nullptr && windowed->handle_ == window)
      return windowed;
  return nullptr;
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Mouse coordinates are signed 16-bit values: 0xFFFF becomes -1 when the mouse is captured left
  // of the window.
  const TPoint p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case CM_ENABLEDCHANGED:
      if (handle_ != nullptr) EnableWindow(handle_, Enabled());
      return TControl::WndProc(message, wParam, lParam);
    case CM_VISIBLECHANGED:
      // SW_SHOWNA shows the window without activating it.
      if (handle_ != nullptr) ShowWindow(handle_, Visible() ? SW_SHOWNA : SW_HIDE);
      return 0;
    case CM_TEXTCHANGED:
      if (handle_ != nullptr) SetWindowTextW(handle_, Text().c_str());
      return 0;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED: {
      TControl::WndProc(message, wParam, lParam);
      const UINT toChildren = message == CM_FONTCHANGED ? CM_PARENTFONTCHANGED : CM_PARENTCOLORCHANGED;
      for (TControl* child : controls_) child->Perform(toChildren);
      return 0;
    }
    case CM_INVALIDATE:
      if (handle_ != nullptr && !(ComponentState() & csDestroying)) {
        // The parent gets wParam 1, so it only passes the notice upward without repainting its own
        // window.
        if (Parent() != nullptr) Parent()->Perform(CM_INVALIDATE, 1);
        // csOpaque controls paint all of their area, so the background is not erased first.
        if (wParam == 0) InvalidateRect(handle_, nullptr, !(ControlStyle() & csOpaque));
      }
      return 0;
    case WM_MOUSEMOVE:
      TrackMouse();
      return 0;
    case WM_MOUSELEAVE:
      mouseTracked_ = false;
      Perform(CM_MOUSELEAVE);
      if (Parent() != nullptr) Parent()->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      MouseDown(TMouseButton::mbLeft, p, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      MouseDown(TMouseButton::mbRight, p, message == WM_RBUTTONDBLCLK);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      MouseDown(TMouseButton::mbMiddle, p, message == WM_MBUTTONDBLCLK);
      return 0;
    case WM_LBUTTONUP:
      MouseUp(TMouseButton::mbLeft, p);
      return 0;
    case WM_RBUTTONUP:
      MouseUp(TMouseButton::mbRight, p);
      return 0;
    case WM_MBUTTONUP:
      MouseUp(TMouseButton::mbMiddle, p);
      return 0;
    case WM_COMMAND:
      // A notification from a child window is reflected to that child as CN_COMMAND, so the
      // control that sent it handles it.
      if (TWinControl* child = FindChildControl(reinterpret_cast<HWND>(lParam)))
        return child->Perform(CN_COMMAND, wParam, lParam);
      return DefaultHandler(message, wParam, lParam);
    case WM_DRAWITEM:
      if (TWinControl* child = FindChildControl(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem))
        return child->Perform(CN_DRAWITEM, wParam, lParam);
      return DefaultHandler(message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Perform(CM_FOCUSCHANGED, message == WM_SETFOCUS);
      return DefaultHandler(message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: {
      // Moved or sized by others (a deferred batch, the system): the control's bounds follow,
      // but not to a minimized window's icon.
      if (IsIconic(handle_)) return DefaultHandler(message, wParam, lParam);
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      const bool moved = !(pos->flags & SWP_NOMOVE) && (pos->x != Left() || pos->y != Top());
      const bool sized = !(pos->flags & SWP_NOSIZE) && (pos->cx != Width() || pos->cy != Height());
      // The default handling runs first; then the stored bounds take on the window's new ones
      // without a further SetWindowPos.
      const LRESULT result = DefaultHandler(message, wParam, lParam);
      if (moved || sized) {
        StoreBounds(moved ? pos->x : Left(), moved ? pos->y : Top(), sized ? pos->cx : Width(), sized ? pos->cy : Height());
        Resize();
      }
      return result;
    }
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT && !(ComponentState() & csDestroying)) {
        // The accessible object is created on first request and kept until the destructor releases
        // it.
        if (accessible_ == nullptr) accessible_ = CreateAccessibleObject();
        if (accessible_ != nullptr)
          if (const LRESULT result = AccessibleObjectResult(wParam, accessible_)) return result;
      }
      return DefaultHandler(message, wParam, lParam);
    case WM_NCDESTROY: {
      const LRESULT result = DefaultHandler(message, wParam, lParam);
      // The object link is removed, so any later message for this window goes to DefWindowProcW.
      SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
      handle_ = nullptr;
      mouseTracked_ = false;
      return result;
    }
    default:
      // Unhandled CM_ messages (CM_BASE up to 0x100 above it) get the base handling; other
      // messages go to the window's default procedure.
      if (message >= CM_BASE && message < CM_BASE + 0x100) return TControl::WndProc(message, wParam, lParam);
      return DefaultHandler(message, wParam, lParam);
  }
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // WM_NCCREATE comes among the first messages of a window, and its creation parameter is the
    // this pointer that CreateWnd passed.
    auto* created = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE have no object yet and get the default handling.
  if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // No exception may pass the system's frames that called us.
  try {
    return control->Perform(message, wParam, lParam);
  } catch (...) {
    // The exception goes to the application's handler, and the message returns 0.
    Application.HandleCurrentException();
  }
  return 0;
}

// TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>()) {}

// The window is destroyed here while the object is still a TCustomControl, so paint messages
// during destruction still reach its WndProc.
TCustomControl::~TCustomControl() { DestroyHandle(); }

void TCustomControl::PaintHandler(HDC dc) {
  if (dc != nullptr) {
    // A given context, as from WM_PRINTCLIENT, is drawn into directly, without BeginPaint.
    PaintWindow(dc);
    return;
  }
  // The paint ends however the drawing does, or its context would stay taken.
  struct Paint {
    HWND window;
    PAINTSTRUCT ps{};
    explicit Paint(HWND w) : window(w) { BeginPaint(window, &ps); }
    ~Paint() { EndPaint(window, &ps); }
  } paint(Handle());
  PaintWindow(paint.ps.hdc);
}

void TCustomControl::PaintWindow(HDC dc) {
  struct CanvasTarget {
    TCanvas& canvas;
    CanvasTarget(TCanvas& c, HDC dc) : canvas(c) {
      // The canvas is locked and bound to the context only for the duration of Paint, and is
      // released even if Paint throws.
      canvas.Lock();
      canvas.SetHandle(dc);
    }
    ~CanvasTarget() {
      canvas.SetHandle(nullptr);
      canvas.Unlock();
    }
  } target(*canvas_, dc);
  Paint();
}

LRESULT TCustomControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintHandler(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_PRINTCLIENT:
      // The given context goes as both wParam and lParam of WM_ERASEBKGND, and then WM_PAINT draws
      // into it.
      if (lParam & PRF_ERASEBKGND) Perform(WM_ERASEBKGND, wParam, static_cast<LPARAM>(wParam));
      if (lParam & PRF_CLIENT) Perform(WM_PAINT, wParam);
      return 0;
    default:
      return TWinControl::WndProc(message, wParam, lParam);
  }
}

}  // namespace platform
