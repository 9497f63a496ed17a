/*
 * Reads the accessible objects behind the direct child windows of a window and keeps them for
 * later actions. The constructor lists the direct child windows and takes each one's client
 * object. ForEachLeaf walks that object down to its leaves, and Describe turns each leaf into a
 * node. Each leaf is also stored with an added reference in sources_, at the same index as its
 * node in nodes_. DoDefaultAction acts on a stored leaf by that index and reads its state again,
 * and the destructor releases every stored reference.
 */
#include "AccessibleReader.h"

#include "tests/support/accessible_values.h"

#include <functional>

namespace probe {

namespace {

using testing_support::ChildId;
using testing_support::Take;

// The calls go out through COM proxies: the calling thread needs an apartment, kept for the rest
// of the test program.
void EnsureApartment() {
  // The function-local static makes CoInitializeEx run only on the first call; later calls, from
  // any thread, do nothing.
  static const bool initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  (void)initialized;
}

long State(IAccessible* object, long id) {
  VARIANT v;
  VariantInit(&v);
  // A failed call, or a state that is not a 32-bit integer, reads as 0, the same as no state bits
  // set.
  return object->get_accState(ChildId(id), &v) == S_OK && v.vt == VT_I4 ? v.lVal : 0;
}

// A value is asked only of progress bars, a state only of buttons: each question is a call.
AccessibleNode Describe(IAccessible* object, long id) {
  AccessibleNode node;
  const VARIANT child = ChildId(id);
  VARIANT v;
  VariantInit(&v);
  // A role that cannot be read stays 0, which then skips both the value and the state questions.
  if (object->get_accRole(child, &v) == S_OK && v.vt == VT_I4) node.role = v.lVal;
  BSTR s = nullptr;
  if (object->get_accName(child, &s) == S_OK) node.name = Take(s);
  s = nullptr;
  if (node.role == ROLE_SYSTEM_PROGRESSBAR && object->get_accValue(child, &s) == S_OK) node.value = Take(s);
  if (node.role == ROLE_SYSTEM_PUSHBUTTON) node.state = State(object, id);
  return node;
}

// Calls `visit` with every leaf below `object` (the object and the child id that names it).
void ForEachLeaf(IAccessible* object, const std::function<void(IAccessible*, long)>& visit) {
  long count = 0;
  // A failed count or a count of 0 makes the object itself the leaf, named by CHILDID_SELF.
  if (FAILED(object->get_accChildCount(&count)) || count <= 0) {
    visit(object, CHILDID_SELF);
    return;
  }
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long obtained = 0;
  // If AccessibleChildren fails, the object and everything under it yield no leaves.
  if (FAILED(AccessibleChildren(object, 0, count, children.data(), &obtained))) return;
  for (long i = 0; i < obtained; ++i) {
    VARIANT& child = children[static_cast<std::size_t>(i)];
    // A child with an object of its own is walked recursively; a simple element (VT_I4) is a leaf
    // that `visit` gets as the current object plus that child id.
    if (child.vt == VT_DISPATCH && child.pdispVal != nullptr) {
      IAccessible* inner = nullptr;
      if (SUCCEEDED(child.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&inner)))) {
        ForEachLeaf(inner, visit);
        inner->Release();
      }
    } else if (child.vt == VT_I4) {
      visit(object, child.lVal);
    }
    // Clearing each VARIANT drops the reference AccessibleChildren handed out; the QueryInterface
    // reference was released separately.
    VariantClear(&child);
  }
}

BOOL CALLBACK CollectDirectChild(HWND window, LPARAM param) {
  auto* list = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(param);
  // EnumChildWindows visits all descendants, so the parent check keeps only the direct children of
  // the window being read.
  if (GetParent(window) == list->first) list->second.push_back(window);
  return TRUE;
}

}  // namespace

AccessibleReading::AccessibleReading(HWND window) {
  EnsureApartment();
  std::pair<HWND, std::vector<HWND>> children{window, {}};
  EnumChildWindows(window, &CollectDirectChild, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children.second) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(child, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object))))
      continue;
    ForEachLeaf(object, [&](IAccessible* leaf, long id) {
      nodes_.push_back(Describe(leaf, id));
      // The leaf gets its own reference because the walk and the constructor release theirs when
      // done; pushing to both vectors together keeps them index-aligned.
      leaf->AddRef();
      sources_.push_back({leaf, id});
    });
    object->Release();
  }
}

AccessibleReading::~AccessibleReading() {
  for (const Source& source : sources_) source.object->Release();
}

bool AccessibleReading::DoDefaultAction(std::size_t index, long* stateAfter) {
  // at() throws std::out_of_range for an index past the leaves read.
  const Source& source = sources_.at(index);
  const bool done = source.object->accDoDefaultAction(ChildId(source.id)) == S_OK;
  // The state is read back even when the action failed.
  if (stateAfter != nullptr) *stateAfter = State(source.object, source.id);
  return done;
}

}  // namespace probe
