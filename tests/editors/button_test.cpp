// The button in a real window, driven by real mouse input: hover, press, click, a double click,
// a press released outside, repeated clicks while held, disabling from inside OnClick, the default
// frame, the optimal size of accelerator captions, and every drawing state painted by the painter
// of its look-and-feel.
#include "editors/jmButtons.h"
#include "lookandfeel/kwThemeManager.h"

#include "editors_test_support.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace editors;

constexpr platform::TColor kYellow = 0x00FFFF;

// Pumps until the condition holds or ten seconds have passed: a slow machine only makes a
// passing wait longer.
bool PumpUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// Pumps for two seconds: for what must not happen meanwhile.
void PumpAWhile() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void SendMouse(DWORD flags, int x = 0, int y = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_MOVE) {
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
  }
  SendInput(1, &input, sizeof input);
}

class ButtonTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SendMouse(MOUSEEVENTF_MOVE, 0, 0);
    PumpMessages();
  }

  TjmButton* NewButton(bool nativeStyle) {
    auto* button = platform::Create<TjmButton>(host_);
    button->LookAndFeel().SetKind(lookandfeel::lfStandard);
    button->LookAndFeel().SetNativeStyle(nativeStyle);
    button->SetText(L"Cancel");
    button->SetBounds(20, 20, 100, 25);
    button->OnClick = [this](platform::TCustomButton*) { ++clicks_; };
    button->SetParent(host_);
    PumpMessages();
    return button;
  }

  // A point of the button (or beside it) on the screen.
  static POINT ScreenPoint(TjmButton& button, int x, int y) {
    POINT p{x, y};
    ClientToScreen(button.Handle(), &p);
    return p;
  }
  static void MoveTo(TjmButton& button, int x, int y) {
    const POINT p = ScreenPoint(button, x, y);
    SendMouse(MOUSEEVENTF_MOVE, p.x, p.y);
  }

  // The painter's button alone in the state over the parent's colour, compared with the window
  // outside the caption.
  static void ExpectPaintedByThePainter(TjmButton& button, TjmButtonState state) {
    SCOPED_TRACE(testing::Message() << "state " << state);
    button.Invalidate();
    auto shown = Capture(button);
    ASSERT_EQ(button.DrawnState(), state);
    DibSurface reference(100, 25, DibColor(platform::clBtnFace));
    platform::TCanvas canvas;
    canvas.SetHandle(reference.DC());
    graphics::TjmCanvas jmCanvas(&canvas);
    lookandfeel::TjmCustomLookAndFeelPainter* painter = button.LookAndFeel().Painter();
    painter->DrawScaledButton(jmCanvas, platform::Rect(0, 0, 100, 25), state, button.ViewInfo().Default,
                              button.GetScaleFactor());
    if (button.Focused())
      jmCanvas.DrawFocusRect(
          painter->ScaledButtonFocusRect(jmCanvas, platform::Rect(0, 0, 100, 25), button.GetScaleFactor()));
    canvas.SetHandle(nullptr);
    const TRect caption = graphics::RectInflate(button.ViewInfo().CaptionRect, 0, 0, 1, 1);
    int differences = 0;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 100; ++x)
        if (!PtInRect(&caption, {x, y}) && shown->Rgb(x, y) != reference.Rgb(x, y)) ++differences;
    EXPECT_EQ(differences, 0);
  }

  int clicks_ = 0;
};

TEST_F(ButtonTest, HoverPressAndClickOnce) {
  const bool native = lookandfeel::AreVisualStylesAvailable(lookandfeel::totButton);
  TjmButton* button = NewButton(native);
  ExpectPaintedByThePainter(*button, lookandfeel::jmbsNormal);

  MoveTo(*button, 50, 12);
  ASSERT_TRUE(PumpUntil([&] { return button->HasInternalState(bisHot); }));
  // Only painters that track the mouse show the hot state.
  ExpectPaintedByThePainter(*button, native ? lookandfeel::jmbsHot : lookandfeel::jmbsNormal);

  SendMouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return button->HasInternalState(bisPressed); }));
  ExpectPaintedByThePainter(*button, lookandfeel::jmbsPressed);
  EXPECT_EQ(clicks_, 0);

  SendMouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return clicks_ == 1; }));
  PumpAWhile();
  EXPECT_EQ(clicks_, 1);
  EXPECT_FALSE(button->HasInternalState(bisPressed));

  MoveTo(*button, 200, 100);
  EXPECT_TRUE(PumpUntil([&] { return !button->HasInternalState(bisHot); }));
  platform::Free(button);
}

TEST_F(ButtonTest, ADoubleClickClicksTwiceAndAPressReleasedOutsideNever) {
  TjmButton* button = NewButton(false);
  MoveTo(*button, 50, 12);
  ASSERT_TRUE(PumpUntil([&] { return button->HasInternalState(bisHot); }));
  for (DWORD flags : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP})
    SendMouse(flags);
  EXPECT_TRUE(PumpUntil([&] { return clicks_ == 2; }));

  SendMouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return button->HasInternalState(bisPressed); }));
  MoveTo(*button, 200, 100);
  SendMouse(MOUSEEVENTF_LEFTUP);
  PumpUntil([&] { return !button->HasInternalState(bisPressed); });
  PumpAWhile();
  EXPECT_EQ(clicks_, 2);
  platform::Free(button);
}

TEST_F(ButtonTest, DisabledFromInsideItsOwnClickItDrawsDisabledAndTakesNoFurtherClicks) {
  for (bool native : {false, true}) {
    if (native && !lookandfeel::AreVisualStylesAvailable(lookandfeel::totButton)) continue;
    SCOPED_TRACE(native ? "native" : "standard");
    clicks_ = 0;
    TjmButton* button = NewButton(native);
    button->OnClick = [&](platform::TCustomButton* sender) {
      ++clicks_;
      sender->SetEnabled(false);
    };
    MoveTo(*button, 50, 12);
    ASSERT_TRUE(PumpUntil([&] { return button->HasInternalState(bisHot); }));
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return clicks_ == 1; }));
    ExpectPaintedByThePainter(*button, lookandfeel::jmbsDisabled);

    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    PumpAWhile();
    EXPECT_EQ(clicks_, 1);

    if (!native) {
      // The Standard painter embosses the disabled caption: shadow colour with a highlight copy.
      auto shown = Capture(*button);
      const TRect caption = button->ViewInfo().CaptionRect;
      int shadow = 0;
      int highlight = 0;
      for (int y = caption.top; y <= caption.bottom; ++y)
        for (int x = caption.left; x <= caption.right; ++x) {
          shadow += shown->Rgb(x, y) == DibColor(platform::clBtnShadow);
          highlight += shown->Rgb(x, y) == DibColor(platform::clBtnHighlight);
        }
      EXPECT_GT(shadow, 0);
      EXPECT_GT(highlight, 0);
    }
    MoveTo(*button, 200, 100);
    PumpMessages();
    platform::Free(button);
  }
}

// A font whose cells are 15 pixels high. The Standard painter's default border is 3 pixels: the
// content is (3, 3, 97, 22), the caption's top (19 - 15 - 1) div 2 = 1 below it; the caption
// area is the text and 1 + 2 pixels beside it, centred across 94 pixels. The optimal height is
// 15 × 14 / 8 = 26.25, rounded to 26.
TEST_F(ButtonTest, TheCaptionIsCentredInTheDefaultContentRectangle) {
  TjmButton* button = NewButton(false);
  ASSERT_TRUE(SetCellHeight(button->Font(), 15));
  button->Invalidate();
  button->Update();
  const TjmButtonViewInfo& info = button->ViewInfo();
  EXPECT_EQ(info.CaptionRect.top, 4);
  EXPECT_EQ(platform::RectHeight(info.CaptionRect), 15);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, button->Font().Handle());
  SIZE text{};
  GetTextExtentPoint32W(dc, L"Cancel", 6, &text);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(info.CaptionRect.left, 3 + (94 - (text.cx + 3)) / 2);
  EXPECT_EQ(platform::RectWidth(info.CaptionRect), text.cx + 3);
  EXPECT_EQ(button->GetOptimalSize().cy, 26);
  platform::Free(button);
}

TEST(ButtonColors, AStateWithoutItsOwnColourTakesTheNormalOneAndTheNormalStateTheDefaultOne) {
  using lookandfeel::jmbsDefault, lookandfeel::jmbsNormal, lookandfeel::jmbsHot, lookandfeel::jmbsPressed,
      lookandfeel::jmbsDisabled;
  constexpr TColor d = platform::clDefault;
  int changes = 0;
  TjmButtonColors colors([&] { ++changes; });
  const auto faces = [&] {
    return std::vector<TColor>{colors.GetColorByState(jmbsDefault), colors.GetColorByState(jmbsNormal),
                               colors.GetColorByState(jmbsHot), colors.GetColorByState(jmbsPressed),
                               colors.GetColorByState(jmbsDisabled)};
  };
  EXPECT_EQ(faces(), (std::vector<TColor>{d, d, d, d, d}));

  colors.SetColor(jmbcDefault, platform::clRed);
  EXPECT_EQ(faces(), (std::vector<TColor>{platform::clRed, platform::clRed, d, d, d}));
  colors.SetColor(jmbcNormal, platform::clBlue);
  colors.SetColor(jmbcHot, platform::clLime);
  EXPECT_EQ(faces(), (std::vector<TColor>{platform::clRed, platform::clBlue, platform::clLime, platform::clBlue,
                                          platform::clBlue}));
  EXPECT_EQ(colors.AssignedColors(), (1u << jmbcDefault) | (1u << jmbcNormal) | (1u << jmbcHot));
  EXPECT_EQ(changes, 3);

  // The caption colours follow the same rule, apart from the faces.
  EXPECT_EQ(colors.GetTextColorByState(jmbsNormal), d);
  colors.SetColor(jmbcNormalText, kYellow);
  EXPECT_EQ(colors.GetTextColorByState(jmbsPressed), kYellow);
  EXPECT_EQ(colors.GetTextColorByState(jmbsDefault), kYellow);
  colors.SetColor(jmbcDefaultText, platform::clWhite);
  EXPECT_EQ(colors.GetTextColorByState(jmbsDefault), platform::clWhite);
  EXPECT_EQ(colors.GetTextColorByState(jmbsNormal), kYellow);
  EXPECT_EQ(colors.GetColorByState(jmbsPressed), platform::clBlue);

  // clNone and clDefault unassign; a value it already has changes nothing.
  colors.SetColor(jmbcHot, platform::clLime);
  EXPECT_EQ(changes, 5);
  colors.SetColor(jmbcNormal, platform::clNone);
  EXPECT_EQ(colors.Color(jmbcNormal), d);
  EXPECT_FALSE(colors.IsAssigned(jmbcNormal));
  EXPECT_EQ(colors.GetColorByState(jmbsNormal), platform::clRed);
  EXPECT_EQ(colors.GetColorByState(jmbsPressed), d);
  colors.SetColor(jmbcNormal, platform::clDefault);
  EXPECT_EQ(changes, 6);
}

TEST_F(ButtonTest, AssignedColoursPaintTheFaceAndTheCaptionInEveryState) {
  TjmButton* button = NewButton(false);
  button->Colors().SetColor(jmbcNormal, kYellow);
  button->Colors().SetColor(jmbcNormalText, platform::clRed);
  const auto countIn = [](DibSurface& shown, const TRect& r, TColor color) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += shown.Rgb(x, y) == DibColor(color);
    return n;
  };
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "normal" : "disabled");
    button->SetEnabled(enabled);
    auto shown = Capture(*button);
    ASSERT_EQ(button->DrawnState(), enabled ? lookandfeel::jmbsNormal : lookandfeel::jmbsDisabled);
    // The Standard painter's border is 2 pixels in both states: the face starts at (2, 2).
    for (auto [x, y] : {std::pair{2, 2}, {97, 22}, {2, 22}, {97, 2}})
      EXPECT_EQ(shown->Rgb(x, y), DibColor(kYellow)) << x << "," << y;
    EXPECT_EQ(shown->Rgb(1, 1), DibColor(platform::cl3DLight));
    EXPECT_GT(countIn(*shown, button->ViewInfo().CaptionRect, platform::clRed), 0);
  }
  button->Colors().SetColor(jmbcNormal, platform::clDefault);
  auto shown = Capture(*button);
  EXPECT_EQ(shown->Rgb(2, 2), DibColor(platform::clBtnFace));
  platform::Free(button);
}

TEST_F(ButtonTest, TheDialogManagersDefaultMarkAndTheFocusDrawTheDefaultFrame) {
  TjmButton* button = NewButton(false);
  ExpectPaintedByThePainter(*button, lookandfeel::jmbsNormal);
  EXPECT_FALSE(button->ViewInfo().Default);
  EXPECT_EQ(SendMessageW(button->Handle(), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);

  // Marked the default while another control has the focus.
  SendMessageW(button->Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  ExpectPaintedByThePainter(*button, lookandfeel::jmbsDefault);
  EXPECT_TRUE(button->ViewInfo().Default);
  EXPECT_FALSE(button->ViewInfo().Focused);
  EXPECT_EQ(SendMessageW(button->Handle(), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // The window stays owner-drawn: the system never draws it.
  EXPECT_EQ(GetWindowLongW(button->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

  SendMessageW(button->Handle(), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  ExpectPaintedByThePainter(*button, lookandfeel::jmbsNormal);

  // The focus alone draws the default frame and the focus rectangle.
  SetFocus(button->Handle());
  PumpMessages();
  ASSERT_TRUE(button->Focused());
  ExpectPaintedByThePainter(*button, lookandfeel::jmbsDefault);
  EXPECT_TRUE(button->ViewInfo().Focused);
  platform::Free(button);
}

// Under the mouse a focused button shows the hot look where the painter tracks the mouse: hot
// comes before the default frame (the window's Cancel button has the focus).
TEST_F(ButtonTest, AFocusedButtonUnderTheMouseIsDrawnHot) {
  if (!lookandfeel::AreVisualStylesAvailable(lookandfeel::totButton))
    GTEST_SKIP() << "needs a painter that tracks the mouse";
  TjmButton* button = NewButton(true);
  SetFocus(button->Handle());
  PumpMessages();
  ASSERT_TRUE(button->Focused());
  ExpectPaintedByThePainter(*button, lookandfeel::jmbsDefault);
  MoveTo(*button, 50, 12);
  ASSERT_TRUE(PumpUntil([&] { return button->HasInternalState(bisHot); }));
  ExpectPaintedByThePainter(*button, lookandfeel::jmbsHot);
  MoveTo(*button, 200, 100);
  ASSERT_TRUE(PumpUntil([&] { return !button->HasInternalState(bisHot); }));
  ExpectPaintedByThePainter(*button, lookandfeel::jmbsDefault);
  platform::Free(button);
}

TEST_F(ButtonTest, TheOptimalWidthMeasuresTheCaptionAsDrawnWithItsAcceleratorMarks) {
  struct Case {
    const wchar_t* caption;
    const wchar_t* drawn;
  };
  const Case cases[] = {
      {L"&Cancel", L"Cancel"}, {L"A&&B", L"A&B"}, {L"Cancel&", L"Cancel_"}, {L"", L" "}, {L"&&&Stop", L"&Stop"}};
  TjmButton* button = NewButton(false);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, button->Font().Handle());
  const auto width = [&](const wchar_t* text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    return static_cast<int>(size.cx);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "caption " << c.caption);
    button->SetText(c.caption);
    EXPECT_EQ(button->GetOptimalSize().cx, width(c.drawn) + 3 * width(L"R"));
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  platform::Free(button);
}

TEST_F(ButtonTest, RepeatClickClicksWhileHeldOverTheButtonAndStopsOnRelease) {
  TjmButton* button = NewButton(false);
  button->SetRepeatClick(true);
  MoveTo(*button, 50, 12);
  ASSERT_TRUE(PumpUntil([&] { return button->HasInternalState(bisHot); }));
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return button->HasInternalState(bisPressed); }));
  EXPECT_EQ(clicks_, 0);
  // The first repeat after the delay, then repeats at the shorter interval.
  EXPECT_TRUE(PumpUntil([&] { return clicks_ >= 3; }));

  // Outside the button no repeat clicks.
  MoveTo(*button, 200, 100);
  ASSERT_TRUE(PumpUntil([&] { return !button->HasInternalState(bisHot); }));
  PumpMessages();
  const int outside = clicks_;
  PumpAWhile();
  EXPECT_EQ(clicks_, outside);

  // Back over it the repeats resume; the release ends them.
  MoveTo(*button, 50, 12);
  EXPECT_TRUE(PumpUntil([&] { return clicks_ >= outside + 2; }));
  SendMouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !button->HasInternalState(bisPressed); }));
  PumpMessages();
  const int released = clicks_;
  PumpAWhile();
  EXPECT_EQ(clicks_, released);
  platform::Free(button);
}

}  // namespace
