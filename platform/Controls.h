// The component model and windowed controls: components with an owner that frees them, free
// notifications and the loading state; controls over real child windows with parent, bounds,
// font, colour, enabled, visible, focus and the control notifications.
#pragma once

#include "Graphics.h"
#include "SmallBlockPool.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class TComponent;

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned { csLoading = 1, csDestroying = 2, csDesigning = 4 };

// Components are created through Create<T>() and freed through Free(): AfterConstruction runs once
// the object is complete and BeforeDestruction while it still is.
class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  virtual void AfterConstruction() {}
  virtual void BeforeDestruction();

  // Forms make and free their components by the thousand: they live in the small-block pool.
  static void* operator new(std::size_t size) { return AllocateSmallBlock(size); }
  static void operator delete(void* component, std::size_t size) noexcept { FreeSmallBlock(component, size); }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_[static_cast<std::size_t>(index)]; }
  unsigned ComponentState() const { return state_; }

  // `component` is told through Notification(this, opRemove) when this component is freed (and
  // the other way round: the link is dropped by whichever goes first).
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Reading from a form resource: Loading marks the component, Loaded ends the state.
  void Loading() { state_ |= csLoading; }
  virtual void Loaded() { state_ &= ~csLoading; }

 protected:
  // Owned components arriving and leaving, and components this one asked to be told about.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void DropFreeNotification(TComponent* component);

  TComponent* owner_;
  TSmallBlockVector<TComponent*> components_;
  TSmallBlockVector<TComponent*> freeNotifies_;
  unsigned state_ = 0;
};

template <class T, class... Args>
T* Create(Args&&... args) {
  T* component = new T(std::forward<Args>(args)...);
  component->AfterConstruction();
  return component;
}

// Frees a component: BeforeDestruction, then the destructor (which frees what it owns).
void Free(TComponent* component);

// Notifications between controls: private messages of the control windows, also performed
// directly on controls that have no window yet.
enum : UINT {
  CM_BASE = 0xB000,
  CM_FOCUSCHANGED = CM_BASE + 7,
  CM_PARENTFONTCHANGED,
  CM_PARENTCOLORCHANGED,
  CM_VISIBLECHANGED = CM_BASE + 11,
  CM_ENABLEDCHANGED,
  CM_COLORCHANGED,
  CM_FONTCHANGED,
  CM_TEXTCHANGED = CM_BASE + 18,
  // lParam: the control the mouse entered or left; 0 for the receiver itself.
  CM_MOUSEENTER,
  CM_MOUSELEAVE,
  // To the controls inside a window that is about to be shown (NotifyShowing).
  CM_SHOWINGCHANGED = CM_BASE + 34,
  CM_INVALIDATE = CM_BASE + 37,
  // Notifications of a child window, sent back to the child's own control.
  CN_BASE = 0xBC00,
  CN_COMMAND = CN_BASE + WM_COMMAND,
  CN_DRAWITEM = CN_BASE + WM_DRAWITEM,
};

enum TControlStyleFlag : unsigned {
  csOpaque = 1,
  csParentBackground = 2,
  csDisplayDragImage = 4,
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The sides of its parent a control is anchored to.
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

// Limits of a control's size; 0 is no limit.
struct TSizeConstraints {
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

class TWinControl;
class TAccessibleObject;

// The window's creation parameters; the class is registered under WinClassName on first use.
struct TCreateParams {
  DWORD Style = 0;
  DWORD ExStyle = 0;
  String WinClassName;
  HBRUSH Background = nullptr;
  // When set, WinClassName is registered as a superclass of this system class.
  String SystemClassName;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, RectWidth(r), RectHeight(r)); }
  virtual void SetBounds(int left, int top, int width, int height);
  virtual TRect ClientRect() const { return {0, 0, width_, height_}; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  const String& Text() const { return text_; }
  void SetText(const String& value);

  // Changing the font clears ParentFont; a parent's font reaches children that keep ParentFont.
  TFont& Font() { return font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool value);

  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value) { anchors_ = value; }
  const TSizeConstraints& Constraints() const { return constraints_; }
  // Read by a control that sizes itself (an editor's auto-size); SetBounds does not apply them.
  void SetConstraints(const TSizeConstraints& value) { constraints_ = value; }

  unsigned ControlStyle() const { return controlStyle_; }
  void SetControlStyle(unsigned value) { controlStyle_ = value; }

  // Every message of the control, from its window or from Perform, passes through WindowProc,
  // which is WndProc unless another object put its own handler in front (calling the one it
  // replaced, and putting that back when it lets go).
  using TWindowProc = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
  const TWindowProc& WindowProc() const { return windowProc_; }
  void SetWindowProc(TWindowProc value) { windowProc_ = std::move(value); }
  // The control's message handler, called directly (with or without a window).
  LRESULT Perform(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return windowProc_(message, wParam, lParam); }
  virtual void Invalidate() {}

  // Auto-size protocol: a control with AutoSize takes the size CanAutoSize answers whenever
  // AdjustSize is called (turning AutoSize on adjusts at once).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  // newWidth and newHeight hold the current size on entry; true when they hold the size wanted.
  virtual bool CanAutoSize(int& newWidth, int& newHeight);
  virtual void AdjustSize();

  // Scales position, size and (unless it follows its parent) font by M/D.
  virtual void ChangeScale(int m, int d, bool isDpiChange);
  int CurrentPPI() const { return currentPPI_; }
  void SetCurrentPPI(int value) { currentPPI_ = value; }
  // Scales the control from its current pixels per inch to newPPI.
  void ScaleForPPI(int newPPI);

 protected:
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void MouseDown(TMouseButton button, TPoint p, bool doubleClick) {}
  virtual void MouseUp(TMouseButton button, TPoint p) {}
  // Called when the position or size changed.
  virtual void Resize() {}
  void StoreBounds(int left, int top, int width, int height);

 private:
  friend class TWinControl;
  void FontChanged();

  TWinControl* parent_ = nullptr;
  TWindowProc windowProc_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  bool autoSize_ = false;
  String text_;
  TFont font_;
  bool parentFont_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  unsigned controlStyle_ = 0;
  TAnchors anchors_ = akLeft | akTop;
  TSizeConstraints constraints_;
  int currentPPI_ = 96;
};

// A control over a child window of its parent (or of a window not ours, ParentWindow). The
// window is created when the control first needs it and a parent window exists.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  // The window, or null when it has not been made (Handle makes it).
  HWND WindowHandle() const { return handle_; }
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND window);

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_[static_cast<std::size_t>(index)]; }

  void SetParent(TWinControl* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  TRect ClientRect() const override;
  // Fits around the visible children: their farthest right and bottom edges plus the non-client
  // part of the control; false without visible children.
  bool CanAutoSize(int& newWidth, int& newHeight) override;

  bool Focused() const { return handle_ != nullptr && GetFocus() == handle_; }
  // Visible and enabled up to the top-level window.
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value);
  // The position among the windowed siblings in the order the keyboard visits them.
  int TabOrder() const;
  void SetTabOrder(int value);
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }

  void Invalidate() override;
  void Update();
  void ChangeScale(int m, int d, bool isDpiChange) override;
  // Tells the visible windowed controls inside, the innermost first, that they are about to be
  // seen (CM_SHOWINGCHANGED), so that what they settle then is settled before the window shows.
  void NotifyShowing();

  // The name a screen reader gives a child control that shows no text of its own (a bar, a box):
  // the label the parent shows for it; empty when there is none.
  virtual String AccessibleLabelOf(const TControl& child) { return {}; }

 protected:
  // The object screen readers read the window through (WM_GETOBJECT for the client area), made
  // on the first request; null leaves the answer to the system.
  virtual TAccessibleObject* CreateAccessibleObject() { return nullptr; }
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  void DestroyHandle();
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
  bool MouseInClient() const { return mouseTracked_; }
  // The control among the children whose window is `window`, or null.
  TWinControl* FindChildControl(HWND window) const;

 private:
  friend class TControl;
  static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateHandle();
  HWND ParentHandle();
  void TrackMouse();
  // Takes the bounds the window has.
  void StoreWindowBounds();

  HWND handle_ = nullptr;
  HWND parentWindow_ = nullptr;
  WNDPROC defaultProc_ = nullptr;
  std::vector<TControl*> controls_;
  bool tabStop_ = false;
  bool doubleBuffered_ = false;
  bool mouseTracked_ = false;
  // Owns one reference; readers may hold more and outlive the control.
  TAccessibleObject* accessible_ = nullptr;
};

// A windowed control that paints itself on its canvas in Paint.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;

  TCanvas& Canvas() { return *canvas_; }

 protected:
  virtual void Paint() {}
  // Paints on the given context, or between BeginPaint and EndPaint when it is null.
  void PaintHandler(HDC dc);
  virtual void PaintWindow(HDC dc);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace platform
