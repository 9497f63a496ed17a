/*
 * Keeps a control's scale factor and the paint, erase and input handling of the self-painting
 * controls built on it. TjmCustomControl counts nested scale-change brackets so that
 * ScaleFactorChanging and ScaleFactorChanged fire once per outermost bracket, and on reparenting
 * rescales to the scale factor of the nearest owner that has one. TjmControl takes WM_PAINT and
 * WM_ERASEBKGND itself and paints directly, into a bitmap, or after a fill when it has just turned
 * opaque. The bitmap paint sends the same two messages again, with the memory context in lParam so
 * the erase handler can recognise it. CM_ notifications reach the change hooks only after the base
 * has handled them.
 */
#include "jmControls.h"

#include "graphics/kwDPIAwareUtils.h"
#include "lookandfeel/kwThemeManager.h"
#include "lookandfeel/kwUxTheme.h"
#include "platform/OSVersion.h"

#include <algorithm>

namespace controls {

using platform::csDestroying;
using platform::csLoading;

// TjmCustomControl

TjmCustomControl::TjmCustomControl(platform::TComponent* owner)
    : platform::TCustomControl(owner), FScaleFactor(std::make_unique<TkwScaleFactor>()) {}

TjmCustomControl::~TjmCustomControl() = default;

// Only the first Begin of a nested series calls ScaleFactorChanging: Begin, Begin, End, End gives
// one ScaleFactorChanging and one ScaleFactorChanged.
void TjmCustomControl::BeginScaleChange() {
  if (++FScaleChangeCounter == 1) ScaleFactorChanging();
}

void TjmCustomControl::EndScaleChange() {
  // An End with no open bracket, such as a stray DXM_ENDSCALECHANGE, is ignored, so the counter
  // never goes below zero.
  if (FScaleChangeCounter == 0) return;
  if (--FScaleChangeCounter == 0) ScaleFactorChanged();
}

void TjmCustomControl::ChangeScale(int m, int d, bool isDpiChange) {
  // The destructor closes the bracket even when Change or the base ChangeScale throws, so the
  // counter does not stay raised and ScaleFactorChanged is not lost.
  struct Bracket {
    TjmCustomControl& control;
    explicit Bracket(TjmCustomControl& c) : control(c) { control.BeginScaleChange(); }
    ~Bracket() { control.EndScaleChange(); }
  } bracket(*this);
  FScaleFactor->Change(m, d);
  platform::TCustomControl::ChangeScale(m, d, isDpiChange);
}

void TjmCustomControl::SetParent(platform::TWinControl* parent) {
  // The same parent is skipped, except while loading, when the scale factor must still be taken
  // from the parent.
  if (parent == Parent() && !(ComponentState() & csLoading)) return;
  platform::TCustomControl::SetParent(parent);
  UpdateScaleFactorOnParentChange();
}

void TjmCustomControl::UpdateScaleFactorOnParentChange() {
  TkwScaleFactor* source = nullptr;
  // Follows the parent and then owners, not parents, and stops at the first component that offers
  // a scale factor.
  for (platform::TComponent* c = Parent(); c != nullptr && source == nullptr; c = c->Owner())
    if (auto* owner = dynamic_cast<graphics::IkwScaleFactor*>(c)) source = owner->GetScaleFactor();
  // With no source found, the control keeps its own factor.
  if (source == nullptr) return;
  // n/d is the source factor over the own one: source 3/2 and own 1/1 give 3/2, so 96 PPI becomes
  // MulDiv(96, 3, 2) = 144; equal factors change nothing.
  int n = source->Numerator() * FScaleFactor->Denominator();
  int d = source->Denominator() * FScaleFactor->Numerator();
  graphics::ReduceFraction(n, d);
  // While loading, the source factor is adopted and only the recorded PPI moves; otherwise
  // ScaleForPPI rescales the control.
  if (ComponentState() & csLoading) {
    FScaleFactor->Assign(source->Numerator(), source->Denominator(), true);
    if (n != d) SetCurrentPPI(MulDiv(CurrentPPI(), n, d));
  } else if (n != d) {
    ScaleForPPI(MulDiv(CurrentPPI(), n, d));
  }
}

LRESULT TjmCustomControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // These two messages let the queue open and close a bracket; they are answered here and never
    // reach the base.
    case DXM_BEGINSCALECHANGE:
      BeginScaleChange();
      return 0;
    case DXM_ENDSCALECHANGE:
      EndScaleChange();
      return 0;
    default:
      return platform::TCustomControl::WndProc(message, wParam, lParam);
  }
}

// TjmControl

TjmControl::TjmControl(platform::TComponent* owner)
    : TjmCustomControl(owner),
      FCanvas(std::make_unique<TjmControlCanvas>(&Canvas())),
      FLookAndFeel(std::make_unique<TjmLookAndFeel>()) {
  // The handler captures this; the destructor clears it.
  FLookAndFeel->OnChanged = [this](TjmLookAndFeel* sender, TjmLookAndFeelValues values) {
    LookAndFeelChangeHandler(sender, values);
  };
}

TjmControl::~TjmControl() {
  // The window's last messages must still find every member.
  DestroyHandle();
  // Unhooks the handler so a later change of the look-and-feel cannot reach a control being
  // destroyed.
  FLookAndFeel->OnChanged = nullptr;
}

void TjmControl::AfterConstruction() {
  TjmCustomControl::AfterConstruction();
  // The tab stop follows NeedsFocus, so classes that return false are skipped by Tab.
  SetTabStop(NeedsFocus());
  // Until here FActualCanvas is null and Paint returns early.
  CreateActualCanvas();
}

void TjmControl::BeforeDestruction() {
  TjmCustomControl::BeforeDestruction();
  // With the pointer cleared, a paint during destruction returns early.
  FActualCanvas = nullptr;
}

// Only GDI can serve a control here: a look-and-feel that asks for another render mode (or the
// root's rmDefault) gets the control canvas.
void TjmControl::CreateActualCanvas() {
  FActualRenderMode = lookandfeel::rmGDI;
  FActualCanvas = FCanvas.get();
}

bool TjmControl::IsDoubleBuffered() const {
  // Buffered when asked, or on Windows 6.1 and later when GDI scaling is not in effect.
  return DoubleBuffered() || (platform::CheckWin32Version(6, 1) && !graphics::IsGdiScaledAware());
}

void TjmControl::CreateParams(platform::TCreateParams& params) {
  TjmCustomControl::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN;
  params.WinClassName = L"TjmControl";
  params.Background = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
}

void TjmControl::CreateWnd() {
  // True only during CreateWnd; the destructor of Reset clears it even if the base throws, and
  // IsCreatingWindow reads it.
  FCreatingWindow = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{FCreatingWindow};
  TjmCustomControl::CreateWnd();
}

LRESULT TjmControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // For mouse enter and leave, lParam names the control; null means this control.
  auto* named = reinterpret_cast<platform::TControl*>(lParam);
  switch (message) {
    case WM_PAINT:
      WMPaint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return WMEraseBkgnd(reinterpret_cast<HDC>(wParam), lParam);
    case platform::CM_MOUSEENTER:
      MouseEnter(named != nullptr ? named : this);
      return 0;
    case platform::CM_MOUSELEAVE:
      if (!(ComponentState() & csDestroying)) MouseLeave(named != nullptr ? named : this);
      return 0;
    default:
      break;
  }
  // The change hooks run after the base's handling of the notification.
  const LRESULT result = TjmCustomControl::WndProc(message, wParam, lParam);
  switch (message) {
    case platform::CM_FONTCHANGED: FontChanged(); break;
    case platform::CM_ENABLEDCHANGED: EnabledChanged(); break;
    case platform::CM_COLORCHANGED: ColorChanged(); break;
    case platform::CM_TEXTCHANGED: TextChanged(); break;
    case platform::CM_VISIBLECHANGED: VisibleChanged(); break;
    case platform::CM_FOCUSCHANGED: FocusChanged(); break;
    default: break;
  }
  return result;
}

// Paint requests

void TjmControl::WMPaint(HDC dc) {
  // After turning opaque the client area is filled first, then painted directly, not through the
  // bitmap.
  if (FJustTurnedOpaque) {
    PaintJustTurnedOpaque();
    PaintHandler(dc);
  } else if (dc != nullptr || !IsDoubleBuffered()) {
    PaintHandler(dc);
  } else {
    PaintDoubleBuffered();
  }
}

void TjmControl::PaintJustTurnedOpaque() {
  HWND window = Handle();
  HDC dc = GetDC(window);
  RECT clip;
  const int kind = GetClipBox(dc, &clip);
  // Fills only when the clip box is a region, not on NULLREGION or an error.
  if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
    HBRUSH brush = CreateSolidBrush(platform::ColorToRGB(Color()) & 0xFFFFFF);
    const TRect client = ClientRect();
    ::FillRect(dc, &client, brush);
    DeleteObject(brush);
  }
  ReleaseDC(window, dc);
  FJustTurnedOpaque = false;
  // Repaints the window and its children without erasing, over the fill.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_NOERASE);
}

// One compatible bitmap the size of the paint rectangle: erased and painted there by the same two
// messages a direct paint gets, then copied to the window in one block.
void TjmControl::PaintDoubleBuffered() {
  // What the paint takes is given back however it ends: a paint that fails must not keep the
  // system's drawing objects, or after some thousands of failures nothing would paint at all.
  struct Resources {
    HWND window;
    // Filled before BeginPaint, which validates the window and would leave no update region to
    // read.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    PAINTSTRUCT ps{};
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    ~Resources() {
      if (old != nullptr) SelectObject(memory, old);
      if (bitmap != nullptr) DeleteObject(bitmap);
      if (memory != nullptr) DeleteDC(memory);
      // Runs on every return, the early ones included; the bitmap is deselected before it and the
      // context are deleted.
      EndPaint(window, &ps);
      DeleteObject(update);
    }
  } paint{Handle()};
  const bool hasUpdateRegion = GetUpdateRgn(paint.window, paint.update, FALSE) > NULLREGION;
  HDC dc = BeginPaint(paint.window, &paint.ps);
  const TRect r = paint.ps.rcPaint;
  // Failed BeginPaint or nothing to paint: no drawing, but the destructor still ends the paint.
  if (dc == nullptr || platform::IsRectEmpty(r)) return;
  const int width = platform::RectWidth(r);
  const int height = platform::RectHeight(r);
  paint.memory = CreateCompatibleDC(dc);
  paint.bitmap = CreateCompatibleBitmap(dc, width, height);
  if (paint.memory == nullptr || paint.bitmap == nullptr) return;
  paint.old = SelectObject(paint.memory, paint.bitmap);
  // Client coordinates map onto the bitmap: a paint rectangle (10,20)-(110,70) gives a 100x50
  // bitmap with client point (10,20) at its corner.
  SetWindowOrgEx(paint.memory, r.left, r.top, nullptr);
  if (hasUpdateRegion) {
    // The update region is in client coordinates while SelectClipRgn takes device coordinates, so
    // it is moved by the same offset.
    OffsetRgn(paint.update, -r.left, -r.top);
    SelectClipRgn(paint.memory, paint.update);
  }
  // lParam equal to wParam marks the erase as this paint's own, so WMEraseBkgnd erases into the
  // bitmap.
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint.memory), reinterpret_cast<LPARAM>(paint.memory));
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(paint.memory));
  // Source coordinates are logical, so (r.left, r.top) is the bitmap's corner.
  BitBlt(dc, r.left, r.top, width, height, paint.memory, r.left, r.top, SRCCOPY);
}

// The window's own context is never erased: the double-buffered paint erases into its bitmap.
LRESULT TjmControl::WMEraseBkgnd(HDC dc, LPARAM ownDC) {
  // Returning 1 tells Windows the background is erased; 0 leaves the window's own context
  // unerased.
  const bool passedByOwnPaint = dc != nullptr && reinterpret_cast<HDC>(ownDC) == dc;
  if (passedByOwnPaint || WindowFromDC(dc) != Handle()) {
    EraseBackground(dc);
    return 1;
  }
  return 0;
}

void TjmControl::EraseBackground(HDC dc) {
  // No erase while loading or destroying.
  if (ComponentState() & (csLoading | csDestroying)) return;
  graphics::TjmPaintCanvas* canvas = graphics::jmPaintCanvas();
  if (canvas == nullptr) return;
  TRect client = ClientRect();
  canvas->BeginPaint(dc);
  canvas->IntersectClipRect(client);
  // A transparent control shows its parent's background; an opaque one fills only when
  // HasBackground, false by default.
  if (IsTransparent())
    lookandfeel::DrawThemeParentBackgroundKeepFont(Handle(), dc, &client);
  else if (HasBackground())
    canvas->FillRect(client, Color());
  canvas->EndPaint();
}

bool TjmControl::IsTransparent() const {
  return FTransparent || (lookandfeel::AreVisualStylesAvailable() && Parent() != nullptr &&
                          (ControlStyle() & platform::csParentBackground));
}

void TjmControl::PaintWindow(HDC dc) {
  // The context goes back as it came, also when the paint fails.
  struct SavedState {
    HDC dc;
    int saved;
    ~SavedState() { ::RestoreDC(dc, saved); }
  } state{dc, ::SaveDC(dc)};
  TjmCustomControl::PaintWindow(dc);
}

void TjmControl::Paint() {
  if ((ComponentState() & csLoading) || FActualCanvas == nullptr) return;
  // While the owner is locked its snapshot is copied instead of painting.
  if (TjmControlHelper::DrawLockedState(this, *FCanvas)) return;
  DoPaint();
}

void TjmControl::DoPaint() {
  // Only the default style draws the border and clips; jmcbsNone leaves both to the class.
  if (FBorderStyle != jmcbsDefault) return;
  const TRect bounds = GetBounds();
  const int border = GetBorderSize();
  if (TjmCustomLookAndFeelPainter* painter = GetLookAndFeelPainter()) painter->DrawBorder(*FActualCanvas, bounds, border);
  const TRect inner = graphics::RectInflate(bounds, -border, -border);
  const TRect clientBounds = GetClientBounds();
  TRect clip;
  // Bounds (0,0,100,50) with border 2 give inner (2,2,98,48); with no overlap the clip is empty
  // and nothing more paints.
  if (!IntersectRect(&clip, &clientBounds, &inner)) clip = {0, 0, 0, 0};
  FActualCanvas->IntersectClipRect(clip);
}

// Bounds

TRect TjmControl::GetBounds() const {
  // Drawing bounds set by SetDrawingBounds replace the client rectangle when not empty.
  if (!platform::IsRectEmpty(FBounds)) return FBounds;
  return ClientRect();
}

int TjmControl::GetBorderSize() const {
  // No border for jmcbsNone or without a painter.
  if (FBorderStyle != jmcbsDefault) return 0;
  TjmCustomLookAndFeelPainter* painter = GetLookAndFeelPainter();
  return painter != nullptr ? painter->BorderSize() : 0;
}

TRect TjmControl::GetClientBounds() const {
  const int border = GetBorderSize();
  return graphics::RectInflate(GetBounds(), -border, -border);
}

void TjmControl::SetBorderStyle(TjmControlBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  // Counts as a bounds change, which repaints only when NeedRedrawOnResize.
  BorderStyleChanged();
}

void TjmControl::BoundsChanged() {
  if (NeedRedrawOnResize()) Invalidate();
}

void TjmControl::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  TransparentChanged();
}

void TjmControl::TransparentChanged() {
  unsigned style = ControlStyle();
  if (FTransparent) {
    // Transparency and opacity are kept exclusive: each switch sets one style bit and clears the
    // other.
    style = (style | platform::csParentBackground) & ~static_cast<unsigned>(platform::csOpaque);
  } else {
    style = (style | platform::csOpaque) & ~static_cast<unsigned>(platform::csParentBackground);
    // Set only when a window exists; the next WM_PAINT fills with Color before painting.
    FJustTurnedOpaque = HandleAllocated();
  }
  SetControlStyle(style);
  if (ControlCount() > 0)
    InvalidateWithChildren();
  else
    Invalidate();
}

// Invalidation

void TjmControl::InvalidateRect(const TRect& r, bool eraseBackground) {
  if (HandleAllocated()) ::InvalidateRect(Handle(), &r, eraseBackground);
}

void TjmControl::InvalidateRgn(HRGN region, bool eraseBackground) {
  if (HandleAllocated()) ::InvalidateRgn(Handle(), region, eraseBackground);
}

void TjmControl::InvalidateWithChildren() {
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_NOERASE);
}

void TjmControl::UpdateWithChildren() {
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Notifications

void TjmControl::LookAndFeelChangeHandler(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues) {
  if (ComponentState() & csDestroying) return;
  LookAndFeelChanged(sender, changedValues);
}

void TjmControl::LookAndFeelChanged(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues) {
  // A changed render mode reselects the canvas, which stays GDI.
  if (changedValues & lookandfeel::LookAndFeelValues(lookandfeel::lfvRenderMode)) CreateActualCanvas();
}

// The look-and-feel is refreshed when the outermost bracket closes.
void TjmControl::ScaleFactorChanged() { FLookAndFeel->Refresh(); }

void TjmControl::AddFontListener(IjmFontListener* listener) {
  // Null and already listed listeners are ignored.
  if (listener == nullptr ||
      std::find(FFontListenerList.begin(), FFontListenerList.end(), listener) != FFontListenerList.end())
    return;
  FFontListenerList.push_back(listener);
}

void TjmControl::RemoveFontListener(IjmFontListener* listener) {
  FFontListenerList.erase(std::remove(FFontListenerList.begin(), FFontListenerList.end(), listener),
                          FFontListenerList.end());
}

void TjmControl::FontChanged() {
  // The control itself, when it is a listener, is told first and is not in the list.
  if (auto* self = dynamic_cast<IjmFontListener*>(this)) self->FontChanged(this, Font());
  // A copy: a listener may remove itself while it is told.
  const std::vector<IjmFontListener*> listeners = FFontListenerList;
  for (IjmFontListener* listener : listeners) listener->FontChanged(this, Font());
  Invalidate();
}

void TjmControl::FocusChanged() {
  if (OnFocusChanged) OnFocusChanged(this);
}

void TjmControl::MouseEnter(platform::TControl* control) {
  // The 0/1 counter gives one enter per leave and ignores messages about other controls.
  if (control != this || FMouseEnterCounter != 0) return;
  FMouseEnterCounter = 1;
  if (OnMouseEnter) OnMouseEnter(this);
}

void TjmControl::MouseLeave(platform::TControl* control) {
  if (control != this || FMouseEnterCounter != 1) return;
  FMouseEnterCounter = 0;
  if (OnMouseLeave) OnMouseLeave(this);
}

// Mouse presses and focus

bool TjmControl::CanFocusOnClick() {
  return !(ComponentState() & platform::csDesigning) && FFocusOnClick && NeedsFocus() && CanFocus() &&
         IsWindowVisible(Handle());
}

bool TjmControl::CanFocusEx() { return CanFocus() && IsWindowVisible(Handle()); }

void TjmControl::MouseDown(platform::TMouseButton button, TPoint p, bool doubleClick) {
  FMouseDoubleClick = doubleClick;
  FMouseButtonPressed = true;
  if (!doubleClick) {
    FMouseDownPos = p;
    FActivateType = atByMouse;
    if (CanFocusOnClick()) {
      SetFocus();
      // A click that could not focus abandons the press and releases capture, unless the class
      // allows pressing without focus.
      if (!Focused() && !AllowMouseDownWithoutFocus()) {
        if (GetCapture() == Handle()) ReleaseCapture();
        FMouseButtonPressed = false;
        return;
      }
    }
  }
  // A double click skips position, activation and focus handling.
  DoMouseDown(button, p, doubleClick);
}

void TjmControl::MouseUp(platform::TMouseButton button, TPoint p) {
  FMouseButtonPressed = false;
  DoMouseUp(button, p);
}

// TjmControlHelper

bool TjmControlHelper::DrawLockedState(platform::TWinControl* control, TjmCanvas& canvas) {
  // Only an owner that implements IjmLockedStatePaint has a snapshot.
  auto* owner = dynamic_cast<IjmLockedStatePaint*>(control->Owner());
  if (owner == nullptr) return false;
  platform::TBitmap* image = owner->GetLockedStateImage();
  platform::TWinControl* topmost = owner->GetLockedStateTopmostControl();
  if (image == nullptr || topmost == nullptr || !topmost->HandleAllocated() || !control->HandleAllocated())
    return false;
  POINT origin{0, 0};
  // The control's origin in the topmost window's coordinates finds its part of the snapshot: a
  // control at (30,40) there copies from (30,40).
  MapWindowPoints(control->Handle(), topmost->Handle(), &origin, 1);
  const TRect client = control->ClientRect();
  BitBlt(canvas.Handle(), 0, 0, platform::RectWidth(client), platform::RectHeight(client), image->Canvas().Handle(),
         origin.x, origin.y, SRCCOPY);
  return true;
}

}  // namespace controls
