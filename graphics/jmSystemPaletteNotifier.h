// Objects told when the system colours change. One hidden window hears WM_SYSCOLORCHANGE and
// WM_PALETTECHANGED for all of them.
#pragma once

#include <windows.h>

#include <functional>

namespace graphics {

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

// The receiver window lives from the first Initialize to the matching last Finalize: every module
// with notifiers brackets its life with these, in any order.
void InitializeSystemPaletteNotifiers();
void FinalizeSystemPaletteNotifiers();

}  // namespace graphics
