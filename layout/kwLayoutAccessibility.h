// What a screen reader reads of a layout: the items the layout shows, in reading order (the
// order of the tree), captions as static texts, the image as a graphic, separators as separators
// and hosted controls through their own windows.
#pragma once

#include "platform/Accessibility.h"
#include "layout/kwLayoutViewInfos.h"

#include <vector>

namespace layout {

class TkwLayoutControl;

struct TkwLayoutAccessibleChild {
  const TkwCustomLayoutItemViewInfo* ViewInfo = nullptr;
  long Role = ROLE_SYSTEM_STATICTEXT;
  String Name;
  // The hosted control's window; null for what the layout draws itself.
  HWND Window = nullptr;
};

// The leaves of the calculated layout, in reading order; empty while no calculation is valid.
std::vector<TkwLayoutAccessibleChild> LayoutAccessibleChildren(TkwLayoutControl& control);
// The label the layout shows for a hosted control: its item's own caption when shown, else the
// caption of the plain labeled item right before it in reading order ("Installation progress"
// above the bar); empty when there is neither.
String LayoutAccessibleLabelOf(TkwLayoutControl& control, const platform::TControl& hosted);

class TkwLayoutControlAccessible : public platform::TAccessibleObject {
 public:
  explicit TkwLayoutControlAccessible(TkwLayoutControl& control);

 protected:
  int ChildCount() override;
  HWND ChildWindow(int child) override;
  long Role(int child) override;
  String Name(int child) override;
  long State(int child) override;
  TRect Bounds(int child) override;

 private:
  // Asked afresh on every call: the layout may have changed since the reader's last question.
  std::vector<TkwLayoutAccessibleChild> Children();
};

}  // namespace layout
