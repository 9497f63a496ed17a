// Small components for the form reader and form tests: a windowed panel that counts its scale
// changes, a button, and a non-visual item with a parent reference, a set and binary data that
// records what it saw while loading.
#pragma once

#include "platform/FormReader.h"
#include "platform/StdCtrls.h"

#include <cstdint>
#include <vector>

namespace formtest {

using namespace platform;

class TTestPanel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  void ChangeScale(int m, int d, bool isDpiChange) override {
    scaleCalls.push_back({m, d, isDpiChange});
    TWinControl::ChangeScale(m, d, isDpiChange);
  }
  struct Scale {
    int m, d;
    bool isDpiChange;
    bool operator==(const Scale&) const = default;
  };
  std::vector<Scale> scaleCalls;
  int Number = 0;
};

class TTestButton : public TCustomButton {
 public:
  using TCustomButton::TCustomButton;
};

enum TTestOption : unsigned { toFirst = 1, toSecond = 2, toThird = 4 };

class TTestItem : public TComponent {
 public:
  using TComponent::TComponent;
  void SetParentItem(TTestItem* value) {
    parentItem = value;
    parentSetWhileLoading = (ComponentState() & csLoading) != 0;
  }
  void SetControl(TControl* value) { control = value; }
  void Loaded() override {
    loadedWithParent = parentItem;
    TComponent::Loaded();
  }

  TTestItem* parentItem = nullptr;
  TControl* control = nullptr;
  TTestItem* loadedWithParent = nullptr;
  bool parentSetWhileLoading = false;
  unsigned options = 0;
  String caption;
  std::vector<std::uint8_t> data;
};

// Registers TTestPanel, TTestButton and TTestItem.
void RegisterTestClasses();

// A form with the fields and methods the test descriptions name.
class TTestForm : public TForm {
 public:
  TTestPanel* panel = nullptr;
  TTestButton* button = nullptr;
  TTestItem* item = nullptr;
  std::vector<String> calls;

  TFormBindings Bindings() {
    TFormBindings bindings;
    DefineBindings(bindings);
    return bindings;
  }

 protected:
  void DefineBindings(TFormBindings& bindings) override {
    bindings.Field(L"panel", panel);
    bindings.Field(L"button", button);
    bindings.Field(L"item", item);
    bindings.Method(L"FormCreate", [this](TComponent*) { calls.push_back(L"FormCreate"); });
    bindings.Method(L"ButtonClick", [this](TComponent* sender) {
      calls.push_back(sender == button ? L"ButtonClick(button)" : L"ButtonClick(?)");
    });
  }
};

}  // namespace formtest
