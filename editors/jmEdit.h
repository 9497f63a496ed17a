// The edit layer over the container: the editor type's settings object with change notification,
// the edit value, the view data that turns properties, style and bounds into the view info, and
// auto-sizing.
#pragma once

#include "jmContainer.h"

#include <functional>
#include <memory>

namespace editors {

class TjmCustomEdit;

// Settings of an editor type. Min and Max are optional values: unassigned ones read as the
// type's defaults.
class TjmCustomEditProperties {
 public:
  explicit TjmCustomEditProperties(TjmCustomEdit* owner) : FOwner(owner) {}
  virtual ~TjmCustomEditProperties() = default;
  TjmCustomEditProperties(const TjmCustomEditProperties&) = delete;
  TjmCustomEditProperties& operator=(const TjmCustomEditProperties&) = delete;

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate(bool invokeChanged = true);
  // Notifies the owner now, or records the change while locked.
  void Changed();
  bool ChangedLocked() const { return FChangedLocked || FUpdateCount > 0; }

  double MinValue() const { return FMinValueAssigned ? FMinValue : DefaultMinValue(); }
  double MaxValue() const { return FMaxValueAssigned ? FMaxValue : DefaultMaxValue(); }
  bool MinValueAssigned() const { return FMinValueAssigned; }
  bool MaxValueAssigned() const { return FMaxValueAssigned; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

  std::function<void()> OnPropertiesChanged;

 protected:
  virtual double DefaultMinValue() const { return 0; }
  virtual double DefaultMaxValue() const { return 0; }
  // Stores the value and calls Changed; false when it was assigned and equal already.
  bool SetMinValue(double value);
  bool SetMaxValue(double value);
  TjmCustomEdit* Owner() const { return FOwner; }

 private:
  TjmCustomEdit* FOwner;
  double FMinValue = 0;
  double FMaxValue = 0;
  bool FMinValueAssigned = false;
  bool FMaxValueAssigned = false;
  bool FTransparent = false;
  int FUpdateCount = 0;
  bool FChangedOccurred = false;
  bool FChangedLocked = false;
};

class TjmCustomEditViewInfo : public TjmContainerViewInfo {
 public:
  TjmBorderExtent BorderExtent;
  bool Enabled = true;
  TColor TextColor = platform::clWindowText;
  bool Transparent = false;
  HWND WindowHandle = nullptr;  // the control's window, once it has one

  // The plain path's border and, when allowed and not transparent, the background.
  void DrawCustomEdit(graphics::TjmCanvas& canvas, bool canDrawBackground);
  void Paint(graphics::TjmCanvas& canvas) override { DrawCustomEdit(canvas, true); }
};

// Fills an edit's view info: state, active style, native test, border extent, geometry, colours.
class TjmCustomEditViewData {
 public:
  explicit TjmCustomEditViewData(TjmCustomEdit& edit) : FEdit(edit) {}
  virtual ~TjmCustomEditViewData() = default;

  virtual void Calculate(const TRect& bounds, bool mouseInside, bool isMouseEvent, TjmCustomEditViewInfo& info);
  // Whether the editor draws through the visual styles.
  virtual bool IsNativeStyle() const;
  TjmBorderExtent GetBorderExtent() const;
  // The active style's border style with UltraFlat and Office11 drawn as Single.
  TjmContainerBorderStyle GetBorderStyle() const;

 protected:
  TjmCustomEdit& FEdit;
  TjmContainerStyle* FStyle = nullptr;
};

class TjmCustomEdit : public TjmContainer {
 public:
  explicit TjmCustomEdit(platform::TComponent* owner);
  ~TjmCustomEdit() override;
  void AfterConstruction() override;

  TjmCustomEditProperties& Properties() { return *FProperties; }
  const TjmCustomEditProperties& Properties() const { return *FProperties; }
  TjmCustomEditViewInfo& ViewInfo() { return static_cast<TjmCustomEditViewInfo&>(TjmContainer::ViewInfo()); }
  bool Transparent() const { return FTransparentEdit; }
  void SetTransparent(bool value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);

  void SetBounds(int left, int top, int width, int height) override;

 protected:
  virtual std::unique_ptr<TjmCustomEditProperties> CreateProperties() = 0;
  virtual std::unique_ptr<TjmCustomEditViewData> CreateViewData() {
    return std::make_unique<TjmCustomEditViewData>(*this);
  }
  std::unique_ptr<TjmContainerViewInfo> CreateViewInfo() override {
    return std::make_unique<TjmCustomEditViewInfo>();
  }
  // Which directions the editor type sizes itself in.
  virtual bool CanAutoWidth() const { return false; }
  virtual bool CanAutoHeight() const { return false; }
  // The directions the control sizes itself in: those of its type in which it is not anchored to
  // both opposite sides.
  bool SizesWidth() const;
  bool SizesHeight() const;
  // The extra room the editor type adds to the border extent (width, height).
  virtual platform::TSize EditorTypeExtent() { return {0, 0}; }
  virtual void PropertiesChanged();
  void CalculateViewInfo(bool mouseInside, bool isMouseEvent) override;

 private:
  friend class TjmCustomEditProperties;
  platform::TSize GetEditSize();

  std::unique_ptr<TjmCustomEditProperties> FProperties;
  bool FTransparentEdit = false;
  bool FAutoSize = true;
};

}  // namespace editors
