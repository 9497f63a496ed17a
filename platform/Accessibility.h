// What a screen reader reads: the accessible object of a window's client area, handed out through
// WM_GETOBJECT, and the events that tell readers something changed. The library draws its texts
// itself, so without these a reader finds a blank pane. oleacc.dll, which turns an object into
// the answer to WM_GETOBJECT, is loaded from System32 when first needed, never imported.
#pragma once

#include "SysUtils.h"
#include "Types.h"

#include <windows.h>
#include <oleacc.h>

namespace platform {

class TWinControl;

// The accessible object of one control's window. Child id 0 is the window itself; ids 1 to
// ChildCount() are its parts in reading order, either plain elements the control draws or child
// windows, which are handed out as their own objects. Readers may keep the object after the
// control is gone: from then on every call answers CO_E_OBJNOTCONNECTED. Calls are answered on the
// control's thread only (the controls take no locks).
class TAccessibleObject : public IAccessible {
 public:
  explicit TAccessibleObject(TWinControl& control);
  virtual ~TAccessibleObject() = default;
  TAccessibleObject(const TAccessibleObject&) = delete;
  TAccessibleObject& operator=(const TAccessibleObject&) = delete;

  void Disconnect() { control_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch: readers call IAccessible directly; no type information is offered.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;
  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 protected:
  TWinControl& Control() const { return *control_; }

  virtual int ChildCount() { return 0; }
  // A child that is a window of its own, else null.
  virtual HWND ChildWindow(int child) { return nullptr; }
  virtual long Role(int child) = 0;
  virtual String Name(int child) { return {}; }
  // False when the child has no value.
  virtual bool Value(int child, String& value) { return false; }
  // The window itself: invisible, unavailable, focusable and focused as the control is.
  virtual long State(int child);
  // Empty when the child has no default action.
  virtual String DefaultAction(int child) { return {}; }
  virtual void DoDefaultAction(int child) {}
  // In the control's client coordinates; the window itself is its client area.
  virtual TRect Bounds(int child);

 private:
  // Runs one call: refused when the control is gone or the caller is on another thread, and no
  // exception passes back into the system's frames (the i686 build cannot unwind through them).
  template <class Body>
  HRESULT Answer(Body&& body) noexcept;
  // A child id from a reader: VT_I4 between 0 and ChildCount().
  bool ValidChild(const VARIANT& child, int& id);
  // The reader's form of a child: its window's object for a child window, else its id.
  void ChildVariant(int child, VARIANT& out);

  LONG references_ = 1;
  TWinControl* control_;
  DWORD threadId_;
};

// The answer to WM_GETOBJECT that hands `object` to the asking reader; 0 when it cannot be given
// (no oleacc), and the system's default answer then applies.
LRESULT AccessibleObjectResult(WPARAM wParam, IAccessible* object);
// The accessible object oleacc gives for a window (its own WM_GETOBJECT answer or the system's
// standard one); null when there is none.
IDispatch* AccessibleObjectOfWindow(HWND window, LONG objectId);
// Tells readers that a part of a window's client area changed (EVENT_OBJECT_NAMECHANGE,
// EVENT_OBJECT_VALUECHANGE, ...); child 0 is the window itself.
void NotifyAccessibleEvent(DWORD event, HWND window, LONG child);

}  // namespace platform
