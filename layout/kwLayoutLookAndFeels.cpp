/*
 * Supplies the layout's look-and-feel objects and a shared cache of font text metrics, which turns
 * dialog units into pixels for them. The cache keeps one entry per font handle and takes over each
 * font's OnChange, so a change drops the entry and passes the call on to the handler the font had
 * before. Every setter stores a value and, unless a scale change holds the lock, tells every
 * registered user. Offsets and group border sizes come from the asking user's default font through
 * these conversions. One standard instance is created on demand and, once finalized, is not
 * created again.
 */
#include "layout/kwLayoutLookAndFeels.h"

#include "graphics/kwException.h"
#include "lookandfeel/kwThemeManager.h"

#include <algorithm>

namespace layout {

namespace {

// The button class's group box part and its normal state.
constexpr int kGroupBoxPart = 4;
constexpr int kGroupBoxNormal = 1;

}  // namespace

// Text metrics

TkwLayoutTextMetrics& TkwLayoutTextMetrics::Instance() {
  // A function-local static: built on the first call and destroyed at program exit, when the
  // destructor below gives each font its previous handler back.
  static TkwLayoutTextMetrics instance;
  return instance;
}

// Unregister erases the entry it finds, so the loop ends once every font has had its OnChange
// restored.
TkwLayoutTextMetrics::~TkwLayoutTextMetrics() {
  while (!FItems.empty()) Unregister(FItems.back()->Font);
}

// Entries are found by the font's current handle; on a miss the metrics are measured on a screen
// DC with the font selected, and the old object is put back before the DC is released.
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
  // The font's existing handler moves into the entry and is replaced, so a font change reaches
  // FontChangeHandler first.
  entry->PreviousOnChange = std::move(font.OnChange);
  font.OnChange = [this, f = &font] { FontChangeHandler(f); };
  FItems.push_back(std::move(entry));
  return FItems.back()->Metrics;
}

// A font that has no entry is ignored; otherwise its previous handler is restored before the entry
// is erased.
void TkwLayoutTextMetrics::Unregister(platform::TFont* font) {
  auto it = std::find_if(FItems.begin(), FItems.end(), [font](const auto& e) { return e->Font == font; });
  if (it == FItems.end()) return;
  font->OnChange = std::move((*it)->PreviousOnChange);
  FItems.erase(it);
}

// The entry is dropped so that the next Get measures the font again. After Unregister, OnChange is
// the handler the font had before, and it is called so that it still hears the change. A font with
// no entry throws.
void TkwLayoutTextMetrics::FontChangeHandler(platform::TFont* font) {
  auto it = std::find_if(FItems.begin(), FItems.end(), [font](const auto& e) { return e->Font == font; });
  if (it == FItems.end()) throw graphics::EkwException(L"TkwLayoutTextMetrics.FontChangeHandler fails");
  Unregister(font);
  if (font->OnChange) font->OnChange();
}

// Look-and-feel

TkwCustomLayoutLookAndFeel::TkwCustomLayoutLookAndFeel() : FLookAndFeel(std::make_unique<lookandfeel::TjmLookAndFeel>()) {}

TkwCustomLayoutLookAndFeel::~TkwCustomLayoutLookAndFeel() {
  // Copies of both lists are iterated, so a callee may remove itself while it is being notified.
  for (auto* user : std::vector<IkwLayoutLookAndFeelUser*>(FUsers)) user->LayoutLookAndFeelDestroying(this);
  for (auto* client : std::vector<IkwLayoutLookAndFeelFreeNotification*>(FFreeNotifications))
    client->LayoutLookAndFeelDestroying(this);
}

void TkwCustomLayoutLookAndFeel::SetGroupColor(platform::TColor value) {
  if (FGroupColor == value) return;
  FGroupColor = value;
  NotifyUsers();
}

void TkwCustomLayoutLookAndFeel::SetItemTextColor(platform::TColor value) {
  if (FItemTextColor == value) return;
  FItemTextColor = value;
  NotifyUsers();
}

void TkwCustomLayoutLookAndFeel::SetItemTextDisabledColor(platform::TColor value) {
  if (FItemTextDisabledColor == value) return;
  FItemTextDisabledColor = value;
  NotifyUsers();
}

void TkwCustomLayoutLookAndFeel::SetControlBorderColor(platform::TColor value) {
  if (FControlBorderColor == value) return;
  FControlBorderColor = value;
  NotifyUsers();
}

platform::TColor TkwCustomLayoutLookAndFeel::GetGroupColor() const {
  // clDefault means the colour is unset, and the system colour is used instead.
  return FGroupColor != platform::clDefault ? FGroupColor : platform::clBtnFace;
}

platform::TColor TkwCustomLayoutLookAndFeel::GetItemTextColor() const {
  return FItemTextColor != platform::clDefault ? FItemTextColor : platform::clBtnText;
}

platform::TColor TkwCustomLayoutLookAndFeel::GetControlBorderColor() const {
  return FControlBorderColor != platform::clDefault ? FControlBorderColor : platform::clWindowFrame;
}

bool TkwCustomLayoutLookAndFeel::IsGroupTransparent(bool containerTransparent) const {
  // A group is transparent only when it has no colour of its own and either the native style is on
  // or the container is transparent.
  return FGroupColor == platform::clDefault && (FLookAndFeel->NativeStyle() || containerTransparent);
}

void TkwCustomLayoutLookAndFeel::DrawLayoutControlBackground(graphics::TjmCanvas& canvas, const platform::TRect& r) {
  canvas.FillRect(r, GetEmptyAreaColor());
}

void TkwCustomLayoutLookAndFeel::DrawItemControlBorder(graphics::TjmCanvas& canvas, const platform::TRect& r) {
  switch (FControlBorderStyle) {
    case lbsNone:
      break;
    case lbsSingle:
      canvas.FrameRect(r, GetControlBorderColor());
      break;
    case lbsFlat:
      canvas.DrawEdge(r, true, true);
      // The flat border is a raised edge whose inner ring is painted over in button face.
      canvas.FrameRect(graphics::RectInflate(r, -1, -1), platform::clBtnFace);
      break;
    case lbsStandard:
      canvas.DrawEdge(r, true, true);
      canvas.DrawEdge(graphics::RectInflate(r, -1, -1), true, false);
      break;
  }
}

TkwLayoutStandardLookAndFeel::TkwLayoutStandardLookAndFeel() {
  LookAndFeel().SetKind(lookandfeel::lfStandard);
  LookAndFeel().SetNativeStyle(lookandfeel::AreVisualStylesAvailable());
}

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
  // The lock keeps each setter-style notification from firing, so users hear the change once,
  // after the loop. For example, m=144 and d=96 turn an offset of 4 into 6.
  for (int& value : FOffsets.FValues) value = MulDiv(value, m, d);
  FScaleFactor.Change(m, d);
  --FLockCount;
  NotifyUsers();
}

int TkwCustomLayoutLookAndFeel::DLUToPixels(platform::TFont& font, int value) {
  TEXTMETRICW m = TkwLayoutTextMetrics::Instance().Get(font);
  // This is the mean of the horizontal and vertical conversions. With tmAveCharWidth 7, tmHeight
  // 16 and value 4, it gives 7 and 8, so (7+8)/2 = 7 after integer division.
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
  // Undoes the stored scale. For example, 6 stored after a 144/96 change goes back to 6*96/144 =
  // 4.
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
  // Reached only for a value outside the four styles.
  return 0;
}

int TkwCustomLayoutLookAndFeel::GetGroupBorderWidth(IkwLayoutLookAndFeelUser& user, TkwLayoutSide side,
                                                    bool hasCaption, TkwLayoutSide captionSide) {
  // With no caption, every side is just the frame, and the other sides add the offset. The
  // caption's side uses half the frame plus four vertical dialog units, which fits the frame's
  // middle to the caption's middle.
  const int frame = GetFrameWidth();
  if (!hasCaption) return frame;
  const int offset = GetGroupBorderOffset(user);
  if (side != captionSide) return frame + offset;
  return frame / 2 + VDLUToPixels(user.GetDefaultFont(), 4) + offset;
}

// On the caption's side the frame starts where its middle meets the caption's middle.
platform::TRect TkwCustomLayoutLookAndFeel::GetGroupFrameBounds(IkwLayoutLookAndFeelUser& user,
                                                                const platform::TRect& bounds, bool hasCaption,
                                                                TkwLayoutSide captionSide) {
  platform::TRect r = bounds;
  if (!hasCaption) return r;
  // For example, with tmHeight 16 the four vertical units are 8, so a frame width of 2 gives an
  // inset of 8 - 1 = 7.
  const int inset = VDLUToPixels(user.GetDefaultFont(), 4) - GetFrameWidth() / 2;
  switch (captionSide) {
    case sdLeft:
      r.left += inset;
      break;
    case sdRight:
      r.right -= inset;
      break;
    case sdTop:
      r.top += inset;
      break;
    case sdBottom:
      r.bottom -= inset;
      break;
  }
  return r;
}

void TkwCustomLayoutLookAndFeel::DrawGroupFrame(graphics::TjmCanvas& canvas, const platform::TRect& r) {
  // The themed group box is tried first, and the two-edge frame is drawn only if native style is
  // off or the themed call returns false.
  if (FLookAndFeel->NativeStyle() && lookandfeel::DrawThemedBackground(canvas.Handle(), lookandfeel::totButton, r,
                                                                       kGroupBoxNormal, kGroupBoxPart, nullptr))
    return;
  // Two edges one pixel apart: shadow outside at the top left, highlight inside.
  canvas.FrameRect({r.left, r.top, r.right - 1, r.bottom - 1}, platform::clBtnShadow);
  canvas.FrameRect({r.left + 1, r.top + 1, r.right, r.bottom}, platform::clBtnHighlight);
}

platform::TColor TkwCustomLayoutLookAndFeel::GetGroupCaptionTextColor() const {
  // Under native style it returns clDefault rather than a fixed text colour.
  return FLookAndFeel->NativeStyle() ? platform::clDefault : platform::clBtnText;
}

// Scaled with the asking container: the default instances have no owner and stay at 1/1.
int TkwCustomLayoutLookAndFeel::GetSeparatorItemMinWidth(IkwLayoutLookAndFeelUser& user) {
  // At a 1/1 scale factor the minimum is 6 pixels.
  return user.GetScaleFactor().Apply(6);
}

void TkwCustomLayoutLookAndFeel::AddUser(IkwLayoutLookAndFeelUser* user) {
  // A user already in the list is not added again.
  if (std::find(FUsers.begin(), FUsers.end(), user) == FUsers.end()) FUsers.push_back(user);
}

void TkwCustomLayoutLookAndFeel::RemoveUser(IkwLayoutLookAndFeelUser* user) {
  // Removes every occurrence; a user that is not in the list leaves it unchanged.
  FUsers.erase(std::remove(FUsers.begin(), FUsers.end(), user), FUsers.end());
}

void TkwCustomLayoutLookAndFeel::FreeNotification(IkwLayoutLookAndFeelFreeNotification* client) {
  if (std::find(FFreeNotifications.begin(), FFreeNotifications.end(), client) == FFreeNotifications.end())
    FFreeNotifications.push_back(client);
}

void TkwCustomLayoutLookAndFeel::RemoveFreeNotification(IkwLayoutLookAndFeelFreeNotification* client) {
  FFreeNotifications.erase(std::remove(FFreeNotifications.begin(), FFreeNotifications.end(), client),
                           FFreeNotifications.end());
}

void TkwCustomLayoutLookAndFeel::NotifyUsers() {
  // Nothing is sent while ChangeScale holds the lock.
  if (FLockCount > 0) return;
  for (auto* user : std::vector<IkwLayoutLookAndFeelUser*>(FUsers)) user->LookAndFeelChanged();
}

// Default instances

namespace {
std::unique_ptr<TkwCustomLayoutLookAndFeel> gStandard;
bool gFinalized = false;
}  // namespace

TkwCustomLayoutLookAndFeel* TkwDefaultLayoutLookAndFeels::GetInstance() {
  // After Finalize the flag stops recreation, so GetInstance returns null from then on.
  if (!gStandard && !gFinalized) gStandard = std::make_unique<TkwLayoutStandardLookAndFeel>();
  return gStandard.get();
}

bool TkwDefaultLayoutLookAndFeels::IsDefault(const TkwCustomLayoutLookAndFeel* instance) {
  // A null pointer never counts as the default, even once the instance has been finalized.
  return instance != nullptr && instance == gStandard.get();
}

void TkwDefaultLayoutLookAndFeels::Finalize() {
  gFinalized = true;
  gStandard.reset();
}

}  // namespace layout
