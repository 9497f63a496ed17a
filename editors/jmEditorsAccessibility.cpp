/*
 * Screen-reader objects for the editors. The button reports the push-button role, takes its
 * caption without accelerator markers as its name, and clicks when its default action runs. The
 * progress bar reports its role, the label its parent gives it as its name, and its painted bar
 * text as its value. It also adds read-only to the base state.
 */
#include "jmEditorsAccessibility.h"

#include "graphics/jmAccelChars.h"
#include "jmButtons.h"
#include "jmProgressBar.h"

namespace editors {

// TjmButtonAccessible

TjmButtonAccessible::TjmButtonAccessible(TjmCustomButton& button) : TAccessibleObject(button) {}

TjmCustomButton& TjmButtonAccessible::Button() const { return static_cast<TjmCustomButton&>(Control()); }

long TjmButtonAccessible::Role(int) { return ROLE_SYSTEM_PUSHBUTTON; }

platform::String TjmButtonAccessible::Name(int) { return graphics::RemoveAccelChars(Button().Text()); }

platform::String TjmButtonAccessible::DefaultAction(int) { return L"Press"; }

void TjmButtonAccessible::DoDefaultAction(int) { Button().Click(); }

// TjmProgressBarAccessible

TjmProgressBarAccessible::TjmProgressBarAccessible(TjmCustomProgressBar& progressBar)
    : TAccessibleObject(progressBar) {}

TjmCustomProgressBar& TjmProgressBarAccessible::ProgressBar() const {
  return static_cast<TjmCustomProgressBar&>(Control());
}

long TjmProgressBarAccessible::Role(int) { return ROLE_SYSTEM_PROGRESSBAR; }

platform::String TjmProgressBarAccessible::Name(int) {
  platform::TWinControl* parent = ProgressBar().Parent();
  // Without a parent the name is empty.
  return parent != nullptr ? parent->AccessibleLabelOf(ProgressBar()) : platform::String();
}

bool TjmProgressBarAccessible::Value(int, platform::String& value) {
  // What the bar paints, also while its text is hidden: a reader has nothing else to go by.
  value = ProgressBar().Properties().BarText(ProgressBar().Position());
  return true;
}

// The base object's state bits are kept and read-only is added.
long TjmProgressBarAccessible::State(int child) { return TAccessibleObject::State(child) | STATE_SYSTEM_READONLY; }

}  // namespace editors
