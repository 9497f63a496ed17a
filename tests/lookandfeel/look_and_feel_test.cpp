/*
 * Google Test cases that pin down how a look-and-feel resolves its values and its painter. Each
 * value it has not assigned comes from its master, or from the shared root when no master is set.
 * A change to a master reaches the listeners of every dependant that has not assigned that value.
 * Changes made between nested BeginUpdate and EndUpdate calls reach listeners and OnChanged once,
 * with the changed values combined into one bit set. The root and the painters manager are shared
 * by every test, so tests that alter them reset or restore them before they end. ThemeFakesTest
 * cases switch visual styles to check which painter each kind and native-style pair picks.
 */
#include "lookandfeel/jmLookAndFeels.h"

#include "theme_fakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lookandfeel;
using themefakes::ThemeFakesTest;

// Counts notifications; can remove itself from its master while it is told.
class CountingListener : public IjmLookAndFeelNotificationListener {
 public:
  // Counts the call and keeps the bit set of changed values; removing itself from inside the
  // notification checks that the master keeps walking its listeners correctly while the list
  // shrinks.
  void LookAndFeelChanged(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues) override {
    ++changes;
    last = changedValues;
    if (removeSelfFrom != nullptr) removeSelfFrom->RemoveChangeListener(this);
  }
  void LookAndFeelDestroying(TjmLookAndFeel* sender) override { ++destroying; }
  int changes = 0;
  int destroying = 0;
  // Holds only the bit set of the most recent change; each later notification overwrites it.
  TjmLookAndFeelValues last = 0;
  // When set, the listener unsubscribes from this look-and-feel during its first change
  // notification and so hears no later ones.
  TjmLookAndFeel* removeSelfFrom = nullptr;
};

// Turns one value into its single-bit set so expectations read as ORs, for example Bit(lfvKind) |
// Bit(lfvScrollMode).
constexpr TjmLookAndFeelValues Bit(TjmLookAndFeelValue value) { return LookAndFeelValues(value); }

// A look-and-feel built without a master reports the root as its master, yet
// IsMasterLookAndFeelAssigned is false; with the root at its defaults it resolves to the UltraFlat
// painter.
TEST(LookAndFeel, AFreshOneFollowsTheRootDefaults) {
  TjmLookAndFeel lookAndFeel;
  EXPECT_EQ(lookAndFeel.Kind(), lfUltraFlat);
  EXPECT_FALSE(lookAndFeel.NativeStyle());
  EXPECT_EQ(lookAndFeel.RenderMode(), rmDefault);
  EXPECT_EQ(lookAndFeel.MasterLookAndFeel(), TjmLookAndFeel::Root());
  EXPECT_FALSE(lookAndFeel.IsMasterLookAndFeelAssigned());
  ASSERT_NE(lookAndFeel.Painter(), nullptr);
  EXPECT_EQ(lookAndFeel.Painter()->LookAndFeelName(), L"UltraFlat");
}

// follows has assigned nothing, so the master's new kind flows through and its listener hears
// exactly the kind bit; assigns set its own kind first, so the same change stops there and its
// listener hears nothing.
TEST(LookAndFeel, AnUnassignedValueFollowsItsMasterAndAnAssignedOneStopsTheChange) {
  TjmLookAndFeel master, follows, assigns;
  follows.SetMasterLookAndFeel(&master);
  assigns.SetMasterLookAndFeel(&master);
  assigns.SetKind(lfFlat);
  CountingListener followsListener, assignsListener;
  follows.AddChangeListener(&followsListener);
  assigns.AddChangeListener(&assignsListener);

  master.SetKind(lfOffice11);
  EXPECT_EQ(follows.Kind(), lfOffice11);
  EXPECT_EQ(followsListener.changes, 1);
  EXPECT_EQ(followsListener.last, Bit(lfvKind));
  EXPECT_EQ(assigns.Kind(), lfFlat);
  EXPECT_EQ(assignsListener.changes, 0);
  EXPECT_EQ(follows.Painter()->LookAndFeelName(), L"Office11");
  // Inheriting a value does not assign it: AssignedValues stays 0 even though the resolved kind
  // changed.
  EXPECT_EQ(follows.AssignedValues(), 0);
}

// Setting the kind to the value it already resolves to from the root marks it assigned, but
// nothing visible changed, so no notification is sent.
TEST(LookAndFeel, SettingTheInheritedValueAssignsItWithoutANotification) {
  TjmLookAndFeel lookAndFeel;
  CountingListener listener;
  lookAndFeel.AddChangeListener(&listener);
  lookAndFeel.SetKind(lfUltraFlat);
  EXPECT_EQ(lookAndFeel.AssignedValues(), Bit(lfvKind));
  EXPECT_EQ(listener.changes, 0);
}

TEST(LookAndFeel, AChangeReachesEveryDependantOncePerUpdateBracket) {
  TjmLookAndFeel master, child, grandChild;
  child.SetMasterLookAndFeel(&master);
  grandChild.SetMasterLookAndFeel(&child);
  CountingListener masterListener, childListener, grandChildListener;
  master.AddChangeListener(&masterListener);
  master.AddChangeListener(&masterListener);  // never twice
  child.AddChangeListener(&childListener);
  grandChild.AddChangeListener(&grandChildListener);
  int onChanged = 0;
  TjmLookAndFeelValues onChangedValues = 0;
  master.OnChanged = [&](TjmLookAndFeel*, TjmLookAndFeelValues values) {
    ++onChanged;
    onChangedValues = values;
  };

  // Two nested brackets: notifications are held until the outer EndUpdate, so the inner EndUpdate
  // below must not fire anything yet.
  master.BeginUpdate();
  master.SetKind(lfStandard);
  master.SetScrollMode(scmSmooth);
  master.BeginUpdate();
  master.SetRenderMode(rmGDI);
  master.EndUpdate();
  EXPECT_EQ(masterListener.changes, 0);
  master.EndUpdate();

  // The three values set inside the brackets arrive as one combined set, at the master and two
  // levels of dependants down.
  const TjmLookAndFeelValues three = Bit(lfvKind) | Bit(lfvScrollMode) | Bit(lfvRenderMode);
  EXPECT_EQ(onChanged, 1);
  EXPECT_EQ(onChangedValues, three);
  // Each listener must see exactly one call; masterListener also shows that adding it a second
  // time did not register it twice.
  for (const CountingListener* listener : {&masterListener, &childListener, &grandChildListener}) {
    EXPECT_EQ(listener->changes, 1);
    EXPECT_EQ(listener->last, three);
  }
  EXPECT_EQ(grandChild.Kind(), lfStandard);
  EXPECT_EQ(grandChild.ScrollMode(), scmSmooth);
}

// Root() is shared by the whole test process, so the test resets it at the end to give later tests
// the default UltraFlat kind again.
TEST(LookAndFeel, TheRootsChangesReachLookAndFeelsWithoutAnExplicitMaster) {
  TjmLookAndFeel lookAndFeel;
  CountingListener listener;
  lookAndFeel.AddChangeListener(&listener);
  TjmLookAndFeel* root = TjmLookAndFeel::Root();
  root->SetKind(lfFlat);
  EXPECT_EQ(lookAndFeel.Kind(), lfFlat);
  EXPECT_EQ(listener.changes, 1);
  // Reset is itself a change: the kind returns to UltraFlat and the dependant hears it as its
  // second notification.
  root->Reset();
  EXPECT_EQ(lookAndFeel.Kind(), lfUltraFlat);
  EXPECT_EQ(listener.changes, 2);
}

// leaving unsubscribes during its first notification; staying, added after it, must still be told,
// and only staying hears the second change.
TEST(LookAndFeel, AListenerThatRemovesItselfDoesNotMakeTheNextOneMissed) {
  TjmLookAndFeel lookAndFeel;
  CountingListener leaving, staying;
  leaving.removeSelfFrom = &lookAndFeel;
  lookAndFeel.AddChangeListener(&leaving);
  lookAndFeel.AddChangeListener(&staying);
  lookAndFeel.SetKind(lfStandard);
  EXPECT_EQ(leaving.changes, 1);
  EXPECT_EQ(staying.changes, 1);
  lookAndFeel.SetKind(lfFlat);
  EXPECT_EQ(leaving.changes, 1);
  EXPECT_EQ(staying.changes, 2);
}

// When the master goes out of scope the dependant falls back to the root, its kind dropping from
// Standard to UltraFlat; it hears two changes, one from SetMasterLookAndFeel and one from the
// master's destruction.
TEST(LookAndFeel, DestroyingAMasterMakesItsDependantsFollowTheRoot) {
  TjmLookAndFeel dependant;
  CountingListener listener;
  dependant.AddChangeListener(&listener);
  {
    TjmLookAndFeel master;
    master.SetKind(lfStandard);
    dependant.SetMasterLookAndFeel(&master);
    EXPECT_EQ(dependant.Kind(), lfStandard);
  }
  EXPECT_FALSE(dependant.IsMasterLookAndFeelAssigned());
  EXPECT_EQ(dependant.MasterLookAndFeel(), TjmLookAndFeel::Root());
  EXPECT_EQ(dependant.Kind(), lfUltraFlat);
  EXPECT_EQ(listener.changes, 2);
}

// Assign copies only the source's assigned values (native style) plus its master, so the target
// inherits Office11 from that master; its listener hears the native-style bit together with the
// kind bit that now resolves differently.
TEST(LookAndFeel, AssignCopiesAssignedValuesAndTheMaster) {
  TjmLookAndFeel master, source, target;
  source.SetMasterLookAndFeel(&master);
  source.SetNativeStyle(true);
  master.SetKind(lfOffice11);
  CountingListener listener;
  target.AddChangeListener(&listener);
  target.Assign(source);
  EXPECT_EQ(target.AssignedValues(), Bit(lfvNativeStyle));
  EXPECT_EQ(target.MasterLookAndFeel(), &master);
  EXPECT_EQ(target.Kind(), lfOffice11);
  EXPECT_EQ(listener.changes, 1);
  EXPECT_EQ(listener.last, Bit(lfvNativeStyle) | Bit(lfvKind));

  // AssignAsIndependent instead marks every value as assigned (lfvAll), keeps the resolved kind,
  // and leaves the master unassigned.
  TjmLookAndFeel independent;
  independent.AssignAsIndependent(source);
  EXPECT_EQ(independent.AssignedValues(), lfvAll);
  EXPECT_EQ(independent.Kind(), lfOffice11);
  EXPECT_FALSE(independent.IsMasterLookAndFeelAssigned());
}

// SetStyle maps a style onto kind and native style: lfsNative keeps the kind and only turns native
// style on, while lfsSkin yields the UltraFlat kind.
TEST(LookAndFeel, SetStyleAndTouchScrollMode) {
  TjmLookAndFeel lookAndFeel;
  lookAndFeel.SetStyle(lfsStandard);
  EXPECT_EQ(lookAndFeel.Kind(), lfStandard);
  EXPECT_FALSE(lookAndFeel.NativeStyle());
  lookAndFeel.SetStyle(lfsNative);
  EXPECT_TRUE(lookAndFeel.NativeStyle());
  EXPECT_EQ(lookAndFeel.Kind(), lfStandard);
  // With native style on, lfStandard is not the active kind even though Kind() still returns it.
  EXPECT_FALSE(lookAndFeel.IsActiveKind(lfStandard));
  lookAndFeel.SetStyle(lfsSkin);
  EXPECT_EQ(lookAndFeel.Kind(), lfUltraFlat);

  // Touch scroll UI mode and scrollbar mode are coupled: enabling touch scroll selects sbmTouch,
  // and choosing another scrollbar mode turns touch scroll off.
  lookAndFeel.SetTouchScrollUIMode(tsmEnabled);
  EXPECT_EQ(lookAndFeel.ScrollbarMode(), sbmTouch);
  lookAndFeel.SetScrollbarMode(sbmHybrid);
  EXPECT_EQ(lookAndFeel.TouchScrollUIMode(), tsmDisabled);
}

// Root values set inside a bracket stay invisible through RootLookAndFeelValues until EndUpdate,
// then reach a dependant as one notification; ResetState restores the defaults for later tests.
TEST(RootLookAndFeel, RootValuesAreAppliedOnceAndReachDependants) {
  TjmRootLookAndFeel* root = TjmRootLookAndFeel::Instance();
  TjmLookAndFeel lookAndFeel;
  CountingListener listener;
  lookAndFeel.AddChangeListener(&listener);
  root->BeginUpdate();
  root->SetTouchMode(true);
  root->SetFormCorners(fcRounded);
  EXPECT_FALSE(RootLookAndFeelValues().TouchMode);
  root->EndUpdate();
  EXPECT_TRUE(RootLookAndFeelValues().TouchMode);
  EXPECT_EQ(RootLookAndFeelValues().FormCorners, fcRounded);
  EXPECT_EQ(listener.changes, 1);
  // A change of root values is announced as a change of all six values.
  EXPECT_EQ(listener.last, lfvAll);
  root->ResetState();
  EXPECT_FALSE(RootLookAndFeelValues().TouchMode);
  EXPECT_EQ(RootLookAndFeelValues().FormCorners, fcDefault);
  EXPECT_EQ(RootLookAndFeelValues().SkinPaletteName, L"Default");
}

// WM_SYSCOLORCHANGE sent to the graphics module's receiver window must reach a plain look-and-feel
// at least once, and its last notification must include the native-style bit.
TEST(LookAndFeel, SystemColourChangesRecomputeThePainterAndNotify) {
  TjmLookAndFeel lookAndFeel;
  CountingListener listener;
  lookAndFeel.AddChangeListener(&listener);
  SendMessageW(graphics::SystemPaletteChangedReceiverHandle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_GE(listener.changes, 1);
  EXPECT_EQ(listener.last & Bit(lfvNativeStyle), Bit(lfvNativeStyle));
}

// The global manager holds five painters, one for each style except lfsSkin. Lookup by name
// ignores letter case, and items are ordered by name, so index 0 is Flat and index 4 is UltraFlat.
TEST(PaintersManager, HoldsFivePaintersFoundByStyleAndByName) {
  TjmLookAndFeelPaintersManager* manager = LookAndFeelPaintersManager();
  ASSERT_EQ(manager->Count(), 5);
  struct {
    TjmLookAndFeelStyle style;
    const wchar_t* name;
  } expected[] = {{lfsFlat, L"Flat"}, {lfsStandard, L"Standard"}, {lfsUltraFlat, L"UltraFlat"},
                  {lfsNative, L"Native"}, {lfsOffice11, L"Office11"}};
  for (const auto& e : expected) {
    ASSERT_NE(manager->GetPainter(e.style), nullptr);
    EXPECT_EQ(manager->GetPainter(e.style)->LookAndFeelName(), e.name);
    EXPECT_EQ(manager->GetPainter(e.style)->LookAndFeelStyle(), e.style);
    EXPECT_EQ(manager->GetPainter(String(e.name)), manager->GetPainter(e.style));
  }
  EXPECT_EQ(manager->GetPainter(L"ultraflat"), manager->GetPainter(lfsUltraFlat));
  EXPECT_EQ(manager->GetPainter(lfsSkin), nullptr);
  // Sorted by name.
  EXPECT_EQ(manager->GetItem(0)->LookAndFeelName(), L"Flat");
  EXPECT_EQ(manager->GetItem(4)->LookAndFeelName(), L"UltraFlat");
}

class CountingPainterListener : public IjmLookAndFeelPainterListener {
 public:
  void PainterRegistered(TjmCustomLookAndFeelPainter*) override { ++registered; }
  void PainterUnregistered(TjmCustomLookAndFeelPainter*) override { ++unregistered; }
  int registered = 0;
  int unregistered = 0;
};

// A standard painter under another name that flags its destruction, so tests can see when the
// manager frees a painter it was given.
class RenamedStandardPainter : public TjmStandardLookAndFeelPainter {
 public:
  explicit RenamedStandardPainter(const wchar_t* name, bool* destroyed) : name_(name), destroyed_(destroyed) {}
  ~RenamedStandardPainter() override { *destroyed_ = true; }
  String LookAndFeelName() const override { return name_; }

 private:
  const wchar_t* name_;
  bool* destroyed_;
};

// Register takes ownership: a refused painter is destroyed at once, and Unregister destroys the
// one it removes. After Classic goes, the lfsStandard slot stays empty, so the built-in Standard
// painter is unregistered and registered again to leave the manager as other tests expect.
TEST(PaintersManager, RefusesANameTakenInOtherLetterCaseAndFreesThePainter) {
  TjmLookAndFeelPaintersManager* manager = LookAndFeelPaintersManager();
  CountingPainterListener listener;
  manager->AddListener(&listener);
  bool destroyed = false;
  // STANDARD differs from the existing Standard name only in case, so registration fails, the
  // count stays 5 and no listener hears of it.
  EXPECT_FALSE(manager->Register(std::make_unique<RenamedStandardPainter>(L"STANDARD", &destroyed)));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(manager->Count(), 5);
  EXPECT_EQ(listener.registered, 0);

  // A new name is taken and becomes the painter of its style until it goes again.
  destroyed = false;
  EXPECT_TRUE(manager->Register(std::make_unique<RenamedStandardPainter>(L"Classic", &destroyed)));
  EXPECT_EQ(manager->GetPainter(lfsStandard)->LookAndFeelName(), L"Classic");
  EXPECT_TRUE(manager->Unregister(L"classic"));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(manager->GetPainter(lfsStandard), nullptr);
  EXPECT_FALSE(manager->Unregister(L"Classic"));
  EXPECT_EQ(listener.registered, 1);
  EXPECT_EQ(listener.unregistered, 1);
  manager->RemoveListener(&listener);
  // Put the slot back for the other tests.
  EXPECT_TRUE(manager->Unregister(L"Standard"));
  EXPECT_TRUE(manager->Register(std::make_unique<TjmStandardLookAndFeelPainter>()));
  EXPECT_EQ(manager->GetPainter(lfsStandard)->LookAndFeelName(), L"Standard");
}

// Kind x NativeStyle x visual styles available -> painter.
TEST_F(ThemeFakesTest, ThePainterChoice) {
  // In the table, Native is chosen only when native style is on and visual styles are available;
  // in every other row the kind's own painter is used.
  struct Case {
    TjmLookAndFeelKind kind;
    bool nativeStyle;
    bool visualStyles;
    const wchar_t* painter;
    TjmLookAndFeelStyle activeStyle;
  } cases[] = {
      {lfStandard, true, true, L"Native", lfsNative},      {lfStandard, true, false, L"Standard", lfsStandard},
      {lfStandard, false, true, L"Standard", lfsStandard}, {lfStandard, false, false, L"Standard", lfsStandard},
      {lfFlat, true, true, L"Native", lfsNative},          {lfFlat, true, false, L"Flat", lfsFlat},
      {lfFlat, false, true, L"Flat", lfsFlat},             {lfUltraFlat, true, true, L"Native", lfsNative},
      {lfUltraFlat, true, false, L"UltraFlat", lfsUltraFlat},
      {lfUltraFlat, false, true, L"UltraFlat", lfsUltraFlat},
      {lfOffice11, true, true, L"Native", lfsNative},      {lfOffice11, true, false, L"Office11", lfsOffice11},
      {lfOffice11, false, true, L"Office11", lfsOffice11}, {lfOffice11, false, false, L"Office11", lfsOffice11},
  };
  for (const Case& c : cases) {
    // Each case builds a fresh look-and-feel after switching visual styles, so its painter is
    // resolved under that setting.
    SetVisualStyles(c.visualStyles);
    TjmLookAndFeel lookAndFeel;
    lookAndFeel.SetKind(c.kind);
    lookAndFeel.SetNativeStyle(c.nativeStyle);
    ASSERT_NE(lookAndFeel.Painter(), nullptr);
    const auto trace = testing::Message() << "kind " << int(c.kind) << " native " << c.nativeStyle << " styles "
                                          << c.visualStyles;
    EXPECT_EQ(lookAndFeel.Painter()->LookAndFeelName(), c.painter) << trace;
    EXPECT_EQ(lookAndFeel.ActiveStyle(), c.activeStyle) << trace;
    // The painter offered for buttons must agree with Painter() in every case.
    EXPECT_EQ(lookAndFeel.GetAvailablePainter(totButton)->LookAndFeelName(), c.painter) << trace;
  }
}

// After visual styles are switched off, the colour-change message is what makes the look-and-feel
// recompute; it must then fall back from Native to Standard.
TEST_F(ThemeFakesTest, ANativeLookAndFeelFallsBackOnceVisualStylesGoAndItRecomputes) {
  TjmLookAndFeel lookAndFeel;
  lookAndFeel.SetKind(lfStandard);
  lookAndFeel.SetNativeStyle(true);
  EXPECT_EQ(lookAndFeel.Painter()->LookAndFeelName(), L"Native");
  SetVisualStyles(false);
  EXPECT_FALSE(AreVisualStylesAvailable());
  // The system follows a theme change with a colour change, which every look-and-feel hears.
  SendMessageW(graphics::SystemPaletteChangedReceiverHandle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(lookAndFeel.Painter()->LookAndFeelName(), L"Standard");
}

}  // namespace
