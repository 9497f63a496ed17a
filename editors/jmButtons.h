// The push button drawn by the look-and-feel: an owner-drawn platform button whose drawing state
// (default, normal, hot, pressed, disabled) comes from the owner-draw request and the mouse, and
// whose view info lays out the caption before the painter of its look-and-feel draws it.
#pragma once

#include "graphics/jmGraphics.h"
#include "lookandfeel/jmLookAndFeels.h"
#include "platform/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace editors {

using lookandfeel::TjmButtonState;
using platform::TColor;
using platform::TRect;

enum TjmButtonInternalState : std::uint8_t { bisDown, bisHot, bisPressed };
using TjmButtonInternalStates = std::uint8_t;

class TjmCustomButton;

enum TjmButtonAssignedColor : std::uint8_t {
  jmbcDefault, jmbcDefaultText, jmbcDisabled, jmbcDisabledText, jmbcHot, jmbcHotText, jmbcNormal, jmbcNormalText,
  jmbcPressed, jmbcPressedText
};
using TjmButtonAssignedColors = std::uint16_t;

// The face and caption colours chosen for the button's drawing states. Unassigned colours read
// clDefault, which leaves the choice to the painter.
class TjmButtonColors {
 public:
  explicit TjmButtonColors(std::function<void()> onChanged) : FOnChanged(std::move(onChanged)) {
    FColors.fill(platform::clDefault);
  }

  TColor Color(TjmButtonAssignedColor index) const { return FColors[index]; }
  // clDefault and clNone unassign the colour, any other value assigns it.
  void SetColor(TjmButtonAssignedColor index, TColor value);
  TjmButtonAssignedColors AssignedColors() const { return FAssignedColors; }
  bool IsAssigned(TjmButtonAssignedColor index) const { return (FAssignedColors >> index) & 1u; }

  // The state's colour when assigned; else the Normal one, and for the Normal state the Default one.
  TColor GetColorByState(TjmButtonState state) const;
  TColor GetTextColorByState(TjmButtonState state) const;

 private:
  TColor ByState(TjmButtonState state, bool text) const;

  std::array<TColor, 10> FColors;
  TjmButtonAssignedColors FAssignedColors = 0;
  std::function<void()> FOnChanged;
};

// What the look-and-feel's painter is asked for on the button's behalf.
class TjmButtonPainter {
 public:
  explicit TjmButtonPainter(TjmCustomButton& button) : FButton(button) {}
  lookandfeel::TjmCustomLookAndFeelPainter* GetLookAndFeelPainter() const;
  lookandfeel::TjmLookAndFeelStyle GetLookAndFeelStyle() const;
  TColor GetTextColor(TjmButtonState state, TColor fontColor) const;
  int GetPressedTextShift() const;

 private:
  TjmCustomButton& FButton;
};

// The state, rectangles, colours and font of one drawing.
class TjmButtonViewInfo {
 public:
  explicit TjmButtonViewInfo(TjmCustomButton& button);

  TRect Bounds{};
  TRect ButtonRect{};
  TRect CaptionRect{};
  TColor Color = platform::clDefault;  // face colour; clDefault leaves it to the painter
  bool Default = false;
  bool Focused = false;
  TjmButtonState State = lookandfeel::jmbsNormal;
  platform::TFont& Font() { return *FFont; }
  TjmButtonPainter& Painter() { return FPainter; }

  void Calculate(const TRect& bounds);
  void Draw(graphics::TjmCanvas& canvas);
  // The parent's background under a themed button whose corners let it show.
  void DrawParentBackground(graphics::TjmCanvas& canvas);
  void DrawBackground(graphics::TjmCanvas& canvas);
  TRect GetContentRect(TjmButtonState state) const;

 private:
  void CalculateStandardLayout();
  void DrawCaption(graphics::TjmCanvas& canvas);

  TjmCustomButton& FButton;
  TjmButtonPainter FPainter;
  std::unique_ptr<platform::TFont> FFont;
};

class TjmCustomButton : public platform::TCustomButton,
                        public graphics::IkwScaleFactor,
                        public lookandfeel::IjmLookAndFeelContainer {
 public:
  explicit TjmCustomButton(platform::TComponent* owner);
  ~TjmCustomButton() override;

  lookandfeel::TjmLookAndFeel& LookAndFeel() { return *FLookAndFeel; }
  TjmButtonColors& Colors() { return *FColors; }
  lookandfeel::TjmLookAndFeel* LookAndFeelOf() override { return FLookAndFeel.get(); }
  graphics::TkwScaleFactor* GetScaleFactor() override { return FScaleFactor.get(); }
  TjmButtonInternalStates InternalStates() const { return FInternalStates; }
  bool HasInternalState(TjmButtonInternalState state) const { return (FInternalStates >> state) & 1u; }
  bool ShowFocusRect() const { return FShowFocusRect; }
  void SetShowFocusRect(bool value);
  // While the left button is held on the button it clicks 400 ms after the press, then every
  // 100 ms as long as the pointer is over it.
  bool RepeatClick() const { return FRepeatClick; }
  void SetRepeatClick(bool value);
  TjmButtonViewInfo& ViewInfo() { return *FViewInfo; }
  // The state of the last drawing.
  TjmButtonState DrawnState() const { return FViewInfo->State; }

  // Caption width plus three "R", and 14/8 of the text height, in the button's font.
  platform::TSize GetOptimalSize();
  void ChangeScale(int m, int d, bool isDpiChange) override;

 protected:
  platform::TAccessibleObject* CreateAccessibleObject() override;
  void CreateParams(platform::TCreateParams& params) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void MouseDown(platform::TMouseButton button, platform::TPoint p, bool doubleClick) override;
  void MouseUp(platform::TMouseButton button, platform::TPoint p) override;

 private:
  friend class TjmButtonViewInfo;
  void SetInternalState(TjmButtonInternalState state, bool on);
  TjmButtonState CalculateState(UINT itemState) const;
  void DrawItem(const DRAWITEMSTRUCT& item);
  void SetIsFocused(bool value);
  void StartRepeatTimer(UINT interval);
  void StopRepeatTimer();
  void RepeatTimerTick();

  std::unique_ptr<lookandfeel::TjmLookAndFeel> FLookAndFeel;
  std::unique_ptr<graphics::TkwScaleFactor> FScaleFactor;
  std::unique_ptr<TjmButtonColors> FColors;
  std::unique_ptr<TjmButtonViewInfo> FViewInfo;
  TjmButtonInternalStates FInternalStates = 0;
  bool FShowFocusRect = true;
  // The dialog manager marked the button as the dialog's active default.
  bool FIsFocused = false;
  bool FRepeatClick = false;
  bool FIsPaintDefault = false;
  bool FIsPaintPressed = false;
};

class TjmButton : public TjmCustomButton {
 public:
  using TjmCustomButton::TjmCustomButton;
};

}  // namespace editors
