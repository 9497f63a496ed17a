// The window that carries a layout: it owns the container, hosts the real controls the items
// point to and moves them to their calculated rectangles in one deferred batch, paints what is
// not a child control, sizes itself (and auto-sized parents) to the content, and keeps the layout
// in step with its size, font, scale, look-and-feel and the hosted controls.
#pragma once

#include "controls/jmControls.h"
#include "layout/kwLayoutPainters.h"

#include <map>
#include <memory>
#include <vector>

namespace layout {

class TkwLayoutControl;

// The private message by which the control asks itself for a re-layout: wParam 1 after a hosted
// control refused its size, 0 for the calculation pending after changes.
constexpr UINT WM_KWLAYOUTCHANGED = WM_APP + 254;

enum TkwLayoutAutoContentSize : unsigned { acsWidth = 1, acsHeight = 2 };
using TkwLayoutAutoContentSizes = unsigned;

// The container of a layout control: captions use the control's font; every calculation is
// followed by the placement of the hosted controls, which the container parents and watches.
class TkwLayoutControlContainer : public TkwLayoutContainer {
 public:
  explicit TkwLayoutControlContainer(TkwLayoutControl& control);
  ~TkwLayoutControlContainer() override;

  platform::TFont& GetDefaultFont() override;
  bool IsTransparent() const override;
  bool IsPlacingControls() const { return FIsPlacingControls; }
  bool IsScalingControls() const { return FIsScalingControls > 0; }
  void BeginScaling() { ++FIsScalingControls; }
  void EndScaling() { --FIsScalingControls; }

  // The hosted controls follow the fallback's inner look-and-feel from then on.
  void LayoutLookAndFeelDestroying(TkwCustomLayoutLookAndFeel* sender) override;

  void AttachControl(TkwLayoutItem& item) override;
  void DetachControl(TkwLayoutItem& item, bool controlDestroying) override;
  // Moves every hosted control to its rectangle: windows in one deferred batch. A control that
  // ends up with another size than given keeps it as its original size and a re-layout is posted.
  void PlaceControls();
  // The posted request arrived: a re-layout, or the pending calculation.
  void CalculationRequestArrived(bool relayout);

 protected:
  void CalculateViewInfos(bool recreate) override;
  bool HasHostingControl() const override;
  // Posted once until it arrives; the control is invalidated too.
  void RequestCalculation() override;

 private:
  // What the container keeps per hosted control while it watches the control's messages.
  struct THostedControl {
    platform::TControl* Control = nullptr;
    platform::TControl::TWindowProc PreviousWindowProc;
    int LockCount = 0;
    TSize NewSize{-1, -1};
  };
  LRESULT HostedControlMessage(TkwLayoutItem& item, UINT message, WPARAM wParam, LPARAM lParam);
  void TakeControlSizeAsOriginal(TkwLayoutItem& item, bool keepStretched);

  TkwLayoutControl& FControl;
  std::map<TkwLayoutItem*, THostedControl> FHostedControls;
  bool FIsPlacingControls = false;
  bool FCalculationRequested = false;
  int FIsScalingControls = 0;
  int FPlaceControlsCounter = 0;
};

class TkwLayoutControl : public controls::TjmControl, public controls::IjmLockedStatePaint {
 public:
  explicit TkwLayoutControl(platform::TComponent* owner);
  ~TkwLayoutControl() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Loaded() override;

  TkwLayoutControlContainer& Container() { return *FContainer; }
  // The root group; the items of the tree are components of their own (usually of the form).
  TkwCustomLayoutGroup* Root() const { return FContainer->Root(); }
  void SetRoot(TkwCustomLayoutGroup* value) { FContainer->SetRoot(value); }

  // An update bracket: nothing is calculated until the outermost EndUpdate; meanwhile the
  // control shows the picture it had at the outermost BeginUpdate.
  void BeginUpdate();
  void EndUpdate();
  void CancelUpdate();
  bool IsUpdateLocked() const { return FContainer->IsUpdateLocked(); }

  // Sizes the control to the content of a root that is not client-aligned (plus its non-client
  // part), in each direction separately.
  bool CanAutoSize(int& newWidth, int& newHeight) override;

  TkwLayoutAutoContentSizes AutoContentSizes() const;
  void SetAutoContentSizes(TkwLayoutAutoContentSizes value);
  TkwCustomLayoutLookAndFeel* LayoutLookAndFeel() const { return FContainer->LayoutLookAndFeel(); }
  void SetLayoutLookAndFeel(TkwCustomLayoutLookAndFeel* value);
  bool RedrawOnResize() const { return FRedrawOnResize; }
  void SetRedrawOnResize(bool value) { FRedrawOnResize = value; }
  bool ParentBackground() const { return (ControlStyle() & platform::csParentBackground) != 0; }
  void SetParentBackground(bool value);

  // Scales the control and its hosted controls, then the items' stored sizes; one layout at the
  // end.
  void ChangeScale(int m, int d, bool isDpiChange) override;

  // The caption the layout shows for a hosted control (the bar's "Installation progress").
  String AccessibleLabelOf(const platform::TControl& child) override;

  platform::TBitmap* GetLockedStateImage() override { return FLockedStateImage.get(); }
  platform::TWinControl* GetLockedStateTopmostControl() override { return this; }

 protected:
  platform::TAccessibleObject* CreateAccessibleObject() override;
  void CreateParams(platform::TCreateParams& params) override;
  void CreateWnd() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DoPaint() override;
  void FontChanged() override;
  void LookAndFeelChanged(lookandfeel::TjmLookAndFeel* sender, lookandfeel::TjmLookAndFeelValues values) override;
  bool NeedRedrawOnResize() const override;
  void DoMouseDown(platform::TMouseButton button, platform::TPoint p, bool doubleClick) override;
  void FocusChanged() override;

 private:
  friend class TkwLayoutControlContainer;
  void LayoutChanged();
  // Tells screen readers which captions changed with the last calculation (the file line), or
  // that the items changed altogether.
  void AnnounceAccessibleChanges();
  void AdjustSizeUpwards();
  bool IsParentFormCreating() const;
  void CaptureLockedStateImage();
  void UpdateLookAndFeelMaster();

  std::unique_ptr<TkwLayoutControlContainer> FContainer;
  std::unique_ptr<graphics::TjmBitmap> FLockedStateImage;
  TkwLayoutAutoContentSizes FLoadedAutoContentSizes = 0;
  const TkwCustomLayoutItem* FFocusedItem = nullptr;
  // The names readers were last told of, one per accessible child.
  std::vector<String> FAnnouncedNames;
  bool FRedrawOnResize = true;
  bool FJustLoaded = false;
  bool FIsSizeSet = false;
};

}  // namespace layout
