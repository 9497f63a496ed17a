/*
 * Implements TAccessibleObject's IAccessible calls on top of the virtuals that a control's
 * subclass supplies (ChildCount, ChildWindow, Name, Value, Role and the rest). Most getters first
 * reject a null output pointer and clear the output. Then they run their body through Answer,
 * which refuses calls from another thread or for a control that is gone. Child ids from readers go
 * through ValidChild, and ChildVariant turns an id back into the reader's form. oleacc and
 * oleaut32 are resolved lazily by Api(), and every caller checks its pointer for null before
 * calling it.
 */
#include "Accessibility.h"

#include "Controls.h"
#include "SystemLibrary.h"

#include <new>

namespace platform {

namespace {

// oleacc for the object handed to readers; oleaut32 (which oleacc loads anyway) for the strings
// the interface returns. Resolved once, on the user-interface thread.
struct OleAccApi {
  using LresultFromObjectProc = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
  using AccessibleObjectFromWindowProc = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
  using SysAllocStringLenProc = BSTR(WINAPI*)(const OLECHAR*, UINT);

  LresultFromObjectProc LresultFromObject = nullptr;
  AccessibleObjectFromWindowProc AccessibleObjectFromWindow = nullptr;
  SysAllocStringLenProc SysAllocStringLen = nullptr;
};

// Resolved once through a static's initializer, and each pointer stays null when its library or
// export is missing.
const OleAccApi& Api() {
  static const OleAccApi api = [] {
    OleAccApi a;
    const HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
    const HMODULE oleaut = LoadSystemLibrary(L"oleaut32.dll");
    a.LresultFromObject = GetSystemProc<OleAccApi::LresultFromObjectProc>(oleacc, "LresultFromObject");
    a.AccessibleObjectFromWindow =
        GetSystemProc<OleAccApi::AccessibleObjectFromWindowProc>(oleacc, "AccessibleObjectFromWindow");
    a.SysAllocStringLen = GetSystemProc<OleAccApi::SysAllocStringLenProc>(oleaut, "SysAllocStringLen");
    return a;
  }();
  return api;
}

// S_FALSE and no string for an empty text, as readers expect of a missing name.
HRESULT ReturnString(const String& text, BSTR* out) {
  *out = nullptr;
  // An empty text leaves *out null and returns S_FALSE rather than allocating an empty string.
  if (text.empty()) return S_FALSE;
  if (Api().SysAllocStringLen == nullptr) return E_FAIL;
  *out = Api().SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // A null string from the allocator is reported as out of memory.
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void SetLong(VARIANT& v, long value) {
  v.vt = VT_I4;
  v.lVal = value;
}

}  // namespace

// The constructing thread is recorded, and Answer serves only that thread, so the object must be
// created on the control's thread.
TAccessibleObject::TAccessibleObject(TWinControl& control) : control_(&control), threadId_(GetCurrentThreadId()) {}

template <class Body>
HRESULT TAccessibleObject::Answer(Body&& body) noexcept {
  // The thread first: only the control's own thread may look at the control at all.
  if (GetCurrentThreadId() != threadId_) return RPC_E_WRONG_THREAD;
  // Also refused after Disconnect (control_ null), while the control is being destroyed, or before
  // its window exists.
  if (control_ == nullptr || (control_->ComponentState() & csDestroying) || !control_->HandleAllocated())
    return CO_E_OBJNOTCONNECTED;
  // The caller is a system frame, so no exception may leave; bad_alloc maps to E_OUTOFMEMORY and
  // any other exception to E_FAIL.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

bool TAccessibleObject::ValidChild(const VARIANT& child, int& id) {
  // With ChildCount() 3, ids 0 to 3 pass and -1 or 4 fail; a non-VT_I4 variant fails even when its
  // value is in range.
  if (child.vt != VT_I4 || child.lVal < 0 || child.lVal > ChildCount()) return false;
  id = child.lVal;
  return true;
}

void TAccessibleObject::ChildVariant(int child, VARIANT& out) {
  // Id 0 is never a window here; a part with a window is handed out as that window's client
  // object, which the receiver of the VARIANT then holds.
  if (child > 0) {
    if (const HWND window = ChildWindow(child)) {
      if (IDispatch* object = AccessibleObjectOfWindow(window, OBJID_CLIENT)) {
        out.vt = VT_DISPATCH;
        out.pdispVal = object;
        return;
      }
    }
  }
  // Falls back to the plain id when the part has no window or oleacc gives no object for it.
  SetLong(out, child);
}

long TAccessibleObject::State(int child) {
  // Only the window itself gets a computed state; parts report none unless a subclass overrides
  // this.
  if (child != 0) return 0;
  long state = 0;
  if (!IsWindowVisible(control_->Handle())) state |= STATE_SYSTEM_INVISIBLE;
  if (!control_->Enabled()) state |= STATE_SYSTEM_UNAVAILABLE;
  if (control_->TabStop() && control_->CanFocus()) state |= STATE_SYSTEM_FOCUSABLE;
  if (control_->Focused()) state |= STATE_SYSTEM_FOCUSED;
  return state;
}

// By default every id, parts included, reports the whole client area.
TRect TAccessibleObject::Bounds(int) { return control_->ClientRect(); }

// IUnknown

HRESULT TAccessibleObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // All three interfaces give the same IAccessible pointer, since IAccessible derives from
  // IDispatch and IUnknown.
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Counted atomically: proxies release from the system's threads.
ULONG TAccessibleObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG TAccessibleObject::Release() {
  // references_ starts at 1, so the creator owns the first reference; the object deletes itself
  // when the count reaches zero.
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// IDispatch

HRESULT TAccessibleObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT TAccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT TAccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT TAccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// IAccessible

HRESULT TAccessibleObject::get_accParent(IDispatch** parent) {
  // Outputs are cleared before Answer, so a refused call still leaves a null parent.
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  return Answer([&]() -> HRESULT {
    *parent = AccessibleObjectOfWindow(control_->Handle(), OBJID_WINDOW);
    return *parent != nullptr ? S_OK : S_FALSE;
  });
}

HRESULT TAccessibleObject::get_accChildCount(long* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return Answer([&]() -> HRESULT {
    *count = ChildCount();
    return S_OK;
  });
}

HRESULT TAccessibleObject::get_accChild(VARIANT child, IDispatch** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  return Answer([&]() -> HRESULT {
    int id;
    if (!ValidChild(child, id)) return E_INVALIDARG;
    // Id 0 is this object itself, returned with an added reference.
    if (id == 0) return QueryInterface(__uuidof(IDispatch), reinterpret_cast<void**>(object));
    const HWND window = ChildWindow(id);
    if (window == nullptr) return S_FALSE;  // a plain element: the reader asks this object about it
    *object = AccessibleObjectOfWindow(window, OBJID_CLIENT);
    return *object != nullptr ? S_OK : S_FALSE;
  });
}

HRESULT TAccessibleObject::get_accName(VARIANT child, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = nullptr;
  return Answer([&]() -> HRESULT {
    int id;
    if (!ValidChild(child, id)) return E_INVALIDARG;
    return ReturnString(Name(id), name);
  });
}

HRESULT TAccessibleObject::get_accValue(VARIANT child, BSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  return Answer([&]() -> HRESULT {
    int id;
    if (!ValidChild(child, id)) return E_INVALIDARG;
    String text;
    // No value at all is DISP_E_MEMBERNOTFOUND, while an empty value gives S_FALSE through
    // ReturnString.
    if (!Value(id, text)) return DISP_E_MEMBERNOTFOUND;
    return ReturnString(text, value);
  });
}

HRESULT TAccessibleObject::get_accDescription(VARIANT, BSTR* description) {
  if (description == nullptr) return E_POINTER;
  *description = nullptr;
  // Still routed through Answer, so a disconnected object answers CO_E_OBJNOTCONNECTED rather than
  // S_FALSE.
  return Answer([] { return S_FALSE; });
}

HRESULT TAccessibleObject::get_accRole(VARIANT child, VARIANT* role) {
  if (role == nullptr) return E_POINTER;
  role->vt = VT_EMPTY;
  return Answer([&]() -> HRESULT {
    int id;
    if (!ValidChild(child, id)) return E_INVALIDARG;
    SetLong(*role, Role(id));
    return S_OK;
  });
}

HRESULT TAccessibleObject::get_accState(VARIANT child, VARIANT* state) {
  if (state == nullptr) return E_POINTER;
  state->vt = VT_EMPTY;
  return Answer([&]() -> HRESULT {
    int id;
    if (!ValidChild(child, id)) return E_INVALIDARG;
    SetLong(*state, State(id));
    return S_OK;
  });
}

HRESULT TAccessibleObject::get_accHelp(VARIANT, BSTR* help) {
  if (help == nullptr) return E_POINTER;
  *help = nullptr;
  return Answer([] { return S_FALSE; });
}

// Not routed through Answer: it answers the same on any thread and after disconnection.
HRESULT TAccessibleObject::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
  if (file != nullptr) *file = nullptr;
  if (topic != nullptr) *topic = -1;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TAccessibleObject::get_accKeyboardShortcut(VARIANT, BSTR* shortcut) {
  if (shortcut == nullptr) return E_POINTER;
  *shortcut = nullptr;
  return Answer([] { return S_FALSE; });
}

HRESULT TAccessibleObject::get_accFocus(VARIANT* child) {
  if (child == nullptr) return E_POINTER;
  child->vt = VT_EMPTY;
  return Answer([&]() -> HRESULT {
    const HWND focus = GetFocus();
    if (focus == nullptr) return S_FALSE;
    // Focus on the control's own window is reported as the object itself.
    if (focus == control_->Handle()) {
      SetLong(*child, CHILDID_SELF);
      return S_OK;
    }
    // Parts are scanned in order, and the first child window that is the focus or contains it
    // wins; plain elements have no window and are never reported here.
    for (int id = 1, count = ChildCount(); id <= count; ++id) {
      const HWND window = ChildWindow(id);
      if (window != nullptr && (window == focus || IsChild(window, focus))) {
        ChildVariant(id, *child);
        return S_OK;
      }
    }
    return S_FALSE;
  });
}

HRESULT TAccessibleObject::get_accSelection(VARIANT* children) {
  if (children != nullptr) children->vt = VT_EMPTY;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TAccessibleObject::get_accDefaultAction(VARIANT child, BSTR* action) {
  if (action == nullptr) return E_POINTER;
  *action = nullptr;
  return Answer([&]() -> HRESULT {
    int id;
    if (!ValidChild(child, id)) return E_INVALIDARG;
    const String text = DefaultAction(id);
    if (text.empty()) return DISP_E_MEMBERNOTFOUND;
    return ReturnString(text, action);
  });
}

HRESULT TAccessibleObject::accSelect(long, VARIANT) { return DISP_E_MEMBERNOTFOUND; }

HRESULT TAccessibleObject::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
  *left = *top = *width = *height = 0;
  return Answer([&]() -> HRESULT {
    int id;
    if (!ValidChild(child, id)) return E_INVALIDARG;
    // A child window's own client area: its object answers with the same rectangle.
    const HWND window = id > 0 ? ChildWindow(id) : nullptr;
    // Starts from the part's Bounds; a child window replaces it with its own client rectangle.
    TRect r = Bounds(id);
    if (window != nullptr) GetClientRect(window, &r);
    // Maps both corners to the screen; a client rectangle (0,0,100,20) whose window's client
    // origin is at screen (300,200) gives left 300, top 200, width 100, height 20.
    MapWindowPoints(window != nullptr ? window : control_->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    *left = r.left;
    *top = r.top;
    *width = RectWidth(r);
    *height = RectHeight(r);
    return S_OK;
  });
}

HRESULT TAccessibleObject::accNavigate(long direction, VARIANT start, VARIANT* end) {
  if (end == nullptr) return E_POINTER;
  end->vt = VT_EMPTY;
  return Answer([&]() -> HRESULT {
    int id;
    if (!ValidChild(start, id)) return E_INVALIDARG;
    const int count = ChildCount();
    int target = -1;
    // With 3 parts, FIRSTCHILD from 0 gives 1, NEXT from 3 and PREVIOUS from 1 give S_FALSE, and
    // NEXT from 0 also gives S_FALSE because siblings of the window itself are not handled here.
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
        if (id == 0 && count > 0) target = 1;
        break;
      case NAVDIR_LASTCHILD:
        if (id == 0 && count > 0) target = count;
        break;
      case NAVDIR_NEXT:
        if (id > 0 && id < count) target = id + 1;
        break;
      case NAVDIR_PREVIOUS:
        if (id > 1) target = id - 1;
        break;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
    if (target < 0) return S_FALSE;
    ChildVariant(target, *end);
    return S_OK;
  });
}

HRESULT TAccessibleObject::accHitTest(long x, long y, VARIANT* child) {
  if (child == nullptr) return E_POINTER;
  child->vt = VT_EMPTY;
  return Answer([&]() -> HRESULT {
    POINT p{x, y};
    // The reader gives screen coordinates; Bounds are in the control's client coordinates.
    ScreenToClient(control_->Handle(), &p);
    const TRect client = Bounds(0);
    // A point outside the client area is not on this object at all.
    if (!PtInRect(&client, p)) return S_FALSE;
    for (int id = 1, count = ChildCount(); id <= count; ++id) {
      TRect r = Bounds(id);
      if (const HWND window = ChildWindow(id)) {
        // A child window's screen rectangle is brought into the control's client coordinates, so
        // it can be compared with the point.
        GetWindowRect(window, &r);
        MapWindowPoints(nullptr, control_->Handle(), reinterpret_cast<POINT*>(&r), 2);
      }
      // The first part in reading order that contains the point wins; a point inside no part is
      // the window itself.
      if (PtInRect(&r, p)) {
        ChildVariant(id, *child);
        return S_OK;
      }
    }
    SetLong(*child, CHILDID_SELF);
    return S_OK;
  });
}

HRESULT TAccessibleObject::accDoDefaultAction(VARIANT child) {
  return Answer([&]() -> HRESULT {
    int id;
    if (!ValidChild(child, id)) return E_INVALIDARG;
    // A part without a default action cannot run one, and an unavailable control fails before
    // DoDefaultAction is called.
    if (DefaultAction(id).empty()) return DISP_E_MEMBERNOTFOUND;
    if (State(id) & STATE_SYSTEM_UNAVAILABLE) return E_FAIL;
    DoDefaultAction(id);
    return S_OK;
  });
}

HRESULT TAccessibleObject::put_accName(VARIANT, BSTR) { return DISP_E_MEMBERNOTFOUND; }

HRESULT TAccessibleObject::put_accValue(VARIANT, BSTR) { return DISP_E_MEMBERNOTFOUND; }

// Free functions

LRESULT AccessibleObjectResult(WPARAM wParam, IAccessible* object) {
  const auto lresultFromObject = Api().LresultFromObject;
  if (lresultFromObject == nullptr) return 0;
  const LRESULT result = lresultFromObject(__uuidof(IAccessible), wParam, object);
  // A negative result is a failure code; it becomes 0 so the caller falls back to the default
  // WM_GETOBJECT handling.
  return result > 0 ? result : 0;
}

IDispatch* AccessibleObjectOfWindow(HWND window, LONG objectId) {
  const auto fromWindow = Api().AccessibleObjectFromWindow;
  IDispatch* object = nullptr;
  // Returns null when oleacc is missing, the window is null or the call fails, so callers test
  // only for null.
  if (fromWindow == nullptr || window == nullptr ||
      FAILED(fromWindow(window, static_cast<DWORD>(objectId), __uuidof(IDispatch), reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

void NotifyAccessibleEvent(DWORD event, HWND window, LONG child) {
  // A null window is ignored instead of being passed to the system.
  if (window != nullptr) NotifyWinEvent(event, window, OBJID_CLIENT, child);
}

}  // namespace platform
