// Reads another process's window as a screen reader does: through the accessible objects its
// windows hand out (oleacc, COM across the processes), and presses a button through its default
// action.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace probe {

struct AccessibleNode {
  long role = 0;
  std::wstring name;
  std::wstring value;
  long state = 0;
};

// The parts of the window's children in reading order: objects with children are replaced by
// their children; empty when the window offers none.
std::vector<AccessibleNode> ReadAccessible(HWND window);
// Runs the default action of the first push button named `name` inside the window; false when
// there is none or the action failed. `stateAfter` gets the button's state after the action.
bool PressAccessible(HWND window, const std::wstring& name, long* stateAfter = nullptr);

}  // namespace probe
