#include "AccessibleReader.h"

#include <oleacc.h>

#include <functional>

namespace probe {

namespace {

// The calls go out through COM proxies: the calling thread needs an apartment, kept for the rest
// of the test program.
void EnsureApartment() {
  static const bool initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  (void)initialized;
}

VARIANT ChildId(long id) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::wstring Take(BSTR s) {
  std::wstring text = s != nullptr ? std::wstring(s, SysStringLen(s)) : std::wstring();
  SysFreeString(s);
  return text;
}

AccessibleNode Describe(IAccessible* object, long id) {
  AccessibleNode node;
  const VARIANT child = ChildId(id);
  VARIANT v;
  VariantInit(&v);
  if (object->get_accRole(child, &v) == S_OK && v.vt == VT_I4) node.role = v.lVal;
  VariantInit(&v);
  if (object->get_accState(child, &v) == S_OK && v.vt == VT_I4) node.state = v.lVal;
  BSTR s = nullptr;
  if (object->get_accName(child, &s) == S_OK) node.name = Take(s);
  s = nullptr;
  if (object->get_accValue(child, &s) == S_OK) node.value = Take(s);
  return node;
}

// Calls `visit` with every leaf below `object` (the object and the child id that names it).
void ForEachLeaf(IAccessible* object, const std::function<void(IAccessible*, long)>& visit) {
  long count = 0;
  if (FAILED(object->get_accChildCount(&count)) || count <= 0) {
    visit(object, CHILDID_SELF);
    return;
  }
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long obtained = 0;
  if (FAILED(AccessibleChildren(object, 0, count, children.data(), &obtained))) return;
  for (long i = 0; i < obtained; ++i) {
    VARIANT& child = children[static_cast<std::size_t>(i)];
    if (child.vt == VT_DISPATCH && child.pdispVal != nullptr) {
      IAccessible* inner = nullptr;
      if (SUCCEEDED(child.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&inner)))) {
        ForEachLeaf(inner, visit);
        inner->Release();
      }
    } else if (child.vt == VT_I4) {
      visit(object, child.lVal);
    }
    VariantClear(&child);
  }
}

BOOL CALLBACK CollectDirectChild(HWND window, LPARAM param) {
  auto* list = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(param);
  if (GetParent(window) == list->first) list->second.push_back(window);
  return TRUE;
}

// The leaves of each direct child window's client object.
void ForEachLeafOfWindow(HWND window, const std::function<void(IAccessible*, long)>& visit) {
  EnsureApartment();
  std::pair<HWND, std::vector<HWND>> children{window, {}};
  EnumChildWindows(window, &CollectDirectChild, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children.second) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(child, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object))))
      continue;
    ForEachLeaf(object, visit);
    object->Release();
  }
}

}  // namespace

std::vector<AccessibleNode> ReadAccessible(HWND window) {
  std::vector<AccessibleNode> nodes;
  ForEachLeafOfWindow(window, [&](IAccessible* object, long id) { nodes.push_back(Describe(object, id)); });
  return nodes;
}

bool PressAccessible(HWND window, const std::wstring& name, long* stateAfter) {
  bool pressed = false;
  ForEachLeafOfWindow(window, [&](IAccessible* object, long id) {
    if (pressed) return;
    const AccessibleNode node = Describe(object, id);
    if (node.role != ROLE_SYSTEM_PUSHBUTTON || node.name != name) return;
    pressed = object->accDoDefaultAction(ChildId(id)) == S_OK;
    if (stateAfter != nullptr) *stateAfter = Describe(object, id).state;
  });
  return pressed;
}

}  // namespace probe
