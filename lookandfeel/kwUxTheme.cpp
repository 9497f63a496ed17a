#include "kwUxTheme.h"

#include <commctrl.h>

namespace lookandfeel {

namespace {

struct ModuleState {
  HMODULE library = nullptr;
  TkwUxThemeAPI api;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

template <class Proc>
void Resolve(HMODULE library, const char* name, Proc& proc) {
  proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

TkwUxThemeAPI& UxTheme() { return State().api; }

bool IsUxThemeLoaded() { return State().library != nullptr; }

HRESULT DrawThemeParentBackgroundKeepFont(HWND window, HDC dc, RECT* r) {
  if (UxTheme().DrawThemeParentBackground == nullptr) return E_NOTIMPL;
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  const HRESULT result = UxTheme().DrawThemeParentBackground(window, dc, r);
  SelectObject(dc, font);
  return result;
}

void InitializeUxTheme() {
  ModuleState& state = State();
  if (state.library != nullptr) return;
  InitCommonControls();
  state.library = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (state.library == nullptr) return;
#define KW_UXTHEME_RESOLVE(name) Resolve(state.library, #name, state.api.name);
  KW_UXTHEME_ENTRY_POINTS(KW_UXTHEME_RESOLVE)
#undef KW_UXTHEME_RESOLVE
}

void FinalizeUxTheme() {
  ModuleState& state = State();
  state.api = {};
  if (state.library != nullptr) FreeLibrary(state.library);
  state.library = nullptr;
}

}  // namespace lookandfeel
