// TjmControl in real windows on the display: the double-buffered paint read back from the window,
// the border from the look-and-feel painter, scaling, mouse enter and leave, font listeners and
// focus on click.
#include "controls/jmControls.h"
#include "platform/Forms.h"

#include "../graphics/dib_surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace controls;
using lookandfeel::TjmLookAndFeelKind;

// TColor is laid out as $00BBGGRR, so 0x0000FF is pure red.
constexpr TColor kContent = 0x0000FF;  // red, $00BBGGRR

// Resolves system colours such as clBtnShadow to RGB and then swaps the red and blue bytes to get
// the order DibSurface::Rgb is compared in. For example, kContent 0x0000FF becomes 0xFF0000.
std::uint32_t DibColor(TColor color) {
  const TColor rgb = platform::ColorToRGB(color);
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Dispatches everything already queued and returns as soon as the queue is empty, so pending
// paints and invalidations have run before the next assertion.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Fills its client bounds with kContent and counts paints; repaints on look-and-feel changes as
// the library's descendants do.
class TestControl : public TjmControl, public IjmFontListener {
 public:
  explicit TestControl(platform::TComponent* owner) : TjmControl(owner) {}

  // Counts DoPaint calls that get past the failure check; tests reset it to 0 before the step they
  // measure.
  int paints = 0;
  // True only when the last paint drew straight on the window's own context rather than a buffer.
  bool paintedOnWindowDC = false;
  int scaleChangesBegun = 0;
  int scaleChangesEnded = 0;
  int mouseDowns = 0;
  bool hasBackground = false;
  bool failing = false;  // DoPaint throws once it has drawn the border
  bool fillWhole = false;  // DoPaint fills the whole window, border included
  // When set, FontChanged logs "self" into the same log as the listeners, so their order can be
  // compared.
  std::vector<std::string>* fontLog = nullptr;

  // Expose the protected bounds getters to the tests.
  TRect Bounds() const { return GetBounds(); }
  TRect ClientBounds() const { return GetClientBounds(); }
  int BorderSize() const { return GetBorderSize(); }

  void FontChanged(platform::TControl* sender, platform::TFont& font) override {
    if (fontLog) fontLog->push_back("self");
  }

 protected:
  using TjmControl::FontChanged;
  void DoPaint() override {
    // The base call draws the border first, so a failing paint throws only after the border is
    // drawn.
    TjmControl::DoPaint();
    if (failing) throw platform::Exception(L"cannot be drawn");
    ++paints;
    // The canvas handle maps back to this window only when the paint is not double-buffered.
    paintedOnWindowDC = WindowFromDC(ActualCanvas().Handle()) == Handle();
    // fillWhole paints the whole ClientRect to show that the border area is clipped away.
    ActualCanvas().FillRect(fillWhole ? ClientRect() : GetClientBounds(), kContent);
  }
  bool HasBackground() const override { return hasBackground; }
  void LookAndFeelChanged(TjmLookAndFeel* sender, TjmLookAndFeelValues changedValues) override {
    TjmControl::LookAndFeelChanged(sender, changedValues);
    // Repaints after the base has taken in the change; this gives the one paint per kind change
    // checked below.
    Invalidate();
  }
  void ScaleFactorChanging() override { ++scaleChangesBegun; }
  void ScaleFactorChanged() override {
    TjmControl::ScaleFactorChanged();
    ++scaleChangesEnded;
  }
  void DoMouseDown(platform::TMouseButton, TPoint, bool) override { ++mouseDowns; }
};

class ControlTest : public ::testing::Test {
 protected:
  // The host is a parentless TWinControl attached by handle to the shown form, so controls placed
  // on it get real windows on the display.
  void SetUp() override {
    form_ = std::make_unique<platform::TForm>();
    form_->SetClientSize(240, 160);
    form_->Show();
    host_ = platform::Create<platform::TWinControl>(nullptr);
    host_->SetBounds(0, 0, 240, 160);
    host_->SetParentWindow(form_->Handle());
  }
  // Frees the host, and with it every control it owns, before the form whose window is its parent,
  // then pumps the resulting destroy messages.
  void TearDown() override {
    platform::Free(host_);
    form_.reset();
    PumpMessages();
  }

  // The owner is always host_, so TearDown frees the control even when it has another parent. A
  // non-native standard look-and-feel fixes the border at 2 pixels, and the pump lets the first
  // paint finish.
  TestControl* NewControl(int left, int top, int width, int height, platform::TWinControl* parent = nullptr) {
    auto* control = platform::Create<TestControl>(host_);
    control->SetBounds(left, top, width, height);
    control->LookAndFeel().SetNativeStyle(false);
    control->LookAndFeel().SetKind(lookandfeel::lfStandard);
    control->SetParent(parent != nullptr ? parent : host_);
    PumpMessages();
    return control;
  }

  // What the window shows, read back from the screen.
  static std::unique_ptr<DibSurface> Capture(TjmControl& control) {
    // ClientRect starts at 0,0, so right and bottom are the width and height.
    const TRect r = control.ClientRect();
    auto dib = std::make_unique<DibSurface>(r.right, r.bottom);
    HDC dc = GetDC(control.Handle());
    // Copies from the window's own context, that is, what is actually on screen.
    BitBlt(dib->DC(), 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(control.Handle(), dc);
    return dib;
  }

  // The painter's border drawn on its own into a surface of the control's size.
  static std::unique_ptr<DibSurface> ReferenceBorder(TestControl& control) {
    const TRect r = control.ClientRect();
    auto dib = std::make_unique<DibSurface>(r.right, r.bottom);
    platform::TCanvas canvas;
    canvas.SetHandle(dib->DC());
    TjmCanvas jmCanvas(&canvas);
    control.LookAndFeel().Painter()->DrawBorder(jmCanvas, r, control.BorderSize());
    // Detached before the canvas goes out of scope, which leaves the context to the DibSurface.
    canvas.SetHandle(nullptr);
    return dib;
  }

  static void ExpectBorderAndContent(const DibSurface& shown, const DibSurface& reference, int border) {
    for (int y = 0; y < shown.Height(); ++y) {
      for (int x = 0; x < shown.Width(); ++x) {
        // Pixels within border of any edge count as border. With 60x40 and a border of 2, those
        // are columns 0–1 and 58–59 and rows 0–1 and 38–39.
        const bool inBorder = x < border || y < border || x >= shown.Width() - border || y >= shown.Height() - border;
        const std::uint32_t expected = inBorder ? reference.Rgb(x, y) : DibColor(kContent);
        // ASSERT stops at the first wrong pixel instead of reporting thousands of them.
        ASSERT_EQ(shown.Rgb(x, y), expected) << "at " << x << "," << y;
      }
    }
  }

  std::unique_ptr<platform::TForm> form_;
  platform::TWinControl* host_ = nullptr;
};

TEST_F(ControlTest, PaintsDoubleBufferedWithTheStandardBorderAndTheContentInsideIt) {
  TestControl* control = NewControl(10, 10, 60, 40);
  ASSERT_NE(control->Handle(), nullptr);
  EXPECT_TRUE(control->IsDoubleBuffered());
  EXPECT_EQ(control->ActualRenderMode(), lookandfeel::rmGDI);
  // Drops the paints from creation so that exactly one paint from Invalidate plus Update is
  // counted.
  control->paints = 0;
  control->Invalidate();
  control->Update();
  EXPECT_EQ(control->paints, 1);
  EXPECT_FALSE(control->paintedOnWindowDC);

  auto shown = Capture(*control);
  EXPECT_EQ(control->BorderSize(), 2);
  // The standard border is two rings: shadow then dark shadow at top-left, highlight then light at
  // bottom-right. For a 60x40 window the outer bottom-right corner is (59,39).
  EXPECT_EQ(shown->Rgb(0, 0), DibColor(platform::clBtnShadow));
  EXPECT_EQ(shown->Rgb(1, 1), DibColor(platform::cl3DDkShadow));
  EXPECT_EQ(shown->Rgb(59, 39), DibColor(platform::clBtnHighlight));
  EXPECT_EQ(shown->Rgb(58, 38), DibColor(platform::cl3DLight));
  EXPECT_TRUE(shown->AllRGB(2, 2, 58, 38, DibColor(kContent)));
}

// The content is clipped to the client bounds: a descendant that paints all of its window leaves
// the border as the painter drew it.
TEST_F(ControlTest, ContentPaintedOverTheWholeWindowLeavesTheBorder) {
  TestControl* control = NewControl(10, 10, 60, 40);
  control->fillWhole = true;
  control->Invalidate();
  control->Update();
  ExpectBorderAndContent(*Capture(*control), *ReferenceBorder(*control), control->BorderSize());
}

TEST_F(ControlTest, TheBorderFollowsTheLookAndFeelKindWithOneRepaintPerChange) {
  TestControl* control = NewControl(10, 10, 60, 40);
  const TjmLookAndFeelKind kinds[] = {lookandfeel::lfFlat, lookandfeel::lfUltraFlat, lookandfeel::lfOffice11,
                                      lookandfeel::lfStandard};
  TjmCustomLookAndFeelPainter* previous = control->LookAndFeel().Painter();
  for (TjmLookAndFeelKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    control->paints = 0;
    control->LookAndFeel().SetKind(kind);
    PumpMessages();
    EXPECT_EQ(control->paints, 1);
    // Each kind switches to a different painter, and the control's border size follows that
    // painter's.
    EXPECT_NE(control->LookAndFeel().Painter(), previous);
    previous = control->LookAndFeel().Painter();
    EXPECT_EQ(control->BorderSize(), previous->BorderSize());
    ExpectBorderAndContent(*Capture(*control), *ReferenceBorder(*control), control->BorderSize());
  }
}

TEST_F(ControlTest, BoundsFollowTheClientRectUnlessSetAndTheBorderStyle) {
  TestControl* control = NewControl(10, 10, 60, 40);
  // With no drawing bounds set, Bounds equals the client rect and ClientBounds is inset by the
  // 2-pixel border.
  EXPECT_EQ(control->Bounds(), platform::Rect(0, 0, 60, 40));
  EXPECT_EQ(control->ClientBounds(), platform::Rect(2, 2, 58, 38));
  // Drawing bounds replace the client rect, and ClientBounds is again inset by 2 from them: 5+2=7
  // and 30-2=28.
  control->SetDrawingBounds(platform::Rect(5, 5, 30, 20));
  EXPECT_EQ(control->Bounds(), platform::Rect(5, 5, 30, 20));
  EXPECT_EQ(control->ClientBounds(), platform::Rect(7, 7, 28, 18));
  // An empty rect goes back to following the client rect, as the full 60x40 fill checked below
  // shows.
  control->SetDrawingBounds(platform::Rect(0, 0, 0, 0));
  control->SetBorderStyle(jmcbsNone);
  EXPECT_EQ(control->BorderSize(), 0);
  EXPECT_EQ(control->ClientBounds(), control->Bounds());

  control->Invalidate();
  control->Update();
  EXPECT_TRUE(Capture(*control)->AllRGB(0, 0, 60, 40, DibColor(kContent)));
}

TEST_F(ControlTest, PrintClientPaintsIntoTheCallersContextAndLeavesItsStateAsItWas) {
  TestControl* control = NewControl(10, 10, 60, 40);
  control->hasBackground = true;
  control->SetColor(platform::clLime);
  // Pre-filled with another colour so that any pixel the control leaves untouched would show.
  DibSurface printed(60, 40, 0xFF123456);
  control->paints = 0;
  SendMessageW(control->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.DC()), PRF_CLIENT | PRF_ERASEBKGND);
  EXPECT_EQ(control->paints, 1);
  EXPECT_EQ(printed.Rgb(0, 0), DibColor(platform::clBtnShadow));
  EXPECT_TRUE(printed.AllRGB(2, 2, 58, 38, DibColor(kContent)));
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 0 when the context has no clip region, so any clip set for the border was
  // removed.
  EXPECT_EQ(GetClipRgn(printed.DC(), clip), 0) << "the border's clip stayed in the caller's context";
  DeleteObject(clip);
}

// A paint that fails gives back what it took: the caller's context keeps its state, and after
// thousands of failed paints (more than the drawing objects a process may hold) the control still
// paints once the failure ends.
TEST_F(ControlTest, AFailingPaintGivesBackWhatItTook) {
  TestControl* control = NewControl(10, 10, 60, 40);
  int reports = 0;
  platform::Application.OnException = [&](const platform::Exception& error) {
    EXPECT_EQ(error.Message(), L"cannot be drawn");
    ++reports;
  };
  control->failing = true;
  DibSurface printed(60, 40, 0xFF123456);
  // Saving and at once restoring gives the baseline level; a later SaveDC returns the same level
  // only if the failed paint restored every save it made.
  const int level = SaveDC(printed.DC());
  RestoreDC(printed.DC(), -1);
  SendMessageW(control->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.DC()), PRF_CLIENT);
  EXPECT_EQ(SaveDC(printed.DC()), level) << "the saved state was given back";
  RestoreDC(printed.DC(), -1);
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(printed.DC(), clip), 0) << "the border's clip stayed in the caller's context";
  DeleteObject(clip);

  // 11,000 paints exceed the default per-process quota of 10,000 GDI objects, so leaking even one
  // object per failed paint would stop the final paint from working.
  for (int i = 0; i < 11000; ++i) {
    InvalidateRect(control->Handle(), nullptr, FALSE);
    UpdateWindow(control->Handle());
  }
  // Cleared before the lambda's captured reports counter goes out of scope.
  platform::Application.OnException = nullptr;
  // 11,001 is the one WM_PRINTCLIENT plus the 11,000 window paints. Each exception reaches
  // Application.OnException instead of escaping the message handler.
  EXPECT_EQ(reports, 11001);
  control->failing = false;
  control->paints = 0;
  InvalidateRect(control->Handle(), nullptr, FALSE);
  UpdateWindow(control->Handle());
  EXPECT_EQ(control->paints, 1);
  EXPECT_EQ(Capture(*control)->Rgb(30, 20), DibColor(kContent));
}

TEST_F(ControlTest, OnlyContextsThatAreNotTheWindowsOwnAreErased) {
  TestControl* control = NewControl(10, 10, 60, 40);
  control->hasBackground = true;
  control->SetColor(platform::clLime);
  struct Case {
    const char* name;
    bool windowContext;
    bool passedAsOwn;
    LRESULT result;
    bool filled;
  };
  // The window's own context is left unerased and returns 0. A context passed both as wParam and
  // lParam counts as the double buffer's and is erased with a result of 1, as is any foreign
  // context.
  const Case cases[] = {
      {"the window's own context", true, false, 0, false},
      {"the double buffer's context", false, true, 1, true},
      {"a foreign context", false, false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibSurface memory(60, 40, 0xFF123456);
    HDC dc = c.windowContext ? GetDC(control->Handle()) : memory.DC();
    const LRESULT result = SendMessageW(control->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc),
                                        c.passedAsOwn ? reinterpret_cast<LPARAM>(dc) : 0);
    // Only the window context is released here; the memory context belongs to the DibSurface.
    if (c.windowContext) ReleaseDC(control->Handle(), dc);
    EXPECT_EQ(result, c.result);
    // The window's own context is not read back, so only the memory cases check the lime fill.
    if (!c.windowContext) {
      EXPECT_EQ(memory.AllRGB(0, 0, 60, 40, DibColor(platform::clLime)), c.filled);
    }
  }
}

TEST_F(ControlTest, AScaleChangeReachesTheFactorTheBoundsAndTheFontInOneBracket) {
  TestControl* control = NewControl(10, 10, 60, 40);
  control->Font().SetHeight(-12);
  // A 3/2 scale turns the left edge 10 into 15, the width 60 into 90 (right 105), the height 40
  // into 60 (bottom 75) and the font height -12 into -18.
  control->ChangeScale(3, 2, true);
  EXPECT_EQ(control->ScaleFactor().Numerator(), 3);
  EXPECT_EQ(control->ScaleFactor().Denominator(), 2);
  EXPECT_EQ(control->BoundsRect(), platform::Rect(15, 15, 105, 75));
  RECT window;
  GetWindowRect(control->Handle(), &window);
  // Converts the screen rect into host client coordinates to confirm that the real window moved as
  // well.
  MapWindowPoints(nullptr, host_->Handle(), reinterpret_cast<POINT*>(&window), 2);
  EXPECT_EQ(window, platform::Rect(15, 15, 105, 75));
  EXPECT_EQ(control->Font().Height(), -18);
  EXPECT_EQ(control->scaleChangesBegun, 1);
  EXPECT_EQ(control->scaleChangesEnded, 1);

  // The queued bracket: nothing happens until the closing message.
  SendMessageW(control->Handle(), DXM_BEGINSCALECHANGE, 0, 0);
  // Inside the bracket the change is held back, so ScaleFactorChanged has not run yet.
  control->ChangeScale(2, 3, true);
  EXPECT_EQ(control->scaleChangesEnded, 1);
  SendMessageW(control->Handle(), DXM_ENDSCALECHANGE, 0, 0);
  EXPECT_EQ(control->scaleChangesBegun, 2);
  EXPECT_EQ(control->scaleChangesEnded, 2);
  // 3/2 followed by 2/3 gives 1, which leaves the factor unassigned.
  EXPECT_FALSE(control->ScaleFactor().Assigned());
}

TEST_F(ControlTest, ANewParentsScaleIsAdoptedByRescalingOrWhileLoadingByAssignment) {
  struct Case {
    const char* name;
    bool loading;
    TRect bounds;
    int ppi;
  };
  // A created child is rescaled by 3/2: bounds (4,4,20,12) become left 6, width 30 (right 36) and
  // height 18 (bottom 24). A loading child keeps (4,4,24,16) but still takes the factor, and 144
  // is 96 multiplied by 3/2.
  const Case cases[] = {
      {"created", false, platform::Rect(6, 6, 36, 24), 144},
      {"loading", true, platform::Rect(4, 4, 24, 16), 144},
  };
  TestControl* parent = NewControl(0, 0, 200, 120);
  parent->ChangeScale(3, 2, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* child = platform::Create<TestControl>(host_);
    child->SetBounds(4, 4, 20, 12);
    if (c.loading) child->Loading();
    child->SetParent(parent);
    EXPECT_EQ(child->ScaleFactor().Numerator(), 3);
    EXPECT_EQ(child->ScaleFactor().Denominator(), 2);
    EXPECT_EQ(child->BoundsRect(), c.bounds);
    EXPECT_EQ(child->CurrentPPI(), c.ppi);
  }
}

TEST_F(ControlTest, MouseEnterAndLeaveAreCounted) {
  struct Step {
    UINT message;
    bool namesAnother;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int enters;
    int leaves;
  };
  // Enter fires only on the first enter. A leave fires only after an enter, and at most once.
  // Messages naming another control are ignored, and mouse moves followed by the system's leave
  // give one of each.
  const Case cases[] = {
      {"two enters", {{platform::CM_MOUSEENTER, false}, {platform::CM_MOUSEENTER, false}}, 1, 0},
      {"a leave alone", {{platform::CM_MOUSELEAVE, false}}, 0, 0},
      {"enter, leave, leave", {{platform::CM_MOUSEENTER, false}, {platform::CM_MOUSELEAVE, false},
                               {platform::CM_MOUSELEAVE, false}}, 1, 1},
      {"another control named", {{platform::CM_MOUSEENTER, true}, {platform::CM_MOUSELEAVE, true}}, 0, 0},
      {"moves and the system's leave", {{WM_MOUSEMOVE, false}, {WM_MOUSEMOVE, false}, {WM_MOUSELEAVE, false}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestControl* control = NewControl(10, 10, 60, 40);
    int enters = 0;
    int leaves = 0;
    control->OnMouseEnter = [&](TjmControl*) { ++enters; };
    control->OnMouseLeave = [&](TjmControl*) { ++leaves; };
    for (const Step& step : c.steps)
      SendMessageW(control->Handle(), step.message, 0, step.namesAnother ? reinterpret_cast<LPARAM>(host_) : 0);
    EXPECT_EQ(enters, c.enters);
    EXPECT_EQ(leaves, c.leaves);
    // Freed in each case so that every case starts with a fresh control and fresh counters.
    platform::Free(control);
  }
}

TEST_F(ControlTest, AChildsMouseEnterDoesNotCountForItsParent) {
  TestControl* parent = NewControl(0, 0, 200, 120);
  TestControl* child = NewControl(10, 10, 60, 40, parent);
  int parentEnters = 0;
  parent->OnMouseEnter = [&](TjmControl*) { ++parentEnters; };
  // The move goes only to the child, so only the child's counter rises.
  SendMessageW(child->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(child->MouseEnterCounter(), 1);
  EXPECT_EQ(parentEnters, 0);
}

class RecordingFontListener : public IjmFontListener {
 public:
  RecordingFontListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void FontChanged(platform::TControl* sender, platform::TFont& font) override { log_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST_F(ControlTest, FontListenersAreToldOncePerChangeTheControlFirstAndTheControlRepaints) {
  TestControl* control = NewControl(10, 10, 60, 40);
  std::vector<std::string> log;
  control->fontLog = &log;
  RecordingFontListener first("first", log);
  RecordingFontListener second("second", log);
  control->AddFontListener(&first);
  control->AddFontListener(&second);
  // Adding the same listener twice leaves a single entry, so "first" is logged once.
  control->AddFontListener(&first);

  control->paints = 0;
  control->Font().SetHeight(-20);
  // Setting the same height again sends no notification and no second repaint.
  control->Font().SetHeight(-20);
  PumpMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"self", "first", "second"}));
  EXPECT_EQ(control->paints, 1);
  // Changing the control's own font stops it following its parent's.
  EXPECT_FALSE(control->ParentFont());

  log.clear();
  control->RemoveFontListener(&first);
  control->Font().SetStyle(platform::fsBold);
  EXPECT_EQ(log, (std::vector<std::string>{"self", "second"}));
}

TEST_F(ControlTest, AParentsFontReachesChildrenThatFollowIt) {
  TestControl* parent = NewControl(0, 0, 200, 120);
  TestControl* child = NewControl(10, 10, 60, 40, parent);
  std::vector<std::string> log;
  child->fontLog = &log;
  parent->Font().SetHeight(-22);
  EXPECT_EQ(child->Font().Height(), -22);
  EXPECT_TRUE(child->ParentFont());
  // The child takes the parent's new height and is told once through its own FontChanged.
  EXPECT_EQ(log, (std::vector<std::string>{"self"}));
}

TEST_F(ControlTest, AClickFocusesTheControlUnlessItDoesNotFocusOnClick) {
  struct Case {
    const char* name;
    bool focusOnClick;
    bool focused;
  };
  const Case cases[] = {{"focus on click", true, true}, {"no focus on click", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestControl* other = NewControl(100, 10, 60, 40);
    TestControl* control = NewControl(10, 10, 60, 40);
    // Another control holds the focus first, so any focus change on the clicked control can be
    // observed.
    other->SetFocus();
    ASSERT_TRUE(other->Focused());
    int focusChanges = 0;
    control->OnFocusChanged = [&](TjmControl*) { ++focusChanges; };
    control->SetFocusOnClick(c.focusOnClick);
    SendMessageW(control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9));
    EXPECT_EQ(control->Focused(), c.focused);
    EXPECT_EQ(focusChanges, c.focused ? 1 : 0);
    // The mouse activation and the client position of the press (7,9) are recorded even when the
    // click does not focus.
    EXPECT_EQ(control->ActivateType(), atByMouse);
    EXPECT_EQ(control->MouseDownPos(), platform::Point(7, 9));
    EXPECT_TRUE(control->MouseButtonPressed());
    EXPECT_EQ(control->mouseDowns, 1);
    SendMessageW(control->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(7, 9));
    EXPECT_FALSE(control->MouseButtonPressed());
    platform::Free(control);
    platform::Free(other);
  }
}

TEST_F(ControlTest, AClickThatCannotFocusGoesNoFurther) {
  TestControl* control = NewControl(10, 10, 60, 40);
  // A window that refuses the focus: the system sends WM_SETFOCUS, then WM_KILLFOCUS at once.
  control->OnFocusChanged = [](TjmControl* sender) {
    if (sender->Focused()) SetFocus(nullptr);
  };
  SendMessageW(control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_FALSE(control->Focused());
  EXPECT_EQ(control->mouseDowns, 0);
  EXPECT_FALSE(control->MouseButtonPressed());
}

TEST_F(ControlTest, TransparencyChangesRepaintOnlyWhenTheValueChangesAndReachChildren) {
  TestControl* parent = NewControl(0, 0, 200, 120);
  TestControl* child = NewControl(10, 10, 60, 40, parent);
  parent->paints = 0;
  child->paints = 0;
  // The value is already false, so nothing is repainted.
  parent->SetTransparent(false);
  PumpMessages();
  EXPECT_EQ(parent->paints, 0);

  // Turning transparency on repaints the parent and its child once each and switches the parent to
  // its parent's background.
  parent->SetTransparent(true);
  PumpMessages();
  EXPECT_EQ(parent->paints, 1);
  EXPECT_EQ(child->paints, 1);
  EXPECT_TRUE(parent->ControlStyle() & platform::csParentBackground);
  EXPECT_FALSE(parent->ControlStyle() & platform::csOpaque);

  parent->SetTransparent(false);
  PumpMessages();
  EXPECT_EQ(parent->paints, 2);
  EXPECT_TRUE(parent->ControlStyle() & platform::csOpaque);
  // Back to opaque, the content is painted red again.
  EXPECT_TRUE(Capture(*parent)->AllRGB(2, 2, 10, 10, DibColor(kContent)));
}

// A parent that owns its controls and, while locked, shows a snapshot: a blue left half and a
// lime right half.
class LockedHost : public platform::TWinControl, public IjmLockedStatePaint {
 public:
  // The snapshot matches the host's 240x160 size, with columns 0–119 blue and 120–239 lime.
  LockedHost() : platform::TWinControl(nullptr), snapshot(240, 160, platform::TPixelFormat::pf32bit) {
    snapshot.Canvas().Brush().SetColor(platform::clBlue);
    snapshot.Canvas().FillRect(platform::Rect(0, 0, 120, 160));
    snapshot.Canvas().Brush().SetColor(platform::clLime);
    snapshot.Canvas().FillRect(platform::Rect(120, 0, 240, 160));
  }
  // Returns an image only while locked; null lets the control paint normally.
  platform::TBitmap* GetLockedStateImage() override { return locked ? &snapshot : nullptr; }
  platform::TWinControl* GetLockedStateTopmostControl() override { return this; }

  platform::TBitmap snapshot;
  bool locked = false;
};

TEST_F(ControlTest, UnderALockedOwnerTheControlShowsItsPartOfTheSnapshotInstead) {
  auto* host = platform::Create<LockedHost>();
  host->SetBounds(0, 0, 240, 160);
  host->SetParent(host_);
  auto* control = platform::Create<TestControl>(host);
  // The control covers host columns 100–159, across the split at 120, so its local columns 0–19
  // come out blue and 20–59 lime.
  control->SetBounds(100, 10, 60, 40);
  control->SetParent(host);
  PumpMessages();
  host->locked = true;
  control->paints = 0;
  control->Invalidate();
  control->Update();
  // While its owner is locked, the control shows the snapshot without calling DoPaint.
  EXPECT_EQ(control->paints, 0);
  auto shown = Capture(*control);
  EXPECT_TRUE(shown->AllRGB(0, 0, 20, 40, DibColor(platform::clBlue)));
  EXPECT_TRUE(shown->AllRGB(20, 0, 60, 40, DibColor(platform::clLime)));

  host->locked = false;
  control->Invalidate();
  control->Update();
  EXPECT_EQ(control->paints, 1);
  platform::Free(host);
}

TEST_F(ControlTest, AnEnabledChangeRepaintsOnce) {
  TestControl* control = NewControl(10, 10, 60, 40);
  control->paints = 0;
  control->SetEnabled(false);
  // Repeating the same value adds no second repaint.
  control->SetEnabled(false);
  PumpMessages();
  EXPECT_EQ(control->paints, 1);
  EXPECT_FALSE(IsWindowEnabled(control->Handle()));
}

}  // namespace
