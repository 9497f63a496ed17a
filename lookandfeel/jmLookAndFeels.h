// Look-and-feel settings: every control owns a TjmLookAndFeel whose unassigned values follow its
// master (in the end the process's root look-and-feel), which hands the control its painter and
// tells dependants about changes; and the registry of painters, one per style.
#pragma once

#include "jmLookAndFeelPainters.h"
#include "graphics/jmSystemPaletteNotifier.h"

#include <array>
#include <memory>
#include <vector>

namespace lookandfeel {

// Turned into a painting style by LookAndFeelStyleOfKind; a new TData starts at lfUltraFlat.
enum TjmLookAndFeelKind : std::uint8_t { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };
// Each enumerator is a bit position, lfvKind 0 through lfvScrollMode 5, made into a mask by
// LookAndFeelValues; reordering changes every mask, and lfvAll must grow with any new value.
enum TjmLookAndFeelValue : std::uint8_t {
  lfvKind, lfvNativeStyle, lfvSkinName, lfvScrollbarMode, lfvRenderMode, lfvScrollMode
};
// A set of values, one bit each (all six: 63).
using TjmLookAndFeelValues = std::uint8_t;
// Example: lfvRenderMode is 4, so its mask is 1 << 4 = 16; lfvKind gives 1 and lfvScrollMode 32.
constexpr TjmLookAndFeelValues LookAndFeelValues(TjmLookAndFeelValue value) { return 1u << value; }
// Bits 0 to 5 set, 1+2+4+8+16+32, one per TjmLookAndFeelValue.
constexpr TjmLookAndFeelValues lfvAll = 63;

// Each of these enums starts with a default enumerator of value 0, so a value-initialised field
// means default.
enum TkwRenderMode : std::uint8_t { rmDefault, rmGDI, rmDirectX, rmGDIPlus };
enum TkwScrollbarMode : std::uint8_t { sbmDefault, sbmTouch, sbmClassic, sbmHybrid };
enum TkwScrollMode : std::uint8_t { scmDefault, scmClassic, scmSmooth };
enum TkwTouchScrollUIMode : std::uint8_t { tsmDefault, tsmEnabled, tsmDisabled };
enum TkwFormCorners : std::uint8_t { fcDefault, fcRectangular, fcRounded, fcSmallRounded };
enum TkwSkinImageSet : std::uint8_t { imsDefault, imsOriginal, imsAlternate };
using graphics::TkwDefaultBoolean;

TjmLookAndFeelStyle LookAndFeelStyleOfKind(TjmLookAndFeelKind kind);

class TjmLookAndFeel;

// TjmLookAndFeel implements this itself, so one look-and-feel can sit in its master's listener
// list; the protected non-virtual destructor keeps listeners from being deleted through this
// interface.
class IjmLookAndFeelNotificationListener {
 public:
  // changedValues is a bit set of LookAndFeelValues masks naming the values that changed.
  virtual void LookAndFeelChanged(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues) = 0;
  // Announces that sender is going away; a listener keeping the pointer must drop it here.
  virtual void LookAndFeelDestroying(TjmLookAndFeel* sender) = 0;

 protected:
  ~IjmLookAndFeelNotificationListener() = default;
};

// Optional: told before and after each change notification.
class IjmLookAndFeelNotificationListener2 {
 public:
  virtual void BeginLookAndFeelChange() = 0;
  virtual void EndLookAndFeelChange() = 0;

 protected:
  ~IjmLookAndFeelNotificationListener2() = default;
};

// Controls that own a look-and-feel.
class IjmLookAndFeelContainer {
 public:
  // SetControlLookAndFeel reaches a control's own settings through this.
  virtual TjmLookAndFeel* LookAndFeelOf() = 0;

 protected:
  ~IjmLookAndFeelContainer() = default;
};

// Added with TjmLookAndFeelPaintersManager::AddListener to hear painters join or leave the
// registry.
class IjmLookAndFeelPainterListener {
 public:
  virtual void PainterRegistered(TjmCustomLookAndFeelPainter* painter) = 0;
  virtual void PainterUnregistered(TjmCustomLookAndFeelPainter* painter) = 0;

 protected:
  ~IjmLookAndFeelPainterListener() = default;
};

// Copying is deleted because other objects keep this object's address, as a master pointer and in
// listener lists.
class TjmLookAndFeel : public IjmLookAndFeelNotificationListener, public IjmLookAndFeelNotificationListener2 {
 public:
  // One full set of values; FAssignedData keeps those set on this object and FActualData the
  // resolved ones that the getters return.
  struct TData {
    TjmLookAndFeelKind Kind = lfUltraFlat;
    bool NativeStyle = false;
    TkwRenderMode RenderMode = rmDefault;
    TkwScrollbarMode ScrollbarMode = sbmDefault;
    TkwScrollMode ScrollMode = scmDefault;
    String SkinName;
  };
  using TChangedEvent = std::function<void(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues)>;

  TjmLookAndFeel();
  virtual ~TjmLookAndFeel();
  TjmLookAndFeel(const TjmLookAndFeel&) = delete;
  TjmLookAndFeel& operator=(const TjmLookAndFeel&) = delete;

  // Getters read FActualData, so for anything missing from AssignedValues they give the master's
  // value.
  TjmLookAndFeelKind Kind() const { return FActualData.Kind; }
  void SetKind(TjmLookAndFeelKind value);
  bool NativeStyle() const { return FActualData.NativeStyle; }
  void SetNativeStyle(bool value);
  TkwRenderMode RenderMode() const { return FActualData.RenderMode; }
  void SetRenderMode(TkwRenderMode value);
  TkwScrollbarMode ScrollbarMode() const { return FActualData.ScrollbarMode; }
  void SetScrollbarMode(TkwScrollbarMode value);
  TkwScrollMode ScrollMode() const { return FActualData.ScrollMode; }
  void SetScrollMode(TkwScrollMode value);
  const String& SkinName() const { return FActualData.SkinName; }
  void SetSkinName(const String& value);
  TkwTouchScrollUIMode TouchScrollUIMode() const;
  void SetTouchScrollUIMode(TkwTouchScrollUIMode value);
  // Bit set of the values set on this object; a cleared bit means that value follows the master.
  TjmLookAndFeelValues AssignedValues() const { return FAssignedValues; }
  void SetAssignedValues(TjmLookAndFeelValues value);
  TjmLookAndFeelValues ChangedValues() const { return FChangedValues; }

  // None for the root; else the explicit master, or the root.
  TjmLookAndFeel* MasterLookAndFeel() const;
  void SetMasterLookAndFeel(TjmLookAndFeel* value);
  // True only for an explicit master; MasterLookAndFeel can still return the root when this is
  // false.
  bool IsMasterLookAndFeelAssigned() const { return FMasterLookAndFeel != nullptr; }
  static TjmLookAndFeel* Root();
  bool IsRoot() const { return FIsRoot; }

  TjmLookAndFeelStyle ActiveStyle() const;
  TjmCustomLookAndFeelPainter* Painter() const { return FPainter; }
  // Always none here: no skin painter is registered in this program.
  TjmCustomLookAndFeelPainter* SkinPainter() const { return nullptr; }
  TjmCustomLookAndFeelPainter* GetAvailablePainter(TkwThemedObjectTypes neededTypes) const;
  // Wraps one type in a set with ThemedTypes and asks the set overload.
  TjmCustomLookAndFeelPainter* GetAvailablePainter(TkwThemedObjectType neededType) const {
    return GetAvailablePainter(ThemedTypes(neededType));
  }
  bool IsActiveKind(TjmLookAndFeelKind kind) const;
  void SetStyle(TjmLookAndFeelStyle style);
  // Skins are never in use without skin painters.
  bool ShouldUseSkins() const { return false; }

  // Objects that are not listeners (null) are ignored; nobody is added twice.
  void AddChangeListener(IjmLookAndFeelNotificationListener* listener);
  void RemoveChangeListener(IjmLookAndFeelNotificationListener* listener);

  // Calls nest, counted in FUpdateLockCount, so each BeginUpdate needs a matching EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  virtual void Refresh();
  virtual void Reset();
  void Assign(const TjmLookAndFeel& source);
  void AssignAsIndependent(const TjmLookAndFeel& source);

  TChangedEvent OnChanged;
  std::function<void()> OnMasterBeginChange;
  std::function<void()> OnMasterEndChange;

  // Towards the master.
  void LookAndFeelChanged(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues) override;
  void LookAndFeelDestroying(TjmLookAndFeel* sender) override;
  void BeginLookAndFeelChange() override;
  void EndLookAndFeelChange() override;

 protected:
  struct RootTag {};
  // Tag-dispatched and protected, so only derived classes such as TjmRootLookAndFeel can build a
  // root this way.
  explicit TjmLookAndFeel(RootTag);
  void Changed(TjmLookAndFeelValues values);
  // Hooks for TjmRootLookAndFeel, which reports pending work while FRootChangedValues is nonzero;
  // the base has none.
  virtual bool HasPendingRootChanges() const { return false; }
  virtual void ApplyPendingRootChanges() {}
  virtual void NotifyListeners(TjmLookAndFeelValues values);
  void NotifyListenersCore(TjmLookAndFeelValues values);
  void DestroyNotify();
  // Returns the mask of values whose actual setting now differs from the given snapshot.
  TjmLookAndFeelValues ChangedSinceSnapshot(const TData& snapshot) const;

  // Depth of open BeginUpdate calls, kept protected for derived classes.
  int FUpdateLockCount = 0;

 private:
  template <class T>
  void SetValue(T TData::*field, TjmLookAndFeelValue bit, const T& value);
  void UpdateActualData();

  // A field here counts only if its bit is in FAssignedValues.
  TData FAssignedData;
  TjmLookAndFeelValues FAssignedValues = 0;
  TData FActualData;
  // Null without an explicit master; MasterLookAndFeel then falls back to the root.
  TjmLookAndFeel* FMasterLookAndFeel = nullptr;
  // Non-owning; AddChangeListener skips nulls and duplicates.
  std::vector<IjmLookAndFeelNotificationListener*> FChangeListenerList;
  TjmLookAndFeelValues FChangedValues = 0;
  int FChangedLockCount = 0;
  // Raw pointer, not owned here; the registry keeps painters in unique_ptr.
  TjmCustomLookAndFeelPainter* FPainter = nullptr;
  bool FIsRoot = false;
  bool FIsDestruction = false;
  // Owned by this object and destroyed with it.
  std::unique_ptr<graphics::TjmSystemPaletteChangedNotifier> FSystemPaletteChangedNotifier;
};

// The program-wide values of the root, read directly by other units.
struct TjmRootLookAndFeelValues {
  bool TouchMode = false;
  TkwFormCorners FormCorners = fcDefault;
  String SkinPaletteName = L"Default";
  TkwDefaultBoolean ShowFormShadow = TkwDefaultBoolean::bDefault;
  bool UseSkins = true;
  TkwSkinImageSet UseImageSet = imsDefault;
  bool UseSkinsInPopupMenus = true;
  bool UseGlobalSkin = false;
};
// A read-only view; changes go through TjmRootLookAndFeel's setters.
const TjmRootLookAndFeelValues& RootLookAndFeelValues();

// The single root of the process: program-wide defaults.
class TjmRootLookAndFeel : public TjmLookAndFeel {
 public:
  // Bit positions for FRootChangedValues: rlfvTouchMode is bit 0 and rlfvUseGlobalSkin bit 7, so
  // all eight fit in its std::uint8_t.
  enum TValue : std::uint8_t {
    rlfvTouchMode, rlfvFormCorners, rlfvSkinPaletteName, rlfvShowFormShadow, rlfvUseSkins, rlfvUseImageSet,
    rlfvUseSkinsInPopupMenus, rlfvUseGlobalSkin
  };

  ~TjmRootLookAndFeel() override;
  // Created on first request, never again once shut-down has begun.
  static TjmRootLookAndFeel* Instance();
  // Asks without creating the instance, unlike Instance.
  static bool HasInstance();
  static void RefreshInstance();
  static bool IsTouchScrollUIModeEnabled();

  void SetTouchMode(bool value);
  void SetFormCorners(TkwFormCorners value);
  void SetSkinPaletteName(const String& value);
  void SetShowFormShadow(TkwDefaultBoolean value);
  void SetUseSkins(bool value);
  void SetUseImageSet(TkwSkinImageSet value);
  void SetUseSkinsInPopupMenus(bool value);
  void SetUseGlobalSkin(bool value);
  bool UseSkinsAtDesignTime() const { return FUseSkinsAtDesignTime; }
  void SetUseSkinsAtDesignTime(bool value);

  void Refresh() override;
  void Reset() override;
  void ResetState();
  void SetSkin(const String& skinName, const String& paletteName = L"");
  static void SetControlLookAndFeel(IjmLookAndFeelContainer* control, TjmLookAndFeel* master);
  static void SetControlLookAndFeel(IjmLookAndFeelContainer* control, TjmLookAndFeelKind kind, bool nativeStyle);

 protected:
  bool HasPendingRootChanges() const override { return FRootChangedValues != 0; }
  void ApplyPendingRootChanges() override;
  void NotifyListeners(TjmLookAndFeelValues values) override;

 private:
  // Friend so shut-down can reach the private constructor and members.
  friend void FinalizeLookAndFeels();
  // Private, so other code gets the root only through Instance.
  TjmRootLookAndFeel();
  template <class T>
  void SetRootValue(T TjmRootLookAndFeelValues::*field, TValue bit, const T& value);

  // Mask of TValue bits; HasPendingRootChanges is true while it is nonzero.
  std::uint8_t FRootChangedValues = 0;
  TjmRootLookAndFeelValues FRootAssignedData;
  int FRecursiveNotificationLockCount = 0;
  int FResetLockCount = 0;
  bool FUseSkinsAtDesignTime = true;
};

// One painter per style, found by style or by name.
class TjmLookAndFeelPaintersManager {
 public:
  TjmLookAndFeelPaintersManager();
  ~TjmLookAndFeelPaintersManager();
  TjmLookAndFeelPaintersManager(const TjmLookAndFeelPaintersManager&) = delete;
  TjmLookAndFeelPaintersManager& operator=(const TjmLookAndFeelPaintersManager&) = delete;

  TjmCustomLookAndFeelPainter* GetPainter(TjmLookAndFeelStyle style) const;
  // Returns whether a painter was found and passes it out through painter.
  bool GetPainter(TjmLookAndFeelStyle style, TjmCustomLookAndFeelPainter*& painter) const;
  // Names compare ignoring case.
  TjmCustomLookAndFeelPainter* GetPainter(const String& name) const;
  bool GetPainter(const String& name, TjmCustomLookAndFeelPainter*& painter) const;
  // A painter whose name is taken is freed and refused.
  bool Register(std::unique_ptr<TjmCustomLookAndFeelPainter> painter);
  bool Unregister(const String& name);
  int Count() const { return static_cast<int>(FPainters.size()); }
  // index must lie in 0..Count()-1.
  TjmCustomLookAndFeelPainter* GetItem(int index) const { return FPainters[index].get(); }
  void AddListener(IjmLookAndFeelPainterListener* listener);
  void RemoveListener(IjmLookAndFeelPainterListener* listener);
  void BeginUpdate() { ++FLockCount; }
  // Undoes a BeginUpdate by lowering the count only; EndUpdate is the out-of-line call for ending
  // a batch.
  void CancelUpdate() { --FLockCount; }
  void EndUpdate();

 private:
  std::vector<std::unique_ptr<TjmCustomLookAndFeelPainter>> FPainters;
  // One slot per style from 0 to lfsSkin for lookup by style; the empty braces start every slot at
  // null.
  std::array<TjmCustomLookAndFeelPainter*, lfsSkin + 1> FStandardPainters{};
  // Non-owning pointers to the listeners added with AddListener.
  std::vector<IjmLookAndFeelPainterListener*> FListeners;
  // Depth of BeginUpdate calls not yet ended or cancelled.
  int FLockCount = 0;
};

// Created on first request; none once shut-down has begun.
TjmLookAndFeelPaintersManager* LookAndFeelPaintersManager();
bool IsLookAndFeelShuttingDown();

// Module start-up and shut-down of the look-and-feel layer's settings (see LookAndFeelModule).
void InitializeLookAndFeels();
void FinalizeLookAndFeels();

}  // namespace lookandfeel
