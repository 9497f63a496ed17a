/*
 * Draws an owner-drawn push button whose face and caption come from its look-and-feel painter and
 * its per-state colours. The button works out a drawing state from the owner-draw request, its
 * hot, pressed and down bits and the dialog's default mark. On each draw request it hands that
 * state to its view info, which picks colours and font, lays out the caption, and draws into a
 * 32-bit bitmap that is then copied to the screen. Mouse, timer and capture messages keep the
 * internal state bits current, and a timer repeats clicks while the primary mouse button stays
 * held.
 */
#include "jmButtons.h"

#include "editors/jmEditorsAccessibility.h"
#include "graphics/jmAccelChars.h"
#include "lookandfeel/kwThemeManager.h"
#include "lookandfeel/kwUxTheme.h"

namespace editors {

using lookandfeel::TjmCustomLookAndFeelPainter;

namespace {

// The push-button part of the button theme class.
constexpr int kPushButtonPart = 1;
constexpr UINT kCaptionFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
constexpr UINT_PTR kRepeatTimerId = 1;
constexpr UINT kRepeatFirstDelay = 400;
constexpr UINT kRepeatInterval = 100;

// The size of one line of a caption in the font, its accelerator marks measured as every caption
// of the library measures them.
platform::TSize MeasureCaption(HDC dc, platform::TFont& font, const platform::String& caption) {
  // Accelerator marks are removed and DT_NOPREFIX is set, so the measured width equals what
  // DrawTextW shows when it draws the marked caption without DT_NOPREFIX.
  const platform::String text = graphics::RemoveAccelChars(caption);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  RECT r{0, 0, 0, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  return {r.right - r.left, r.bottom - r.top};
}

// Saves the font, background mode and text colour and puts them back, so the canvas is left as it
// was found. kCaptionFlags has no DT_NOPREFIX, so accelerator marks are drawn as underlines.
void DrawCaptionText(HDC dc, platform::TFont& font, const platform::String& text, const TRect& r, TColor color) {
  HGDIOBJ old = SelectObject(dc, font.Handle());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, platform::ColorToRGB(color));
  RECT textRect = r;
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, kCaptionFlags);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
}

}  // namespace

// TjmButtonColors

void TjmButtonColors::SetColor(TjmButtonAssignedColor index, TColor value) {
  // clNone is stored as clDefault, so both mean unassigned and the bit below is cleared.
  if (value == platform::clNone) value = platform::clDefault;
  // Setting the same value again changes nothing and does not notify.
  if (value == FColors[index]) return;
  FColors[index] = value;
  // Indices run 0 to 9, so the bit always fits in the 16-bit mask.
  const TjmButtonAssignedColors bit = static_cast<TjmButtonAssignedColors>(1u << index);
  FAssignedColors = value == platform::clDefault ? (FAssignedColors & ~bit) : (FAssignedColors | bit);
  if (FOnChanged) FOnChanged();
}

TColor TjmButtonColors::ByState(TjmButtonState state, bool text) const {
  // Each text entry directly follows its face entry in the enum, so adding 1 selects the caption
  // colour: for jmbsHot with text true, pick gives jmbcHotText.
  const auto pick = [&](TjmButtonAssignedColor face) {
    return static_cast<TjmButtonAssignedColor>(face + (text ? 1 : 0));
  };
  TjmButtonAssignedColor own = pick(jmbcNormal);
  switch (state) {
    case lookandfeel::jmbsDefault: own = pick(jmbcDefault); break;
    case lookandfeel::jmbsHot: own = pick(jmbcHot); break;
    case lookandfeel::jmbsPressed: own = pick(jmbcPressed); break;
    case lookandfeel::jmbsDisabled: own = pick(jmbcDisabled); break;
    case lookandfeel::jmbsNormal: break;
  }
  if (IsAssigned(own)) return FColors[own];
  // Fallback: the Normal state falls back to Default, every other state to Normal. Unassigned
  // entries hold clDefault, so if the fallback is unassigned too the result is clDefault and the
  // painter chooses.
  return FColors[state == lookandfeel::jmbsNormal ? pick(jmbcDefault) : pick(jmbcNormal)];
}

TColor TjmButtonColors::GetColorByState(TjmButtonState state) const { return ByState(state, false); }
TColor TjmButtonColors::GetTextColorByState(TjmButtonState state) const { return ByState(state, true); }

// TjmButtonPainter

TjmCustomLookAndFeelPainter* TjmButtonPainter::GetLookAndFeelPainter() const {
  return FButton.LookAndFeel().Painter();
}

lookandfeel::TjmLookAndFeelStyle TjmButtonPainter::GetLookAndFeelStyle() const {
  // Native drawing takes precedence over the kind. Any kind without a case here maps to the
  // standard style.
  if (FButton.LookAndFeel().NativeStyle()) return lookandfeel::lfsNative;
  switch (FButton.LookAndFeel().Kind()) {
    case lookandfeel::lfFlat: return lookandfeel::lfsFlat;
    case lookandfeel::lfUltraFlat: return lookandfeel::lfsUltraFlat;
    case lookandfeel::lfOffice11: return lookandfeel::lfsOffice11;
    default: return lookandfeel::lfsStandard;
  }
}

TColor TjmButtonPainter::GetTextColor(TjmButtonState state, TColor fontColor) const {
  return GetLookAndFeelPainter()->ButtonSymbolColor(state, fontColor);
}

int TjmButtonPainter::GetPressedTextShift() const {
  return GetLookAndFeelPainter()->ScaledButtonTextShift(FButton.GetScaleFactor());
}

// TjmButtonViewInfo

TjmButtonViewInfo::TjmButtonViewInfo(TjmCustomButton& button)
    : FButton(button), FPainter(button), FFont(std::make_unique<platform::TFont>()) {}

// The content is the button rectangle less the painter's border for the given state on every side.
TRect TjmButtonViewInfo::GetContentRect(TjmButtonState state) const {
  const int border = FPainter.GetLookAndFeelPainter()->ButtonBorderSize(state);
  return graphics::RectInflate(ButtonRect, -border, -border);
}

void TjmButtonViewInfo::Calculate(const TRect& bounds) {
  Bounds = bounds;
  ButtonRect = bounds;
  // Calculate reads FIsPaintDefault and FIsPaintPressed, so DrawItem must set both before calling
  // it.
  Default = FButton.FIsPaintDefault;
  State = FButton.CalculateState(FButton.FIsPaintPressed ? ODS_SELECTED : 0);
  Focused = FButton.Focused();
  FFont->Assign(FButton.Font());
  const TColor textColor = FButton.Colors().GetTextColorByState(State);
  // An assigned caption colour wins; otherwise the painter derives one from the font colour and
  // the state.
  FFont->SetColor(textColor != platform::clDefault ? textColor : FPainter.GetTextColor(State, FButton.Font().Color()));
  Color = FButton.Colors().GetColorByState(State);
  CalculateStandardLayout();
}

void TjmButtonViewInfo::CalculateStandardLayout() {
  // The content rectangle always uses the Default state's border, so the caption does not move
  // when the border changes with the state. Only a press moves it, by the painter's scaled shift.
  TRect content = GetContentRect(lookandfeel::jmbsDefault);
  if (State == lookandfeel::jmbsPressed) {
    const int shift = FPainter.GetPressedTextShift();
    content = graphics::RectOffset(content, shift, shift);
  }
  // Without a glyph the caption keeps 1 pixel on the left and 2 on the right.
  constexpr int kOffsetLeft = 1;
  constexpr int kOffsetRight = 2;
  platform::TSize text{0, 0};
  if (!FButton.Text().empty()) {
    // A screen DC is enough here, because only the font's metrics are needed.
    HDC dc = GetDC(nullptr);
    text = MeasureCaption(dc, *FFont, FButton.Text());
    ReleaseDC(nullptr, dc);
  }
  const int areaWidth = text.cx + kOffsetLeft + kOffsetRight;
  const int areaHeight = text.cy;
  // Example: content 75 wide and caption 40 wide give an area of 43 and a margin of 16. A caption
  // wider than the content gives a negative margin, and Draw clips the overflow.
  const int margin = (platform::RectWidth(content) - areaWidth) / 2;
  const int left = content.left + margin;
  // Example: content 21 high and text 16 high give (21 - 16 - 1) / 2 = 2, so the caption sits 2
  // pixels below the content top.
  const int top = content.top + (platform::RectHeight(content) - areaHeight - 1) / 2;
  CaptionRect = {left, top, left + areaWidth, top + areaHeight};
}

void TjmButtonViewInfo::DrawBackground(graphics::TjmCanvas& canvas) {
  FPainter.GetLookAndFeelPainter()->DrawScaledButton(canvas, ButtonRect, State, Default, FButton.GetScaleFactor(),
                                                      true, false, lookandfeel::jmbpButton, Color);
}

void TjmButtonViewInfo::DrawCaption(graphics::TjmCanvas& canvas) {
  if (FButton.Text().empty() || platform::IsRectEmpty(CaptionRect)) return;
  const lookandfeel::TjmLookAndFeelStyle style = FPainter.GetLookAndFeelStyle();
  // Disabled text is embossed only for painter-drawn styles; native and skin styles draw it flat.
  const bool embossed = State == lookandfeel::jmbsDisabled && style != lookandfeel::lfsNative &&
                        style != lookandfeel::lfsSkin;
  if (embossed)
    DrawCaptionText(canvas.Handle(), *FFont, FButton.Text(), graphics::RectOffset(CaptionRect, 1, 1),
                    platform::clBtnHighlight);
  DrawCaptionText(canvas.Handle(), *FFont, FButton.Text(), CaptionRect, FFont->Color());
}

void TjmButtonViewInfo::DrawParentBackground(graphics::TjmCanvas& canvas) {
  if (FPainter.GetLookAndFeelStyle() != lookandfeel::lfsNative || !FButton.HandleAllocated()) return;
  HTHEME theme = lookandfeel::OpenTheme(lookandfeel::totButton, FButton.GetScaleFactor());
  auto& api = lookandfeel::UxTheme();
  // The UxTheme entry point is checked before it is called. If there is no theme, no entry point,
  // or an opaque background, nothing is drawn.
  if (theme == nullptr || api.IsThemeBackgroundPartiallyTransparent == nullptr ||
      !api.IsThemeBackgroundPartiallyTransparent(theme, kPushButtonPart,
                                                 lookandfeel::TjmWinXPLookAndFeelPainter::ThemeButtonState(State)))
    return;
  // The rectangle is copied because the call takes a non-const pointer.
  RECT r = ButtonRect;
  lookandfeel::DrawThemeParentBackgroundKeepFont(FButton.Handle(), canvas.Handle(), &r);
}

void TjmButtonViewInfo::Draw(graphics::TjmCanvas& canvas) {
  // Steps run from back to front: parent background, then the face, then the caption clipped to
  // the content, so an oversized caption cannot cover the border.
  DrawParentBackground(canvas);
  DrawBackground(canvas);
  canvas.SaveClipRegion();
  canvas.IntersectClipRect(GetContentRect(State));
  DrawCaption(canvas);
  canvas.RestoreClipRegion();
  TjmCustomLookAndFeelPainter* painter = FPainter.GetLookAndFeelPainter();
  // The focus rectangle is drawn after the clip is restored, so it is not cut to the content
  // rectangle.
  if (FButton.CanFocus() && FButton.ShowFocusRect() && Focused &&
      painter->SupportsNativeFocusRect(lookandfeel::TkwPaintPartID::Button))
    canvas.DrawFocusRect(painter->ScaledButtonFocusRect(canvas, ButtonRect, FButton.GetScaleFactor()));
}

// TjmCustomButton

TjmCustomButton::TjmCustomButton(platform::TComponent* owner)
    : TCustomButton(owner),
      FLookAndFeel(std::make_unique<lookandfeel::TjmLookAndFeel>()),
      FScaleFactor(std::make_unique<graphics::TkwScaleFactor>()),
      FColors(std::make_unique<TjmButtonColors>([this] { Invalidate(); })),
      FViewInfo(std::make_unique<TjmButtonViewInfo>(*this)) {
  // Any look-and-feel change repaints the button. The destructor clears this handler before the
  // button is destroyed.
  FLookAndFeel->OnChanged = [this](lookandfeel::TjmLookAndFeel*, lookandfeel::TjmLookAndFeelValues) {
    Invalidate();
  };
  SetDoubleBuffered(true);
  // csOpaque, together with the WM_ERASEBKGND handling, relies on DrawItem painting every client
  // pixel.
  SetControlStyle(ControlStyle() | platform::csOpaque);
}

TjmCustomButton::~TjmCustomButton() { FLookAndFeel->OnChanged = nullptr; }

void TjmCustomButton::SetShowFocusRect(bool value) {
  if (value == FShowFocusRect) return;
  FShowFocusRect = value;
  Invalidate();
}

platform::TSize TjmCustomButton::GetOptimalSize() {
  graphics::TjmCanvas& canvas = *graphics::jmMeasureCanvas();
  // An empty caption is measured as a single space, so the height still comes from the font.
  const platform::String caption = Text().empty() ? platform::String(L" ") : Text();
  const platform::TSize text = MeasureCaption(canvas.Handle(), Font(), caption);
  const platform::TSize r = MeasureCaption(canvas.Handle(), Font(), L"R");
  // Width adds three widths of "R" to the caption. Height is 14/8 of the font height: a height of
  // 16 gives MulDiv(16, 14, 8) = 28.
  return {text.cx + 3 * r.cx, MulDiv(canvas.FontHeight(Font()), 14, 8)};
}

void TjmCustomButton::SetRepeatClick(bool value) {
  if (value == FRepeatClick) return;
  FRepeatClick = value;
  // Turning repeat off while the mouse is held stops a timer that is already running.
  if (!FRepeatClick) StopRepeatTimer();
}

void TjmCustomButton::SetIsFocused(bool value) {
  if (value == FIsFocused) return;
  FIsFocused = value;
  Invalidate();
}

void TjmCustomButton::StartRepeatTimer(UINT interval) {
  // SetTimer with an id that already exists on the window replaces that timer. This lets each tick
  // switch from the first delay to the repeat interval.
  if (HandleAllocated()) SetTimer(Handle(), kRepeatTimerId, interval, nullptr);
}

void TjmCustomButton::StopRepeatTimer() {
  if (HandleAllocated()) KillTimer(Handle(), kRepeatTimerId);
}

void TjmCustomButton::RepeatTimerTick() {
  StartRepeatTimer(kRepeatInterval);
  // The release may have gone elsewhere (a lost capture): the held button itself decides.
  const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if ((GetAsyncKeyState(primary) & 0x8000) == 0) {
    StopRepeatTimer();
    return;
  }
  // A click happens only while the pointer is over the button and the press is still held. A
  // pointer dragged off skips ticks but keeps the timer running.
  if (HasInternalState(bisHot) && HasInternalState(bisPressed)) Click();
}

void TjmCustomButton::ChangeScale(int m, int d, bool isDpiChange) {
  // The scale factor is updated before the base class scales, so anything the base scaling
  // triggers sees the new factor.
  FScaleFactor->Change(m, d);
  TCustomButton::ChangeScale(m, d, isDpiChange);
}

platform::TAccessibleObject* TjmCustomButton::CreateAccessibleObject() { return new TjmButtonAccessible(*this); }

void TjmCustomButton::CreateParams(platform::TCreateParams& params) {
  TCustomButton::CreateParams(params);
  // BS_OWNERDRAW makes the parent send WM_DRAWITEM, which arrives here as CN_DRAWITEM and is
  // handled by DrawItem.
  params.Style |= BS_OWNERDRAW;
  params.WinClassName = L"TjmButton";
}

void TjmCustomButton::SetInternalState(TjmButtonInternalState state, bool on) {
  const TjmButtonInternalStates bit = static_cast<TjmButtonInternalStates>(1u << state);
  const TjmButtonInternalStates states = on ? (FInternalStates | bit) : (FInternalStates & ~bit);
  // Repaints only when the mask actually changes.
  if (states == FInternalStates) return;
  FInternalStates = states;
  Invalidate();
}

TjmButtonState TjmCustomButton::CalculateState(UINT itemState) const {
  // Priority: disabled, then pressed, then hot (only if the painter hot-tracks), then default,
  // then normal.
  if (!Enabled()) return lookandfeel::jmbsDisabled;
  const bool pressed = (itemState & ODS_SELECTED) || HasInternalState(bisDown) ||
                       (HasInternalState(bisHot) && HasInternalState(bisPressed));
  if (pressed) return lookandfeel::jmbsPressed;
  if (HasInternalState(bisHot) && FLookAndFeel->Painter()->IsButtonHotTrack()) return lookandfeel::jmbsHot;
  if (FIsPaintDefault) return lookandfeel::jmbsDefault;
  return lookandfeel::jmbsNormal;
}

void TjmCustomButton::DrawItem(const DRAWITEMSTRUCT& item) {
  FIsPaintPressed = (item.itemState & ODS_SELECTED) != 0;
  // The button counts as default when it has focus or the dialog manager has marked it default.
  FIsPaintDefault = (item.itemState & ODS_FOCUS) != 0 || FIsFocused;
  const TRect client = ClientRect();
  // The whole client area is painted off-screen and then copied in one BitBlt, which keeps the
  // repaint flicker-free.
  graphics::TjmBitmap bitmap(client, platform::TPixelFormat::pf32bit);
  FViewInfo->Calculate(client);
  FViewInfo->Draw(bitmap.jmCanvas());
  BitBlt(item.hDC, 0, 0, client.right, client.bottom, bitmap.jmCanvas().Handle(), 0, 0, SRCCOPY);
}

void TjmCustomButton::MouseDown(platform::TMouseButton button, platform::TPoint p, bool doubleClick) {
  if (button != platform::TMouseButton::mbLeft) return;
  // Only the left button starts a press; the first repeat waits the longer first delay.
  if (FRepeatClick) StartRepeatTimer(kRepeatFirstDelay);
  SetInternalState(bisPressed, true);
}

void TjmCustomButton::MouseUp(platform::TMouseButton button, platform::TPoint p) {
  if (button != platform::TMouseButton::mbLeft) return;
  StopRepeatTimer();
  SetInternalState(bisPressed, false);
}

LRESULT TjmCustomButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case platform::CN_DRAWITEM:
      DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return 1;
    case WM_ERASEBKGND:
      // Nothing is erased, because DrawItem covers the whole client area.
      return 1;
    // The dialog manager moves the default between push buttons with the button-style message;
    // passed on, it would turn the owner-drawn button into a system-drawn one, so only the mark
    // is kept.
    case WM_GETDLGCODE:
      return DLGC_BUTTON | (FIsFocused ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
      // The message is not passed on; only the default mark is kept, and SetIsFocused repaints
      // when it changes.
      SetIsFocused((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      return 0;
    case WM_TIMER:
      // Timers with other ids go to the base class.
      if (wParam != kRepeatTimerId) return TCustomButton::WndProc(message, wParam, lParam);
      RepeatTimerTick();
      return 0;
    case WM_MOUSEMOVE: {
      // The button's own capture while pressed ends any leave tracking: ask again on every move.
      TRACKMOUSEEVENT track{};
      track.cbSize = sizeof track;
      track.dwFlags = TME_LEAVE;
      track.hwndTrack = Handle();
      TrackMouseEvent(&track);
      const TRect client = ClientRect();
      // The coordinates are cast to short so that positions left of or above the window, which
      // capture can report, come out negative.
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // Hot tracks whether the pointer is inside the client area, which matters while capture
      // delivers moves from outside.
      SetInternalState(bisHot, PtInRect(&client, p) != FALSE);
      return TCustomButton::WndProc(message, wParam, lParam);
    }
    case platform::CM_MOUSEENTER:
      if (lParam == 0) SetInternalState(bisHot, true);
      return 0;
    case platform::CM_MOUSELEAVE:
      if (lParam == 0) SetInternalState(bisHot, false);
      return 0;
    case platform::CM_ENABLEDCHANGED:
      // Disabling stops repeating and clears hot; pressed is left as it is.
      if (!Enabled()) {
        StopRepeatTimer();
        SetInternalState(bisHot, false);
      }
      return TCustomButton::WndProc(message, wParam, lParam);
    case WM_CAPTURECHANGED: {
      POINT cursor;
      GetCursorPos(&cursor);
      // Losing capture while the cursor is off this window clears hot and pressed, so the button
      // is not left drawn pressed.
      if (HandleAllocated() && WindowFromPoint(cursor) != Handle()) {
        SetInternalState(bisHot, false);
        SetInternalState(bisPressed, false);
      }
      return TCustomButton::WndProc(message, wParam, lParam);
    }
    default:
      return TCustomButton::WndProc(message, wParam, lParam);
  }
}

}  // namespace editors
