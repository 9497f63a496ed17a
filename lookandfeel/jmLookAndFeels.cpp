/*
 * Keeps the look-and-feel settings objects, the one root object they follow by default, and the
 * painters manager that maps a style to a painter. Each TjmLookAndFeel holds assigned values plus
 * a bit mask of which are assigned, and UpdateActualData lays them over its master's actual values
 * (the root when no master is set). Changed recomputes the painter and notifies listeners; child
 * look-and-feels are listeners of their master, so a change cascades down the tree.
 * BeginUpdate/EndUpdate batch changes, and Changed only gathers bits while locked. The root also
 * stages process-wide values in FRootAssignedData and copies them into module state during
 * Changed. After FinalizeLookAndFeels, the shutting-down flag stops the root and manager from
 * being recreated and silences notifications.
 */
#include "jmLookAndFeels.h"

#include <algorithm>

namespace lookandfeel {

namespace {

// A function-local static, so it exists on first use whatever the initialisation order. It owns
// the manager, and `root` is deleted explicitly in FinalizeLookAndFeels.
struct ModuleState {
  bool shuttingDown = false;
  std::unique_ptr<TjmLookAndFeelPaintersManager> painters;
  TjmRootLookAndFeel* root = nullptr;
  // The root values currently in effect. Root setters stage changes elsewhere, and they reach this
  // only through ApplyPendingRootChanges.
  TjmRootLookAndFeelValues rootValues;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

// Walks a listener list by index; a listener may remove itself while it is told.
template <class List, class Call>
void ForEachListener(List& list, Call call) {
  // Indexing instead of iterators lets a listener remove itself while being called. With [A, B,
  // C], if A removes itself the size drops from 3 to 2, B moves to index 0, and i stays at 0 so B
  // is called next.
  for (std::size_t i = 0; i < list.size();) {
    const std::size_t count = list.size();
    call(list[i]);
    if (list.size() == count) ++i;
  }
}

}  // namespace

// Any kind not listed falls back to the UltraFlat style.
TjmLookAndFeelStyle LookAndFeelStyleOfKind(TjmLookAndFeelKind kind) {
  switch (kind) {
    case lfFlat: return lfsFlat;
    case lfStandard: return lfsStandard;
    case lfUltraFlat: return lfsUltraFlat;
    case lfOffice11: return lfsOffice11;
  }
  return lfsUltraFlat;
}

bool IsLookAndFeelShuttingDown() { return State().shuttingDown; }

TjmLookAndFeelPaintersManager* LookAndFeelPaintersManager() {
  ModuleState& state = State();
  // Created lazily, but never once shutting down has begun, so callers must handle null, as
  // GetAvailablePainter does.
  if (!state.painters && !state.shuttingDown) state.painters = std::make_unique<TjmLookAndFeelPaintersManager>();
  return state.painters.get();
}

const TjmRootLookAndFeelValues& RootLookAndFeelValues() { return State().rootValues; }

// TjmLookAndFeel

TjmLookAndFeel::TjmLookAndFeel()
    : FSystemPaletteChangedNotifier(
          std::make_unique<graphics::TjmSystemPaletteChangedNotifier>([this] { Changed(LookAndFeelValues(lfvNativeStyle)); })) {
  // Root() creates the root if needed, so the first ordinary look-and-feel brings the root into
  // being. During shut-down it returns null and nothing is registered.
  if (TjmLookAndFeel* root = Root()) root->AddChangeListener(this);
  // Inherited values are merged before the painter is chosen, because the choice reads NativeStyle
  // and Kind.
  UpdateActualData();
  FPainter = GetAvailablePainter(0);
}

// FIsRoot makes MasterLookAndFeel return null, so the root's actual data is its assigned values
// over a default-constructed TData, and it listens to no one.
TjmLookAndFeel::TjmLookAndFeel(RootTag)
    : FIsRoot(true),
      FSystemPaletteChangedNotifier(
          std::make_unique<graphics::TjmSystemPaletteChangedNotifier>([this] { Changed(LookAndFeelValues(lfvNativeStyle)); })) {
  UpdateActualData();
  FPainter = GetAvailablePainter(0);
}

TjmLookAndFeel::~TjmLookAndFeel() { DestroyNotify(); }

// Runs once: the root's destructor calls it and the base destructor calls it again. The palette
// notifier is dropped first so a palette change cannot call Changed mid-teardown. While
// FIsDestruction is set, RemoveChangeListener does nothing, so listeners detaching inside
// LookAndFeelDestroying do not shrink the list being walked.
void TjmLookAndFeel::DestroyNotify() {
  if (FIsDestruction) return;
  FSystemPaletteChangedNotifier.reset();
  FIsDestruction = true;
  ForEachListener(FChangeListenerList, [this](IjmLookAndFeelNotificationListener* listener) {
    listener->LookAndFeelDestroying(this);
  });
  FChangeListenerList.clear();
  // For a look-and-feel with no explicit master, this detaches from the root, which may already be
  // null at shut-down.
  if (TjmLookAndFeel* master = MasterLookAndFeel()) master->RemoveChangeListener(this);
}

TjmLookAndFeel* TjmLookAndFeel::Root() { return TjmRootLookAndFeel::Instance(); }

// An explicit master wins. Otherwise the root is read from module state without being created, so
// this returns null once the root is gone.
TjmLookAndFeel* TjmLookAndFeel::MasterLookAndFeel() const {
  if (FIsRoot) return nullptr;
  if (FMasterLookAndFeel != nullptr) return FMasterLookAndFeel;
  // Not created again for a look-and-feel that outlives the root at shut-down.
  return State().root;
}

// Field by field, an assigned bit takes the own value and a clear bit takes the master's actual
// value. Example: with only lfvKind assigned, Kind comes from FAssignedData and the other five
// come from the master; with no master they take TData's defaults.
void TjmLookAndFeel::UpdateActualData() {
  const TjmLookAndFeel* master = MasterLookAndFeel();
  const TData inherited = master != nullptr ? master->FActualData : TData{};
  auto pick = [this](TjmLookAndFeelValue bit) { return (FAssignedValues & LookAndFeelValues(bit)) != 0; };
  FActualData.Kind = pick(lfvKind) ? FAssignedData.Kind : inherited.Kind;
  FActualData.NativeStyle = pick(lfvNativeStyle) ? FAssignedData.NativeStyle : inherited.NativeStyle;
  FActualData.RenderMode = pick(lfvRenderMode) ? FAssignedData.RenderMode : inherited.RenderMode;
  FActualData.ScrollbarMode = pick(lfvScrollbarMode) ? FAssignedData.ScrollbarMode : inherited.ScrollbarMode;
  FActualData.ScrollMode = pick(lfvScrollMode) ? FAssignedData.ScrollMode : inherited.ScrollMode;
  FActualData.SkinName = pick(lfvSkinName) ? FAssignedData.SkinName : inherited.SkinName;
}

// Returns a bit for each actual field that differs from the snapshot, so one notification can
// report several changes.
TjmLookAndFeelValues TjmLookAndFeel::ChangedSinceSnapshot(const TData& snapshot) const {
  TjmLookAndFeelValues result = 0;
  if (snapshot.Kind != FActualData.Kind) result |= LookAndFeelValues(lfvKind);
  if (snapshot.NativeStyle != FActualData.NativeStyle) result |= LookAndFeelValues(lfvNativeStyle);
  if (snapshot.SkinName != FActualData.SkinName) result |= LookAndFeelValues(lfvSkinName);
  if (snapshot.ScrollbarMode != FActualData.ScrollbarMode) result |= LookAndFeelValues(lfvScrollbarMode);
  if (snapshot.RenderMode != FActualData.RenderMode) result |= LookAndFeelValues(lfvRenderMode);
  if (snapshot.ScrollMode != FActualData.ScrollMode) result |= LookAndFeelValues(lfvScrollMode);
  return result;
}

// The bit becomes assigned even if the value matches, but Changed runs only when the actual value
// moves. Example: if the master's Kind is lfFlat, SetKind(lfFlat) notifies nothing, yet from then
// on this object ignores the master's later Kind changes.
template <class T>
void TjmLookAndFeel::SetValue(T TData::*field, TjmLookAndFeelValue bit, const T& value) {
  const T previous = FActualData.*field;
  FAssignedValues |= LookAndFeelValues(bit);
  FAssignedData.*field = value;
  UpdateActualData();
  if (FActualData.*field != previous) Changed(LookAndFeelValues(bit));
}

void TjmLookAndFeel::SetKind(TjmLookAndFeelKind value) { SetValue(&TData::Kind, lfvKind, value); }
void TjmLookAndFeel::SetNativeStyle(bool value) { SetValue(&TData::NativeStyle, lfvNativeStyle, value); }
void TjmLookAndFeel::SetRenderMode(TkwRenderMode value) { SetValue(&TData::RenderMode, lfvRenderMode, value); }
void TjmLookAndFeel::SetScrollbarMode(TkwScrollbarMode value) {
  SetValue(&TData::ScrollbarMode, lfvScrollbarMode, value);
}
void TjmLookAndFeel::SetScrollMode(TkwScrollMode value) { SetValue(&TData::ScrollMode, lfvScrollMode, value); }
void TjmLookAndFeel::SetSkinName(const String& value) { SetValue(&TData::SkinName, lfvSkinName, value); }

TkwTouchScrollUIMode TjmLookAndFeel::TouchScrollUIMode() const {
  // Only sbmDefault and sbmTouch have their own modes; any other scrollbar mode reads as disabled.
  switch (ScrollbarMode()) {
    case sbmDefault: return tsmDefault;
    case sbmTouch: return tsmEnabled;
    default: return tsmDisabled;
  }
}

void TjmLookAndFeel::SetTouchScrollUIMode(TkwTouchScrollUIMode value) {
  // Every mode other than default and enabled maps to sbmClassic.
  SetScrollbarMode(value == tsmDefault ? sbmDefault : value == tsmEnabled ? sbmTouch : sbmClassic);
}

// Clearing bits makes those fields inherit again; SetAssignedValues(0) makes every field follow
// the master. Listeners hear only the fields whose actual value changed.
void TjmLookAndFeel::SetAssignedValues(TjmLookAndFeelValues value) {
  if (value == FAssignedValues) return;
  const TData snapshot = FActualData;
  FAssignedValues = value;
  UpdateActualData();
  Changed(ChangedSinceSnapshot(snapshot));
}

void TjmLookAndFeel::SetMasterLookAndFeel(TjmLookAndFeel* value) {
  // The root, a self-reference and an unchanged effective master are ignored. Because the
  // comparison uses the effective master, passing the root when no master is set does nothing;
  // clearing an explicit master detaches from it and re-attaches to the root.
  if (FIsRoot || value == this || value == MasterLookAndFeel()) return;
  const TData snapshot = FActualData;
  if (TjmLookAndFeel* old = MasterLookAndFeel()) old->RemoveChangeListener(this);
  FMasterLookAndFeel = value;
  if (TjmLookAndFeel* master = MasterLookAndFeel()) master->AddChangeListener(this);
  UpdateActualData();
  Changed(ChangedSinceSnapshot(snapshot));
}

TjmLookAndFeelStyle TjmLookAndFeel::ActiveStyle() const {
  if (NativeStyle() && AreVisualStylesAvailable()) return lfsNative;
  return LookAndFeelStyleOfKind(Kind());
}

// Returns null during shut-down, or when no painter is registered for the style, for example after
// Unregister.
TjmCustomLookAndFeelPainter* TjmLookAndFeel::GetAvailablePainter(TkwThemedObjectTypes) const {
  TjmLookAndFeelPaintersManager* manager = LookAndFeelPaintersManager();
  if (manager == nullptr) return nullptr;
  // The needed types only decide between the native painter and a skin painter; there are no
  // skin painters, so the native painter serves whenever visual styles are on.
  if (NativeStyle() && AreVisualStylesAvailable()) return manager->GetPainter(lfsNative);
  return manager->GetPainter(LookAndFeelStyleOfKind(Kind()));
}

bool TjmLookAndFeel::IsActiveKind(TjmLookAndFeelKind kind) const { return Kind() == kind && !NativeStyle(); }

// Batched so that setting NativeStyle and Kind yields one notification. A native style leaves Kind
// untouched.
void TjmLookAndFeel::SetStyle(TjmLookAndFeelStyle style) {
  BeginUpdate();
  SetNativeStyle(style == lfsNative);
  if (!NativeStyle()) {
    switch (style) {
      case lfsFlat: SetKind(lfFlat); break;
      case lfsStandard: SetKind(lfStandard); break;
      case lfsOffice11: SetKind(lfOffice11); break;
      default: SetKind(lfUltraFlat); break;
    }
  }
  EndUpdate();
}

void TjmLookAndFeel::AddChangeListener(IjmLookAndFeelNotificationListener* listener) {
  // Null and duplicate listeners are ignored, so each listener is told once per change.
  if (listener == nullptr) return;
  if (std::find(FChangeListenerList.begin(), FChangeListenerList.end(), listener) == FChangeListenerList.end())
    FChangeListenerList.push_back(listener);
}

void TjmLookAndFeel::RemoveChangeListener(IjmLookAndFeelNotificationListener* listener) {
  // Ignored while destroying, because DestroyNotify is still walking the list and clears it
  // afterwards.
  if (FIsDestruction) return;
  std::erase(FChangeListenerList, listener);
}

void TjmLookAndFeel::BeginUpdate() { ++FUpdateLockCount; }

void TjmLookAndFeel::EndUpdate() {
  // An unmatched EndUpdate is ignored. The outermost one flushes all the bits gathered while
  // locked.
  if (FUpdateLockCount == 0) return;
  if (--FUpdateLockCount == 0) Changed(FChangedValues);
}

void TjmLookAndFeel::Refresh() {
  BeginUpdate();
  Changed(lfvAll);
  EndUpdate();
}

// Every field inherits from the master again. Changes are batched into one notification.
void TjmLookAndFeel::Reset() {
  BeginUpdate();
  SetAssignedValues(0);
  EndUpdate();
}

// Copies the assigned values, the mask and only the explicit master. A source that follows the
// root by default passes null, and this object then follows the root too.
void TjmLookAndFeel::Assign(const TjmLookAndFeel& source) {
  if (&source == this) return;
  BeginUpdate();
  const TData snapshot = FActualData;
  FAssignedData = source.FAssignedData;
  FAssignedValues = source.FAssignedValues;
  UpdateActualData();
  Changed(ChangedSinceSnapshot(snapshot));
  SetMasterLookAndFeel(source.FMasterLookAndFeel);
  EndUpdate();
}

// Each setter marks its bit assigned, so afterwards all six fields are fixed here and no longer
// follow any master.
void TjmLookAndFeel::AssignAsIndependent(const TjmLookAndFeel& source) {
  BeginUpdate();
  SetKind(source.Kind());
  SetNativeStyle(source.NativeStyle());
  SetRenderMode(source.RenderMode());
  SetScrollbarMode(source.ScrollbarMode());
  SetScrollMode(source.ScrollMode());
  SetSkinName(source.SkinName());
  EndUpdate();
}

// Skipped while destroying or shutting down. Bits gather in FChangedValues until no update lock is
// held and there is something to report; staged root values count even with no bits.
// FChangedValues is cleared on both the normal and the exception path, so a failed notification
// does not leak bits into the next one.
void TjmLookAndFeel::Changed(TjmLookAndFeelValues values) {
  if (FIsDestruction || IsLookAndFeelShuttingDown()) return;
  FChangedValues |= values;
  if (FUpdateLockCount > 0 || (FChangedValues == 0 && !HasPendingRootChanges())) return;
  ++FChangedLockCount;
  try {
    UpdateActualData();
    // Staged root values are copied before the painter is chosen and listeners are told. Pending
    // root changes stay flagged until the root's NotifyListeners clears them, which is why the
    // report below widens to lfvAll.
    ApplyPendingRootChanges();
    FPainter = GetAvailablePainter(0);
    const TjmLookAndFeelValues changed = HasPendingRootChanges() ? lfvAll : FChangedValues;
    NotifyListeners(changed);
    if (OnChanged) OnChanged(this, changed);
  } catch (...) {
    --FChangedLockCount;
    FChangedValues = 0;
    throw;
  }
  --FChangedLockCount;
  FChangedValues = 0;
}

void TjmLookAndFeel::NotifyListeners(TjmLookAndFeelValues values) { NotifyListenersCore(values); }

// Three passes, so every listener that implements IjmLookAndFeelNotificationListener2 gets Begin
// before any listener sees the change, and End only after all have.
void TjmLookAndFeel::NotifyListenersCore(TjmLookAndFeelValues values) {
  auto asListener2 = [](IjmLookAndFeelNotificationListener* listener) {
    return dynamic_cast<IjmLookAndFeelNotificationListener2*>(listener);
  };
  ForEachListener(FChangeListenerList, [&](IjmLookAndFeelNotificationListener* listener) {
    if (auto* listener2 = asListener2(listener)) listener2->BeginLookAndFeelChange();
  });
  ForEachListener(FChangeListenerList,
                  [&](IjmLookAndFeelNotificationListener* listener) { listener->LookAndFeelChanged(this, values); });
  ForEachListener(FChangeListenerList, [&](IjmLookAndFeelNotificationListener* listener) {
    if (auto* listener2 = asListener2(listener)) listener2->EndLookAndFeelChange();
  });
}

void TjmLookAndFeel::LookAndFeelChanged(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues) {
  // A child passes on only the bits it has not assigned itself. If the master changes Kind and the
  // child assigned Kind, the mask empties the report and Changed returns without notifying.
  Changed(changedValues & ~FAssignedValues);
}

// A non-root master going away makes this object fall back to following the root.
void TjmLookAndFeel::LookAndFeelDestroying(TjmLookAndFeel* sender) {
  // The root goes last, at shut-down: there is nothing left to follow.
  if (!sender->IsRoot()) SetMasterLookAndFeel(nullptr);
}

void TjmLookAndFeel::BeginLookAndFeelChange() {
  if (OnMasterBeginChange) OnMasterBeginChange();
}

void TjmLookAndFeel::EndLookAndFeelChange() {
  if (OnMasterEndChange) OnMasterEndChange();
}

// TjmRootLookAndFeel

TjmRootLookAndFeel::TjmRootLookAndFeel() : TjmLookAndFeel(RootTag{}) {}

// DestroyNotify runs here while the object is still a root. The module pointer is cleared only if
// it still points to this instance.
TjmRootLookAndFeel::~TjmRootLookAndFeel() {
  DestroyNotify();
  if (State().root == this) State().root = nullptr;
}

// Created lazily, but never once shutting down has begun.
TjmRootLookAndFeel* TjmRootLookAndFeel::Instance() {
  ModuleState& state = State();
  if (state.root == nullptr && !state.shuttingDown) state.root = new TjmRootLookAndFeel();
  return state.root;
}

bool TjmRootLookAndFeel::HasInstance() { return State().root != nullptr; }

void TjmRootLookAndFeel::RefreshInstance() {
  if (TjmRootLookAndFeel* root = State().root) root->Refresh();
}

bool TjmRootLookAndFeel::IsTouchScrollUIModeEnabled() {
  TjmRootLookAndFeel* root = State().root;
  // No root counts as enabled, as do the default and touch scrollbar modes.
  return root == nullptr || root->ScrollbarMode() == sbmTouch || root->ScrollbarMode() == sbmDefault;
}

// Setting the value already in effect stages it and returns without notifying. A value equal to
// one already staged under a set bit is skipped. Otherwise the value is staged and the bit set;
// Changed(0) then gets past its early return only because root changes are pending.
template <class T>
void TjmRootLookAndFeel::SetRootValue(T TjmRootLookAndFeelValues::*field, TValue bit, const T& value) {
  // An 8-bit mask, which covers the eight root values; Refresh sets all of them with 0xFF.
  const std::uint8_t mask = 1u << bit;
  if (value == State().rootValues.*field) {
    FRootAssignedData.*field = value;
    return;
  }
  if ((FRootChangedValues & mask) != 0 && FRootAssignedData.*field == value) return;
  FRootAssignedData.*field = value;
  FRootChangedValues |= mask;
  Changed(0);
}

void TjmRootLookAndFeel::SetTouchMode(bool value) {
  SetRootValue(&TjmRootLookAndFeelValues::TouchMode, rlfvTouchMode, value);
}
void TjmRootLookAndFeel::SetFormCorners(TkwFormCorners value) {
  SetRootValue(&TjmRootLookAndFeelValues::FormCorners, rlfvFormCorners, value);
}
void TjmRootLookAndFeel::SetSkinPaletteName(const String& value) {
  SetRootValue(&TjmRootLookAndFeelValues::SkinPaletteName, rlfvSkinPaletteName, value);
}
void TjmRootLookAndFeel::SetShowFormShadow(TkwDefaultBoolean value) {
  SetRootValue(&TjmRootLookAndFeelValues::ShowFormShadow, rlfvShowFormShadow, value);
}
void TjmRootLookAndFeel::SetUseSkins(bool value) {
  SetRootValue(&TjmRootLookAndFeelValues::UseSkins, rlfvUseSkins, value);
}
void TjmRootLookAndFeel::SetUseImageSet(TkwSkinImageSet value) {
  SetRootValue(&TjmRootLookAndFeelValues::UseImageSet, rlfvUseImageSet, value);
}
void TjmRootLookAndFeel::SetUseSkinsInPopupMenus(bool value) {
  SetRootValue(&TjmRootLookAndFeelValues::UseSkinsInPopupMenus, rlfvUseSkinsInPopupMenus, value);
}
void TjmRootLookAndFeel::SetUseGlobalSkin(bool value) {
  SetRootValue(&TjmRootLookAndFeelValues::UseGlobalSkin, rlfvUseGlobalSkin, value);
}

// Has no bit of its own. It flags UseSkins with the value already in effect, so listeners hear a
// UseSkins change while the applied UseSkins stays the same.
void TjmRootLookAndFeel::SetUseSkinsAtDesignTime(bool value) {
  if (value == FUseSkinsAtDesignTime) return;
  FUseSkinsAtDesignTime = value;
  FRootChangedValues |= 1u << rlfvUseSkins;
  FRootAssignedData.UseSkins = State().rootValues.UseSkins;
  Changed(0);
}

void TjmRootLookAndFeel::ApplyPendingRootChanges() {
  TjmRootLookAndFeelValues& values = State().rootValues;
  // Only flagged fields are copied; the others keep their applied values.
  auto apply = [&](TValue bit, auto field) {
    if ((FRootChangedValues & (1u << bit)) != 0) values.*field = FRootAssignedData.*field;
  };
  apply(rlfvTouchMode, &TjmRootLookAndFeelValues::TouchMode);
  apply(rlfvFormCorners, &TjmRootLookAndFeelValues::FormCorners);
  apply(rlfvSkinPaletteName, &TjmRootLookAndFeelValues::SkinPaletteName);
  apply(rlfvShowFormShadow, &TjmRootLookAndFeelValues::ShowFormShadow);
  apply(rlfvUseSkins, &TjmRootLookAndFeelValues::UseSkins);
  apply(rlfvUseImageSet, &TjmRootLookAndFeelValues::UseImageSet);
  apply(rlfvUseSkinsInPopupMenus, &TjmRootLookAndFeelValues::UseSkinsInPopupMenus);
  apply(rlfvUseGlobalSkin, &TjmRootLookAndFeelValues::UseGlobalSkin);
}

// FRootChangedValues is cleared only after listeners have run, so HasPendingRootChanges stays true
// during their callbacks. The lock count makes a Refresh from inside a listener return at once.
void TjmRootLookAndFeel::NotifyListeners(TjmLookAndFeelValues values) {
  ++FRecursiveNotificationLockCount;
  try {
    NotifyListenersCore(values);
  } catch (...) {
    --FRecursiveNotificationLockCount;
    FRootChangedValues = 0;
    throw;
  }
  --FRecursiveNotificationLockCount;
  FRootChangedValues = 0;
}

// Restages all eight values from those in effect and flags every bit, so listeners get a full
// lfvAll report without any value changing.
void TjmRootLookAndFeel::Refresh() {
  if (FRecursiveNotificationLockCount > 0) return;
  BeginUpdate();
  FRootChangedValues = 0xFF;
  FRootAssignedData = State().rootValues;
  Changed(lfvAll);
  EndUpdate();
}

void TjmRootLookAndFeel::Reset() {
  BeginUpdate();
  // FResetLockCount stops a nested Reset, for instance one reached through the painter's
  // ResetLookAndFeelSettings, from repeating the defaults. Base Reset runs either way and clears
  // every assigned bit.
  if (FResetLockCount == 0) {
    ++FResetLockCount;
    SetTouchMode(false);
    SetFormCorners(fcDefault);
    SetSkinPaletteName(L"Default");
    SetShowFormShadow(TkwDefaultBoolean::bDefault);
    SetUseSkins(true);
    SetUseSkinsAtDesignTime(true);
    SetUseImageSet(imsDefault);
    SetUseSkinsInPopupMenus(true);
    SetUseGlobalSkin(false);
    if (Painter() != nullptr) Painter()->ResetLookAndFeelSettings();
    --FResetLockCount;
  }
  TjmLookAndFeel::Reset();
  EndUpdate();
}

// Resets every registered painter's settings, then the root's defaults, which reset the active
// painter again, then forces a full refresh.
void TjmRootLookAndFeel::ResetState() {
  if (TjmLookAndFeelPaintersManager* manager = State().painters.get()) {
    for (int i = 0; i < manager->Count(); ++i) manager->GetItem(i)->ResetLookAndFeelSettings();
  }
  Reset();
  Refresh();
}

void TjmRootLookAndFeel::SetSkin(const String& skinName, const String& paletteName) {
  BeginUpdate();
  SetNativeStyle(false);
  SetUseSkins(true);
  SetSkinName(skinName);
  // An empty palette name keeps the current palette.
  if (!paletteName.empty()) SetSkinPaletteName(paletteName);
  EndUpdate();
}

void TjmRootLookAndFeel::SetControlLookAndFeel(IjmLookAndFeelContainer* control, TjmLookAndFeel* master) {
  if (control != nullptr) control->LookAndFeelOf()->SetMasterLookAndFeel(master);
}

void TjmRootLookAndFeel::SetControlLookAndFeel(IjmLookAndFeelContainer* control, TjmLookAndFeelKind kind,
                                               bool nativeStyle) {
  if (control == nullptr) return;
  TjmLookAndFeel* lookAndFeel = control->LookAndFeelOf();
  lookAndFeel->BeginUpdate();
  lookAndFeel->SetKind(kind);
  lookAndFeel->SetNativeStyle(nativeStyle);
  lookAndFeel->EndUpdate();
}

// TjmLookAndFeelPaintersManager

TjmLookAndFeelPaintersManager::TjmLookAndFeelPaintersManager() {
  // The update lock makes Register skip RefreshInstance for each of the five built-in painters
  // while the manager is still being built.
  BeginUpdate();
  Register(std::make_unique<TjmFlatLookAndFeelPainter>());
  Register(std::make_unique<TjmOffice11LookAndFeelPainter>());
  Register(std::make_unique<TjmStandardLookAndFeelPainter>());
  Register(std::make_unique<TjmUltraFlatLookAndFeelPainter>());
  Register(std::make_unique<TjmWinXPLookAndFeelPainter>());
  CancelUpdate();
}

TjmLookAndFeelPaintersManager::~TjmLookAndFeelPaintersManager() = default;

TjmCustomLookAndFeelPainter* TjmLookAndFeelPaintersManager::GetPainter(TjmLookAndFeelStyle style) const {
  // A direct slot lookup that returns null for a style with no painter, such as lfsSkin here.
  return FStandardPainters[style];
}

bool TjmLookAndFeelPaintersManager::GetPainter(TjmLookAndFeelStyle style,
                                               TjmCustomLookAndFeelPainter*& painter) const {
  painter = GetPainter(style);
  return painter != nullptr;
}

// Case-insensitive, so names that differ only in case count as the same painter.
TjmCustomLookAndFeelPainter* TjmLookAndFeelPaintersManager::GetPainter(const String& name) const {
  for (const auto& painter : FPainters)
    if (lstrcmpiW(painter->LookAndFeelName().c_str(), name.c_str()) == 0) return painter.get();
  return nullptr;
}

bool TjmLookAndFeelPaintersManager::GetPainter(const String& name, TjmCustomLookAndFeelPainter*& painter) const {
  painter = GetPainter(name);
  return painter != nullptr;
}

bool TjmLookAndFeelPaintersManager::Register(std::unique_ptr<TjmCustomLookAndFeelPainter> painter) {
  // Rejects null and any painter whose name matches an existing one case-insensitively. A painter
  // with a new name but an existing style still replaces the style slot below.
  if (painter == nullptr || GetPainter(painter->LookAndFeelName()) != nullptr) return false;
  TjmCustomLookAndFeelPainter* added = painter.get();
  // Kept in the order of their names.
  const auto place = std::upper_bound(FPainters.begin(), FPainters.end(), added, [](const auto* a, const auto& b) {
    return lstrcmpW(a->LookAndFeelName().c_str(), b->LookAndFeelName().c_str()) < 0;
  });
  FPainters.insert(place, std::move(painter));
  FStandardPainters[added->LookAndFeelStyle()] = added;
  if (FLockCount == 0) TjmRootLookAndFeel::RefreshInstance();
  // Listeners are called in reverse, so one that removes itself does not shift any listener still
  // to be called.
  for (std::size_t i = FListeners.size(); i-- > 0;) FListeners[i]->PainterRegistered(added);
  return true;
}

bool TjmLookAndFeelPaintersManager::Unregister(const String& name) {
  TjmCustomLookAndFeelPainter* painter = GetPainter(name);
  if (painter == nullptr) return false;
  auto found = std::find_if(FPainters.begin(), FPainters.end(), [&](const auto& p) { return p.get() == painter; });
  // Holding ownership keeps the painter alive until this function returns, so listeners get a
  // valid pointer; it is destroyed afterwards.
  std::unique_ptr<TjmCustomLookAndFeelPainter> owned = std::move(*found);
  FPainters.erase(found);
  TjmCustomLookAndFeelPainter*& slot = FStandardPainters[painter->LookAndFeelStyle()];
  // Cleared only if the slot still points to this painter; a later painter of the same style keeps
  // its slot.
  if (slot == painter) slot = nullptr;
  if (FLockCount == 0) TjmRootLookAndFeel::RefreshInstance();
  for (std::size_t i = FListeners.size(); i-- > 0;) FListeners[i]->PainterUnregistered(painter);
  return true;
}

void TjmLookAndFeelPaintersManager::AddListener(IjmLookAndFeelPainterListener* listener) {
  if (std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end()) FListeners.push_back(listener);
}

void TjmLookAndFeelPaintersManager::RemoveListener(IjmLookAndFeelPainterListener* listener) {
  std::erase(FListeners, listener);
}

void TjmLookAndFeelPaintersManager::EndUpdate() {
  // Refreshes the root when the outermost lock closes.
  if (--FLockCount == 0) TjmRootLookAndFeel::RefreshInstance();
}

// Module

void InitializeLookAndFeels() {
  // Clearing the flag allows re-initialising after a finalize. The manager is created before the
  // root, whose constructor looks up its painter.
  State().shuttingDown = false;
  LookAndFeelPaintersManager();
  TjmRootLookAndFeel::Instance();
}

void FinalizeLookAndFeels() {
  ModuleState& state = State();
  // Set first, so that while the root and manager are deleted Changed stays silent and neither can
  // be recreated. The root goes before the manager, and look-and-feels that outlive both see null
  // for each.
  state.shuttingDown = true;
  delete state.root;
  state.root = nullptr;
  state.painters.reset();
}

}  // namespace lookandfeel
