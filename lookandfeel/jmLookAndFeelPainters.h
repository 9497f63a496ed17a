// Painters: one object per style that draws the library's control elements (buttons, borders,
// separators, container borders, progress-bar text) on a canvas. Painters are stateless: canvas,
// rectangle, state and scale factor in, pixels out; one instance of each serves the process.
#pragma once

#include "kwThemeManager.h"

#include "graphics/jmGraphics.h"

namespace lookandfeel {

using graphics::TjmBorders;
using graphics::TjmCanvas;
using graphics::jmAllBorders;
using platform::String;
using platform::clDefault;
using platform::clNone;

constexpr TColor clGrayText = 0xFF000011;
constexpr TColor clHighlightText = 0xFF00000E;

enum TjmLookAndFeelStyle : std::uint8_t { lfsFlat, lfsStandard, lfsUltraFlat, lfsNative, lfsOffice11, lfsSkin };

enum TjmButtonState { jmbsDefault, jmbsNormal, jmbsHot, jmbsPressed, jmbsDisabled };
enum TjmButtonPart { jmbpButton, jmbpDropDownLeftPart, jmbpDropDownRightPart };
enum TjmContainerBorderStyle { cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11 };
enum TjmContainerBorderState { cbsNormal, cbsFocused, cbsHovered, cbsFocusedAndHovered, cbsDisabled };
enum TjmProgressBarPart { pbpBackground, pbpProgressChunk, pbpOverloadBar, pbpPeakBar };
enum TjmEditStateColorKind { esckNormal, esckDisabled, esckInactive, esckReadOnly };
// The kind of control asking.
enum class TkwPaintPartID { Unknown, BlobEdit, Button, Calc, Chart, CheckBox, Edit, Label, Layout, ProgressBar };

// Scaled n: MulDiv(n, N, D) with a factor that is assigned, else n.
int ScaledValue(int value, const TkwScaleFactor* factor);

// The base: defaults for every operation, mostly system colours; the two-line separator.
class TjmCustomLookAndFeelPainter {
 public:
  virtual ~TjmCustomLookAndFeelPainter() = default;

  // Identity and settings
  virtual String LookAndFeelName() const { return L""; }
  // The key under which the painters manager files this painter; registering a second painter with
  // the same style replaces the first in that slot.
  virtual TjmLookAndFeelStyle LookAndFeelStyle() const { return lfsStandard; }
  // The base keeps no settings, so this does nothing. The root's Reset calls it on the active
  // painter, and ResetState calls it on every registered painter.
  virtual void ResetLookAndFeelSettings() {}
  virtual bool GetPainterData() const { return false; }
  virtual bool Loaded() const { return true; }
  virtual bool IsInternalPainter() const { return false; }
  // True makes a control repaint on resize. The Native painter returns true only while visual
  // styles are available, and the Office 11 painter always does.
  virtual bool NeedRedrawOnResize() const { return false; }

  // Default colours
  virtual TColor DefaultControlColor() const;
  virtual TColor DefaultControlTextColor() const;
  virtual TColor DefaultContentColor() const;
  virtual TColor DefaultContentTextColor() const;
  virtual TColor DefaultGroupColor() const;
  virtual TColor DefaultSeparatorColor() const;
  TColor DefaultEditorBackgroundColor(bool disabled) const;
  TColor DefaultEditorTextColor(bool disabled) const;
  // clDefault: no painter colour, the caller keeps its own.
  virtual TColor DefaultEditorBackgroundColorEx(TjmEditStateColorKind kind) const { return clDefault; }
  // Returning clDefault for every kind leaves each editor's own text colour in force.
  virtual TColor DefaultEditorTextColorEx(TjmEditStateColorKind kind) const { return clDefault; }
  // Falls back to the editor colour of the same kind. A painter that overrides only
  // DefaultEditorTextColorEx therefore also recolours labels.
  virtual TColor DefaultLabelTextColorEx(TjmEditStateColorKind kind) const { return DefaultEditorTextColorEx(kind); }
  // A fixed colour rather than a system colour, so it does not follow a system colour change
  // unless a painter overrides it.
  virtual TColor DefaultHyperlinkTextColor() const { return 0x00FF0000; }

  // Buttons
  virtual void DrawScaledButton(TjmCanvas& canvas, const TRect& r, TjmButtonState state, bool focused,
                                const TkwScaleFactor* factor, bool drawBorder = true, bool isToolButton = false,
                                TjmButtonPart part = jmbpButton, TColor color = clDefault) const;
  // Non-virtual, so painters change button drawing only through the full virtual overload.
  // TjmWinXPLookAndFeelPainter re-exposes these overloads with a using-declaration, because
  // overriding one overload hides the others of that name.
  void DrawScaledButton(TjmCanvas& canvas, const TRect& r, TjmButtonState state, const TkwScaleFactor* factor,
                        bool drawBorder = true, TColor color = clDefault) const;
  // The button and its caption, centred both ways (word-wrapped or on one line).
  void DrawScaledButton(TjmCanvas& canvas, const TRect& r, const String& caption, TjmButtonState state,
                        const TkwScaleFactor* factor, bool drawBorder = true, TColor color = clDefault,
                        TColor textColor = clDefault, bool wordWrap = false, bool isToolButton = false) const;
  // Draws nothing in the base. Standard, Flat and UltraFlat supply the actual bevels or frames.
  virtual void DrawButtonBorder(TjmCanvas& canvas, const TRect& r, TjmButtonState state) const {}
  // Two pixels in every state here. The Standard, Flat and UltraFlat painters add one pixel for
  // jmbsDefault, giving it an extra ring.
  virtual int ButtonBorderSize(TjmButtonState state) const { return 2; }
  virtual TColor ButtonColor(TjmButtonState state) const;
  virtual TColor ButtonSymbolColor(TjmButtonState state, TColor defaultColor = clDefault,
                                   TjmButtonPart part = jmbpButton) const;
  // The base returns the caller's colour unchanged for every state and part.
  virtual TColor ButtonDescriptionTextColor(TjmButtonState state, TColor defaultColor,
                                            TjmButtonPart part = jmbpButton) const {
    return defaultColor;
  }
  virtual TRect ScaledButtonFocusRect(TjmCanvas& canvas, const TRect& r, const TkwScaleFactor* factor) const;
  // Scaled through ScaledValue. With a factor of 3/2, Native and UltraFlat's offset of 2 becomes
  // MulDiv(2, 3, 2) = 3, and a null factor leaves it at 2.
  virtual int ScaledButtonTextOffset(const TkwScaleFactor* factor) const { return ScaledValue(1, factor); }
  // The shift applied to a caption. Native and UltraFlat return 0 from this.
  virtual int ScaledButtonTextShift(const TkwScaleFactor* factor) const { return ScaledValue(1, factor); }
  // True in the Native and UltraFlat painters, and through inheritance in Office 11.
  virtual bool IsButtonHotTrack() const { return false; }
  virtual bool SupportsNativeFocusRect(TkwPaintPartID part) const { return true; }

  // Editors and containers
  virtual int GetContainerBorderWidth(TjmContainerBorderStyle style) const;
  virtual void DrawContainerBorder(TjmCanvas& canvas, const TRect& r, TjmContainerBorderStyle style, int width,
                                   TColor color, TjmBorders borders) const;
  // The base ignores `state` and paints no background; it only draws the border with the same
  // arguments.
  virtual void DrawContainerBorderedBackground(TjmCanvas& canvas, const TRect& r, TjmContainerBorderStyle style,
                                               int width, TColor color, TjmBorders borders,
                                               TjmContainerBorderState state) const {
    DrawContainerBorder(canvas, r, style, width, color, borders);
  }
  // The base ignores `highlight` and returns the same system colour either way.
  virtual TColor GetContainerBorderColor(bool highlight) const { return platform::clBtnText; }
  virtual bool SupportsEditorBorders() const { return true; }
  virtual bool SupportsEditorShadow() const { return true; }
  virtual bool SupportsTransparentBorder() const { return true; }
  virtual bool SupportsRoundedContainerBorders(TkwPaintPartID control, bool inPlace) const { return false; }
  // The base fills `r` with `color` and ignores inPlace, readOnly, state and factor.
  virtual void DrawScaledEditorBackground(TjmCanvas& canvas, const TRect& r, bool inPlace, bool readOnly,
                                          TColor color, TjmContainerBorderState state,
                                          const TkwScaleFactor* factor) const {
    canvas.FillRect(r, color);
  }
  virtual bool ApplyEditorAdvancedMode() const { return false; }

  // Progress bars
  void DrawProgressBarText(TjmCanvas& canvas, const String& text, const TRect& bounds, const TRect& progressRect,
                           const TRect& overloadRect, const TRect& peakRect, TColor textColor, bool vertical) const;
  virtual TColor ProgressBarTextColor(TjmProgressBarPart part) const;
  virtual void DrawProgressBarPart(TjmCanvas& canvas, const TRect& bounds, const TRect& barBounds, bool vertical,
                                   const TkwScaleFactor* factor, TjmProgressBarPart part) const;
  // Zero on every side in the base, so the bar gets no border allowance.
  virtual TRect ProgressBarBorderSize(bool vertical) const { return {0, 0, 0, 0}; }

  // Separators and borders
  virtual int SeparatorSize() const { return BorderSize(); }
  // The base draws the two-line separator; UltraFlat, Native and Office 11 replace it.
  virtual void DrawSeparator(TjmCanvas& canvas, const TRect& r, bool isVertical) const;
  // Zero here, and SeparatorSize defaults to BorderSize. A painter that overrides only BorderSize,
  // as Standard does with 2, thus gets a separator of that same size.
  virtual int BorderSize() const { return 0; }
  // Draws nothing in the base, matching its zero border size.
  virtual void DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const {}

  // The layout control and group boxes
  virtual TColor LayoutControlEmptyAreaColor() const { return platform::clBtnFace; }
  // Fills the whole rectangle with the empty-area colour; Office 11 overrides the drawing.
  virtual void DrawLayoutControlBackground(TjmCanvas& canvas, const TRect& r) const {
    canvas.FillRect(r, LayoutControlEmptyAreaColor());
  }
  virtual TColor GroupBoxTextColor(bool enabled) const;

  // The separator of size `size` centred in r across its direction.
  static TRect SeparatorRect(const TRect& r, bool isVertical, int size);

 protected:
  // Protected hook for the caption text; the Native painter overrides it.
  virtual void DrawButtonCaption(TjmCanvas& canvas, const TRect& r, const String& caption, TjmButtonState state,
                                 const TkwScaleFactor* factor, TColor textColor, bool wordWrap,
                                 bool isToolButton) const;
  // One line in `dark` and the same line moved by (1, 1) in `light`.
  static void DrawSeparatorLines(TjmCanvas& canvas, const TRect& r, TColor dark, TColor light);
};

// The classic 3D look built from two-pixel bevels.
class TjmStandardLookAndFeelPainter : public TjmCustomLookAndFeelPainter {
 public:
  // Painters are found by this name case-insensitively and kept sorted by it. Register refuses a
  // second painter whose name matches, ignoring case.
  String LookAndFeelName() const override { return L"Standard"; }
  TjmLookAndFeelStyle LookAndFeelStyle() const override { return lfsStandard; }
  void DrawButtonBorder(TjmCanvas& canvas, const TRect& r, TjmButtonState state) const override;
  // One pixel more for the default button than for other states.
  int ButtonBorderSize(TjmButtonState state) const override { return state == jmbsDefault ? 3 : 2; }
  // Also fixes this painter's separator size at 2, because SeparatorSize is not overridden.
  int BorderSize() const override { return 2; }
  void DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const override;
};

// Draws through the visual styles, falling back to the Standard drawing when the theme cannot.
class TjmWinXPLookAndFeelPainter : public TjmStandardLookAndFeelPainter {
 public:
  // Registered under lfsNative. Look-and-feels pick it only when NativeStyle is set and visual
  // styles are available.
  String LookAndFeelName() const override { return L"Native"; }
  TjmLookAndFeelStyle LookAndFeelStyle() const override { return lfsNative; }
  // Follows visual-style availability, so this can change while the process runs.
  bool NeedRedrawOnResize() const override { return AreVisualStylesAvailable(); }
  void DrawScaledButton(TjmCanvas& canvas, const TRect& r, TjmButtonState state, bool focused,
                        const TkwScaleFactor* factor, bool drawBorder = true, bool isToolButton = false,
                        TjmButtonPart part = jmbpButton, TColor color = clDefault) const override;
  using TjmCustomLookAndFeelPainter::DrawScaledButton;
  int ButtonBorderSize(TjmButtonState state) const override;
  TColor ButtonColor(TjmButtonState state) const override;
  TColor ButtonSymbolColor(TjmButtonState state, TColor defaultColor = clDefault,
                           TjmButtonPart part = jmbpButton) const override;
  TRect ScaledButtonFocusRect(TjmCanvas& canvas, const TRect& r, const TkwScaleFactor* factor) const override;
  int ScaledButtonTextOffset(const TkwScaleFactor* factor) const override { return ScaledValue(2, factor); }
  // Zero: a caption is not shifted at all in this look.
  int ScaledButtonTextShift(const TkwScaleFactor* factor) const override { return 0; }
  bool IsButtonHotTrack() const override { return true; }
  int BorderSize() const override;
  void DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const override;
  // A fixed six, independent of the BorderSize this class computes.
  int SeparatorSize() const override { return 6; }
  void DrawSeparator(TjmCanvas& canvas, const TRect& r, bool isVertical) const override;
  TColor ProgressBarTextColor(TjmProgressBarPart part) const override;
  TColor GroupBoxTextColor(bool enabled) const override;

  // The platform's push-button state for a button state.
  static int ThemeButtonState(TjmButtonState state);

 protected:
  void DrawButtonCaption(TjmCanvas& canvas, const TRect& r, const String& caption, TjmButtonState state,
                         const TkwScaleFactor* factor, TColor textColor, bool wordWrap,
                         bool isToolButton) const override;
};

// One-pixel bevels.
class TjmFlatLookAndFeelPainter : public TjmCustomLookAndFeelPainter {
 public:
  String LookAndFeelName() const override { return L"Flat"; }
  TjmLookAndFeelStyle LookAndFeelStyle() const override { return lfsFlat; }
  void DrawButtonBorder(TjmCanvas& canvas, const TRect& r, TjmButtonState state) const override;
  // One-pixel frames, with a second pixel for the default button.
  int ButtonBorderSize(TjmButtonState state) const override { return state == jmbsDefault ? 2 : 1; }
  int BorderSize() const override { return 1; }
  void DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const override;
  // Set explicitly to 2. Inheriting from BorderSize would give 1.
  int SeparatorSize() const override { return 2; }
};

// One-pixel single-colour frames, highlight colours for hot and pressed elements.
class TjmUltraFlatLookAndFeelPainter : public TjmCustomLookAndFeelPainter {
 public:
  String LookAndFeelName() const override { return L"UltraFlat"; }
  TjmLookAndFeelStyle LookAndFeelStyle() const override { return lfsUltraFlat; }
  void DrawButtonBorder(TjmCanvas& canvas, const TRect& r, TjmButtonState state) const override;
  // Same border sizes as Flat, but drawn as single-colour frames.
  int ButtonBorderSize(TjmButtonState state) const override { return state == jmbsDefault ? 2 : 1; }
  TColor ButtonColor(TjmButtonState state) const override;
  TColor ButtonSymbolColor(TjmButtonState state, TColor defaultColor = clDefault,
                           TjmButtonPart part = jmbpButton) const override;
  TRect ScaledButtonFocusRect(TjmCanvas& canvas, const TRect& r, const TkwScaleFactor* factor) const override;
  // Same text offset and zero shift as the Native painter.
  int ScaledButtonTextOffset(const TkwScaleFactor* factor) const override { return ScaledValue(2, factor); }
  int ScaledButtonTextShift(const TkwScaleFactor* factor) const override { return 0; }
  bool IsButtonHotTrack() const override { return true; }
  int BorderSize() const override { return 1; }
  void DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const override;
  // A single line, so the base's two-line separator does not fit and DrawSeparator is replaced.
  int SeparatorSize() const override { return 1; }
  void DrawSeparator(TjmCanvas& canvas, const TRect& r, bool isVertical) const override;

 protected:
  // The frame colour of a state other than jmbsDefault.
  virtual TColor ButtonFrameColor(TjmButtonState state) const;
};

// The Office 11 colour set, rebuilt when the system colours or the theme change.
struct TjmOffice11Colors {
  int Scheme;  // 0: mixed from the system colours; 1..3: a row of the fixed table
  TColor ButtonColor, HotColor, PressedColor, HighlightBorder, BorderColor, TextColor, DisabledTextColor,
      SeparatorDark, SeparatorLight, ControlColor, GroupColor, BackgroundLight, BackgroundDark;
};
// A single shared set returned by reference. Office 11 painter methods read it on every call, so
// they always see the latest rebuild; a caller should not keep field values across a reset.
const TjmOffice11Colors& Office11Colors();
// Drops the current set so that it is built again.
void ResetOffice11Colors();
// Module shut-down: drops the set and stops listening for changes.
void FinalizeOffice11Colors();

// Ultra-flat geometry with the Office 11 colour set.
class TjmOffice11LookAndFeelPainter : public TjmUltraFlatLookAndFeelPainter {
 public:
  String LookAndFeelName() const override { return L"Office11"; }
  TjmLookAndFeelStyle LookAndFeelStyle() const override { return lfsOffice11; }
  // Always true, unlike Native, whose answer depends on visual styles.
  bool NeedRedrawOnResize() const override { return true; }
  // The default control, text and group colours come from the shared set rather than from the
  // system colours the base uses.
  TColor DefaultControlColor() const override { return Office11Colors().ControlColor; }
  TColor DefaultControlTextColor() const override { return Office11Colors().TextColor; }
  TColor DefaultGroupColor() const override { return Office11Colors().GroupColor; }
  TColor ButtonColor(TjmButtonState state) const override;
  TColor ButtonSymbolColor(TjmButtonState state, TColor defaultColor = clDefault,
                           TjmButtonPart part = jmbpButton) const override;
  void DrawBorder(TjmCanvas& canvas, const TRect& r, int width) const override;
  // Two pixels, wider than the single line of the UltraFlat parent.
  int SeparatorSize() const override { return 2; }
  void DrawSeparator(TjmCanvas& canvas, const TRect& r, bool isVertical) const override;
  void DrawLayoutControlBackground(TjmCanvas& canvas, const TRect& r) const override;

 protected:
  // Replaces UltraFlat's frame colours with the Office 11 set while keeping its one-pixel
  // geometry.
  TColor ButtonFrameColor(TjmButtonState state) const override;
};

// A system-colour mix: MulDiv(face, b, 100) + MulDiv(highlight, h, 100) + MulDiv(window, w, 100)
// per channel, clamped; clHighlight itself on a black or white face.
TColor GetLightColor(int btnFacePercent, int highlightPercent, int windowPercent);

}  // namespace lookandfeel
