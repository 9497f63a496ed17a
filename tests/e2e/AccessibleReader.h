// Reads another process's window as a screen reader does: through the accessible objects its
// windows hand out (oleacc, COM across the processes), and presses a button through its default
// action.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

namespace probe {

struct AccessibleNode {
  long role = 0;
  std::wstring name;
  std::wstring value;  // of progress bars
  long state = 0;      // of push buttons
};

// One reading of a window: the parts of its child windows in reading order, objects with
// children replaced by their children. It keeps the objects it read, so that a part can be
// acted on without reading the window again (every question is a call into the other process,
// slow on a loaded machine).
class AccessibleReading {
 public:
  explicit AccessibleReading(HWND window);
  ~AccessibleReading();
  AccessibleReading(const AccessibleReading&) = delete;
  AccessibleReading& operator=(const AccessibleReading&) = delete;

  const std::vector<AccessibleNode>& Nodes() const { return nodes_; }
  // Runs the default action of node `index`; false when it failed. `stateAfter` gets the node's
  // state after the action.
  bool DoDefaultAction(std::size_t index, long* stateAfter = nullptr);

 private:
  struct Source {
    IAccessible* object;
    long id;
  };
  std::vector<AccessibleNode> nodes_;
  std::vector<Source> sources_;
};

}  // namespace probe
