// The base classes of the library's self-painting windowed controls: TjmCustomControl owns the
// scale factor and runs the scaling protocol; TjmControl adds the owned look-and-feel, the
// control canvas, the double-buffered paint pipeline with the border drawn by the look-and-feel
// painter, mouse enter and leave counting, font-change listeners, focus on click and the
// invalidation helpers.
#pragma once

#include "graphics/jmGeometry.h"
#include "graphics/jmGraphics.h"
#include "lookandfeel/jmLookAndFeels.h"
#include "platform/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace controls {

using graphics::TjmCanvas;
using graphics::TkwScaleFactor;
using lookandfeel::TjmCustomLookAndFeelPainter;
using lookandfeel::TjmLookAndFeel;
using lookandfeel::TjmLookAndFeelValues;
using lookandfeel::TkwRenderMode;
using platform::TColor;
using platform::TPoint;
using platform::TRect;

// Private messages that open and close a scale-change bracket from the message queue.
enum : UINT {
  DXM_BEGINSCALECHANGE = WM_APP + 0x3A0,
  DXM_ENDSCALECHANGE,
};

class TjmCustomControl : public platform::TCustomControl, public graphics::IkwScaleFactor {
 public:
  explicit TjmCustomControl(platform::TComponent* owner);
  ~TjmCustomControl() override;

  TkwScaleFactor* GetScaleFactor() override { return FScaleFactor.get(); }
  TkwScaleFactor& ScaleFactor() { return *FScaleFactor; }
  bool IsScaleChanging() const { return FScaleChangeCounter > 0; }

  void SetParent(platform::TWinControl* parent) override;
  void ChangeScale(int m, int d, bool isDpiChange) override;

 protected:
  // Called when the outermost scale-change bracket opens and when it closes.
  virtual void ScaleFactorChanging() {}
  virtual void ScaleFactorChanged() {}
  void BeginScaleChange();
  void EndScaleChange();
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateScaleFactorOnParentChange();

  std::unique_ptr<TkwScaleFactor> FScaleFactor;
  std::int16_t FScaleChangeCounter = 0;
};

// Told by a control whenever its font changes.
class IjmFontListener {
 public:
  virtual void FontChanged(platform::TControl* sender, platform::TFont& font) = 0;

 protected:
  ~IjmFontListener() = default;
};

// An owner that keeps a snapshot of itself while it is being updated: its controls copy their part
// of the snapshot instead of painting.
class IjmLockedStatePaint {
 public:
  // The snapshot while the owner is locked, else none.
  virtual platform::TBitmap* GetLockedStateImage() = 0;
  // The window the snapshot shows.
  virtual platform::TWinControl* GetLockedStateTopmostControl() = 0;

 protected:
  ~IjmLockedStatePaint() = default;
};

// The canvas of a control: a TjmCanvas over the platform control canvas.
class TjmControlCanvas : public TjmCanvas {
 public:
  explicit TjmControlCanvas(platform::TCanvas* canvas) : TjmCanvas(canvas) {}
};

enum TjmControlBorderStyle : std::uint8_t { jmcbsNone, jmcbsDefault };
enum TjmControlActivateType : std::uint8_t { atNone, atByMouse };

class TjmControl : public TjmCustomControl {
 public:
  using TNotifyEvent = std::function<void(TjmControl* sender)>;

  explicit TjmControl(platform::TComponent* owner);
  ~TjmControl() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TjmLookAndFeel& LookAndFeel() { return *FLookAndFeel; }
  // Copies the values: the control never shares its look-and-feel object.
  void SetLookAndFeel(const TjmLookAndFeel& value) { FLookAndFeel->Assign(value); }
  TjmControlBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TjmControlBorderStyle value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  bool FocusOnClick() const { return FFocusOnClick; }
  void SetFocusOnClick(bool value) { FFocusOnClick = value; }
  // Drawing bounds used instead of the client rectangle when not empty.
  void SetDrawingBounds(const TRect& value) { FBounds = value; }

  TjmCanvas& ActualCanvas() { return *FActualCanvas; }
  TkwRenderMode ActualRenderMode() const { return FActualRenderMode; }
  TjmControlActivateType ActivateType() const { return FActivateType; }
  TPoint MouseDownPos() const { return FMouseDownPos; }
  bool MouseButtonPressed() const { return FMouseButtonPressed; }
  bool MouseDoubleClick() const { return FMouseDoubleClick; }
  int MouseEnterCounter() const { return FMouseEnterCounter; }
  bool IsDoubleBuffered() const;

  void InvalidateRect(const TRect& r, bool eraseBackground);
  void InvalidateRgn(HRGN region, bool eraseBackground);
  void InvalidateWithChildren();
  void UpdateWithChildren();
  bool CanFocusEx();

  // Nobody is added twice; removing one that is not there does nothing.
  void AddFontListener(IjmFontListener* listener);
  void RemoveFontListener(IjmFontListener* listener);

  TNotifyEvent OnFocusChanged;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  void CreateParams(platform::TCreateParams& params) override;
  void CreateWnd() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  void PaintWindow(HDC dc) override;
  void Resize() override { BoundsChanged(); }
  void MouseDown(platform::TMouseButton button, TPoint p, bool doubleClick) override;
  void MouseUp(platform::TMouseButton button, TPoint p) override;
  void ScaleFactorChanged() override;

  virtual TRect GetBounds() const;
  virtual TRect GetClientBounds() const;
  virtual int GetBorderSize() const;
  TjmCustomLookAndFeelPainter* GetLookAndFeelPainter() const { return FLookAndFeel->Painter(); }

  virtual void DoPaint();
  virtual void EraseBackground(HDC dc);
  virtual bool HasBackground() const { return false; }
  virtual bool IsTransparent() const;

  virtual void LookAndFeelChanged(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues);
  virtual void FontChanged();
  virtual void BoundsChanged();
  virtual void BorderStyleChanged() { BoundsChanged(); }
  virtual void TransparentChanged();
  virtual void EnabledChanged() { Invalidate(); }
  virtual void ColorChanged() {}
  virtual void TextChanged() {}
  virtual void VisibleChanged() {}
  virtual void FocusChanged();
  // True for classes that repaint on every change of their bounds.
  virtual bool NeedRedrawOnResize() const { return false; }

  virtual void MouseEnter(platform::TControl* control);
  virtual void MouseLeave(platform::TControl* control);
  // The press and release after the base's focus handling.
  virtual void DoMouseDown(platform::TMouseButton button, TPoint p, bool doubleClick) {}
  virtual void DoMouseUp(platform::TMouseButton button, TPoint p) {}
  // Whether a press goes on when the click could not focus the control.
  virtual bool AllowMouseDownWithoutFocus() const { return false; }

  virtual bool NeedsFocus() const { return true; }
  virtual bool CanFocusOnClick();

  bool IsCreatingWindow() const { return FCreatingWindow; }

 private:
  void LookAndFeelChangeHandler(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues);
  void CreateActualCanvas();
  void WMPaint(HDC dc);
  void PaintDoubleBuffered();
  LRESULT WMEraseBkgnd(HDC dc, LPARAM ownDC);
  void PaintJustTurnedOpaque();

  TjmCanvas* FActualCanvas = nullptr;
  TkwRenderMode FActualRenderMode = lookandfeel::rmGDI;
  TjmControlActivateType FActivateType = atNone;
  TjmControlBorderStyle FBorderStyle = jmcbsDefault;
  std::unique_ptr<TjmControlCanvas> FCanvas;
  bool FCreatingWindow = false;
  bool FFocusOnClick = true;
  std::vector<IjmFontListener*> FFontListenerList;
  std::unique_ptr<TjmLookAndFeel> FLookAndFeel;
  bool FJustTurnedOpaque = false;
  bool FTransparent = false;
  bool FMouseDoubleClick = false;
  bool FMouseButtonPressed = false;
  TPoint FMouseDownPos{0, 0};
  int FMouseEnterCounter = 0;
  TRect FBounds{0, 0, 0, 0};
};

// Operations on controls that do not belong to one class.
struct TjmControlHelper {
  // When the control's owner is locked: copies the part of its snapshot under the control.
  static bool DrawLockedState(platform::TWinControl* control, TjmCanvas& canvas);
};

}  // namespace controls
