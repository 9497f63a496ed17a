// Objects told when the system colours change. One hidden window hears WM_SYSCOLORCHANGE and
// WM_PALETTECHANGED for all of them.
#pragma once

#include <windows.h>

#include <functional>

namespace lookandfeel {

class TjmSystemPaletteChangedNotifier {
 public:
  explicit TjmSystemPaletteChangedNotifier(std::function<void()> onSystemPaletteChanged);
  ~TjmSystemPaletteChangedNotifier();
  TjmSystemPaletteChangedNotifier(const TjmSystemPaletteChangedNotifier&) = delete;
  TjmSystemPaletteChangedNotifier& operator=(const TjmSystemPaletteChangedNotifier&) = delete;

 private:
  friend struct PaletteNotifiers;
  std::function<void()> FOnSystemPaletteChanged;
};

HWND SystemPaletteChangedReceiverHandle();

void InitializeSystemPaletteNotifiers();
void FinalizeSystemPaletteNotifiers();

}  // namespace lookandfeel
