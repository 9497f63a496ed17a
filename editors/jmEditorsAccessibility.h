// What a screen reader reads of the editors: the button as a push button named by its caption
// that is pressed by its default action, the progress bar with the text it paints as its value
// and the label its parent shows for it as its name.
#pragma once

#include "platform/Accessibility.h"

namespace editors {

class TjmCustomButton;
class TjmCustomProgressBar;

class TjmButtonAccessible : public platform::TAccessibleObject {
 public:
  explicit TjmButtonAccessible(TjmCustomButton& button);

 protected:
  long Role(int child) override;
  platform::String Name(int child) override;
  platform::String DefaultAction(int child) override;
  void DoDefaultAction(int child) override;

 private:
  TjmCustomButton& Button() const;
};

class TjmProgressBarAccessible : public platform::TAccessibleObject {
 public:
  explicit TjmProgressBarAccessible(TjmCustomProgressBar& progressBar);

 protected:
  long Role(int child) override;
  platform::String Name(int child) override;
  bool Value(int child, platform::String& value) override;
  long State(int child) override;

 private:
  TjmCustomProgressBar& ProgressBar() const;
};

}  // namespace editors
