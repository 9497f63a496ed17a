/*
 * Pins down the behaviour of TkwScaleFactor and TkwOwnedScaleFactor, the rectangle helpers, and
 * the DPI and font routines. It checks how Assign reduces values, how Apply and Revert round, when
 * listeners are notified, and how listeners may be removed in the middle of a notification round.
 * It also covers how an owned factor follows its owner and how each side forgets the other when
 * one is destroyed. Recorder is shared by the factor tests: it logs each notification and can
 * remove a listener from inside its own callback.
 */
#include "graphics/jmGeometry.h"
#include "graphics/kwDPIAwareUtils.h"

#include <gtest/gtest.h>

#include <vector>

using graphics::TkwOwnedScaleFactor;
using graphics::TkwScaleFactor;
using platform::Rect;

namespace {

// One notification as a listener receives it: the multiplier and divisor passed in, and whether
// the change came during loading.
struct Notification {
  int m, d;
  bool isLoading;
  bool operator==(const Notification&) const = default;
};

// Records every notification; may remove listeners while being notified.
struct Recorder {
  std::vector<Notification> seen;
  // When set, every notification removes removeWhom's handler from this factor, so a test can
  // remove itself or another listener mid-round.
  TkwScaleFactor* removeFrom = nullptr;
  Recorder* removeWhom = nullptr;
  void OnChanged(TkwScaleFactor*, int m, int d, bool isLoading) {
    seen.push_back({m, d, isLoading});
    if (removeFrom != nullptr) removeFrom->ListenerRemove(removeWhom->Handler());
  }
  // A fresh Handler() from the same Recorder is enough for ListenerRemove to find the one added
  // earlier.
  TkwScaleFactor::TNotifyEvent Handler() { return TkwScaleFactor::TNotifyEvent::Of<&Recorder::OnChanged>(this); }
};

TEST(ScaleFactor, AssignReducesAndNotifiesOnlyOnChange) {
  struct Case {
    int n, d, expectedN, expectedD;
  };
  // 144/96 reduces by 48 to 3/2 and 120/96 by 24 to 5/4, while 0/5 and -6/4 are expected back
  // unreduced.
  for (const Case& c : std::vector<Case>{{144, 96, 3, 2}, {120, 96, 5, 4}, {96, 96, 1, 1}, {192, 96, 2, 1},
                                         {0, 5, 0, 5}, {-6, 4, -6, 4}, {7, 1, 7, 1}}) {
    TkwScaleFactor factor;
    factor.Assign(c.n, c.d, false);
    EXPECT_EQ(factor.Numerator(), c.expectedN) << c.n << "/" << c.d;
    EXPECT_EQ(factor.Denominator(), c.expectedD) << c.n << "/" << c.d;
  }

  TkwScaleFactor factor;
  Recorder recorder;
  factor.ListenerAdd(recorder.Handler());
  // Notifies once with the reduced 3/2 and the loading flag; the next Assign sets the same value
  // and sends nothing.
  factor.Assign(144, 96, true);
  factor.Assign(3, 2, false);
  EXPECT_EQ(recorder.seen, (std::vector<Notification>{{3, 2, true}}));
  EXPECT_TRUE(factor.Assigned());
}

TEST(ScaleFactor, ChangeMultipliesAndReportsTheRatio) {
  TkwScaleFactor factor;
  Recorder recorder;
  factor.ListenerAdd(recorder.Handler());
  // Both ratios are reported as given; after returning to the starting value, the factor still
  // counts as unassigned.
  factor.Change(3, 2);
  factor.Change(2, 3);
  EXPECT_EQ(recorder.seen, (std::vector<Notification>{{3, 2, false}, {2, 3, false}}));
  EXPECT_FALSE(factor.Assigned());
  factor.Assign(5, 4, false);
  factor.Change(6, 5);  // 5/4 -> 3/2: the ratio is reported unreduced, 4 x 3 over 5 x 2
  EXPECT_EQ(recorder.seen.back(), (Notification{12, 10, false}));
}

TEST(ScaleFactor, ApplyAndRevertAtThreeHalves) {
  TkwScaleFactor factor;
  factor.Assign(3, 2, false);
  struct Case {
    int value, applied, reverted;
  };
  // Apply at 3/2 rounds half away from zero: 11 gives 16.5, so 17; 17 gives 25.5, so 26; 1 gives 2
  // and -1 gives -2. Revert multiplies by 2/3: 11 gives 7.33, so 7, and 17 gives 11.33, so 11.
  for (const Case& c : std::vector<Case>{{11, 17, 7}, {-11, -17, -7}, {17, 26, 11}, {0, 0, 0}, {1, 2, 1}, {-1, -2, -1}}) {
    EXPECT_EQ(factor.Apply(c.value), c.applied) << c.value;
    EXPECT_EQ(factor.Revert(c.value), c.reverted) << c.value;
  }
  EXPECT_EQ(factor.Revert(factor.Apply(11)), 11);
  // Each coordinate is scaled on its own: 3 becomes 4.5, rounded to 5; -3 becomes -5; 1 becomes
  // 1.5, rounded to 2.
  EXPECT_EQ(factor.Apply(Rect(0, 0, 3, 3)), Rect(0, 0, 5, 5));
  EXPECT_EQ(factor.Apply(Rect(-3, 1, 11, -11)), Rect(-5, 2, 17, -17));
  EXPECT_EQ(factor.Revert(Rect(0, 0, 5, 5)), Rect(0, 0, 3, 3));
  EXPECT_EQ(factor.Apply(platform::Point(11, -11)), platform::Point(17, -17));
  // 302 times 1.5 is exactly 453; 93 gives 139.5, rounded to 140.
  EXPECT_EQ(factor.Apply(platform::Size(302, 93)), platform::Size(453, 140));
  EXPECT_DOUBLE_EQ(factor.ApplyF(11.0), 16.5);
  EXPECT_FLOAT_EQ(factor.RevertF(16.5f), 11.0f);
  // The floating-point forms keep fractions such as 1.5 and 4.5 without rounding.
  EXPECT_EQ(factor.ApplyF(platform::TRectF{1, 2, 3, 4}), (platform::TRectF{1.5f, 3, 4.5f, 6}));
}

TEST(ScaleFactor, UnassignedReturnsInputs) {
  TkwScaleFactor factor;
  EXPECT_FALSE(factor.Assigned());
  // An unassigned factor returns even the largest int unchanged.
  for (int v : {-7, 0, 11, 2147483647}) {
    EXPECT_EQ(factor.Apply(v), v);
    EXPECT_EQ(factor.Revert(v), v);
  }
  EXPECT_EQ(factor.Apply(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
  EXPECT_EQ(factor.ApplyF(2.25), 2.25);
}

TEST(ScaleFactor, ApplyFromASourceFactor) {
  TkwScaleFactor factor;
  factor.Assign(2, 1, false);
  TkwScaleFactor source;
  source.Assign(3, 2, false);
  // Scales by target over source: 100 times 2 over 3/2 is 133.3, so 133. A source equal to the
  // target leaves 100 as it is.
  EXPECT_EQ(factor.Apply(100, source), 133);
  EXPECT_EQ(factor.Apply(100, 3, 2), 133);
  EXPECT_EQ(factor.Apply(100, 2, 1), 100);
  // Height 50 becomes 66.7, rounded to 67.
  EXPECT_EQ(factor.Apply(Rect(0, 0, 100, 50), source), Rect(0, 0, 133, 67));

  // The factor becomes 3/2 over 192/96, which is 3/4: 302 gives 226.5, rounded to 227, and 93
  // gives 69.75, rounded to 70.
  TkwScaleFactor threeHalves;
  threeHalves.Assign(3, 2, false);
  // An image of 192 DPI shown at 3/2: 302 x 93 becomes 227 x 70.
  EXPECT_EQ(threeHalves.Apply(platform::Size(302, 93), 192, 96), platform::Size(227, 70));
}

TEST(ScaleFactor, TargetDPIAndEquality) {
  struct Case {
    int n, d, dpi;
  };
  // TargetDPI is 96 times the factor, for example 7/4 gives 168.
  for (const Case& c : std::vector<Case>{{5, 4, 120}, {1, 1, 96}, {3, 2, 144}, {2, 1, 192}, {7, 4, 168}}) {
    TkwScaleFactor factor;
    factor.Assign(c.n, c.d, false);
    EXPECT_EQ(factor.TargetDPI(), c.dpi) << c.n << "/" << c.d;
  }
  TkwScaleFactor a, b;
  a.Assign(3, 2, false);
  // Stored as the reduced 3/2, so it equals a.
  b.Assign(6, 4, false);
  EXPECT_TRUE(a.Equals(b));
  b.Assign(5, 4, false);
  EXPECT_FALSE(a.Equals(b));
}

TEST(ScaleFactor, DiscreteFactorRoundsAtFiftyOneHundredths) {
  struct Case {
    int n, d, k;
  };
  // 1.5 rounds down to 1 but 1.51 rounds up to 2; 2.5 also stays 2. The denominator is always 1.
  for (const Case& c : std::vector<Case>{{3, 2, 1}, {7, 4, 2}, {5, 2, 2}, {1, 1, 1}, {5, 4, 1}, {151, 100, 2}, {2, 1, 2}}) {
    TkwScaleFactor factor;
    factor.Assign(c.n, c.d, false);
    TkwScaleFactor* discrete = factor.GetDiscreteFactor();
    EXPECT_EQ(discrete->Numerator(), c.k) << c.n << "/" << c.d;
    EXPECT_EQ(discrete->Denominator(), 1) << c.n << "/" << c.d;
    // A second call returns the same pointer as long as the value has not changed.
    EXPECT_EQ(factor.GetDiscreteFactor(), discrete) << "cached";
  }
  TkwScaleFactor factor;
  factor.Assign(3, 2, false);
  EXPECT_EQ(factor.GetDiscreteFactor()->Numerator(), 1);
  factor.Assign(7, 4, false);
  EXPECT_EQ(factor.GetDiscreteFactor()->Numerator(), 2) << "the cache is dropped on change";
}

TEST(ScaleFactor, ListenersMayRemoveThemselvesAndOthersDuringANotification) {
  TkwScaleFactor factor;
  Recorder first, second, third;
  // first removes its own handler on its first call, shrinking the list while the round is
  // running.
  first.removeFrom = &factor;
  first.removeWhom = &first;
  factor.ListenerAdd(first.Handler());
  factor.ListenerAdd(second.Handler());
  factor.ListenerAdd(third.Handler());
  factor.Change(3, 2);
  // The round stops early when the list shrinks: the third listener moved to index 1 and the
  // round had reached index 1, so it is called; the second is skipped.
  EXPECT_EQ(first.seen.size(), 1u);
  EXPECT_EQ(second.seen.size(), 0u);
  EXPECT_EQ(third.seen.size(), 1u);
  // first is gone now, so only second and third hear this change, and second gets its first call.
  factor.Change(2, 3);
  EXPECT_EQ(first.seen.size(), 1u);
  EXPECT_EQ(second.seen.size(), 1u);

  // The last listener removing itself frees the list in the middle of the round.
  TkwScaleFactor lone;
  Recorder self;
  self.removeFrom = &lone;
  self.removeWhom = &self;
  lone.ListenerAdd(self.Handler());
  // Once the only listener removes itself, the next Change reaches nobody.
  lone.Change(3, 2);
  lone.Change(2, 3);
  EXPECT_EQ(self.seen.size(), 1u);

  // A handler added twice is called twice and removed one occurrence at a time.
  TkwScaleFactor twice;
  Recorder recorder;
  twice.ListenerAdd(recorder.Handler());
  twice.ListenerAdd(recorder.Handler());
  twice.Change(3, 2);
  EXPECT_EQ(recorder.seen.size(), 2u);
  // Each removal drops one copy; a further removal with no copy left is expected to do nothing.
  twice.ListenerRemove(recorder.Handler());
  twice.Change(2, 3);
  EXPECT_EQ(recorder.seen.size(), 3u);
  twice.ListenerRemove(recorder.Handler());
  twice.ListenerRemove(recorder.Handler());
  twice.Change(3, 2);
  EXPECT_EQ(recorder.seen.size(), 3u);
}

TEST(OwnedScaleFactor, FollowsItsOwnerUntilAssignedExplicitly) {
  TkwScaleFactor owner;
  TkwOwnedScaleFactor owned;
  Recorder recorder;
  owned.ListenerAdd(recorder.Handler());
  owner.Assign(3, 2, false);
  // SetOwner copies the owner's current 3/2 at once and leaves the factor following its owner.
  owned.SetOwner(&owner);
  EXPECT_EQ(owned.Numerator(), 3);
  EXPECT_TRUE(owned.UseOwnerValue());
  owner.Assign(2, 1, true);
  EXPECT_EQ(owned.Numerator(), 2);
  EXPECT_EQ(owned.Denominator(), 1);
  // The owner's move from 3/2 to 2/1 reaches the owned factor's listeners as the unreduced ratio
  // 4/3, with the owner's loading flag.
  EXPECT_EQ(recorder.seen.back(), (Notification{4, 3, true})) << "the owner's loading flag travels";
  EXPECT_TRUE(owned.UseOwnerValue());

  // A non-loading Assign detaches the factor, so the owner's later 3/1 is ignored.
  owned.Assign(5, 4, false);
  EXPECT_FALSE(owned.UseOwnerValue());
  owner.Assign(3, 1, false);
  EXPECT_EQ(owned.Numerator(), 5) << "keeps its own value";

  // Following the owner again copies its current 3/1 at once.
  owned.SetUseOwnerValue(true);
  EXPECT_EQ(owned.Numerator(), 3);
  EXPECT_EQ(owned.Denominator(), 1);

  // Loading assignments do not detach it.
  owned.Assign(7, 4, true);
  EXPECT_TRUE(owned.UseOwnerValue());

  // Asking to own itself is ignored, and the previous owner is kept.
  owned.SetOwner(&owned);
  EXPECT_EQ(owned.Owner(), &owner) << "a factor cannot own itself";
  // A null owner detaches it; the factor keeps 7/4 from the loading assignment.
  owned.SetOwner(nullptr);
  owner.Assign(1, 1, false);
  EXPECT_EQ(owned.Numerator(), 7) << "no longer listening";
}

TEST(OwnedScaleFactor, DestructionStopsListening) {
  TkwScaleFactor owner;
  {
    TkwOwnedScaleFactor owned;
    // On leaving this scope the owned factor must unhook itself from the owner's listeners.
    owned.SetOwner(&owner);
  }
  owner.Assign(3, 2, false);  // must not call into the freed factor
  EXPECT_EQ(owner.Numerator(), 3);
}

TEST(OwnedScaleFactor, AnOwnerThatGoesFirstIsForgotten) {
  TkwOwnedScaleFactor owned;
  {
    TkwScaleFactor owner;
    owned.SetOwner(&owner);
    owner.Assign(3, 2, false);
  }
  // The owner's destructor clears the owned factor's owner pointer.
  EXPECT_EQ(owned.Owner(), nullptr);
  EXPECT_EQ(owned.Numerator(), 3) << "keeps the last value it followed";
}  // destroying `owned` must not touch the freed owner

TEST(Geometry, RectangleRoutines) {
  using namespace graphics;
  // The two-value form grows each side: dx 2 turns 10..20 into 8..22, and dy -1 shrinks it to
  // 11..19. The four-value form works side by side: 10-1, 10-2, 20+3, 20+4.
  EXPECT_EQ(RectInflate(Rect(10, 10, 20, 20), 2, -1), Rect(8, 11, 22, 19));
  EXPECT_EQ(RectInflate(Rect(10, 10, 20, 20), 1, 2, 3, 4), Rect(9, 8, 23, 24));
  // With false the point is subtracted instead of added.
  EXPECT_EQ(RectOffset(Rect(0, 0, 5, 5), platform::Point(2, 3), false), Rect(-2, -3, 3, 2));
  // The second rectangle holds the margins: left 1, top 2, right 3 and bottom 4 give 1, 2, 10-3
  // and 10-4.
  EXPECT_EQ(RectContent(Rect(0, 0, 10, 10), Rect(1, 2, 3, 4)), Rect(1, 2, 7, 6));
  // The offset is half the leftover space, rounded down: (10-3)/2 gives 3. A -3 leftover halves to
  // -1.5 and becomes -2.
  EXPECT_EQ(RectCenter(Rect(0, 0, 10, 10), platform::Size(3, 4)), Rect(3, 3, 6, 7));
  EXPECT_EQ(RectCenter(Rect(-10, -10, 0, 0), platform::Size(3, 3)), Rect(-7, -7, -4, -4)) << "rounds down below zero";
  EXPECT_EQ(RectCenter(Rect(0, 0, 2, 2), platform::Size(5, 5)), Rect(-2, -2, 3, 3));
  // x is scaled by 3/2 and y by 2/1: 1 becomes 1.5, rounded to 2, and 3 becomes 4.5, rounded to 5;
  // y goes 1 to 2 and 3 to 6.
  EXPECT_EQ(RectScale(Rect(1, 1, 3, 3), 3, 2, 2, 1), Rect(2, 2, 5, 6));
  // Disjoint rectangles give an all-zero rectangle.
  EXPECT_EQ(RectIntersect(Rect(0, 0, 5, 5), Rect(6, 6, 8, 8)), Rect(0, 0, 0, 0));
}

TEST(Dpi, CheckSourceDPIKeepsTheRange) {
  struct Case {
    int in, out;
  };
  // Clamped into 30..480: zero and negative values become 30, and 600 becomes 480.
  for (const Case& c : std::vector<Case>{{0, 30}, {-5, 30}, {30, 30}, {31, 31}, {96, 96}, {479, 479}, {480, 480}, {600, 480}})
    EXPECT_EQ(graphics::CheckSourceDPI(c.in), c.out) << c.in;
}

TEST(Dpi, FontRoutines) {
  // The height is points times DPI over 72, rounded and negated: 8 at 96 gives 10.67, so -11; 8 at
  // 144 gives -16; 9 at 120 gives -15.
  EXPECT_EQ(graphics::FontSizeToHeight(8, 96), -11);
  EXPECT_EQ(graphics::FontSizeToHeight(8, 144), -16);
  EXPECT_EQ(graphics::FontSizeToHeight(9, 120), -15);

  std::unique_ptr<platform::TFont> font(graphics::CreateDefaultFont());
  EXPECT_EQ(font->Height(), -11);

  platform::TFont source;
  source.SetName(L"Arial");
  source.SetHeight(-11);
  source.SetStyle(platform::fsBold);
  platform::TFont target;
  // sourceFactor stays unassigned, so only the 3/2 target applies: -11 becomes -16.5, rounded to
  // -17. Name and style are copied.
  TkwScaleFactor targetFactor, sourceFactor;
  targetFactor.Assign(3, 2, false);
  graphics::ScaleFontFrom(target, source, targetFactor, sourceFactor);
  EXPECT_EQ(target.Height(), -17);
  EXPECT_EQ(target.Name(), L"Arial");
  EXPECT_EQ(target.Style(), platform::fsBold);
  // Scales the source's -11 by 2/1, giving -22.
  graphics::ScaleFontBy(target, source, 2, 1);
  EXPECT_EQ(target.Height(), -22);
}

}  // namespace

namespace {

// Gives the search a Parent() chain to climb; only FakeScaledControl carries a factor of its own.
struct FakeControl {
  virtual ~FakeControl() = default;
  FakeControl* parent = nullptr;
  FakeControl* Parent() const { return parent; }
};

struct FakeScaledControl : FakeControl, graphics::IkwScaleFactor {
  TkwScaleFactor factor;
  TkwScaleFactor* GetScaleFactor() override { return &factor; }
};

TEST(Dpi, ObjectAndControlScaleFactors) {
  FakeScaledControl form;
  form.factor.Assign(3, 2, false);
  FakeControl panel, label;
  panel.parent = &form;
  label.parent = &panel;
  TkwScaleFactor* found = nullptr;
  // The search climbs from label through panel to form and returns form's factor; an orphan with
  // no factor anywhere gives false.
  ASSERT_TRUE(graphics::FindControlScaleFactor<FakeControl>(&label, found));
  EXPECT_EQ(found, &form.factor);
  FakeControl orphan;
  EXPECT_FALSE(graphics::FindControlScaleFactor(&orphan, found));

  EXPECT_EQ(graphics::GetObjectScaleFactor(static_cast<FakeControl*>(&form)), &form.factor);
  // An object with no factor of its own falls back to the shared system factor.
  EXPECT_EQ(graphics::GetObjectScaleFactor(&orphan), graphics::SystemScaleFactor());
}

}  // namespace
