// A container that counts its calculations, the progress window's tree built in code, and the
// caption font the tests measure with.
#pragma once

#include "layout/kwLayoutViewInfos.h"

#include <ostream>

// Rectangles print as "l,t - r,b" in failure messages.
void PrintTo(const RECT& r, std::ostream* out);

namespace layouttest {

using namespace layout;

class CountingContainer : public TkwLayoutContainer {
 public:
  int Calculations = 0;
  // The count once the pending calculation, if any, has run (as a reader of sizes would see it).
  int Settled() {
    UpdateLayout();
    return Calculations;
  }

 protected:
  void CalculateViewInfos(bool recreate) override {
    ++Calculations;
    TkwLayoutContainer::CalculateViewInfos(recreate);
  }
};

// The window's 9-point font lacks here (no Segoe UI under Wine, and no size of Tahoma is 15
// pixels high): DejaVu Sans with the metrics the window's font has on Windows (text height 15,
// average character width 7), so every dialog-unit offset comes out as there. numerator/denominator scale it (144 DPI: 3/2).
void UseCaptionFont(platform::TFont& font, int numerator = 1, int denominator = 1);

// The progress window's items, owned by one form component, with the properties of its form.
struct ProgressTree {
  explicit ProgressTree(CountingContainer& container);
  ~ProgressTree();
  ProgressTree(const ProgressTree&) = delete;
  ProgressTree& operator=(const ProgressTree&) = delete;

  TRect BoundsOf(const TkwCustomLayoutItem* item) const;

  CountingContainer& container;
  platform::TComponent* form;
  TkwLayoutGroup* root;
  TkwLayoutGroup* upperRow;
  TkwLayoutGroup* textColumn;
  TkwLayoutImageItem* logo;
  TkwLayoutLabeledItem* fileLine;
  TkwLayoutLabeledItem* progressLine;
  TkwLayoutItem* progressBar;
  TkwLayoutSeparatorItem* separator;
  TkwLayoutGroup* buttonRow;
  TkwLayoutItem* cancel;
};

// A group of `direction` under the root of a container, for the distribution tests.
TkwLayoutGroup* HiddenGroup(platform::TComponent* owner, TkwCustomLayoutGroup* parent, TkwLayoutDirection direction);

}  // namespace layouttest
