/*
 * Implements the edit layer. Properties batch their changes under BeginUpdate/EndUpdate and pass
 * one notification to the owning edit, which then refreshes its container. On each calculation the
 * edit makes a new view data, which fills the edit view info from the container state, the active
 * style, the native-theme test and the bounds. Paint later draws from that stored info alone. When
 * auto-sizing, the edit's size comes from the calculated info, so the bounds are applied again
 * after the first calculation.
 */
#include "jmEdit.h"

#include "lookandfeel/kwThemeManager.h"

#include <algorithm>

namespace editors {

// TjmCustomEditProperties

void TjmCustomEditProperties::EndUpdate(bool invokeChanged) {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below zero.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  // Only the outermost EndUpdate reports, and only once, however many changes were recorded while
  // locked. With invokeChanged false the recorded change is dropped.
  if (FChangedOccurred && invokeChanged) Changed();
  FChangedOccurred = false;
}

void TjmCustomEditProperties::Changed() {
  if (ChangedLocked()) {
    FChangedOccurred = true;
    return;
  }
  FChangedOccurred = false;
  // While the owner is loading, nothing is notified. The flag is already cleared, so the change is
  // not replayed after loading.
  if (FOwner != nullptr && (FOwner->ComponentState() & platform::csLoading)) return;
  // The callback runs before the owner's own refresh.
  if (OnPropertiesChanged) OnPropertiesChanged();
  if (FOwner != nullptr) FOwner->PropertiesChanged();
}

void TjmCustomEditProperties::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed();
}

bool TjmCustomEditProperties::SetMinValue(double value) {
  // The assigned flag is tested first, so setting an unassigned value to its default still counts.
  // For example, an unassigned min (reads 0) given SetMinValue(0) becomes assigned, calls Changed
  // and returns true.
  if (FMinValueAssigned && FMinValue == value) return false;
  FMinValueAssigned = true;
  FMinValue = value;
  Changed();
  return true;
}

bool TjmCustomEditProperties::SetMaxValue(double value) {
  if (FMaxValueAssigned && FMaxValue == value) return false;
  FMaxValueAssigned = true;
  FMaxValue = value;
  Changed();
  return true;
}

// TjmCustomEditViewInfo

void TjmCustomEditViewInfo::DrawCustomEdit(graphics::TjmCanvas& canvas, bool canDrawBackground) {
  if (Painter == nullptr) return;
  // There are three paths. When not native and the painter supports editor borders, the painter
  // draws the border. The native theme draws the edit part over the whole bounds. Otherwise no
  // border is drawn, only the background.
  if (!NativeStyle && Painter->SupportsEditorBorders()) {
    // BorderRect lies inside the border, so inflating it by the style's width gives the rectangle
    // the border is drawn on.
    const int width = ContainerBorderWidth(BorderStyle);
    const TRect borderRect = graphics::RectInflate(BorderRect, width, width);
    // The shadow is two 3-pixel bands shifted 3 pixels: one down the right side, one along the
    // bottom. GetBorderExtent reserves those 3 pixels on the right and bottom.
    if (Shadow) {
      canvas.FillRect({borderRect.right, borderRect.top + 3, borderRect.right + 3, borderRect.bottom + 3},
                      platform::clBtnShadow);
      canvas.FillRect({borderRect.left + 3, borderRect.bottom, borderRect.right, borderRect.bottom + 3},
                      platform::clBtnShadow);
    }
    if (BorderStyle != lookandfeel::cbsNone)
      Painter->DrawContainerBorderedBackground(canvas, borderRect, BorderStyle, width, BorderColor, Edges,
                                               BorderState());
  } else if (NativeStyle) {
    lookandfeel::DrawThemedBackground(canvas.Handle(), lookandfeel::totEdit, Bounds,
                                      Enabled ? 1 /* ETS_NORMAL */ : 4 /* ETS_DISABLED */, 1 /* EP_EDITTEXT */);
  }
  // The fill covers only the inside of the border and is painted after it.
  if (!Transparent && canDrawBackground) canvas.FillRect(BorderRect, BackgroundColor);
}

// TjmCustomEditViewData

bool TjmCustomEditViewData::IsNativeStyle() const {
  // Native drawing needs both the base style's look-and-feel to ask for it and visual styles to be
  // available for the edit part.
  return FEdit.Style().LookAndFeel().NativeStyle() && lookandfeel::AreVisualStylesAvailable(lookandfeel::totEdit);
}

TjmContainerBorderStyle TjmCustomEditViewData::GetBorderStyle() const {
  const TjmContainerBorderStyle style = FStyle->BorderStyle();
  // These two are drawn as single borders; their colour is chosen separately in Calculate.
  if (style == lookandfeel::cbsUltraFlat || style == lookandfeel::cbsOffice11) return lookandfeel::cbsSingle;
  return style;
}

TjmBorderExtent TjmCustomEditViewData::GetBorderExtent() const {
  TjmBorderExtent extent;
  const bool native = IsNativeStyle();
  // A transparent border, or an opaque non-native edit, takes the style's extent. A native opaque
  // edit with a border gets a fixed 2 pixels. Every other case keeps zero, for example a
  // transparent non-native edit whose border is not transparent.
  if (FStyle->TransparentBorder() || (!native && !FEdit.Transparent())) {
    extent = ContainerBorderExtent(*FStyle, GetBorderStyle());
  } else if (native && FEdit.Style().BorderStyle() != lookandfeel::cbsNone && !FEdit.Transparent()) {
    extent = {2, 2, 2, 2};
  }
  const lookandfeel::TjmCustomLookAndFeelPainter* painter = FEdit.Style().LookAndFeel().Painter();
  // Room is added exactly where Calculate sets info.Shadow, so the drawn shadow fits inside the
  // bounds.
  if (painter != nullptr && painter->SupportsEditorShadow() && FStyle->Shadow() && !native) {
    extent.Right += 3;
    extent.Bottom += 3;
  }
  return extent;
}

void TjmCustomEditViewData::Calculate(const TRect& bounds, bool mouseInside, bool isMouseEvent,
                                      TjmCustomEditViewInfo& info) {
  // The state picks the active style. FStyle must be set before GetBorderStyle and GetBorderExtent
  // read it.
  info.ContainerState = FEdit.CalculateContainerState(mouseInside);
  FStyle = &FEdit.ActiveStyleFor(info.ContainerState);
  const bool native = IsNativeStyle();
  info.NativeStyle = native;
  info.Painter = FEdit.Style().LookAndFeel().Painter();
  info.Enabled = FEdit.Enabled();
  info.Transparent = FEdit.Transparent();
  info.WindowHandle = FEdit.HandleAllocated() ? FEdit.Handle() : nullptr;
  // Native drawing takes the base style's border style unchanged; plain drawing takes the active
  // style's, mapped.
  info.BorderStyle = native ? FEdit.Style().BorderStyle() : GetBorderStyle();
  info.Edges = FStyle->Edges();
  info.Shadow = FStyle->Shadow() && !native && info.Painter != nullptr && info.Painter->SupportsEditorShadow();
  // For example, a focused or hot state with HotTrack on gives chsSelected, and the normal state
  // gives chsNormal. With HotTrack off the result is chsNoHotTrack whatever the state.
  info.HotState = FStyle->HotTrack() ? ((info.ContainerState & (ContainerState(csActive) | ContainerState(csHotTrack)))
                                            ? chsSelected
                                            : chsNormal)
                                     : chsNoHotTrack;

  info.BorderExtent = GetBorderExtent();
  info.Bounds = bounds;
  // For example, bounds 0,0,100,21 with a 2-pixel extent on each side give 2,2,98,19. Adding 3 of
  // shadow room on the right and bottom gives 2,2,95,16.
  info.BorderRect = graphics::RectInflate(bounds, -info.BorderExtent.Left, -info.BorderExtent.Top,
                                          -info.BorderExtent.Right, -info.BorderExtent.Bottom);
  info.ClientRect = info.BorderRect;

  const TjmContainerBorderStyle ownStyle = FStyle->BorderStyle();
  const bool highlighted = (info.ContainerState & ContainerState(csActive)) ||
                           ((info.ContainerState & ContainerState(csHotTrack)) && FStyle->HotTrack());
  // A colour assigned on either the active or the base style wins. Otherwise UltraFlat and
  // Office11 get the button-shadow colour normally. When focused, or hot with HotTrack on,
  // UltraFlat gets the highlight colour and Office11 its highlight border colour.
  const bool colorAssigned = FStyle->IsValueAssigned(svBorderColor) || FEdit.Style().IsValueAssigned(svBorderColor);
  if (!colorAssigned && (ownStyle == lookandfeel::cbsUltraFlat || ownStyle == lookandfeel::cbsOffice11))
    info.BorderColor = !highlighted                              ? platform::clBtnShadow
                       : ownStyle == lookandfeel::cbsUltraFlat ? platform::clHighlight
                                                                : lookandfeel::Office11Colors().HighlightBorder;
  else
    info.BorderColor = FStyle->BorderColor();
  info.BackgroundColor = FStyle->Color();
  info.TextColor = FStyle->TextColor();
  info.Calculated = true;
}

// TjmCustomEdit

TjmCustomEdit::TjmCustomEdit(platform::TComponent* owner) : TjmContainer(owner) {}

TjmCustomEdit::~TjmCustomEdit() = default;

void TjmCustomEdit::AfterConstruction() {
  FProperties = CreateProperties();
  TjmContainer::AfterConstruction();
}

void TjmCustomEdit::SetTransparent(bool value) {
  if (value == FTransparentEdit) return;
  FTransparentEdit = value;
  // Transparency changes both the border extent and whether the background is filled, so the view
  // info is recomputed.
  ShortRefreshContainer(false);
}

void TjmCustomEdit::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  // Applying the current bounds again lets SetBounds replace them with the auto size.
  if (FAutoSize) SetBounds(Left(), Top(), Width(), Height());
}

void TjmCustomEdit::PropertiesChanged() { ShortRefreshContainer(false); }

void TjmCustomEdit::CalculateViewInfo(bool mouseInside, bool isMouseEvent) {
  // This is read before Calculate sets Calculated.
  const bool first = !ViewInfo().Calculated;
  // The view data holds only the edit and this call's active style, so a new one each time carries
  // nothing over.
  CreateViewData()->Calculate({0, 0, Width(), Height()}, mouseInside, isMouseEvent, ViewInfo());
  // The size is first known once the view info is: apply it now.
  if (first) SetBounds(Left(), Top(), Width(), Height());
}

bool TjmCustomEdit::SizesWidth() const {
  constexpr platform::TAnchors both = platform::akLeft | platform::akRight;
  // When anchored on both the left and the right, the layout sets the width, so the edit leaves it
  // alone.
  return CanAutoWidth() && (Anchors() & both) != both;
}

bool TjmCustomEdit::SizesHeight() const {
  constexpr platform::TAnchors both = platform::akTop | platform::akBottom;
  return CanAutoHeight() && (Anchors() & both) != both;
}

platform::TSize TjmCustomEdit::GetEditSize() {
  const TjmCustomEditViewInfo& info = ViewInfo();
  const platform::TSize extra = EditorTypeExtent();
  // The size is the border band (bounds minus client) plus the type's extra room. For example,
  // bounds 100x21, client 96x17 and extra 0x13 give 4x17 before the constraints are applied.
  platform::TSize size{platform::RectWidth(info.Bounds) - platform::RectWidth(info.ClientRect) + extra.cx,
                       platform::RectHeight(info.Bounds) - platform::RectHeight(info.ClientRect) + extra.cy};
  const platform::TSizeConstraints& limits = Constraints();
  // A zero constraint means no limit. Max is applied before min, so min wins when they conflict.
  if (limits.MaxHeight != 0) size.cy = std::min<LONG>(size.cy, limits.MaxHeight);
  if (limits.MinHeight != 0) size.cy = std::max<LONG>(size.cy, limits.MinHeight);
  if (limits.MaxWidth != 0) size.cx = std::min<LONG>(size.cx, limits.MaxWidth);
  if (limits.MinWidth != 0) size.cx = std::max<LONG>(size.cx, limits.MinWidth);
  return size;
}

void TjmCustomEdit::SetBounds(int left, int top, int width, int height) {
  // Auto size applies only once the view info is calculated and not while loading; otherwise the
  // requested size passes through unchanged.
  if (FAutoSize && HasViewInfo() && ViewInfo().Calculated && !(ComponentState() & platform::csLoading) &&
      (SizesWidth() || SizesHeight())) {
    const platform::TSize size = GetEditSize();
    if (SizesWidth()) width = size.cx;
    if (SizesHeight()) height = size.cy;
  }
  TjmContainer::SetBounds(left, top, width, height);
}

}  // namespace editors
