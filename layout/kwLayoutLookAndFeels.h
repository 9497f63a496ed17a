// The layout's style objects: spacing stored in dialog units and converted with the caption
// font's metrics, control border widths, and the shared default instances.
#pragma once

#include "graphics/jmGeometry.h"
#include "lookandfeel/jmLookAndFeels.h"
#include "platform/Graphics.h"

#include <array>
#include <memory>
#include <vector>

namespace layout {

using graphics::TkwScaleFactor;

class TkwCustomLayoutLookAndFeel;

// Whoever keeps a pointer to a look-and-feel hears when it is freed and stops using it.
class IkwLayoutLookAndFeelFreeNotification {
 public:
  virtual void LayoutLookAndFeelDestroying(TkwCustomLayoutLookAndFeel* sender) = 0;

 protected:
  ~IkwLayoutLookAndFeelFreeNotification() = default;
};

// Whoever asks a look-and-feel for a value: the container supplies the caption font and the
// scale its pixels are wanted at, and hears about changes.
class IkwLayoutLookAndFeelUser : public IkwLayoutLookAndFeelFreeNotification {
 public:
  virtual platform::TFont& GetDefaultFont() = 0;
  virtual TkwScaleFactor& GetScaleFactor() = 0;
  virtual void LookAndFeelChanged() = 0;

 protected:
  ~IkwLayoutLookAndFeelUser() = default;
};

// Text metrics per font handle; an entry is dropped as soon as its font changes, so a cached
// metric never outlives the font it was taken from.
class TkwLayoutTextMetrics {
 public:
  static TkwLayoutTextMetrics& Instance();
  ~TkwLayoutTextMetrics();

  TEXTMETRICW Get(platform::TFont& font);
  void Unregister(platform::TFont* font);
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  struct TEntry {
    platform::TFont* Font;
    HFONT Handle;
    TEXTMETRICW Metrics;
    std::function<void()> PreviousOnChange;
  };
  void FontChangeHandler(platform::TFont* font);

  std::vector<std::unique_ptr<TEntry>> FItems;
};

enum TkwLayoutBorderStyle { lbsNone, lbsSingle, lbsFlat, lbsStandard };
enum TkwLayoutSide { sdLeft, sdRight, sdTop, sdBottom };

enum TkwLayoutLookAndFeelOffset {
  looControlOffsetHorz,
  looControlOffsetVert,
  looItemOffset,
  looItemsAreaOffsetHorz,
  looItemsAreaOffsetVert,
  looRootItemsAreaOffsetHorz,
  looRootItemsAreaOffsetVert,
  looTabSheetContentOffsetHorz,
  looTabSheetContentOffsetVert,
  looGroupBorderOffset,
};

// Ten spacing values in dialog units.
class TkwLayoutLookAndFeelOffsets {
 public:
  static constexpr int Count = 10;
  static constexpr std::array<int, Count> Defaults{3, 3, 4, 0, 0, 7, 7, 0, 0, 7};

  int Value(TkwLayoutLookAndFeelOffset index) const { return FValues[index]; }
  // Offsets equal to their default are not stored; the group border offset never is.
  bool IsStored(TkwLayoutLookAndFeelOffset index) const {
    return index != looGroupBorderOffset && FValues[index] != Defaults[index];
  }

 private:
  friend class TkwCustomLayoutLookAndFeel;
  std::array<int, Count> FValues = Defaults;
};

class TkwCustomLayoutLookAndFeel {
 public:
  TkwCustomLayoutLookAndFeel();
  virtual ~TkwCustomLayoutLookAndFeel();
  TkwCustomLayoutLookAndFeel(const TkwCustomLayoutLookAndFeel&) = delete;
  TkwCustomLayoutLookAndFeel& operator=(const TkwCustomLayoutLookAndFeel&) = delete;

  virtual const wchar_t* Description() const = 0;

  const TkwLayoutLookAndFeelOffsets& Offsets() const { return FOffsets; }
  void SetOffset(TkwLayoutLookAndFeelOffset index, int value);
  TkwLayoutBorderStyle ControlBorderStyle() const { return FControlBorderStyle; }
  void SetControlBorderStyle(TkwLayoutBorderStyle value);

  // The inner look-and-feel: it chooses the painter that draws separators, focus rectangles and
  // the hosted controls, whose look-and-feels follow it as their master.
  lookandfeel::TjmLookAndFeel& LookAndFeel() { return *FLookAndFeel; }
  lookandfeel::TjmCustomLookAndFeelPainter* GetPainter() const { return FLookAndFeel->Painter(); }

  // Colours as assigned (clDefault: the kind's default) and resolved.
  platform::TColor GroupColor() const { return FGroupColor; }
  void SetGroupColor(platform::TColor value);
  platform::TColor ItemTextColor() const { return FItemTextColor; }
  void SetItemTextColor(platform::TColor value);
  platform::TColor ItemTextDisabledColor() const { return FItemTextDisabledColor; }
  void SetItemTextDisabledColor(platform::TColor value);
  platform::TColor ControlBorderColor() const { return FControlBorderColor; }
  void SetControlBorderColor(platform::TColor value);
  platform::TColor GetGroupColor() const;
  platform::TColor GetItemTextColor() const;
  // clDefault: a disabled caption is drawn embossed.
  platform::TColor GetItemTextDisabledColor() const { return FItemTextDisabledColor; }
  platform::TColor GetControlBorderColor() const;
  platform::TColor GetEmptyAreaColor() const { return GetGroupColor(); }
  // Whether a group lets the control's background show through instead of filling its own.
  bool IsGroupTransparent(bool containerTransparent) const;

  // Whether a resize of the control needs a full repaint.
  virtual bool NeedRedrawOnResize() const { return false; }
  virtual void DrawLayoutControlBackground(graphics::TjmCanvas& canvas, const platform::TRect& r);
  // The border around a hosted control's cell, GetItemControlBorderWidth wide.
  virtual void DrawItemControlBorder(graphics::TjmCanvas& canvas, const platform::TRect& r);
  // The factor the stored offsets are expressed at; rescaling it rescales them.
  TkwScaleFactor& ScaleFactor() { return FScaleFactor; }
  void ChangeScale(int m, int d);

  static int DLUToPixels(platform::TFont& font, int value);
  static int HDLUToPixels(platform::TFont& font, int value);
  static int VDLUToPixels(platform::TFont& font, int value);

  int GetElementOffsetHorz(IkwLayoutLookAndFeelUser& user) { return OffsetInPixels(user, looControlOffsetHorz); }
  int GetElementOffsetVert(IkwLayoutLookAndFeelUser& user) { return OffsetInPixels(user, looControlOffsetVert); }
  int GetItemOffset(IkwLayoutLookAndFeelUser& user) { return OffsetInPixels(user, looItemOffset); }
  int GetItemsAreaOffsetHorz(IkwLayoutLookAndFeelUser& user) { return OffsetInPixels(user, looItemsAreaOffsetHorz); }
  int GetItemsAreaOffsetVert(IkwLayoutLookAndFeelUser& user) { return OffsetInPixels(user, looItemsAreaOffsetVert); }
  int GetRootItemsAreaOffsetHorz(IkwLayoutLookAndFeelUser& user) {
    return OffsetInPixels(user, looRootItemsAreaOffsetHorz);
  }
  int GetRootItemsAreaOffsetVert(IkwLayoutLookAndFeelUser& user) {
    return OffsetInPixels(user, looRootItemsAreaOffsetVert);
  }
  int GetGroupBorderOffset(IkwLayoutLookAndFeelUser& user) { return OffsetInPixels(user, looGroupBorderOffset); }

  // Bordered groups. The frame line runs through the middle of a caption on its side; the border
  // of a side is the room from the group's edge to its client area.
  virtual int GetFrameWidth() const { return 2; }
  int GetGroupBorderWidth(IkwLayoutLookAndFeelUser& user, TkwLayoutSide side, bool hasCaption,
                          TkwLayoutSide captionSide);
  platform::TRect GetGroupFrameBounds(IkwLayoutLookAndFeelUser& user, const platform::TRect& bounds,
                                      bool hasCaption, TkwLayoutSide captionSide);
  // The caption's distance from the corners of the frame along its side.
  int GetGroupCaptionOffset(IkwLayoutLookAndFeelUser& user) { return HDLUToPixels(user.GetDefaultFont(), 7) - 2; }
  // The gap kept free of the frame line before and after the caption's text.
  int GetGroupCaptionContentOffsets() const { return 2; }
  // The etched two-pixel frame, or the themed group box when the inner look-and-feel draws
  // natively.
  virtual void DrawGroupFrame(graphics::TjmCanvas& canvas, const platform::TRect& r);
  // clDefault: the painter's own group box text colour.
  platform::TColor GetGroupCaptionTextColor() const;

  // Width of the border drawn around a hosted control, the same on every side.
  virtual int GetItemControlBorderWidth() const;
  int GetSeparatorItemMinWidth(IkwLayoutLookAndFeelUser& user);
  // Room for the embossed copy of disabled text.
  int GetDisablingCorrection() const { return 1; }

  void AddUser(IkwLayoutLookAndFeelUser* user);
  void RemoveUser(IkwLayoutLookAndFeelUser* user);
  // Items that use the look-and-feel without being its users are told when it is freed too.
  void FreeNotification(IkwLayoutLookAndFeelFreeNotification* client);
  void RemoveFreeNotification(IkwLayoutLookAndFeelFreeNotification* client);

 private:
  int OffsetInPixels(IkwLayoutLookAndFeelUser& user, TkwLayoutLookAndFeelOffset index);
  void NotifyUsers();

  TkwLayoutLookAndFeelOffsets FOffsets;
  TkwLayoutBorderStyle FControlBorderStyle = lbsStandard;
  std::unique_ptr<lookandfeel::TjmLookAndFeel> FLookAndFeel;
  platform::TColor FGroupColor = platform::clDefault;
  platform::TColor FItemTextColor = platform::clDefault;
  platform::TColor FItemTextDisabledColor = platform::clDefault;
  platform::TColor FControlBorderColor = platform::clDefault;
  TkwScaleFactor FScaleFactor;
  std::vector<IkwLayoutLookAndFeelUser*> FUsers;
  std::vector<IkwLayoutLookAndFeelFreeNotification*> FFreeNotifications;
  int FLockCount = 0;
};

// Draws in the standard kind, natively when the desktop has visual styles.
class TkwLayoutStandardLookAndFeel : public TkwCustomLayoutLookAndFeel {
 public:
  TkwLayoutStandardLookAndFeel();
  const wchar_t* Description() const override { return L"Standard"; }
};

// The instance every container uses when it has none of its own.
class TkwDefaultLayoutLookAndFeels {
 public:
  static TkwCustomLayoutLookAndFeel* GetInstance();
  static bool IsDefault(const TkwCustomLayoutLookAndFeel* instance);
  // Frees the instance at library shut-down; it is not created again afterwards.
  static void Finalize();
};

}  // namespace layout
