#include "layout/kwLayoutLookAndFeels.h"

#include "graphics/kwException.h"

#include <algorithm>

namespace layout {

// Text metrics

TkwLayoutTextMetrics& TkwLayoutTextMetrics::Instance() {
  static TkwLayoutTextMetrics instance;
  return instance;
}

TkwLayoutTextMetrics::~TkwLayoutTextMetrics() {
  while (!FItems.empty()) Unregister(FItems.back()->Font);
}

TEXTMETRICW TkwLayoutTextMetrics::Get(platform::TFont& font) {
  HFONT handle = font.Handle();
  for (const auto& entry : FItems)
    if (entry->Handle == handle) return entry->Metrics;
  auto entry = std::make_unique<TEntry>();
  entry->Font = &font;
  entry->Handle = handle;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, handle);
  GetTextMetricsW(dc, &entry->Metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  entry->PreviousOnChange = std::move(font.OnChange);
  font.OnChange = [this, f = &font] { FontChangeHandler(f); };
  FItems.push_back(std::move(entry));
  return FItems.back()->Metrics;
}

void TkwLayoutTextMetrics::Unregister(platform::TFont* font) {
  auto it = std::find_if(FItems.begin(), FItems.end(), [font](const auto& e) { return e->Font == font; });
  if (it == FItems.end()) return;
  font->OnChange = std::move((*it)->PreviousOnChange);
  FItems.erase(it);
}

void TkwLayoutTextMetrics::FontChangeHandler(platform::TFont* font) {
  auto it = std::find_if(FItems.begin(), FItems.end(), [font](const auto& e) { return e->Font == font; });
  if (it == FItems.end()) throw graphics::EkwException(L"TkwLayoutTextMetrics.FontChangeHandler fails");
  Unregister(font);
  if (font->OnChange) font->OnChange();
}

// Look-and-feel

void TkwCustomLayoutLookAndFeel::SetOffset(TkwLayoutLookAndFeelOffset index, int value) {
  if (FOffsets.FValues[index] == value) return;
  FOffsets.FValues[index] = value;
  NotifyUsers();
}

void TkwCustomLayoutLookAndFeel::SetControlBorderStyle(TkwLayoutBorderStyle value) {
  if (FControlBorderStyle == value) return;
  FControlBorderStyle = value;
  NotifyUsers();
}

void TkwCustomLayoutLookAndFeel::ChangeScale(int m, int d) {
  ++FLockCount;
  for (int& value : FOffsets.FValues) value = MulDiv(value, m, d);
  FScaleFactor.Change(m, d);
  --FLockCount;
  NotifyUsers();
}

int TkwCustomLayoutLookAndFeel::DLUToPixels(platform::TFont& font, int value) {
  TEXTMETRICW m = TkwLayoutTextMetrics::Instance().Get(font);
  return (MulDiv(value, m.tmAveCharWidth, 4) + MulDiv(value, m.tmHeight, 8)) / 2;
}

int TkwCustomLayoutLookAndFeel::HDLUToPixels(platform::TFont& font, int value) {
  return MulDiv(value, TkwLayoutTextMetrics::Instance().Get(font).tmAveCharWidth, 4);
}

int TkwCustomLayoutLookAndFeel::VDLUToPixels(platform::TFont& font, int value) {
  return MulDiv(value, TkwLayoutTextMetrics::Instance().Get(font).tmHeight, 8);
}

// The stored values are rescaled with the look-and-feel, so they go back to 96-DPI units first;
// the caption font, which follows the user's scale, turns them into pixels.
int TkwCustomLayoutLookAndFeel::OffsetInPixels(IkwLayoutLookAndFeelUser& user, TkwLayoutLookAndFeelOffset index) {
  int value = FOffsets.FValues[index];
  if (FScaleFactor.Assigned()) value = MulDiv(value, FScaleFactor.Denominator(), FScaleFactor.Numerator());
  return DLUToPixels(user.GetDefaultFont(), value);
}

int TkwCustomLayoutLookAndFeel::GetItemControlBorderWidth() const {
  switch (FControlBorderStyle) {
    case lbsNone:
      return 0;
    case lbsSingle:
      return 1;
    case lbsFlat:
    case lbsStandard:
      return 2;
  }
  return 0;
}

// Scaled with the asking container: the default instances have no owner and stay at 1/1.
int TkwCustomLayoutLookAndFeel::GetSeparatorItemMinWidth(IkwLayoutLookAndFeelUser& user) {
  return user.GetScaleFactor().Apply(6);
}

void TkwCustomLayoutLookAndFeel::AddUser(IkwLayoutLookAndFeelUser* user) {
  if (std::find(FUsers.begin(), FUsers.end(), user) == FUsers.end()) FUsers.push_back(user);
}

void TkwCustomLayoutLookAndFeel::RemoveUser(IkwLayoutLookAndFeelUser* user) {
  FUsers.erase(std::remove(FUsers.begin(), FUsers.end(), user), FUsers.end());
}

void TkwCustomLayoutLookAndFeel::NotifyUsers() {
  if (FLockCount > 0) return;
  for (auto* user : std::vector<IkwLayoutLookAndFeelUser*>(FUsers)) user->LookAndFeelChanged();
}

// Default instances

namespace {
std::unique_ptr<TkwCustomLayoutLookAndFeel> gStandard;
bool gFinalized = false;
}  // namespace

TkwCustomLayoutLookAndFeel* TkwDefaultLayoutLookAndFeels::GetInstance() {
  if (!gStandard && !gFinalized) gStandard = std::make_unique<TkwLayoutStandardLookAndFeel>();
  return gStandard.get();
}

bool TkwDefaultLayoutLookAndFeels::IsDefault(const TkwCustomLayoutLookAndFeel* instance) {
  return instance != nullptr && instance == gStandard.get();
}

void TkwDefaultLayoutLookAndFeels::Finalize() {
  gFinalized = true;
  gStandard.reset();
}

}  // namespace layout
