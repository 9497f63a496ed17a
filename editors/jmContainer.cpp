/*
 * Gives a container control per-state styles and draws its border and background from them. A base
 * style for the normal state owns the look-and-feel and shared flags; the active, disabled, hot
 * and read-only styles refer to it and fall back to it for colours. The container derives a state
 * from being enabled, read-only, focused and under the mouse, picks the matching style, and fills
 * its view info with border, rectangles and colours. Every style change, focus, mouse, bounds or
 * enabled change leads to a refresh; when the control cannot refresh yet, the work is flagged and
 * done at the next paint.
 */
#include "jmContainer.h"

namespace editors {

using lookandfeel::TjmLookAndFeel;

namespace {

// Rows of the default border style of a state style: normal (also disabled, read-only) and
// highlighted (focused, hot), by the base style's border style.
constexpr TjmContainerBorderStyle kNormalBorders[] = {lookandfeel::cbsNone,   lookandfeel::cbsSingle,
                                                      lookandfeel::cbsThick,  lookandfeel::cbsFlat,
                                                      lookandfeel::cbs3D,     lookandfeel::cbsUltraFlat,
                                                      lookandfeel::cbsOffice11};
// Both tables are indexed by the base style's border style value, so their entries follow that
// enum's order.
constexpr TjmContainerBorderStyle kHighlightedBorders[] = {lookandfeel::cbsFlat,  lookandfeel::cbsThick,
                                                           lookandfeel::cbsThick, lookandfeel::cbs3D,
                                                           lookandfeel::cbs3D,    lookandfeel::cbsUltraFlat,
                                                           lookandfeel::cbsOffice11};

}  // namespace

int ContainerBorderWidth(TjmContainerBorderStyle style) {
  // Indexed by the border style value; there are seven entries, one per style.
  constexpr int kWidths[] = {0, 1, 2, 2, 2, 1, 1};
  return kWidths[style];
}

TjmBorderExtent ContainerBorderExtent(const TjmContainerStyle& style, TjmContainerBorderStyle borderStyle) {
  // A transparent border reserves 2 pixels on every side, whatever the edges and style.
  if (style.TransparentBorder()) return {2, 2, 2, 2};
  const int w = ContainerBorderWidth(borderStyle);
  const TjmBorders edges = style.Edges();
  // Only enabled edges take the width: a 1-pixel border with left and top edges gives {1, 1, 0,
  // 0}.
  return {(edges & graphics::bLeft) ? w : 0, (edges & graphics::bTop) ? w : 0, (edges & graphics::bRight) ? w : 0,
          (edges & graphics::bBottom) ? w : 0};
}

TjmContainerBorderState BorderStateOf(TjmContainerState state) {
  // Disabled overrides the other flags; focus and hot together give a combined state.
  if (state & ContainerState(csDisabled)) return lookandfeel::cbsDisabled;
  const bool active = state & ContainerState(csActive);
  const bool hot = state & ContainerState(csHotTrack);
  if (active && hot) return lookandfeel::cbsFocusedAndHovered;
  if (active) return lookandfeel::cbsFocused;
  if (hot) return lookandfeel::cbsHovered;
  return lookandfeel::cbsNormal;
}

// TjmContainerStyle

TjmContainerStyle::TjmContainerStyle(TjmContainer* owner, TjmContainerStyle* parentStyle,
                                     TjmContainerStateItem state)
    : FOwner(owner), FParentStyle(parentStyle), FState(state) {
  // Only the base style owns a look-and-feel, and a change to it is reported as a change of the
  // style.
  if (IsBaseStyle()) {
    FLookAndFeel = std::make_unique<TjmLookAndFeel>();
    FLookAndFeel->OnChanged = [this](TjmLookAndFeel*, lookandfeel::TjmLookAndFeelValues) { Changed(); };
  }
}

TjmContainerStyle::~TjmContainerStyle() {
  // Set first, so Changed no longer notifies while the style is torn down.
  FIsDestroying = true;
  if (FLookAndFeel) FLookAndFeel->OnChanged = nullptr;
}

void TjmContainerStyle::Assign(const TjmContainerStyle& source) {
  BeginUpdate();
  FBorderColor = source.FBorderColor;
  FBorderStyle = source.FBorderStyle;
  FColor = source.FColor;
  FEdges = source.FEdges;
  FHotTrack = source.FHotTrack;
  FReadOnly = source.FReadOnly;
  FShadow = source.FShadow;
  FTextColor = source.FTextColor;
  FTransparentBorder = source.FTransparentBorder;
  FAssignedValues = source.FAssignedValues;
  // The look-and-feel is copied only from base to base, because state styles have none.
  if (IsBaseStyle() && source.IsBaseStyle()) FLookAndFeel->Assign(*source.FLookAndFeel);
  // Inside BeginUpdate, Changed only marks the style modified; EndUpdate then notifies once for
  // the whole copy.
  Changed();
  EndUpdate();
}

void TjmContainerStyle::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FModified) Changed();
}

void TjmContainerStyle::Changed() {
  FModified = true;
  // FModified stays set while updates are open, so the last EndUpdate still reports the change.
  if (FUpdateCount > 0 || FIsDestroying) return;
  FModified = false;
  if (OnChanged) OnChanged(this);
}

void TjmContainerStyle::RestoreDefaults() {
  BeginUpdate();
  // Clearing the mask makes every getter return its default.
  FAssignedValues = 0;
  if (IsBaseStyle()) {
    FLookAndFeel->Reset();
    FOwner->SetParentFont(true);
    // The base style also resets the look-and-feel and makes the owner follow its parent's font,
    // and its parent's colour if it prefers that. This step uses FOwner.
    FOwner->SetParentColor(FOwner->PrefersParentColor());
  }
  Changed();
  EndUpdate();
}

template <class T>
void TjmContainerStyle::SetValue(T& field, T value, TjmContainerStyleValue bit) {
  // An equal value is skipped only when it is already assigned, so explicitly setting a value
  // equal to the default still marks it assigned and notifies.
  if (IsValueAssigned(bit) && field == value) return;
  field = value;
  FAssignedValues |= 1u << bit;
  Changed();
}

TColor TjmContainerStyle::BorderColor() const {
  if (IsValueAssigned(svBorderColor)) return FBorderColor;
  if (IsBaseStyle()) return platform::clWindowFrame;
  // State styles inherit the base colour; only the disabled style defaults to clBtnShadow.
  return FState == csDisabled ? platform::clBtnShadow : FParentStyle->BorderColor();
}
void TjmContainerStyle::SetBorderColor(TColor value) { SetValue(FBorderColor, value, svBorderColor); }

TjmContainerBorderStyle TjmContainerStyle::DefaultBorderStyle() const {
  if (IsBaseStyle()) {
    // The base style's default comes from the look-and-feel kind; any other kind maps to cbs3D.
    switch (LookAndFeel().Kind()) {
      case lookandfeel::lfFlat: return lookandfeel::cbsFlat;
      case lookandfeel::lfUltraFlat: return lookandfeel::cbsUltraFlat;
      case lookandfeel::lfOffice11: return lookandfeel::cbsOffice11;
      default: return lookandfeel::cbs3D;
    }
  }
  const TjmContainerBorderStyle base = FParentStyle->BorderStyle();
  const bool ownRow = HotTrack() || FState == csDisabled;
  // The highlighted row applies only to the active and hot styles while hot tracking is on.
  // Disabled and read-only styles always take the normal row.
  const bool highlighted = ownRow && (FState == csActive || FState == csHotTrack);
  return highlighted ? kHighlightedBorders[base] : kNormalBorders[base];
}

TjmContainerBorderStyle TjmContainerStyle::BorderStyle() const {
  return IsValueAssigned(svBorderStyle) ? FBorderStyle : DefaultBorderStyle();
}
void TjmContainerStyle::SetBorderStyle(TjmContainerBorderStyle value) { SetValue(FBorderStyle, value, svBorderStyle); }

TColor TjmContainerStyle::DefaultColor() const {
  const bool prefersParent = FOwner == nullptr || FOwner->PrefersParentColor();
  // With no owner, or an owner preferring its parent's colour, the base defaults to clBtnFace,
  // otherwise clWindow.
  if (IsBaseStyle()) return prefersParent ? platform::clBtnFace : platform::clWindow;
  if (FState == csDisabled && !prefersParent) return platform::clBtnFace;
  return FParentStyle->Color();
}

TColor TjmContainerStyle::Color() const {
  // A base style following its parent's colour ignores even an assigned colour while a parent
  // exists.
  if (IsBaseStyle() && FOwner != nullptr && FOwner->ParentColor() && FOwner->Parent() != nullptr)
    return FOwner->Parent()->Color();
  return IsValueAssigned(svColor) ? FColor : DefaultColor();
}
void TjmContainerStyle::SetColor(TColor value) { SetValue(FColor, value, svColor); }

TColor TjmContainerStyle::TextColor() const {
  if (IsValueAssigned(svTextColor)) return FTextColor;
  // The base text colour follows the owner's font colour.
  if (IsBaseStyle()) return FOwner != nullptr ? FOwner->Font().Color() : platform::clWindowText;
  return FState == csDisabled ? platform::clBtnShadow : FParentStyle->TextColor();
}
void TjmContainerStyle::SetTextColor(TColor value) { SetValue(FTextColor, value, svTextColor); }

TjmBorders TjmContainerStyle::Edges() const {
  if (!IsBaseStyle()) return FParentStyle->Edges();
  return IsValueAssigned(svEdges) ? FEdges : jmAllBorders;
}
// Edges, hot tracking, read-only, shadow and transparent border live only on the base style.
// Setting them on any state style writes the base's field and bit, and notifies through the base.
void TjmContainerStyle::SetEdges(TjmBorders value) { BaseStyle()->SetValue(BaseStyle()->FEdges, value, svEdges); }

bool TjmContainerStyle::HotTrack() const {
  if (!IsBaseStyle()) return FParentStyle->HotTrack();
  // Hot tracking defaults to on; read-only and shadow default to off.
  return IsValueAssigned(svHotTrack) ? FHotTrack : true;
}
void TjmContainerStyle::SetHotTrack(bool value) {
  BaseStyle()->SetValue(BaseStyle()->FHotTrack, value, svHotTrack);
}

bool TjmContainerStyle::ReadOnly() const {
  if (!IsBaseStyle()) return FParentStyle->ReadOnly();
  return IsValueAssigned(svReadOnly) && FReadOnly;
}
void TjmContainerStyle::SetReadOnly(bool value) {
  BaseStyle()->SetValue(BaseStyle()->FReadOnly, value, svReadOnly);
}

bool TjmContainerStyle::Shadow() const {
  if (!IsBaseStyle()) return FParentStyle->Shadow();
  return IsValueAssigned(svShadow) && FShadow;
}
void TjmContainerStyle::SetShadow(bool value) { BaseStyle()->SetValue(BaseStyle()->FShadow, value, svShadow); }

bool TjmContainerStyle::TransparentBorder() const {
  if (!IsBaseStyle()) return FParentStyle->TransparentBorder();
  const lookandfeel::TjmCustomLookAndFeelPainter* painter = LookAndFeel().Painter();
  // A painter without transparent-border support forces false even when the value is assigned.
  if (painter != nullptr && !painter->SupportsTransparentBorder()) return false;
  return IsValueAssigned(svTransparentBorder) ? FTransparentBorder : true;
}
void TjmContainerStyle::SetTransparentBorder(bool value) {
  BaseStyle()->SetValue(BaseStyle()->FTransparentBorder, value, svTransparentBorder);
}

// TjmContainerStyles

TjmContainerStyles::TjmContainerStyles(TjmContainer* owner) {
  // The normal style is created first, because the other four keep a pointer to it as their parent
  // style.
  FStyles[csNormal] = std::make_unique<TjmContainerStyle>(owner, nullptr, csNormal);
  for (TjmContainerStateItem state : {csActive, csDisabled, csHotTrack, csReadOnly})
    FStyles[state] = std::make_unique<TjmContainerStyle>(owner, FStyles[csNormal].get(), state);
}

// TjmContainerViewInfo

void TjmContainerViewInfo::Offset(int dx, int dy) {
  // Offsetting before the first calculation is a no-op, so stale zero rectangles do not move.
  if (!Calculated) return;
  BorderRect = graphics::RectOffset(BorderRect, dx, dy);
  Bounds = graphics::RectOffset(Bounds, dx, dy);
  ClientRect = graphics::RectOffset(ClientRect, dx, dy);
}

void TjmContainerViewInfo::Paint(graphics::TjmCanvas& canvas) {
  if (Painter == nullptr) return;
  if (BorderStyle != lookandfeel::cbsNone)
    Painter->DrawContainerBorderedBackground(canvas, graphics::RectInflate(BorderRect, BorderWidth, BorderWidth),
                                             BorderStyle, BorderWidth, BorderColor, Edges, BorderState());
  canvas.FillRect(BorderRect, BackgroundColor);
}

// TjmContainer

TjmContainer::TjmContainer(platform::TComponent* owner)
    : TjmControl(owner),
      FStyles(std::make_unique<TjmContainerStyles>(this)) {
  SetBorderStyle(controls::jmcbsNone);
  for (TjmContainerStateItem state : {csNormal, csActive, csDisabled, csHotTrack, csReadOnly})
    (*FStyles)[state].OnChanged = [this](TjmContainerStyle*) { StyleChanged(); };
  // The control's look-and-feel follows the base style's. The destructor detaches it before the
  // styles go away.
  LookAndFeel().SetMasterLookAndFeel(&Style().LookAndFeel());
  SetTabStop(true);
}

TjmContainer::~TjmContainer() {
  LookAndFeel().SetMasterLookAndFeel(nullptr);
  for (TjmContainerStateItem state : {csNormal, csActive, csDisabled, csHotTrack, csReadOnly})
    (*FStyles)[state].OnChanged = nullptr;
}

void TjmContainer::AfterConstruction() {
  TjmControl::AfterConstruction();
  // Created here rather than in the constructor, because a virtual call made during construction
  // would not reach a derived override.
  FViewInfo = CreateViewInfo();
  // The parent's colour is used only when the control prefers it and no colour is assigned;
  // otherwise the colour is clWindow.
  if (PrefersParentColor() && !Style().IsValueAssigned(svColor))
    SetParentColor(true);
  else
    SetColor(platform::clWindow);
}

std::unique_ptr<TjmContainerViewInfo> TjmContainer::CreateViewInfo() {
  return std::make_unique<TjmContainerViewInfo>();
}

TjmContainerState TjmContainer::CalculateContainerState(bool mouseInside) {
  if (!Enabled()) return ContainerState(csDisabled);
  // Read-only applies only when both the style enables it and the control reports itself
  // read-only. Disabled and read-only results carry no hot bit.
  if (Style().ReadOnly() && IsReadOnly()) return ContainerState(csReadOnly);
  TjmContainerState state = ContainerState(Focused() ? csActive : csNormal);
  if (mouseInside) state |= ContainerState(csHotTrack);
  return state;
}

TjmContainerStyle& TjmContainer::ActiveStyleFor(TjmContainerState state) {
  if (state & ContainerState(csDisabled)) return StyleDisabled();
  if (state & ContainerState(csActive)) return StyleFocused();
  // Hot and read-only styles are used only when the base enables them; otherwise the normal style
  // is used.
  if (Style().HotTrack() && (state & ContainerState(csHotTrack))) return StyleHot();
  if (Style().ReadOnly() && (state & ContainerState(csReadOnly))) return (*FStyles)[csReadOnly];
  return Style();
}

bool TjmContainer::CanRefresh() {
  return HasViewInfo() && HandleAllocated() && !(ComponentState() & (platform::csLoading | platform::csDestroying)) &&
         !IsCreatingWindow();
}

void TjmContainer::ShortRefreshContainer(bool isMouseEvent) {
  if (!CanRefresh()) {
    // The refresh is deferred; DoPaint sees the flag and recalculates before drawing.
    FRefreshPending = true;
    return;
  }
  FRefreshPending = false;
  CalculateViewInfo(MouseInClient(), isMouseEvent);
  if (ViewNeedsRepaint()) Invalidate();
}

void TjmContainer::CalculateViewInfo(bool mouseInside, bool isMouseEvent) {
  TjmContainerViewInfo& info = *FViewInfo;
  info.ContainerState = CalculateContainerState(mouseInside);
  TjmContainerStyle& style = ActiveStyleFor(info.ContainerState);
  // The painter always comes from the base style, since state styles have no look-and-feel.
  info.Painter = Style().LookAndFeel().Painter();
  TjmContainerBorderStyle border = style.BorderStyle();
  // Ultra-flat and Office11 borders are laid out as single borders, so the width becomes 1.
  if (border == lookandfeel::cbsUltraFlat || border == lookandfeel::cbsOffice11) border = lookandfeel::cbsSingle;
  info.BorderStyle = border;
  info.BorderWidth = ContainerBorderWidth(border);
  info.Edges = style.Edges();
  // Bounds are in client coordinates at the origin; Offset moves them when needed.
  info.Bounds = {0, 0, Width(), Height()};
  const TjmBorderExtent extent = ContainerBorderExtent(style, border);
  info.BorderRect = graphics::RectInflate(info.Bounds, -extent.Left, -extent.Top, -extent.Right, -extent.Bottom);
  // The client rectangle is the area inside the border extent.
  info.ClientRect = info.BorderRect;
  info.BorderColor = style.BorderColor();
  info.BackgroundColor = style.Color();
  info.Calculated = true;
}

void TjmContainer::StyleChanged() { ShortRefreshContainer(false); }

void TjmContainer::DoPaint() {
  // Paint also recalculates after a deferred refresh or before the first calculation, so the
  // layout is never stale.
  if (!FViewInfo->Calculated || FRefreshPending) {
    FRefreshPending = false;
    CalculateViewInfo(MouseInClient(), false);
  }
  FViewInfo->Paint(ActualCanvas());
}

void TjmContainer::BoundsChanged() {
  TjmControl::BoundsChanged();
  ShortRefreshContainer(false);
}

void TjmContainer::EnabledChanged() { ShortRefreshContainer(false); }
void TjmContainer::FocusChanged() {
  TjmControl::FocusChanged();
  ShortRefreshContainer(false);
}

void TjmContainer::MouseEnter(platform::TControl* control) {
  TjmControl::MouseEnter(control);
  ShortRefreshContainer(true);
}

void TjmContainer::MouseLeave(platform::TControl* control) {
  TjmControl::MouseLeave(control);
  ShortRefreshContainer(true);
}

LRESULT TjmContainer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base handles the message first, so the window exists for WM_CREATE and the new colour is
  // in place for CM_COLORCHANGED before the refresh.
  const LRESULT result = TjmControl::WndProc(message, wParam, lParam);
  if (message == WM_CREATE || message == platform::CM_COLORCHANGED) ShortRefreshContainer(false);
  return result;
}

}  // namespace editors
