// Where DPI values come from: the system DPI and its changes, the monitors' DPI, the process's
// DPI awareness, the shared system and desktop scale factors, scaled system metrics and the font
// routines. Optional system entry points are resolved at module start-up.
#pragma once

#include "jmGeometry.h"
#include "platform/Graphics.h"

namespace graphics {

constexpr int kwPointsPerInch = 72;
constexpr int kwMinSourceDPI = 30;
constexpr int kwMaxSourceDPI = 480;

// A factor that takes its value from the system; Update re-reads it.
class TkwSystemBasedScaleFactor : public TkwScaleFactor {
 public:
  virtual void Update() = 0;
};

// System DPI / 96.
class TkwSystemScaleFactor : public TkwSystemBasedScaleFactor {
 public:
  TkwSystemScaleFactor() { Update(); }
  void Update() override;
};

// Desktop DPI / 96: for a DPI-aware process the applied desktop DPI from the registry when
// present, otherwise the system DPI.
class TkwDesktopScaleFactor : public TkwSystemBasedScaleFactor {
 public:
  TkwDesktopScaleFactor() { Update(); }
  void Update() override;
};

// Follows the system DPI through WM_DPICHANGED sent to a hidden window of its own.
class TkwSystemDPIController {
 public:
  using TNotifyEvent = platform::TMethod<void(TkwSystemDPIController* sender, int oldDPI, int newDPI)>;

  TkwSystemDPIController();
  virtual ~TkwSystemDPIController();
  TkwSystemDPIController(const TkwSystemDPIController&) = delete;
  TkwSystemDPIController& operator=(const TkwSystemDPIController&) = delete;

  void ListenerAdd(TNotifyEvent handler);
  void ListenerRemove(TNotifyEvent handler);
  int SystemDPI() const { return FSystemDPI; }
  HWND Handle() const { return FHandle; }

 protected:
  virtual void NotifyListeners(int oldDPI, int newDPI);
  virtual void SetSystemDPI(int value);
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  HWND FHandle = nullptr;
  int FSystemDPI;
  std::unique_ptr<std::vector<TNotifyEvent>> FListeners;
};

// Module start-up and shut-down (part of the graphics module's ordered list).
void InitializeDPIAwareUtils();
void FinalizeDPIAwareUtils();

int SystemDPI();
TkwSystemDPIController* SystemDPIController();
int GetMonitorDPI(HMONITOR monitor);
int GetDPIAtPoint(TPoint point);
int GetWindowDPI(HWND window);
// The DPI at the centre of the window's client area (Windows 8 and later), else the system DPI.
int GetControlDPI(HWND window);
// 0 unaware, 1 system aware, 2 per monitor, 3 per monitor v2, 4 unaware with GDI scaling.
int GetDPIAwareness();
bool IsPerMonitorV2Aware();
bool IsGdiScaledAware();

TkwScaleFactor* DefaultScaleFactor();
TkwScaleFactor* SystemScaleFactor();
TkwScaleFactor* DesktopScaleFactor();

// The object's factor when it owns one, otherwise the system scale factor.
template <class T>
TkwScaleFactor* GetObjectScaleFactor(T* object) {
  if (auto* owner = dynamic_cast<IkwScaleFactor*>(object)) return owner->GetScaleFactor();
  return SystemScaleFactor();
}

// Walks from the control through its parents (anything with a Parent() member) to the first
// that owns a factor; false when none does.
template <class TControl>
bool FindControlScaleFactor(TControl* control, TkwScaleFactor*& factor) {
  for (TControl* c = control; c != nullptr; c = c->Parent()) {
    if (auto* owner = dynamic_cast<IkwScaleFactor*>(c)) {
      factor = owner->GetScaleFactor();
      return true;
    }
  }
  return false;
}

// Without a factor the plain metric; the sizing frame (32, 33) includes the padded border (92).
int GetScaledSystemMetrics(int index, const TkwScaleFactor* factor);

int FontSizeToHeight(int size, int dpi);
// A new font (the caller owns it) whose height is its size at 96 DPI.
platform::TFont* CreateDefaultFont();
void ScaleFontFrom(platform::TFont& target, const platform::TFont& source, const TkwScaleFactor& targetFactor,
                   const TkwScaleFactor& sourceFactor);
void ScaleFontBy(platform::TFont& target, const platform::TFont& source, int numerator, int denominator);
int CheckSourceDPI(int dpi);

}  // namespace graphics
