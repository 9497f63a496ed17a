/*
 * Loads uxtheme.dll once, fills the entry-point table from KW_UXTHEME_ENTRY_POINTS and empties it
 * again on shut-down.
 */
#include "kwUxTheme.h"

#include "platform/SystemLibrary.h"

#include <commctrl.h>

namespace lookandfeel {

namespace {

struct ModuleState {
  HMODULE library = nullptr;
  TkwUxThemeAPI api;
};

// A function-local static, so the state exists on first use whatever the module start-up order is.
ModuleState& State() {
  static ModuleState state;
  return state;
}

template <class Proc>
void Resolve(HMODULE library, const char* name, Proc& proc) {
  proc = platform::GetSystemProc<Proc>(library, name);
}

}  // namespace

TkwUxThemeAPI& UxTheme() { return State().api; }

bool IsUxThemeLoaded() { return State().library != nullptr; }

HRESULT DrawThemeParentBackgroundKeepFont(HWND window, HDC dc, RECT* r) {
  if (UxTheme().DrawThemeParentBackground == nullptr) return E_NOTIMPL;
  // Keeps the font that is selected now, so it can be put back after the parent has painted.
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  const HRESULT result = UxTheme().DrawThemeParentBackground(window, dc, r);
  SelectObject(dc, font);
  return result;
}

void InitializeUxTheme() {
  ModuleState& state = State();
  // A second start-up call does nothing while the library is still held.
  if (state.library != nullptr) return;
  InitCommonControls();
  state.library = platform::LoadSystemLibrary(L"uxtheme.dll");
  if (state.library == nullptr) return;
#define KW_UXTHEME_RESOLVE(name) Resolve(state.library, #name, state.api.name);
  KW_UXTHEME_ENTRY_POINTS(KW_UXTHEME_RESOLVE)
#undef KW_UXTHEME_RESOLVE
}

void FinalizeUxTheme() {
  ModuleState& state = State();
  // Empties the pointers before the library is freed, so none of them can point into an unloaded
  // module.
  state.api = {};
  if (state.library != nullptr) FreeLibrary(state.library);
  state.library = nullptr;
}

}  // namespace lookandfeel
