/*
 * Tests the canvas wrapper, regions and 32-bit bitmaps by drawing into in-memory DIB surfaces and
 * reading the pixels back. Each Fixture points a platform canvas at a surface's DC and wraps that
 * canvas in a TjmCanvas, so every drawing call lands in pixels the test can read with Rgb. Where
 * the expected picture depends on fonts, a second fixture is drawn with plain GDI calls. The two
 * are then compared pixel by pixel or by the bounding box of their ink. Shared objects such as the
 * paint canvas, the measure and screen canvases and the solid-brush cache are checked for
 * returning to their starting state.
 */
#include "dib_surface.h"
#include "graphics/jmSystemPaletteNotifier.h"
#include "graphics/jmGraphics.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

using graphics::TjmCanvas;
using graphics::TjmRegion;
using graphics::TjmRegionOperation;
using platform::Rect;
using platform::TColor;

namespace {

// Rgb reads a pixel without its top byte, so the default 0xFFFFFFFF fill compares equal to kWhite
// and a 0xFF123456 fill to 0x123456.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;    // as a DIB pixel
constexpr TColor kRedColor = 0x0000FF;      // as a TColor

// 0x00BBGGRR to the DIB's 0x00RRGGBB.
std::uint32_t Pixel(COLORREF color) {
  // Swaps the red and blue bytes: the COLORREF 0x000000FF becomes the DIB pixel 0x00FF0000.
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// A canvas over a fresh DIB.
struct Fixture {
  // The DC belongs to the surface, so it is attached only after the surface is built and detached
  // in the destructor before the members are torn down.
  explicit Fixture(int width = 40, int height = 40, std::uint32_t fill = 0xFFFFFFFF)
      : surface(width, height, fill), canvas(&platformCanvas) {
    platformCanvas.SetHandle(surface.DC());
  }
  ~Fixture() { platformCanvas.SetHandle(nullptr); }
  DibSurface surface;
  platform::TCanvas platformCanvas;
  TjmCanvas canvas;
};

// The bounding box of the pixels that satisfy `match`; empty when none do.
RECT InkBox(const DibSurface& s, const std::function<bool(std::uint32_t)>& match) {
  // The box starts inverted so the first match sets all four sides; right and bottom are
  // exclusive, hence x + 1 and y + 1.
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (match(s.Rgb(x, y))) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  // A left still at INT_MAX means nothing matched, so an all-zero rectangle is returned instead of
  // the inverted box.
  if (box.left == INT_MAX) return {0, 0, 0, 0};
  return box;
}

// Only meaningful on white surfaces, where any drawn pixel counts as ink.
bool IsInk(std::uint32_t p) { return p != kWhite; }

TEST(Canvas, FrameRectFillsOnlyTheChosenSides) {
  const RECT r = Rect(5, 5, 25, 20);
  // The values 0 to 15 run through every combination of the four side flags.
  for (graphics::TjmBorders borders = 0; borders <= 15; ++borders) {
    for (int width : {1, 3, 12, 30}) {  // 30: wider than the rectangle, which holds every band
      Fixture f;
      f.canvas.FrameRect(r, kRedColor, width, borders);
      int wrong = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          // A pixel should be red when it lies inside r and within width of a chosen side, so at
          // width 30 any one chosen side covers the whole 20 × 15 rectangle.
          const bool band = inside && (((borders & graphics::bLeft) && x < r.left + width) ||
                                       ((borders & graphics::bRight) && x >= r.right - width) ||
                                       ((borders & graphics::bTop) && y < r.top + width) ||
                                       ((borders & graphics::bBottom) && y >= r.bottom - width));
          wrong += f.surface.Rgb(x, y) != (band ? kRed : kWhite);
        }
      EXPECT_EQ(wrong, 0) << "borders " << borders << ", width " << width;
    }
  }
}

TEST(Canvas, FrameRectExcludesItsBandsFromTheClipRegion) {
  Fixture f;
  // The trailing true takes the drawn bands out of the clip, so the blue fill afterwards reaches
  // (24, 24) inside the frame but leaves the left and top bands red.
  f.canvas.FrameRect(Rect(5, 5, 25, 25), kRedColor, 2, graphics::bLeft | graphics::bTop, true);
  f.canvas.FillRect(Rect(0, 0, 40, 40), platform::clBlue);
  EXPECT_EQ(f.surface.Rgb(5, 10), kRed);
  EXPECT_EQ(f.surface.Rgb(10, 6), kRed);
  EXPECT_EQ(f.surface.Rgb(24, 24), 0x0000FFu);
}

TEST(Canvas, SentinelColours) {
  Fixture f;
  f.canvas.SetBrushColor(platform::clLime);
  f.canvas.FillRect(Rect(0, 0, 10, 10), graphics::clNone);
  EXPECT_TRUE(f.surface.AllRGB(0, 0, 40, 40, kWhite)) << "clNone fills nothing";
  EXPECT_EQ(f.canvas.Brush().Color(), platform::clLime) << "and leaves the brush alone";
  EXPECT_EQ(f.canvas.Brush().Style(), platform::TBrushStyle::bsSolid);

  // clDefault draws with the brush colour already set, lime, both for fills and for frames.
  f.canvas.FillRect(Rect(0, 0, 10, 10), graphics::clDefault);
  EXPECT_TRUE(f.surface.AllRGB(0, 0, 10, 10, 0x00FF00)) << "clDefault fills with the brush set before";
  f.canvas.FrameRect(Rect(0, 20, 10, 30), graphics::clDefault);
  EXPECT_EQ(f.surface.Rgb(0, 25), 0x00FF00u) << "and frames with it";

  f.canvas.FrameRect(Rect(10, 10, 20, 20), graphics::clNone);
  f.canvas.FillRegion(TjmRegion(Rect(10, 10, 20, 20)), graphics::clNone);
  f.canvas.FrameRegion(TjmRegion(Rect(10, 10, 20, 20)), graphics::clNone);
  EXPECT_TRUE(f.surface.AllRGB(10, 10, 40, 40, kWhite));

  // A clNone brush colour switches the brush to a clear style, so even a fill made directly on the
  // platform canvas leaves the pixels white.
  f.canvas.SetBrushColor(graphics::clNone);
  EXPECT_EQ(f.canvas.Brush().Style(), platform::TBrushStyle::bsClear);
  f.platformCanvas.FillRect(Rect(20, 20, 30, 30));
  EXPECT_TRUE(f.surface.AllRGB(20, 20, 30, 30, kWhite)) << "a clear brush paints nothing";

  f.canvas.FillRect(Rect(30, 30, 35, 35), platform::clBtnFace);
  EXPECT_EQ(f.surface.Rgb(32, 32), Pixel(GetSysColor(COLOR_BTNFACE))) << "system colours resolve when drawing";
}

TEST(Canvas, DrawEdgeColours) {
  struct Case {
    bool sunken, outer;
    int leftTop, rightBottom;
  };
  const std::vector<Case> cases = {{true, true, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
                                   {false, true, COLOR_3DLIGHT, COLOR_3DDKSHADOW},
                                   {true, false, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
                                   {false, false, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW}};
  for (const Case& c : cases) {
    // The distinct 0x123456 fill makes untouched pixels recognisable; the edge is one pixel wide
    // on x 2 and 11 and y 2 and 11, so (6, 6) inside and (12, 6) outside keep the fill.
    Fixture f(20, 20, 0xFF123456);
    f.canvas.DrawEdge(Rect(2, 2, 12, 12), c.sunken, c.outer);
    EXPECT_EQ(f.surface.Rgb(2, 6), Pixel(GetSysColor(c.leftTop))) << c.sunken << c.outer;
    EXPECT_EQ(f.surface.Rgb(6, 2), Pixel(GetSysColor(c.leftTop))) << c.sunken << c.outer;
    EXPECT_EQ(f.surface.Rgb(11, 6), Pixel(GetSysColor(c.rightBottom))) << c.sunken << c.outer;
    EXPECT_EQ(f.surface.Rgb(6, 11), Pixel(GetSysColor(c.rightBottom))) << c.sunken << c.outer;
    EXPECT_EQ(f.surface.Rgb(6, 6), 0x123456u);
    EXPECT_EQ(f.surface.Rgb(12, 6), 0x123456u);
  }
  // Only the chosen sides.
  Fixture f(20, 20, 0xFF123456);
  // The first colour goes to the left side and the second to the bottom; the top and right sides,
  // not chosen, keep the fill.
  f.canvas.DrawComplexFrame(Rect(2, 2, 12, 12), kRedColor, platform::clBlue, graphics::bLeft | graphics::bBottom);
  EXPECT_EQ(f.surface.Rgb(2, 5), kRed);
  EXPECT_EQ(f.surface.Rgb(5, 11), 0x0000FFu);
  EXPECT_EQ(f.surface.Rgb(5, 2), 0x123456u);
  EXPECT_EQ(f.surface.Rgb(11, 5), 0x123456u);
}

TEST(Canvas, NestedClipStacks) {
  Fixture f;
  auto fillAll = [&](TColor color) { f.canvas.FillRect(Rect(0, 0, 40, 40), color); };
  // The first save keeps the unclipped state, the second the intersected one; each
  // RestoreClipRegion returns to the matching save, so the lime fill reaches the excluded square
  // but not beyond (5, 5, 30, 30), and the blue fill reaches everything.
  f.canvas.SaveClipRegion();
  f.canvas.IntersectClipRect(Rect(5, 5, 30, 30));
  f.canvas.SaveClipRegion();
  f.canvas.ExcludeClipRect(Rect(10, 10, 20, 20));
  fillAll(kRedColor);
  EXPECT_EQ(f.surface.Rgb(6, 6), kRed);
  EXPECT_EQ(f.surface.Rgb(15, 15), kWhite) << "excluded";
  EXPECT_EQ(f.surface.Rgb(2, 2), kWhite) << "outside the intersection";
  f.canvas.RestoreClipRegion();
  fillAll(platform::clLime);
  EXPECT_EQ(f.surface.Rgb(15, 15), 0x00FF00u);
  EXPECT_EQ(f.surface.Rgb(2, 2), kWhite);
  f.canvas.RestoreClipRegion();
  fillAll(platform::clBlue);
  EXPECT_EQ(f.surface.Rgb(2, 2), 0x0000FFu);
  EXPECT_EQ(f.canvas.ClipRegionDepth(), 0);
  f.canvas.RestoreClipRegion();  // an empty stack: nothing happens
}

TEST(Canvas, ClipRegionInLogicalCoordinates) {
  Fixture f;
  // With no clip set the canvas reports a fixed large rectangle from the origin; after
  // SetWindowOrg(5, 7) it is reported in logical coordinates, shifted by the same amount.
  EXPECT_EQ(f.canvas.GetClipRegion()->BoundsRect(), Rect(0, 0, 30000, 30000));
  f.canvas.SetWindowOrg(platform::Point(5, 7));
  EXPECT_EQ(f.canvas.DCOrigin(), platform::Point(-5, -7));
  EXPECT_EQ(f.canvas.GetClipRegion()->BoundsRect(), Rect(5, 7, 30005, 30007));
  f.canvas.IntersectClipRect(Rect(10, 10, 20, 20));
  EXPECT_EQ(f.canvas.GetClipRegion()->BoundsRect(), Rect(10, 10, 20, 20));
  // GetClipRegion(false) gives device coordinates: the logical (10, 10, 20, 20) less the origin
  // (5, 7) is (5, 3, 15, 13).
  EXPECT_EQ(f.canvas.GetClipRegion(false)->BoundsRect(), Rect(5, 3, 15, 13));
  // Adding a rectangle that already lies inside the clip leaves the bounds unchanged; subtracting
  // (0, 0, 15, 40) then cuts columns 10 to 14, leaving (15, 10, 20, 20).
  f.canvas.SetClipRegion(new TjmRegion(Rect(12, 12, 14, 14)), TjmRegionOperation::roAdd);
  EXPECT_EQ(f.canvas.GetClipRegion()->BoundsRect(), Rect(10, 10, 20, 20));
  f.canvas.SetClipRegion(new TjmRegion(Rect(0, 0, 15, 40)), TjmRegionOperation::roSubtract);
  EXPECT_EQ(f.canvas.GetClipRegion()->BoundsRect(), Rect(15, 10, 20, 20));
  EXPECT_TRUE(f.canvas.RectFullyVisible(Rect(16, 11, 19, 19)));
  EXPECT_FALSE(f.canvas.RectFullyVisible(Rect(14, 11, 19, 19)));
  f.canvas.FillRect(Rect(0, 0, 40, 40), kRedColor);
  // The fill reaches logical x 15 but not 14, each landing 5 left and 7 up on the surface.
  EXPECT_EQ(f.surface.Rgb(15 - 5, 10 - 7), kRed) << "logical (15, 10)";
  EXPECT_EQ(f.surface.Rgb(14 - 5, 10 - 7), kWhite);
}

TEST(Canvas, SaveAndRestoreState) {
  Fixture f;
  f.canvas.Font().SetName(L"Tahoma");
  f.canvas.Font().SetHeight(-11);
  f.canvas.Font().SetColor(kRedColor);
  f.canvas.SetBrushColor(platform::clLime);
  f.canvas.Pen().SetColor(platform::clBlue);
  f.canvas.SetTextFlags(ETO_OPAQUE);
  // Text is measured before the save so that the font is in use on the DC when its state is saved.
  f.canvas.TextExtent(L"realise the font");
  f.canvas.SaveState();
  f.canvas.Font().SetHeight(-30);
  f.canvas.Font().SetStyle(platform::fsBold);
  f.canvas.Font().SetColor(platform::clBlack);
  f.canvas.SetBrushColor(graphics::clNone);
  f.canvas.Pen().SetWidth(4);
  f.canvas.SetTextFlags(0);
  // This 1 × 1 clip must vanish on RestoreState along with the other changes; the red fill
  // reaching (30, 30) below shows it did.
  f.canvas.IntersectClipRect(Rect(0, 0, 1, 1));
  f.canvas.TextExtent(L"realise the other font");
  f.canvas.RestoreState();
  EXPECT_EQ(f.canvas.Font().Height(), -11);
  EXPECT_EQ(f.canvas.Font().Style(), 0u);
  EXPECT_EQ(f.canvas.Font().Color(), kRedColor);
  EXPECT_EQ(f.canvas.Brush().Color(), platform::clLime);
  EXPECT_EQ(f.canvas.Brush().Style(), platform::TBrushStyle::bsSolid);
  EXPECT_EQ(f.canvas.Pen().Color(), platform::clBlue);
  EXPECT_EQ(f.canvas.Pen().Width(), 1);
  EXPECT_EQ(f.canvas.TextFlags(), static_cast<UINT>(ETO_OPAQUE));
  EXPECT_EQ(f.canvas.StateDepth(), 0);
  EXPECT_EQ(f.canvas.DCStateDepth(), 0);
  // The device context is back as well: no clip region, the font of the canvas in use.
  f.canvas.FillRect(Rect(0, 0, 40, 40), kRedColor);
  EXPECT_EQ(f.surface.Rgb(30, 30), kRed);
  // Changing the font height after the restore still changes what TextExtent measures, so the
  // canvas and the DC use the same font again.
  const SIZE small = f.canvas.TextExtent(L"M");
  f.canvas.Font().SetHeight(-30);
  EXPECT_GT(f.canvas.TextExtent(L"M").cy, small.cy);
  // Both stacks are empty here, and the extra RestoreState and RestoreDC are expected to do
  // nothing.
  f.canvas.RestoreState();  // empty stack
  f.canvas.RestoreDC();
}

TEST(Canvas, NestedPaintCanvasesRestoreTheirTargets) {
  // The paint canvas is shared, so the canvas in use before is recorded and must be back at the
  // end; BeginPaint nests, each EndPaint returns to the target before it, and a third EndPaint
  // with nothing open is ignored.
  graphics::TjmPaintCanvas* paint = graphics::jmPaintCanvas();
  ASSERT_NE(paint, nullptr);
  platform::TCanvas* before = paint->Canvas();
  DibSurface a(10, 10), b(10, 10);
  SetTextColor(a.DC(), RGB(0, 0, 255));
  paint->BeginPaint(a.DC());
  platform::TCanvas* onA = paint->Canvas();
  EXPECT_EQ(paint->Handle(), a.DC());
  EXPECT_EQ(paint->Font().Color(), static_cast<TColor>(RGB(0, 0, 255))) << "starts with the DC's text colour";
  paint->FillRect(Rect(0, 0, 10, 10), kRedColor);
  paint->BeginPaint(b.DC());
  EXPECT_EQ(paint->Handle(), b.DC());
  paint->FillRect(Rect(0, 0, 10, 10), platform::clLime);
  paint->EndPaint();
  EXPECT_EQ(paint->Canvas(), onA);
  EXPECT_EQ(paint->Handle(), a.DC());
  paint->EndPaint();
  EXPECT_EQ(paint->Canvas(), before);
  paint->EndPaint();  // nothing open: nothing happens
  EXPECT_EQ(a.Rgb(5, 5), kRed);
  EXPECT_EQ(b.Rgb(5, 5), 0x00FF00u);
  EXPECT_EQ(paint->Depth(), 0);
}

TEST(Canvas, TextAlignmentAndClipping) {
  const std::wstring text = L"Installation progress";
  Fixture probe(300, 40);
  // Measured once so the expected corners can be computed; for the centre case r is symmetric in
  // the 300 × 40 surface (10 + 290 = 300, 5 + 35 = 40), so centring in r gives (300 − cx) / 2 and
  // (40 − cy) / 2.
  const SIZE extent = probe.canvas.TextExtent(text);
  ASSERT_GT(extent.cx, 40);

  // The canvas aligns single lines itself: the text's top-left corner by its own rule.
  struct Case {
    unsigned flags;
    int left, top;
    const char* what;
  };
  const RECT r = Rect(10, 5, 290, 35);
  const unsigned single = graphics::jmtfSingleLine;
  const std::vector<Case> cases = {
      {single | graphics::jmtfAlignLeft, 10, 5, "left"},
      {single | graphics::jmtfAlignRight, 290 - extent.cx, 5, "right"},
      {single | graphics::jmtfCenterHorizontally | graphics::jmtfCenterVertically, (300 - extent.cx) / 2,
       (40 - extent.cy) / 2, "centre"},
      {single | graphics::jmtfAlignRight | graphics::jmtfAlignBottom, 290 - extent.cx, 35 - extent.cy, "right bottom"},
  };
  for (const Case& c : cases) {
    Fixture f(300, 40);
    f.canvas.Font().SetColor(platform::clBlack);
    f.canvas.SetBrushColor(graphics::clNone);
    f.canvas.DrawText(text, r, c.flags);
    Fixture expected(300, 40);
    expected.canvas.Font().SetColor(platform::clBlack);
    HDC dc = expected.platformCanvas.RequireFont();
    SetBkMode(dc, TRANSPARENT);
    // The reference is the same text drawn with TextOutW at the computed corner; the surfaces are
    // compared by ink box, and the ink must not be empty so a blank result cannot pass.
    TextOutW(dc, c.left, c.top, text.c_str(), static_cast<int>(text.size()));
    const RECT ink = InkBox(f.surface, IsInk);
    EXPECT_EQ(ink, InkBox(expected.surface, IsInk)) << c.what;
    EXPECT_GT(ink.right, ink.left) << c.what;
  }

  // Narrower than the text: starts at the left edge whatever the alignment, clipped to the rectangle.
  Fixture narrow(300, 40);
  narrow.canvas.SetBrushColor(graphics::clNone);
  narrow.canvas.Font().SetColor(platform::clBlack);
  // The 40-pixel rectangle is narrower than the text, so right alignment gives way: the test
  // expects ink starting at x 20 to 22 and ending at 57 to 60.
  narrow.canvas.DrawText(text, Rect(20, 5, 60, 35), graphics::jmtfSingleLine | graphics::jmtfAlignRight);
  const RECT ink = InkBox(narrow.surface, IsInk);
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.left, 22);
  EXPECT_LE(ink.right, 60);
  EXPECT_GE(ink.right, 57);
}

TEST(Canvas, EndEllipsisGoesThroughThePlatform) {
  const std::wstring text = L"Extracting a-file-with-a-long-name.dat";
  const RECT r = Rect(5, 5, 120, 30);
  const unsigned flags = graphics::jmtfSingleLine | graphics::jmtfEndEllipsis | graphics::jmtfCenterVertically;
  Fixture f(200, 40), expected(200, 40);
  f.canvas.Font().SetColor(platform::clBlack);
  f.canvas.DrawText(text, r, flags);
  expected.canvas.Font().SetColor(platform::clBlack);
  HDC dc = expected.platformCanvas.RequireFont();
  SetBkMode(dc, TRANSPARENT);
  RECT er = r;
  // The reference uses DrawTextW with the matching flags plus DT_NOPREFIX, and every pixel must
  // match.
  DrawTextW(dc, text.c_str(), -1, &er, DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER | DT_NOPREFIX);
  int different = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) different += f.surface.Rgb(x, y) != expected.surface.Rgb(x, y);
  EXPECT_EQ(different, 0);
  const RECT ink = InkBox(f.surface, IsInk);
  EXPECT_LE(ink.right, r.right);
  EXPECT_GT(ink.right, r.right - 20) << "the ellipsis fills the width";
}

TEST(Canvas, DisabledTextHasAHighlightOnePixelRightAndBelowTheShadow) {
  const std::uint32_t highlight = Pixel(GetSysColor(COLOR_BTNHIGHLIGHT));
  const std::uint32_t shadow = Pixel(GetSysColor(COLOR_BTNSHADOW));
  ASSERT_NE(highlight, shadow);
  const RECT r = Rect(10, 5, 200, 35);
  // A black background makes both the highlight and the shadow colour differ from the fill, so
  // each can be found by exact colour.
  Fixture disabled(220, 40, 0xFF000000);
  disabled.canvas.DrawText(L"Cancel", r, graphics::jmtfSingleLine | graphics::jmtfAlignRight, false);
  const RECT shadowInk = InkBox(disabled.surface, [&](std::uint32_t p) { return p == shadow; });
  const RECT highlightInk = InkBox(disabled.surface, [&](std::uint32_t p) { return p == highlight; });
  // The highlight sits one pixel right of and below the shadow, and its right edge matches where
  // enabled text ends, so the shadow ends one pixel left of the enabled text.
  EXPECT_EQ(highlightInk.right, shadowInk.right + 1);
  EXPECT_EQ(highlightInk.bottom, shadowInk.bottom + 1);

  Fixture enabled(220, 40, 0xFF000000);
  enabled.canvas.Font().SetColor(platform::clWhite);
  enabled.canvas.SetBrushColor(graphics::clNone);
  enabled.canvas.DrawText(L"Cancel", r, graphics::jmtfSingleLine | graphics::jmtfAlignRight, true);
  const RECT enabledInk = InkBox(enabled.surface, [](std::uint32_t p) { return p != 0; });
  EXPECT_EQ(highlightInk.right, enabledInk.right) << "the highlight reaches where enabled text ends";
  EXPECT_EQ(disabled.canvas.Font().Color(), platform::clWindowText) << "font colour restored";
}

TEST(Canvas, MultiLineTextIsAlignedVerticallyByTheCanvas) {
  const std::wstring text = L"one two three four five six";
  const RECT r = Rect(5, 0, 60, 200);
  Fixture top(80, 200), bottom(80, 200);
  for (Fixture* f : {&top, &bottom}) f->canvas.Font().SetColor(platform::clBlack);
  // Both blocks wrap within 55 pixels into several lines; the bottom-aligned one must have the
  // same height, begin below y 120 and still end inside the 200-pixel rectangle.
  top.canvas.DrawText(text, r, graphics::jmtfWordBreak | graphics::jmtfAlignTop);
  bottom.canvas.DrawText(text, r, graphics::jmtfWordBreak | graphics::jmtfAlignBottom);
  const RECT topInk = InkBox(top.surface, IsInk);
  const RECT bottomInk = InkBox(bottom.surface, IsInk);
  ASSERT_GT(topInk.bottom - topInk.top, 20) << "several lines";
  EXPECT_EQ(bottomInk.bottom - bottomInk.top, topInk.bottom - topInk.top);
  EXPECT_GT(bottomInk.top, 120);
  EXPECT_LE(bottomInk.bottom, 200);

}

TEST(Canvas, TextStringsBoundsFollowBreaksAndAlignment) {
  Fixture f(200, 200);
  const RECT r = Rect(10, 0, 190, 200);
  std::vector<RECT> lines;
  // "\r\n" and "\n\r" each count as one break, giving three lines; with jmtfShowPrefix the
  // trailing ampersand stays in the last line and is measured as a character.
  f.canvas.GetTextStringsBounds(L"one\r\ntwo\n\rthree&", r, lines, true,
                                graphics::jmtfWordBreak | graphics::jmtfCenterHorizontally |
                                    graphics::jmtfAlignBottom | graphics::jmtfShowPrefix);
  ASSERT_EQ(lines.size(), 3u);
  const wchar_t* words[] = {L"one", L"two", L"three&"};
  for (int i = 0; i < 3; ++i) {
    const SIZE size = f.canvas.TextExtent(words[i]);
    EXPECT_EQ(lines[i].right - lines[i].left, size.cx) << i;
    // Centring uses integer division: left = (10 + 190 − cx) / 2. Lines stack without gaps, and
    // jmtfAlignBottom puts the last bottom on r.bottom, 200.
    EXPECT_EQ(lines[i].left, (r.left + r.right - size.cx) / 2) << i;
    if (i > 0) {
      EXPECT_EQ(lines[i].top, lines[i - 1].bottom);
    }
  }
  EXPECT_EQ(lines.back().bottom, r.bottom) << "the block sits at the bottom";

  // Word wrapping: every line fits the width, and a disabled text leaves a pixel at the right.
  lines.clear();
  const RECT narrow = Rect(0, 0, 60, 200);
  // No break characters here, so the lines come from wrapping within 60 pixels; with no vertical
  // flag the block starts at y 0.
  f.canvas.GetTextStringsBounds(L"one two three four five six", narrow, lines, false, graphics::jmtfAlignRight);
  ASSERT_GE(lines.size(), 3u);
  for (const RECT& line : lines) {
    EXPECT_EQ(line.right, narrow.right - 1);
    EXPECT_GE(line.left, narrow.left);
  }
  EXPECT_EQ(lines.front().top, 0);
}

TEST(Canvas, RotatedTextRunsVertically) {
  Fixture f(60, 200, 0xFFFFFFFF);
  f.canvas.Font().SetColor(platform::clBlack);
  f.canvas.DrawText(L"Installation", Rect(10, 10, 50, 190),
                    graphics::jmtfSingleLine | graphics::jmtfCenterHorizontally | graphics::jmtfCenterVertically, true,
                    graphics::TjmRotationAngle::raPlus90);
  const RECT ink = InkBox(f.surface, IsInk);
  // At raPlus90 the word runs down the 40 × 180 rectangle, so its ink is more than twice as tall
  // as wide and stays inside.
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.bottom, 190);
}

TEST(Canvas, TextExtentInARectangleKeepsTheAlignment) {
  Fixture f;
  const SIZE extent = f.canvas.TextExtent(L"Hi");
  RECT r = Rect(0, 0, 100, 50);
  // The rectangle overload writes the aligned text box back into r: aligned right and bottom in
  // 100 × 50 it becomes (100 − cx, 50 − cy, 100, 50).
  f.canvas.TextExtent(L"Hi", r, graphics::jmtfSingleLine | graphics::jmtfAlignRight | graphics::jmtfAlignBottom);
  EXPECT_EQ(r, Rect(100 - extent.cx, 50 - extent.cy, 100, 50));
  r = Rect(0, 0, 100, 50);
  f.canvas.TextExtent(L"", r, graphics::jmtfSingleLine);
  EXPECT_EQ(r, Rect(0, 0, 0, 0)) << "nothing measured: the top-left point";
}

TEST(Canvas, TranslucentAndGradientFills) {
  Fixture f(100, 20);
  // Alpha 128 mixes red about half and half with white: the red byte stays 0xFF and green and blue
  // fall to about 0x7F, hence 0xFF7F7F within 2; clNone with an alpha still draws nothing.
  f.canvas.FillRect(Rect(0, 0, 10, 10), kRedColor, 128);
  EXPECT_TRUE(NearRGB(f.surface.Rgb(5, 5), 0xFF7F7F, 2)) << std::hex << f.surface.Rgb(5, 5);
  f.canvas.FillRect(Rect(10, 0, 20, 10), graphics::clNone, 128);
  EXPECT_EQ(f.surface.Rgb(15, 5), kWhite);

  // The gradient runs left to right across 100 columns from black to white: column 0 near black,
  // 50 near 0x808080 with a wider tolerance, 99 near white.
  f.canvas.FillRectByGradient(Rect(0, 10, 100, 20), platform::clBlack, platform::clWhite, true);
  EXPECT_TRUE(NearRGB(f.surface.Rgb(0, 15), 0x000000, 4)) << std::hex << f.surface.Rgb(0, 15);
  EXPECT_TRUE(NearRGB(f.surface.Rgb(50, 15), 0x808080, 8)) << std::hex << f.surface.Rgb(50, 15);
  EXPECT_TRUE(NearRGB(f.surface.Rgb(99, 15), 0xFFFFFF, 4)) << std::hex << f.surface.Rgb(99, 15);

  f.canvas.FillRectByAlphaGradient(Rect(20, 0, 30, 10), 0xFF0000FF, graphics::kwAlphaColorDefault, true);
  EXPECT_EQ(f.surface.Rgb(25, 5), 0x0000FFu) << "an invalid second colour: the first, solid";
}

TEST(Canvas, BitmapFillsTileFromTheOrigin) {
  // Four distinct colours show which tile pixel lands where. The tile is anchored at the canvas
  // origin, not the rectangle: surface (1, 1) shows tile (1, 1), black, and (2, 2) wraps to tile
  // (0, 0), red; pixels outside (1, 1, 6, 6) stay white.
  platform::TBitmap tile(2, 2);
  tile.Canvas().SetPixel(0, 0, kRedColor);
  tile.Canvas().SetPixel(1, 0, platform::clLime);
  tile.Canvas().SetPixel(0, 1, platform::clBlue);
  tile.Canvas().SetPixel(1, 1, platform::clBlack);
  Fixture f(10, 10);
  f.canvas.FillRect(Rect(1, 1, 6, 6), &tile);
  EXPECT_EQ(f.surface.Rgb(1, 1), 0x000000u) << "tile (1, 1)";
  EXPECT_EQ(f.surface.Rgb(2, 2), kRed);
  EXPECT_EQ(f.surface.Rgb(3, 2), 0x00FF00u);
  EXPECT_EQ(f.surface.Rgb(2, 3), 0x0000FFu);
  EXPECT_EQ(f.surface.Rgb(0, 0), kWhite);
  EXPECT_EQ(f.surface.Rgb(6, 6), kWhite);
}

TEST(Canvas, SolidBrushCacheEvictsTheOldestAndEmptiesOnColourChanges) {
  // The cache is static, so it is cleared first; 128 distinct colours fill it to 128 entries.
  // Asking for 129 then drops colour 1, while colour 2, asked for again in between, stays, and the
  // count remains 128.
  graphics::TkwSolidBrushCache::Clear();
  for (TColor c = 1; c <= 128; ++c) ASSERT_NE(graphics::TkwSolidBrushCache::Get(c), nullptr);
  EXPECT_EQ(graphics::TkwSolidBrushCache::Count(), 128u);
  const HBRUSH second = graphics::TkwSolidBrushCache::Get(2);
  EXPECT_EQ(graphics::TkwSolidBrushCache::Get(2), second) << "cached";
  graphics::TkwSolidBrushCache::Get(129);
  EXPECT_FALSE(graphics::TkwSolidBrushCache::Contains(1));
  EXPECT_TRUE(graphics::TkwSolidBrushCache::Contains(2));
  EXPECT_EQ(graphics::TkwSolidBrushCache::Count(), 128u);

  // The WM_SYSCOLORCHANGE sent to the notifier's window empties the cache, and the fill afterwards
  // shows filling by colour still works from an empty cache.
  SendMessageW(graphics::SystemPaletteChangedReceiverHandle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(graphics::TkwSolidBrushCache::Count(), 0u);

  DibSurface s(4, 4);
  graphics::FillRectByColor(s.DC(), Rect(0, 0, 4, 4), kRedColor);
  EXPECT_TRUE(s.AllRGB(0, 0, 4, 4, kRed));
}

TEST(Region, CombineCompareAndBounds) {
  TjmRegion a(Rect(0, 0, 10, 10));
  // Adding (10, 0, 20, 10) gives (0, 0, 20, 10); subtracting the first five columns leaves (5, 0,
  // 20, 10); intersecting with (0, 0, 8, 4) leaves (5, 0, 8, 4).
  a.Combine(Rect(10, 0, 20, 10), TjmRegionOperation::roAdd);
  EXPECT_EQ(a.BoundsRect(), Rect(0, 0, 20, 10));
  a.Combine(Rect(0, 0, 5, 10), TjmRegionOperation::roSubtract);
  EXPECT_EQ(a.BoundsRect(), Rect(5, 0, 20, 10));
  a.Combine(Rect(0, 0, 8, 4), TjmRegionOperation::roIntersect);
  EXPECT_EQ(a.BoundsRect(), Rect(5, 0, 8, 4));
  auto clone = a.Clone();
  EXPECT_TRUE(clone->IsEqual(&a));
  clone->Offset(1, 0);
  EXPECT_FALSE(clone->IsEqual(&a));
  EXPECT_FALSE(a.IsEqual(nullptr));
  // A region built from a zero-width rectangle is empty and equals a default one; an empty region
  // reports all-zero bounds.
  TjmRegion empty, alsoEmpty(Rect(5, 5, 5, 9));
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.IsEqual(&alsoEmpty));
  EXPECT_EQ(empty.BoundsRect(), Rect(0, 0, 0, 0));
  a.Combine(empty, TjmRegionOperation::roSet);
  EXPECT_TRUE(a.IsEmpty());
  // The clone, shifted to (6, 0, 9, 4), still holds its area after a was emptied, so Clone gives a
  // separate region.
  EXPECT_TRUE(clone->PtInRegion(6, 1));
  EXPECT_FALSE(clone->PtInRegion(5, 1));
}

TEST(Bitmap, FlipRotateAndTransparency) {
  graphics::TjmBitmap32 bitmap(3, 2, true);
  // Bits are row-major, rows 1 2 3 and 4 5 6; Flip(true, false) reverses each row and Flip(false,
  // true) swaps the rows.
  bitmap.SetBitmapBits({1, 2, 3, 4, 5, 6});
  bitmap.Flip(true, false);
  EXPECT_EQ(bitmap.GetBitmapBits(), (std::vector<std::uint32_t>{3, 2, 1, 6, 5, 4}));
  bitmap.Flip(false, true);
  EXPECT_EQ(bitmap.GetBitmapBits(), (std::vector<std::uint32_t>{6, 5, 4, 3, 2, 1}));
  bitmap.SetBitmapBits({1, 2, 3, 4, 5, 6});
  bitmap.Rotate(graphics::TjmRotationAngle::raPlus90);  // counter-clockwise
  ASSERT_EQ(bitmap.Width(), 2);
  // The 3 × 2 bitmap becomes 2 × 3: the former right column 3 6 is now the top row and the left
  // column 1 4 the bottom.
  EXPECT_EQ(bitmap.GetBitmapBits(), (std::vector<std::uint32_t>{3, 6, 2, 5, 1, 4}));
  bitmap.Rotate(graphics::TjmRotationAngle::raMinus90);
  EXPECT_EQ(bitmap.GetBitmapBits(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  bitmap.Rotate(graphics::TjmRotationAngle::ra180);
  EXPECT_EQ(bitmap.GetBitmapBits(), (std::vector<std::uint32_t>{6, 5, 4, 3, 2, 1}));

  graphics::TjmBitmap32 single(1, 3, true);
  single.SetBitmapBits({1, 2, 3});
  single.Flip(true, false);
  EXPECT_EQ(single.GetBitmapBits(), (std::vector<std::uint32_t>{1, 2, 3})) << "one pixel wide: not flipped";

  graphics::TjmBitmap32 keyed(3, 1, true);
  keyed.SetBitmapBits({0x00FF00FF, 0x00123456, 0x80123456});
  // The first pixel matches the key 0xFF00FF and becomes 0; the second, with alpha 0, becomes
  // opaque; the third keeps alpha 0x80 until MakeOpaque sets it to 0xFF.
  keyed.RecoverTransparency(0xFF00FF);
  EXPECT_EQ(keyed.GetBitmapBits(), (std::vector<std::uint32_t>{0, 0xFF123456, 0x80123456}));
  keyed.MakeOpaque();
  EXPECT_EQ(keyed.GetBitmapBits()[2], 0xFF123456u);

  // Premultiplied half-transparent red over white.
  graphics::TjmBitmap32 blend(2, 2, true);
  // Each pixel holds alpha 0x80 with red 0x80 already multiplied by it, giving about 0xFF7F7F over
  // white; only (0, 0, 2, 2) is blended, so (3, 3) stays white.
  blend.SetBitmapBits(std::vector<std::uint32_t>(4, 0x80800000));
  DibSurface s(4, 4);
  blend.AlphaBlend(s.DC(), Rect(0, 0, 2, 2));
  EXPECT_TRUE(NearRGB(s.Rgb(1, 1), 0xFF7F7F, 2)) << std::hex << s.Rgb(1, 1);
  EXPECT_EQ(s.Rgb(3, 3), kWhite);

  EXPECT_EQ(graphics::TjmBitmap(Rect(0, 0, 7, 5)).ClientRect(), Rect(0, 0, 7, 5));
}

TEST(Canvas, SharedMeasureAndScreenCanvases) {
  graphics::TjmMeasureCanvas* measure = graphics::jmMeasureCanvas();
  ASSERT_NE(measure, nullptr);
  // jmMeasureCanvas returns the same object on each call.
  EXPECT_EQ(measure, graphics::jmMeasureCanvas());
  EXPECT_GT(measure->TextWidth(L"Cancel"), 10);
  graphics::TjmScreenCanvas* screen = graphics::jmScreenCanvas();
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(screen->Handle(), nullptr);
  // DpiY matches the DC's LOGPIXELSY, and after Dormant the canvas reports no handle allocated.
  EXPECT_EQ(screen->DpiY(), GetDeviceCaps(screen->Handle(), LOGPIXELSY));
  screen->Dormant();
  EXPECT_FALSE(screen->Canvas()->HandleAllocated());
}

}  // namespace
