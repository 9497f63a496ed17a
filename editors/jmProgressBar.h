// The progress bar: its settings and the rules that keep Min, Max, Position, OverloadValue and
// PeakValue consistent, the percentage and the bar text, the view data that derives the bar's
// rectangles, and the painting of the plain and the native bar.
#pragma once

#include "jmEdit.h"

#include <memory>
#include <vector>

namespace editors {

enum TjmProgressBarOrientation : std::uint8_t { jmorHorizontal, jmorVertical };
enum TjmProgressBarTextStyle : std::uint8_t { jmtsPercent, jmtsPosition, jmtsText };

class TjmCustomProgressBar;

class TjmCustomProgressBarProperties : public TjmCustomEditProperties {
 public:
  explicit TjmCustomProgressBarProperties(TjmCustomEdit* owner) : TjmCustomEditProperties(owner) {}

  void Assign(const TjmCustomProgressBarProperties& source);

  double Min() const { return MinValue(); }
  void SetMin(double value);
  double Max() const { return MaxValue(); }
  void SetMax(double value);
  double OverloadValue() const { return FOverloadValue; }
  void SetOverloadValue(double value);
  double PeakValue() const { return FPeakValue; }
  void SetPeakValue(double value);
  bool ShowOverload() const { return FShowOverload; }
  void SetShowOverload(bool value) { SetPlain(FShowOverload, value); }
  TColor OverloadBeginColor() const { return FOverloadBeginColor; }
  void SetOverloadBeginColor(TColor value) { SetPlain(FOverloadBeginColor, value); }
  bool ShowPeak() const { return FShowPeak; }
  void SetShowPeak(bool value) { SetPlain(FShowPeak, value); }
  TColor PeakColor() const { return FPeakColor; }
  void SetPeakColor(TColor value) { SetPlain(FPeakColor, value); }
  // Pixels at the control's scale: a scale change rescales it.
  int PeakSize() const { return FPeakSize; }
  void SetPeakSize(int value) { SetPlain(FPeakSize, value); }

  TColor BeginColor() const { return FBeginColor; }
  void SetBeginColor(TColor value) { SetPlain(FBeginColor, value); }
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int value) { SetPlain(FBorderWidth, value); }
  TjmProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TjmProgressBarOrientation value) { SetPlain(FOrientation, value); }
  bool ShowText() const { return FShowText; }
  void SetShowText(bool value) { SetPlain(FShowText, value); }
  TjmProgressBarTextStyle ShowTextStyle() const { return FShowTextStyle; }
  void SetShowTextStyle(TjmProgressBarTextStyle value) { SetPlain(FShowTextStyle, value); }
  bool SolidTextColor() const { return FSolidTextColor; }
  void SetSolidTextColor(bool value) { SetPlain(FSolidTextColor, value); }
  const platform::String& Text() const { return FText; }
  // A non-empty text also switches ShowTextStyle to jmtsText.
  void SetText(const platform::String& value);

  // Rounded to the nearest integer (halves to even), at most 100; not raised above negative values.
  int PercentDone(double position) const;
  platform::String BarText(double position) const;

 protected:
  double DefaultMaxValue() const override { return 100; }

 private:
  friend class TjmCustomProgressBar;
  friend class TjmCustomProgressBarViewData;
  template <class T>
  void SetPlain(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }

  TColor FBeginColor = 0x800000;
  int FBorderWidth = 0;
  TjmProgressBarOrientation FOrientation = jmorHorizontal;
  double FOverloadValue = 80;
  bool FShowOverload = false;
  TColor FOverloadBeginColor = 0x8080FF;
  double FPeakValue = 0;
  bool FShowPeak = false;
  TColor FPeakColor = 0x0000FF;
  int FPeakSize = 2;
  bool FShowText = true;
  TjmProgressBarTextStyle FShowTextStyle = jmtsPercent;
  bool FSolidTextColor = false;
  platform::String FText;
  bool FIsPositionChanged = false;
};

class TjmCustomProgressBarViewInfo : public TjmCustomEditViewInfo {
 public:
  TjmCustomProgressBarViewInfo();
  ~TjmCustomProgressBarViewInfo() override;

  double Min = 0;
  double Max = 100;
  double Position = 0;
  double PeakValue = 0;
  double OverloadValue = 80;
  TColor BeginColor = 0x800000;
  TColor OverloadBeginColor = 0x8080FF;
  TColor PeakColor = 0x0000FF;
  int PeakSize = 2;  // at least 1
  bool RealShowOverload = false;  // the overload part is drawn this time
  bool RealShowPeak = false;      // the peak mark is drawn this time
  TjmProgressBarOrientation Orientation = jmorHorizontal;
  bool ShowText = true;
  bool SolidTextColor = false;
  platform::String Text;  // the bar text
  platform::TFont* Font = nullptr;
  const graphics::TkwScaleFactor* ScaleFactor = nullptr;
  bool DoubleBuffered = false;

  TRect BarRect{};         // what the bar image covers
  TRect BarContentRect{};  // where the bar can fill
  TRect ProgressBarRect{};
  TRect OverloadBarRect{};
  TRect PeakBarRect{};
  bool IsBoundsChanged = true;
  bool IsBarRectChanged = true;

  void Offset(int dx, int dy) override;
  void Paint(graphics::TjmCanvas& canvas) override;
  // Whether Paint draws anything this time.
  bool NeedsPaint() const { return IsBoundsChanged || DoubleBuffered || (ShowText && !Text.empty()); }

 private:
  void PaintProgressBar(graphics::TjmCanvas& canvas);
  // The parent's pixels under BarRect, into the bar's bitmap.
  void DrawParentBackground(graphics::TjmCanvas& canvas);
  void DrawNativeChunk(graphics::TjmCanvas& canvas, const TRect& r);
  void DrawText(graphics::TjmCanvas& canvas);

  std::unique_ptr<graphics::TjmBitmap> FUsualBitmap;
  std::unique_ptr<graphics::TjmBitmap> FNativeBitmap;
  unsigned FNativeBitmapGeneration = 0;  // of the themes it was drawn with
};

class TjmCustomProgressBarViewData : public TjmCustomEditViewData {
 public:
  using TjmCustomEditViewData::TjmCustomEditViewData;
  void Calculate(const TRect& bounds, bool mouseInside, bool isMouseEvent, TjmCustomEditViewInfo& info) override;
  bool IsNativeStyle() const override;
};

// Told after every Position write and every properties change.
class TjmProgressBarListener {
 public:
  explicit TjmProgressBarListener(TjmCustomProgressBar* progressBar);
  ~TjmProgressBarListener();
  TjmProgressBarListener(const TjmProgressBarListener&) = delete;
  TjmProgressBarListener& operator=(const TjmProgressBarListener&) = delete;

  std::function<void(TjmCustomProgressBar* sender)> OnChanged;

 private:
  friend class TjmCustomProgressBar;
  TjmCustomProgressBar* FProgressBar;
};

class TjmCustomProgressBar : public TjmCustomEdit {
 public:
  explicit TjmCustomProgressBar(platform::TComponent* owner);
  ~TjmCustomProgressBar() override;
  void AfterConstruction() override;

  TjmCustomProgressBarProperties& Properties() {
    return static_cast<TjmCustomProgressBarProperties&>(TjmCustomEdit::Properties());
  }
  const TjmCustomProgressBarProperties& Properties() const {
    return static_cast<const TjmCustomProgressBarProperties&>(TjmCustomEdit::Properties());
  }
  TjmCustomProgressBarViewInfo& ViewInfo() {
    return static_cast<TjmCustomProgressBarViewInfo&>(TjmContainer::ViewInfo());
  }
  double Position() { return ViewInfo().Position; }
  void SetPosition(double value);
  int PercentDone() { return Properties().PercentDone(Position()); }
  // The standalone bar never takes focus.
  bool CanFocus() const override { return false; }
  bool PrefersParentColor() const override { return true; }
  void ChangeScale(int m, int d, bool isDpiChange) override;

  void RegisterListener(TjmProgressBarListener* listener);
  void UnRegisterListener(TjmProgressBarListener* listener);

 protected:
  platform::TAccessibleObject* CreateAccessibleObject() override;
  // Screen readers hear of every change of the bar's text, as often as it is calculated for
  // painting and no more.
  void CalculateViewInfo(bool mouseInside, bool isMouseEvent) override;
  std::unique_ptr<TjmCustomEditProperties> CreateProperties() override;
  std::unique_ptr<TjmCustomEditViewData> CreateViewData() override;
  std::unique_ptr<TjmContainerViewInfo> CreateViewInfo() override;
  bool CanAutoWidth() const override;
  bool CanAutoHeight() const override;
  platform::TSize EditorTypeExtent() override;
  void PropertiesChanged() override;
  bool NeedsFocus() const override { return false; }
  bool ViewNeedsRepaint() override { return ViewInfo().IsBoundsChanged || (ViewInfo().ShowText && !ViewInfo().Text.empty()); }

 private:
  void SetEditValue(double value);
  double ClampToRange(double value);
  void NotifyListeners();

  double FEditValue = 0;
  std::vector<TjmProgressBarListener*> FListeners;
  // The bar text readers were last told of.
  platform::String FAnnouncedText;
};

class TjmProgressBar : public TjmCustomProgressBar {
 public:
  using TjmCustomProgressBar::TjmCustomProgressBar;
};

}  // namespace editors
