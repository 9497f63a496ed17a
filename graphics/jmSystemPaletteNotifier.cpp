#include "jmSystemPaletteNotifier.h"

#include "platform/UtilWindow.h"

#include <algorithm>
#include <vector>

namespace graphics {

struct PaletteNotifiers {
  std::vector<TjmSystemPaletteChangedNotifier*> items;
  HWND window = nullptr;
  int users = 0;

  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOLORCHANGE || message == WM_PALETTECHANGED) {
      // By index: a notifier may go away while it is told.
      for (std::size_t i = 0; i < items.size();) {
        const std::size_t count = items.size();
        if (items[i]->FOnSystemPaletteChanged) items[i]->FOnSystemPaletteChanged();
        if (items.size() == count) ++i;
      }
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

namespace {

PaletteNotifiers& Notifiers() {
  static PaletteNotifiers notifiers;
  return notifiers;
}

}  // namespace

TjmSystemPaletteChangedNotifier::TjmSystemPaletteChangedNotifier(std::function<void()> onSystemPaletteChanged)
    : FOnSystemPaletteChanged(std::move(onSystemPaletteChanged)) {
  Notifiers().items.push_back(this);
}

TjmSystemPaletteChangedNotifier::~TjmSystemPaletteChangedNotifier() { std::erase(Notifiers().items, this); }

HWND SystemPaletteChangedReceiverHandle() { return Notifiers().window; }

void InitializeSystemPaletteNotifiers() {
  PaletteNotifiers& notifiers = Notifiers();
  if (notifiers.users++ == 0)
    notifiers.window = platform::AllocateHWnd(platform::TWndMethod::Of<&PaletteNotifiers::WndProc>(&notifiers));
}

void FinalizeSystemPaletteNotifiers() {
  PaletteNotifiers& notifiers = Notifiers();
  if (notifiers.users == 0 || --notifiers.users > 0) return;
  platform::DeallocateHWnd(notifiers.window);
  notifiers.window = nullptr;
}

}  // namespace graphics
