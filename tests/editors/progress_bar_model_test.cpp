// The progress bar's value model: Min, Max, Position, OverloadValue and PeakValue kept
// consistent, the percentage and the bar text, and the listeners.
#include "editors/jmProgressBar.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace editors;

// The bar is created without an owner in SetUp and freed in TearDown, so each test starts from the
// defaults later tests rely on: Min 0, Max 100, OverloadValue 80.
class ProgressBarModelTest : public ::testing::Test {
 protected:
  void SetUp() override { bar_ = platform::Create<TjmProgressBar>(nullptr); }
  void TearDown() override { platform::Free(bar_); }
  TjmProgressBar* bar_ = nullptr;
};

TEST_F(ProgressBarModelTest, PositionIsClampedIntoTheRangeUnlessMaxEqualsMin) {
  struct Case {
    double min, max, position;
    double expectedPosition;
    int percent;
    const wchar_t* text;
  };
  // Percentages are the position's share of the range, rounded: 333 of 0..1000 is 33.3 and gives
  // 33, 15 of 10..20 gives 50, and 499999999.5 of 0..500000000 rounds up to 100. With Max equal to
  // Min nothing is clamped, and the test expects 100 for 5 and −100 for −1.
  const Case cases[] = {
      {0, 1000, 1500, 1000, 100, L"100 %"},
      {0, 1000, -5, 0, 0, L"0 %"},
      {0, 1000, 333, 333, 33, L"33 %"},
      {0, 3, 1, 1, 33, L"33 %"},
      {0, 8, 1, 1, 12, L"12 %"},  // 12.5: halves to even
      {0, 8, 3, 3, 38, L"38 %"},  // 37.5
      {0, 0, 5, 5, 100, L"100 %"},
      {0, 0, -1, -1, -100, L"-100 %"},
      {10, 20, 15, 15, 50, L"50 %"},
      {0, 500000000, 499999999.5, 499999999.5, 100, L"100 %"},
      {0, 500000000, 1.25, 1.25, 0, L"0 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " position " << c.position);
    // Position returns to 0 and Max is set before Min, so the previous value is not pulled into
    // the new range and Min never passes the old Max, which would drag Max along.
    bar_->SetPosition(0);
    bar_->Properties().SetMax(c.max);
    bar_->Properties().SetMin(c.min);
    bar_->SetPosition(c.position);
    EXPECT_EQ(bar_->Position(), c.expectedPosition);
    EXPECT_EQ(bar_->PercentDone(), c.percent);
    // BarText formats the value it is given, not the bar's own position, so passing Position()
    // checks the text the bar would show.
    EXPECT_EQ(bar_->Properties().BarText(bar_->Position()), c.text);
  }
}

TEST_F(ProgressBarModelTest, BoundsMoveEachOtherAndPullOverloadAndPeakIntoTheRange) {
  TjmCustomProgressBarProperties& p = bar_->Properties();
  EXPECT_EQ(p.Min(), 0);
  EXPECT_EQ(p.Max(), 100);
  EXPECT_FALSE(p.MaxValueAssigned());
  EXPECT_EQ(p.OverloadValue(), 80);

  // SetMax(50) pulls OverloadValue from 80 to 50; SetMin(70) lifts Max to 70 and OverloadValue and
  // PeakValue with it; SetMax(20) then lowers Min to 20, leaving all four equal.
  p.SetMax(50);
  EXPECT_EQ(p.OverloadValue(), 50);
  p.SetMin(70);
  EXPECT_EQ(p.Max(), 70);
  EXPECT_EQ(p.OverloadValue(), 70);
  EXPECT_EQ(p.PeakValue(), 70);
  p.SetMax(20);
  EXPECT_EQ(p.Min(), 20);
  EXPECT_EQ(p.Max(), 20);
  EXPECT_EQ(p.OverloadValue(), 20);
  EXPECT_EQ(p.PeakValue(), 20);
  EXPECT_TRUE(p.MinValueAssigned());

  p.SetMin(0);
  p.SetMax(100);
  // OverloadValue is clamped to Max when assigned (150 gives 100), but PeakValue is stored as
  // given; only a change of the bounds pulls the peak in.
  p.SetOverloadValue(150);
  EXPECT_EQ(p.OverloadValue(), 100);
  p.SetPeakValue(150);
  EXPECT_EQ(p.PeakValue(), 150);
}

TEST_F(ProgressBarModelTest, OrderMattersMaxBeforePositionClampsAndANewRangeClampsTheValue) {
  // Position before Max: clamped to the default 100, and stays there when the range grows.
  bar_->SetPosition(150);
  EXPECT_EQ(bar_->Position(), 100);
  bar_->Properties().SetMax(1000);
  EXPECT_EQ(bar_->Position(), 100);
  bar_->SetPosition(150);
  EXPECT_EQ(bar_->Position(), 150);
  // A narrower range moves the value into it.
  bar_->Properties().SetMax(120);
  EXPECT_EQ(bar_->Position(), 120);
  bar_->Properties().SetMin(110);
  EXPECT_EQ(bar_->Position(), 120);
  bar_->SetPosition(100);
  EXPECT_EQ(bar_->Position(), 110);
  // Min above Max makes them equal, which turns clamping off.
  bar_->Properties().SetMin(130);
  EXPECT_EQ(bar_->Properties().Max(), 130);
  EXPECT_EQ(bar_->Position(), 110);
}

// A form may hold Position before the range: while the bar is read nothing is clamped, so the
// stored position survives until the stored Max arrives.
TEST_F(ProgressBarModelTest, NothingIsClampedWhileTheBarIsLoading) {
  // Between Loading and Loaded, SetPosition keeps 150 although Max is still the default 100; after
  // Loaded the next SetPosition(1500) is clamped to the new Max of 1000.
  bar_->Loading();
  bar_->SetPosition(150);
  EXPECT_EQ(bar_->Position(), 150);
  bar_->Properties().SetMax(1000);
  bar_->Loaded();
  EXPECT_EQ(bar_->Position(), 150);
  bar_->SetPosition(1500);
  EXPECT_EQ(bar_->Position(), 1000);
}

TEST_F(ProgressBarModelTest, TextSwitchesTheTextStyle) {
  TjmCustomProgressBarProperties& p = bar_->Properties();
  bar_->SetPosition(42);
  EXPECT_EQ(p.BarText(bar_->Position()), L"42 %");
  p.SetShowTextStyle(jmtsPosition);
  bar_->SetPosition(42.5);
  EXPECT_EQ(p.BarText(bar_->Position()), L"42.5");
  // With Max at 1e21 the value 1.5e20 is not clamped, and jmtsPosition writes it in exponent form.
  p.SetMax(1e21);
  bar_->SetPosition(1.5e20);
  EXPECT_EQ(p.BarText(bar_->Position()), L"1.5E20");
  // An empty text leaves the style alone; a non-empty one switches to jmtsText, after which
  // BarText returns that text whatever the position.
  p.SetText(L"");
  EXPECT_EQ(p.ShowTextStyle(), jmtsPosition);
  p.SetText(L"Copying");
  EXPECT_EQ(p.ShowTextStyle(), jmtsText);
  EXPECT_EQ(p.BarText(bar_->Position()), L"Copying");
}

TEST_F(ProgressBarModelTest, ListenersHearEveryChangeButNotARepeatedPosition) {
  int calls = 0;
  {
    // The listener is tied to the bar only for its own lifetime: once it is out of scope,
    // SetPosition(20) no longer reaches the counter.
    TjmProgressBarListener listener(bar_);
    listener.OnChanged = [&](TjmCustomProgressBar* sender) {
      EXPECT_EQ(sender, bar_);
      ++calls;
    };
    bar_->SetPosition(10);
    EXPECT_EQ(calls, 1);
    bar_->SetPosition(10);
    EXPECT_EQ(calls, 1);
    bar_->Properties().SetMax(200);
    EXPECT_EQ(calls, 2);
    // The two range changes between BeginUpdate and EndUpdate are not reported one by one;
    // EndUpdate reports them once, taking the count from 2 to 3.
    bar_->Properties().BeginUpdate();
    bar_->Properties().SetMax(300);
    bar_->Properties().SetMin(5);
    EXPECT_EQ(calls, 2);
    bar_->Properties().EndUpdate();
    EXPECT_EQ(calls, 3);
  }
  bar_->SetPosition(20);
  EXPECT_EQ(calls, 3);
}

TEST_F(ProgressBarModelTest, AssignCopiesTheSettings) {
  // The second bar is freed by hand at the end, since the fixture owns only bar_.
  auto* other = platform::Create<TjmProgressBar>(nullptr);
  other->Properties().SetMax(1000);
  other->Properties().SetMin(10);
  other->Properties().SetText(L"x");
  other->Properties().SetShowText(false);
  other->Properties().SetBeginColor(platform::clRed);
  other->Properties().SetShowPeak(true);
  other->Properties().SetPeakColor(platform::clLime);
  other->Properties().SetShowOverload(true);
  // At twice the scale the default peak of 2 pixels is 4, which is 2 at this bar's scale.
  other->ChangeScale(2, 1, true);
  ASSERT_EQ(other->Properties().PeakSize(), 4);
  bar_->Properties().Assign(other->Properties());
  EXPECT_EQ(bar_->Properties().Max(), 1000);
  EXPECT_EQ(bar_->Properties().Min(), 10);
  // SetText(L"x") switched the source to jmtsText, and Assign carries that style across.
  EXPECT_EQ(bar_->Properties().ShowTextStyle(), jmtsText);
  EXPECT_FALSE(bar_->Properties().ShowText());
  EXPECT_EQ(bar_->Properties().BeginColor(), platform::clRed);
  EXPECT_TRUE(bar_->Properties().ShowPeak());
  EXPECT_EQ(bar_->Properties().PeakColor(), platform::clLime);
  EXPECT_TRUE(bar_->Properties().ShowOverload());
  EXPECT_EQ(bar_->Properties().PeakSize(), 2);
  platform::Free(other);
}

}  // namespace
