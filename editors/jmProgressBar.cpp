/*
 * Implements a progress bar editor. Its properties keep Min, Max, OverloadValue and PeakValue
 * consistent and build the bar text. The view data's Calculate copies them into the view info and
 * works out the bar, overload and peak rectangles. The view info paints those into an offscreen
 * bitmap and copies it to the target canvas. Position is held in the control's FEditValue and in
 * the view info, clamped by ClampToRange. Each SetPosition call with a new value and each
 * properties change notifies the registered listeners. SetPosition sets FIsPositionChanged and
 * Calculate clears it, so a bar whose rectangles did not move can skip painting.
 */
#include "jmProgressBar.h"

#include "editors/jmEditorsAccessibility.h"
#include "lookandfeel/kwThemeManager.h"
#include "lookandfeel/kwUxTheme.h"
#include "platform/DateTimeFormat.h"
#include "platform/FloatToText.h"

#include <algorithm>
#include <cmath>

namespace editors {

namespace {

// Theme parts and state of the progress class.
constexpr int kPartBar = 1;
constexpr int kPartBarVert = 2;
constexpr int kPartChunk = 3;
constexpr int kPartChunkVert = 4;
constexpr int kStateNormal = 1;

// An empty range counts as 1, so callers never divide by zero; a value's offset from Min is then
// used as it is, e.g. Min=Max=5 with value 7 gives 2.
double Range(double min, double max) { return max - min == 0 ? 1 : max - min; }

// Longer than any screen, and far from the limits of an int whatever is added to it.
constexpr double kMaxBarLength = 1 << 24;

// Length along the bar of a value: computed in double precision, truncated toward zero. With Max
// equal to Min the position is not clamped, so the value may lie anywhere.
int BarLength(double value, double min, double max, int length) {
  // For value 50, Min 0, Max 100 and length 117 this gives 58.5, which is truncated to 58.
  const double exact = (value - min) * length / Range(min, max);
  // NaN would pass through clamp unchanged, and casting it to int is undefined, so it is mapped to
  // 0 first.
  if (std::isnan(exact)) return 0;
  return static_cast<int>(std::trunc(std::clamp(exact, -kMaxBarLength, kMaxBarLength)));
}

}  // namespace

// TjmCustomProgressBarProperties

void TjmCustomProgressBarProperties::Assign(const TjmCustomProgressBarProperties& source) {
  // Batches the settings between BeginUpdate and EndUpdate. Min is set before Max: with a current
  // range of 0..100 and a source of 200..300, SetMin(200) pushes Max to 200 and SetMax(300) then
  // completes the range. OverloadValue is set after both, so it is clamped against the source's
  // range.
  BeginUpdate();
  SetTransparent(source.Transparent());
  SetBeginColor(source.BeginColor());
  SetMin(source.Min());
  SetMax(source.Max());
  SetOrientation(source.Orientation());
  SetShowText(source.ShowText());
  SetShowTextStyle(source.ShowTextStyle());
  SetSolidTextColor(source.SolidTextColor());
  SetText(source.Text());
  SetBorderWidth(source.BorderWidth());
  SetOverloadValue(source.OverloadValue());
  SetShowOverload(source.ShowOverload());
  SetOverloadBeginColor(source.OverloadBeginColor());
  SetPeakValue(source.PeakValue());
  SetShowPeak(source.ShowPeak());
  SetPeakColor(source.PeakColor());
  // PeakSize is in pixels at its control's scale.
  const bool bothOwned = Owner() != nullptr && source.Owner() != nullptr;
  // Converts from the source owner's scale to this owner's: PeakSize 4 at 2/1, copied to a control
  // at 1/1, becomes 2. Without both owners it is copied unchanged.
  SetPeakSize(bothOwned ? Owner()->ScaleFactor().Apply(source.PeakSize(), source.Owner()->ScaleFactor())
                        : source.PeakSize());
  EndUpdate();
}

// When Max drops below Min, Min is moved down to it, which keeps Min ≤ Max. OverloadValue and
// PeakValue are then pulled into the range by direct field writes, not through SetPlain.
void TjmCustomProgressBarProperties::SetMax(double value) {
  SetMaxValue(value);
  // Setting Max to -5 while Min is 0 makes Min -5; that SetMin also raises OverloadValue and
  // PeakValue to at least -5.
  if (Max() < Min()) SetMin(Max());
  FOverloadValue = std::min(FOverloadValue, Max());
  FPeakValue = std::min(FPeakValue, Max());
}

// Mirrors SetMax: a Min above Max pushes Max up to it, and then OverloadValue and PeakValue are
// raised to at least Min.
void TjmCustomProgressBarProperties::SetMin(double value) {
  SetMinValue(value);
  if (Max() < Min()) SetMax(Min());
  FOverloadValue = std::max(FOverloadValue, Min());
  FPeakValue = std::max(FPeakValue, Min());
}

void TjmCustomProgressBarProperties::SetOverloadValue(double value) {
  // The request is compared with the stored, already clamped value. With Min 0 and Max 100, a
  // value of 150 stores 100, and repeating 150 stores 100 again and calls Changed again.
  if (value == FOverloadValue) return;
  FOverloadValue = std::min(std::max(value, Min()), Max());
  Changed();
}

void TjmCustomProgressBarProperties::SetPeakValue(double value) {
  if (value == FPeakValue) return;
  // Stored unclamped; Calculate later clamps it into the range and raises it to Position.
  FPeakValue = value;
  Changed();
}

void TjmCustomProgressBarProperties::SetText(const platform::String& value) {
  // An empty text leaves ShowTextStyle as it is.
  if (!value.empty()) FShowTextStyle = jmtsText;
  SetPlain(FText, value);
}

int TjmCustomProgressBarProperties::PercentDone(double position) const {
  // nearbyint rounds in the current rounding mode, which is to even by default: Min 0, Max 200 and
  // position 101 give 50.5 and so 50. When Min equals Max the divisor is 1, so position 7 with Min
  // 5 gives 200, which is capped to 100.
  const double percent = std::nearbyint((position - Min()) * 100 / Range(Min(), Max()));
  return percent >= 100 ? 100 : static_cast<int>(percent);
}

platform::String TjmCustomProgressBarProperties::BarText(double position) const {
  switch (FShowTextStyle) {
    case jmtsPercent:
      // For example "50 %".
      return platform::IntToStr(PercentDone(position)) + L" %";
    case jmtsPosition:
      // The user locale's decimal separator is read each time the text is built.
      return platform::FloatToStr(position, platform::TFormatSettings::FromUserLocale().DecimalSeparator);
    default:
      // jmtsText shows the stored text; when it is empty, DrawText draws nothing.
      return FText;
  }
}

// TjmCustomProgressBarViewInfo

TjmCustomProgressBarViewInfo::TjmCustomProgressBarViewInfo()
    : FUsualBitmap(std::make_unique<graphics::TjmBitmap>(0, 0, platform::TPixelFormat::pf32bit)) {}

TjmCustomProgressBarViewInfo::~TjmCustomProgressBarViewInfo() = default;

void TjmCustomProgressBarViewInfo::Offset(int dx, int dy) {
  // Until Calculated is set, nothing is shifted, including the base class's rectangles.
  if (!Calculated) return;
  TjmCustomEditViewInfo::Offset(dx, dy);
  BarRect = graphics::RectOffset(BarRect, dx, dy);
  BarContentRect = graphics::RectOffset(BarContentRect, dx, dy);
  ProgressBarRect = graphics::RectOffset(ProgressBarRect, dx, dy);
  OverloadBarRect = graphics::RectOffset(OverloadBarRect, dx, dy);
  PeakBarRect = graphics::RectOffset(PeakBarRect, dx, dy);
}

void TjmCustomProgressBarViewInfo::Paint(graphics::TjmCanvas& canvas) {
  // The bitmap is resized before the NeedsPaint check, so it matches BarRect even when this paint
  // is skipped.
  if (IsBarRectChanged) {
    FUsualBitmap->SetSize(platform::RectWidth(BarRect), platform::RectHeight(BarRect));
    IsBarRectChanged = false;
  }
  // Painting is skipped only when Calculate found the rectangles unchanged, double buffering is
  // off and no text is shown.
  if (!NeedsPaint()) return;
  // The native look draws no edit frame here; PaintProgressBar draws its themed trough instead.
  if (!NativeStyle) DrawCustomEdit(canvas, false);
  PaintProgressBar(canvas);
}

void TjmCustomProgressBarViewInfo::PaintProgressBar(graphics::TjmCanvas& target) {
  if (platform::IsRectEmpty(BarRect)) return;
  // Everything is drawn into FUsualBitmap in coordinates relative to BarRect's corner, then copied
  // to the target in a single BitBlt.
  graphics::TjmCanvas& canvas = FUsualBitmap->jmCanvas();
  const platform::TPoint origin{BarRect.left, BarRect.top};
  const TRect whole = FUsualBitmap->ClientRect();
  const auto local = [&](const TRect& r) { return graphics::RectOffset(r, -origin.x, -origin.y); };
  const TRect progress = local(ProgressBarRect);
  const bool vertical = Orientation == jmorVertical;

  // The bitmap keeps the last paint's pixels: every paint covers all of it again.
  if (Transparent)
    DrawParentBackground(canvas);
  else
    canvas.FillRect(whole, BackgroundColor);
  // The themed trough is skipped for a transparent bar, so the parent's background stays visible.
  if (NativeStyle && !Transparent)
    lookandfeel::DrawThemedBackground(canvas.Handle(), lookandfeel::totProgress, whole, kStateNormal,
                                      vertical ? kPartBarVert : kPartBar, ScaleFactor);
  if (!platform::IsRectEmpty(progress)) {
    if (NativeStyle)
      DrawNativeChunk(canvas, progress);
    else
      canvas.FillRect(progress, BeginColor);
  }
  // Calculate has split OverloadBarRect off ProgressBarRect, so the two fills do not overlap.
  if (RealShowOverload) canvas.FillRect(local(OverloadBarRect), OverloadBeginColor);
  // The mark shows even beyond the filled part.
  if (RealShowPeak) canvas.FillRect(local(PeakBarRect), PeakColor);
  // The painter takes rectangles in control coordinates, so the window origin is moved to
  // BarRect's corner for the text and reset before the copy.
  canvas.SetWindowOrg(origin);
  DrawText(canvas);
  canvas.SetWindowOrg({0, 0});
  BitBlt(target.Handle(), BarRect.left, BarRect.top, whole.right, whole.bottom, canvas.Handle(), 0, 0, SRCCOPY);
}

void TjmCustomProgressBarViewInfo::DrawParentBackground(graphics::TjmCanvas& canvas) {
  // The parent's background needs the control's window; without one, nothing is drawn here.
  if (WindowHandle == nullptr) return;
  // Without a rectangle the parent paints the whole control in the control's coordinates, which
  // the window origin moves onto the bitmap.
  canvas.SetWindowOrg({BarRect.left, BarRect.top});
  lookandfeel::DrawThemeParentBackgroundKeepFont(WindowHandle, canvas.Handle(), nullptr);
  canvas.SetWindowOrg({0, 0});
}

// Caches a strip of the theme's chunk part that is one pixel long along the bar and as thick as r
// across it, e.g. 1×15 for a horizontal r of 100×15, and stretches it over r. The strip is redrawn
// when that thickness changes or the theme generation moves on.
void TjmCustomProgressBarViewInfo::DrawNativeChunk(graphics::TjmCanvas& canvas, const TRect& r) {
  const bool vertical = Orientation == jmorVertical;
  const int width = vertical ? platform::RectWidth(r) : 1;
  const int height = vertical ? 1 : platform::RectHeight(r);
  if (!FNativeBitmap || FNativeBitmap->Width() != width || FNativeBitmap->Height() != height ||
      FNativeBitmapGeneration != lookandfeel::ThemeGeneration()) {
    FNativeBitmap = std::make_unique<graphics::TjmBitmap>(width, height, platform::TPixelFormat::pf32bit);
    FNativeBitmapGeneration = lookandfeel::ThemeGeneration();
    lookandfeel::DrawThemedBackground(FNativeBitmap->jmCanvas().Handle(), lookandfeel::totProgress,
                                      FNativeBitmap->ClientRect(), kStateNormal,
                                      vertical ? kPartChunkVert : kPartChunk, ScaleFactor);
  }
  StretchBlt(canvas.Handle(), r.left, r.top, platform::RectWidth(r), platform::RectHeight(r),
             FNativeBitmap->jmCanvas().Handle(), 0, 0, width, height, SRCCOPY);
}

void TjmCustomProgressBarViewInfo::DrawText(graphics::TjmCanvas& canvas) {
  // Nothing is drawn when the text is hidden or empty, or when there is no painter.
  if (!ShowText || Text.empty() || Painter == nullptr) return;
  // SaveState and RestoreState limit the font change to this call.
  canvas.SaveState();
  if (Font != nullptr) canvas.Font().Assign(*Font);
  const TRect none{0, 0, 0, 0};
  // Hidden overload and peak parts are passed as empty rectangles. Without SolidTextColor,
  // clDefault is passed instead of TextColor.
  Painter->DrawProgressBarText(canvas, Text, BarRect, ProgressBarRect, RealShowOverload ? OverloadBarRect : none,
                               RealShowPeak ? PeakBarRect : none,
                               SolidTextColor ? TextColor : platform::clDefault, false);
  canvas.RestoreState();
}

// TjmCustomProgressBarViewData

bool TjmCustomProgressBarViewData::IsNativeStyle() const {
  // The native style is used only when the look and feel asks for it and visual styles are
  // available for the progress theme class.
  return FEdit.Style().LookAndFeel().NativeStyle() &&
         lookandfeel::AreVisualStylesAvailable(lookandfeel::totProgress);
}

void TjmCustomProgressBarViewData::Calculate(const TRect& bounds, bool mouseInside, bool isMouseEvent,
                                             TjmCustomEditViewInfo& editInfo) {
  TjmCustomEditViewData::Calculate(bounds, mouseInside, isMouseEvent, editInfo);
  auto& info = static_cast<TjmCustomProgressBarViewInfo&>(editInfo);
  auto& edit = static_cast<TjmCustomProgressBar&>(FEdit);
  TjmCustomProgressBarProperties& properties = edit.Properties();

  info.Min = properties.Min();
  info.Max = properties.Max();
  info.BeginColor = platform::ColorToRGB(properties.BeginColor());
  info.Orientation = properties.Orientation();
  info.ShowText = properties.ShowText();
  info.SolidTextColor = properties.SolidTextColor();
  // The text is built from info.Position, which SetEditValue and PropertiesChanged keep clamped.
  info.Text = properties.BarText(info.Position);
  info.Font = &edit.Font();
  info.ScaleFactor = &edit.ScaleFactor();
  info.DoubleBuffered = edit.IsDoubleBuffered();
  // PeakValue is clamped into [Min, Max], raised to Position and written back, so the peak holds
  // the highest position seen. A peak of 30 with position 45 becomes 45, and it stays 45 when the
  // position later falls to 20.
  info.PeakValue = std::max(info.Position, std::min(std::max(properties.FPeakValue, info.Min), info.Max));
  properties.FPeakValue = info.PeakValue;
  info.BorderWidth = properties.BorderWidth();
  info.OverloadValue = properties.OverloadValue();
  info.OverloadBeginColor = platform::ColorToRGB(properties.OverloadBeginColor());
  info.PeakColor = platform::ColorToRGB(properties.PeakColor());
  // At least one pixel, so the peak mark always has an extent.
  info.PeakSize = std::max(properties.PeakSize(), 1);
  // The overload part is drawn only in the plain style, and only once Position has reached
  // OverloadValue.
  info.RealShowOverload = properties.ShowOverload() && !info.NativeStyle && info.OverloadValue <= info.Position;
  info.RealShowPeak = properties.ShowPeak();

  const int b = info.BorderWidth;
  constexpr int m = 2;
  TRect barRect;
  TRect content;
  // Native style insets Bounds by the 2-pixel margin m plus the border, with one more pixel at the
  // left and top. Bounds 0,0,121,21 with BorderWidth 0 give 3,3,119,19, which is 116 pixels long.
  // The plain style deflates BorderRect by the border width.
  if (info.NativeStyle) {
    barRect = info.Bounds;
    content = {barRect.left + m + b + 1, barRect.top + m + b + 1, barRect.right - m - b, barRect.bottom - m - b};
  } else {
    barRect = info.BorderRect;
    content = graphics::RectInflate(barRect, -b, -b);
  }
  // A border wider than the control would invert the rectangle, so it becomes empty instead and
  // the bar length is zero.
  if (content.right < content.left || content.bottom < content.top) content = {0, 0, 0, 0};

  const bool horizontal = info.Orientation == jmorHorizontal;
  const int contentLength = horizontal ? platform::RectWidth(content) : platform::RectHeight(content);
  const auto length = [&](double value) { return BarLength(value, info.Min, info.Max, contentLength); };
  TRect progress = content;
  // Horizontal bars fill from the left; vertical bars fill from the bottom up.
  if (horizontal)
    progress.right = content.left + length(info.Position);
  else
    progress.top = content.bottom - length(info.Position);

  // The part beyond OverloadValue is split off the filled part.
  TRect overload{};
  // Horizontal case with content starting at 3, length 116, range 0..100, Position 90 and
  // OverloadValue 80: progress ends at 3+104=107 and the overload starts at 3+92=95. That leaves
  // progress at 3..95 and the overload at 95..107.
  if (info.RealShowOverload) {
    overload = progress;
    if (horizontal) {
      overload.left = content.left + length(info.OverloadValue);
      overload.right = std::min(progress.right, content.right);
      progress.right = overload.left;
    } else {
      // In the vertical case the overload keeps progress's top, ends at OverloadValue's height
      // (never above content.top), and progress then starts below it.
      overload.bottom = std::max(content.bottom - length(info.OverloadValue), content.top);
      progress.top = overload.bottom;
    }
  }
  // The mark stays inside the content, at its far end for a peak at Max.
  TRect peak{};
  if (info.RealShowPeak) {
    peak = progress;
    if (horizontal) {
      // The mark is PeakSize wide at the peak's position, pulled back so it ends by content.right:
      // a peak at Max with content 3..119 and PeakSize 2 gives 117..119.
      peak.left = std::min(content.left + length(info.PeakValue), content.right - info.PeakSize);
      peak.right = peak.left + info.PeakSize;
    } else {
      // The vertical mark's bottom is kept at least PeakSize below content.top, so the mark stays
      // inside the content.
      peak.bottom = std::max(content.bottom - length(info.PeakValue), content.top + info.PeakSize);
      peak.top = peak.bottom - info.PeakSize;
    }
  }

  // A recalculation counts as unchanged only when it follows a Position write, is not caused by a
  // mouse event, and finds all rectangles equal to the last ones. It then clears IsBoundsChanged
  // so NeedsPaint can skip painting. Every other recalculation stores the new rectangles and marks
  // them changed.
  const bool unchanged = properties.FIsPositionChanged && !isMouseEvent && progress == info.ProgressBarRect &&
                         barRect == info.BarRect && (!info.RealShowOverload || overload == info.OverloadBarRect) &&
                         (!info.RealShowPeak || peak == info.PeakBarRect);
  if (unchanged) {
    info.IsBoundsChanged = false;
  } else {
    // Tells Paint to resize the bitmap.
    if (barRect != info.BarRect) info.IsBarRectChanged = true;
    info.BarRect = barRect;
    info.BarContentRect = content;
    info.ProgressBarRect = progress;
    info.OverloadBarRect = overload;
    info.PeakBarRect = peak;
    info.IsBoundsChanged = true;
  }
  // Cleared on every calculation, so only the first calculation after a Position write may take
  // the unchanged path.
  properties.FIsPositionChanged = false;
}

// TjmProgressBarListener

TjmProgressBarListener::TjmProgressBarListener(TjmCustomProgressBar* progressBar) : FProgressBar(progressBar) {
  // A null bar leaves the listener unregistered.
  if (FProgressBar != nullptr) FProgressBar->RegisterListener(this);
}

TjmProgressBarListener::~TjmProgressBarListener() {
  // The bar's destructor nulls FProgressBar, so a listener that outlives its bar does not call
  // into it.
  if (FProgressBar != nullptr) FProgressBar->UnRegisterListener(this);
}

// TjmCustomProgressBar

TjmCustomProgressBar::TjmCustomProgressBar(platform::TComponent* owner) : TjmCustomEdit(owner) {
  SetTabStop(false);
}

TjmCustomProgressBar::~TjmCustomProgressBar() {
  // Detaches each listener, so destroying it later skips this bar.
  for (TjmProgressBarListener* listener : FListeners) listener->FProgressBar = nullptr;
}

void TjmCustomProgressBar::AfterConstruction() {
  TjmCustomEdit::AfterConstruction();
  // Default size is 121 by 21; the position is kept.
  SetBounds(Left(), Top(), 121, 21);
}

platform::TAccessibleObject* TjmCustomProgressBar::CreateAccessibleObject() {
  return new TjmProgressBarAccessible(*this);
}

void TjmCustomProgressBar::CalculateViewInfo(bool mouseInside, bool isMouseEvent) {
  TjmCustomEdit::CalculateViewInfo(mouseInside, isMouseEvent);
  const platform::String& text = ViewInfo().Text;
  // Only a text that differs from the last announced one is announced. Without a window handle
  // FAnnouncedText stays as it was, so the first calculation after the handle exists announces the
  // current text.
  if (text == FAnnouncedText || !HandleAllocated()) return;
  FAnnouncedText = text;
  platform::NotifyAccessibleEvent(EVENT_OBJECT_VALUECHANGE, Handle(), CHILDID_SELF);
}

std::unique_ptr<TjmCustomEditProperties> TjmCustomProgressBar::CreateProperties() {
  return std::make_unique<TjmCustomProgressBarProperties>(this);
}

std::unique_ptr<TjmCustomEditViewData> TjmCustomProgressBar::CreateViewData() {
  return std::make_unique<TjmCustomProgressBarViewData>(*this);
}

std::unique_ptr<TjmContainerViewInfo> TjmCustomProgressBar::CreateViewInfo() {
  return std::make_unique<TjmCustomProgressBarViewInfo>();
}

void TjmCustomProgressBar::ChangeScale(int m, int d, bool isDpiChange) {
  TjmCustomEdit::ChangeScale(m, d, isDpiChange);
  // PeakSize follows the scale with MulDiv rounding: 2 with m 3 and d 2 becomes 3.
  Properties().SetPeakSize(MulDiv(Properties().PeakSize(), m, d));
}

bool TjmCustomProgressBar::CanAutoWidth() const { return Properties().Orientation() == jmorVertical; }

bool TjmCustomProgressBar::CanAutoHeight() const { return !CanAutoWidth(); }

platform::TSize TjmCustomProgressBar::EditorTypeExtent() {
  // One text line, measured whatever ShowText says: the text-metric height plus 1 above and 3 below.
  const int line = graphics::jmMeasureCanvas()->FontHeight(Font()) + 4;
  // The measured line runs across the bar: it is the width of a vertical bar and the height of a
  // horizontal one.
  return CanAutoWidth() ? platform::TSize{line, 0} : platform::TSize{0, line};
}

double TjmCustomProgressBar::ClampToRange(double value) {
  const double min = Properties().Min();
  const double max = Properties().Max();
  // No clamping while loading, so a Position read before Min and Max keeps its value. There is
  // also none when Max equals Min.
  if ((ComponentState() & platform::csLoading) || max <= min) return value;
  return std::min(std::max(value, min), max);
}

void TjmCustomProgressBar::SetPosition(double value) {
  // The value is compared with the current, clamped position: 150 on a bar at its Max of 100 still
  // gets past this check, stores 100 again and notifies the listeners.
  if (value == Position()) return;
  // Set before the value is stored, so the next Calculate may keep the rectangles if they did not
  // move.
  Properties().FIsPositionChanged = true;
  SetEditValue(ClampToRange(value));
  NotifyListeners();
}

void TjmCustomProgressBar::SetEditValue(double value) {
  FEditValue = value;
  ViewInfo().Position = ClampToRange(FEditValue);
  // A transparent bar shows its parent's pixels, so the whole control is invalidated as well.
  if (Properties().Transparent()) Invalidate();
  ShortRefreshContainer(false);
}

void TjmCustomProgressBar::PropertiesChanged() {
  // A range change re-clamps the stored value, except while destroying; the view's position is
  // clamped in either case.
  if (!(ComponentState() & platform::csDestroying)) FEditValue = ClampToRange(FEditValue);
  ViewInfo().Position = ClampToRange(FEditValue);
  TjmCustomEdit::PropertiesChanged();
  if (Properties().Transparent()) Invalidate();
  NotifyListeners();
}

void TjmCustomProgressBar::RegisterListener(TjmProgressBarListener* listener) {
  // A listener that is already present is not added again.
  if (std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end()) FListeners.push_back(listener);
}

void TjmCustomProgressBar::UnRegisterListener(TjmProgressBarListener* listener) {
  // Every occurrence is removed.
  FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), listener), FListeners.end());
}

void TjmCustomProgressBar::NotifyListeners() {
  // Iterates over a copy, so a handler that registers or unregisters listeners does not disturb
  // the loop.
  const std::vector<TjmProgressBarListener*> listeners = FListeners;
  for (TjmProgressBarListener* listener : listeners)
    if (listener->OnChanged) listener->OnChanged(this);
}

}  // namespace editors
