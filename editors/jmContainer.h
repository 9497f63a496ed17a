// The editor container: the five state styles of a bordered control, the container state, and
// the view info that holds the computed border geometry and colours and paints border and
// background.
#pragma once

#include "controls/jmControls.h"
#include "lookandfeel/jmLookAndFeelPainters.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace editors {

using graphics::TjmBorders;
using graphics::jmAllBorders;
using lookandfeel::TjmContainerBorderState;
using lookandfeel::TjmContainerBorderStyle;
using platform::TColor;
using platform::TRect;

enum TjmContainerStateItem : std::uint8_t { csNormal, csActive, csDisabled, csHotTrack, csReadOnly };
using TjmContainerState = std::uint8_t;
constexpr TjmContainerState ContainerState(TjmContainerStateItem item) { return static_cast<TjmContainerState>(1u << item); }
enum TjmContainerHotState : std::uint8_t { chsNoHotTrack, chsNormal, chsSelected };

// The bit numbers of AssignedValues.
enum TjmContainerStyleValue : std::uint8_t {
  svBorderColor, svBorderStyle, svColor, svEdges, svFont, svHotTrack, svShadow, svTextColor, svTextStyle,
  svTransparentBorder, svReadOnly
};
using TjmContainerStyleValues = std::uint32_t;

class TjmContainer;

// One style: assigned values, with unassigned ones taken from the parent (base) style or the
// defaults.
class TjmContainerStyle {
 public:
  TjmContainerStyle(TjmContainer* owner, TjmContainerStyle* parentStyle, TjmContainerStateItem state);
  ~TjmContainerStyle();
  TjmContainerStyle(const TjmContainerStyle&) = delete;
  TjmContainerStyle& operator=(const TjmContainerStyle&) = delete;

  void Assign(const TjmContainerStyle& source);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool IsBaseStyle() const { return FParentStyle == nullptr; }
  TjmContainerStyle* BaseStyle() { return IsBaseStyle() ? this : FParentStyle; }
  const TjmContainerStyle* BaseStyle() const { return IsBaseStyle() ? this : FParentStyle; }
  TjmContainerStateItem State() const { return FState; }
  TjmContainerStyleValues AssignedValues() const { return FAssignedValues; }
  bool IsValueAssigned(TjmContainerStyleValue value) const { return (FAssignedValues >> value) & 1u; }
  // Clears AssignedValues; the base style also resets its look-and-feel.
  void RestoreDefaults();

  TColor BorderColor() const;
  void SetBorderColor(TColor value);
  TjmContainerBorderStyle BorderStyle() const;
  void SetBorderStyle(TjmContainerBorderStyle value);
  TColor Color() const;
  void SetColor(TColor value);
  TjmBorders Edges() const;
  void SetEdges(TjmBorders value);
  bool HotTrack() const;
  void SetHotTrack(bool value);
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  bool Shadow() const;
  void SetShadow(bool value);
  TColor TextColor() const;
  void SetTextColor(TColor value);
  bool TransparentBorder() const;
  void SetTransparentBorder(bool value);
  // The base style's look-and-feel (state styles have none of their own).
  lookandfeel::TjmLookAndFeel& LookAndFeel() { return *BaseStyle()->FLookAndFeel; }
  const lookandfeel::TjmLookAndFeel& LookAndFeel() const { return *BaseStyle()->FLookAndFeel; }

  std::function<void(TjmContainerStyle* sender)> OnChanged;

 private:
  template <class T>
  void SetValue(T& field, T value, TjmContainerStyleValue bit);
  void Changed();
  TjmContainerBorderStyle DefaultBorderStyle() const;
  TColor DefaultColor() const;

  TjmContainer* FOwner;
  TjmContainerStyle* FParentStyle;
  TjmContainerStateItem FState;
  TjmContainerStyleValues FAssignedValues = 0;
  TColor FBorderColor = platform::clWindowFrame;
  TjmContainerBorderStyle FBorderStyle = lookandfeel::cbs3D;
  TColor FColor = platform::clWindow;
  TjmBorders FEdges = jmAllBorders;
  bool FHotTrack = true;
  bool FReadOnly = false;
  bool FShadow = false;
  TColor FTextColor = platform::clWindowText;
  bool FTransparentBorder = true;
  std::unique_ptr<lookandfeel::TjmLookAndFeel> FLookAndFeel;
  int FUpdateCount = 0;
  bool FModified = false;
  bool FIsDestroying = false;
};

// The five styles of one container, indexed by state.
class TjmContainerStyles {
 public:
  explicit TjmContainerStyles(TjmContainer* owner);
  TjmContainerStyle& operator[](TjmContainerStateItem state) { return *FStyles[state]; }
  const TjmContainerStyle& operator[](TjmContainerStateItem state) const { return *FStyles[state]; }

 private:
  std::array<std::unique_ptr<TjmContainerStyle>, 5> FStyles;
};

// Border width of a style; not scaled by DPI.
int ContainerBorderWidth(TjmContainerBorderStyle style);

// Border thickness per side.
struct TjmBorderExtent {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TjmBorderExtent&) const = default;
};

// The band the border of the active style takes inside the bounds, for a border drawn in the
// given (effective) border style: a transparent border keeps 2 pixels on every side whatever the
// style, so the control does not move when a highlighted style draws a thicker border; otherwise
// the style's width on the sides present in its edges.
TjmBorderExtent ContainerBorderExtent(const TjmContainerStyle& style, TjmContainerBorderStyle borderStyle);
// The state handed to painter border operations.
TjmContainerBorderState BorderStateOf(TjmContainerState state);

// Computed geometry and colours of a container; Paint only reads them.
class TjmContainerViewInfo {
 public:
  virtual ~TjmContainerViewInfo() = default;

  TColor BackgroundColor = platform::clWindow;
  TColor BorderColor = platform::clWindowFrame;
  TRect BorderRect{};  // inside the border
  TjmContainerBorderStyle BorderStyle = lookandfeel::cbsNone;
  int BorderWidth = 0;
  TRect Bounds{};
  TRect ClientRect{};
  TjmContainerState ContainerState = 0;
  TjmBorders Edges = jmAllBorders;
  TjmContainerHotState HotState = chsNoHotTrack;
  bool NativeStyle = false;
  lookandfeel::TjmCustomLookAndFeelPainter* Painter = nullptr;
  bool Shadow = false;
  bool Calculated = false;

  TjmContainerBorderState BorderState() const { return BorderStateOf(ContainerState); }
  virtual void Offset(int dx, int dy);
  virtual void Paint(graphics::TjmCanvas& canvas);
};

// A bordered windowed control with state styles; it never lets the control base draw a border.
// A host that gives its controls a master look-and-feel reaches the base style's one.
class TjmContainer : public controls::TjmControl, public lookandfeel::IjmLookAndFeelContainer {
 public:
  explicit TjmContainer(platform::TComponent* owner);
  ~TjmContainer() override;
  void AfterConstruction() override;

  TjmContainerStyle& Style() { return (*FStyles)[csNormal]; }
  TjmContainerStyle& StyleFocused() { return (*FStyles)[csActive]; }
  TjmContainerStyle& StyleDisabled() { return (*FStyles)[csDisabled]; }
  TjmContainerStyle& StyleHot() { return (*FStyles)[csHotTrack]; }
  TjmContainerStyle& InternalStyle(TjmContainerStateItem state) { return (*FStyles)[state]; }
  TjmContainerViewInfo& ViewInfo() { return *FViewInfo; }
  lookandfeel::TjmLookAndFeel* LookAndFeelOf() override { return &Style().LookAndFeel(); }
  // The view info exists once construction is complete.
  bool HasViewInfo() const { return FViewInfo != nullptr; }

  // Whether the base style defaults to clBtnFace and the control follows its parent's colour.
  virtual bool PrefersParentColor() const { return false; }
  virtual bool IsReadOnly() const { return false; }
  // Recomputes the view info from the mouse position and repaints.
  void ShortRefreshContainer(bool isMouseEvent);
  // The style chosen for a container state.
  TjmContainerStyle& ActiveStyleFor(TjmContainerState state);
  TjmContainerState CalculateContainerState(bool mouseInside);

 protected:
  // Fills the view info; `mouseInside` adds csHotTrack.
  virtual void CalculateViewInfo(bool mouseInside, bool isMouseEvent);
  virtual std::unique_ptr<TjmContainerViewInfo> CreateViewInfo();
  // Whether a refresh with the new view info has anything new to show.
  virtual bool ViewNeedsRepaint() { return true; }
  virtual void StyleChanged();
  void DoPaint() override;
  void BoundsChanged() override;
  void EnabledChanged() override;
  void FocusChanged() override;
  void MouseEnter(platform::TControl* control) override;
  void MouseLeave(platform::TControl* control) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool CanRefresh();

 private:
  std::unique_ptr<TjmContainerStyles> FStyles;
  std::unique_ptr<TjmContainerViewInfo> FViewInfo;
  bool FRefreshPending = false;
};

}  // namespace editors
