// Rectangle routines, the sides of a frame, and the scale factor: how much larger than at
// 96 DPI a control currently is.
#pragma once

#include "platform/Events.h"
#include "platform/Types.h"

#include <memory>
#include <vector>

namespace graphics {

using platform::TPoint;
using platform::TPointF;
using platform::TRect;
using platform::TRectF;
using platform::TSize;
using platform::TSizeF;

// Sides of a rectangle, as a bit set.
using TjmBorders = unsigned;
enum TjmBorder : unsigned { bLeft = 1, bTop = 2, bRight = 4, bBottom = 8 };
constexpr TjmBorders jmAllBorders = bLeft | bTop | bRight | bBottom;

// The reference DPI of every factor.
constexpr int kwDefaultDPI = 96;

TRect RectInflate(const TRect& r, int h, int v);
TRect RectInflate(const TRect& r, int dl, int dt, int dr, int db);
TRect RectOffset(const TRect& r, int h, int v);
// Adds the point, or subtracts it when `positive` is false.
TRect RectOffset(const TRect& r, TPoint p, bool positive = true);
TRect RectContent(const TRect& r, const TRect& margins);
// A rectangle of the size centred in r; halves round down, also below zero.
TRect RectCenter(const TRect& r, TSize size);
TRect RectScale(const TRect& r, int numeratorX, int denominatorX, int numeratorY, int denominatorY);
TRect RectSetLeft(const TRect& r, int value);
TRect RectSetTop(const TRect& r, int value);
TRect RectSetRight(const TRect& r, int value);
TRect RectSetBottom(const TRect& r, int value);
TRect RectIntersect(const TRect& a, const TRect& b);

class TkwOwnedScaleFactor;

// A reduced fraction Numerator/Denominator, applied with the system's MulDiv. Listeners hear
// each change as the ratio M/D of the new value to the old one.
class TkwScaleFactor {
 public:
  using TNotifyEvent = platform::TMethod<void(TkwScaleFactor* sender, int m, int d, bool isLoading)>;

  TkwScaleFactor() = default;
  virtual ~TkwScaleFactor();
  TkwScaleFactor(const TkwScaleFactor&) = delete;
  TkwScaleFactor& operator=(const TkwScaleFactor&) = delete;

  int Numerator() const { return FNumerator; }
  int Denominator() const { return FDenominator; }
  bool Assigned() const { return FNumerator != FDenominator; }
  // MulDiv(96, N, D) when assigned, else 96.
  int TargetDPI() const;

  void Assign(int numerator, int denominator, bool isLoading);
  void Assign(const TkwScaleFactor& source);
  void Change(int numerator, int denominator);
  bool Equals(const TkwScaleFactor& other) const;

  int Apply(int v) const;
  TPoint Apply(TPoint v) const;
  TSize Apply(TSize v) const;
  TRect Apply(const TRect& v) const;
  float ApplyF(float v) const;
  double ApplyF(double v) const;
  TPointF ApplyF(TPointF v) const;
  TSizeF ApplyF(TSizeF v) const;
  TRectF ApplyF(const TRectF& v) const;

  // A value expressed at the source scale, converted to this scale.
  int Apply(int v, const TkwScaleFactor& source) const;
  TPoint Apply(TPoint v, const TkwScaleFactor& source) const;
  TSize Apply(TSize v, const TkwScaleFactor& source) const;
  TRect Apply(const TRect& v, const TkwScaleFactor& source) const;
  int Apply(int v, int sourceNumerator, int sourceDenominator) const;
  TPoint Apply(TPoint v, int sourceNumerator, int sourceDenominator) const;
  TSize Apply(TSize v, int sourceNumerator, int sourceDenominator) const;
  TRect Apply(const TRect& v, int sourceNumerator, int sourceDenominator) const;

  int Revert(int v) const;
  TPoint Revert(TPoint v) const;
  TSize Revert(TSize v) const;
  TRect Revert(const TRect& v) const;
  float RevertF(float v) const;
  double RevertF(double v) const;
  TPointF RevertF(TPointF v) const;
  TSizeF RevertF(TSizeF v) const;
  TRectF RevertF(const TRectF& v) const;

  // The same handler may be added twice; Remove takes away one occurrence.
  void ListenerAdd(TNotifyEvent handler);
  void ListenerRemove(TNotifyEvent handler);

  // The factor rounded to a whole number (.50 down, .51 up), cached until the factor changes.
  TkwScaleFactor* GetDiscreteFactor();

 protected:
  virtual void Changed(int m, int d, bool isLoading);

 private:
  friend class TkwOwnedScaleFactor;

  int FDenominator = 1;
  int FNumerator = 1;
  std::unique_ptr<TkwScaleFactor> FDiscreteFactor;
  std::unique_ptr<std::vector<TNotifyEvent>> FListeners;
  // The factors that follow this one; they forget it when it goes first.
  std::vector<TkwOwnedScaleFactor*> FOwned;
};

// A factor that follows another one (its owner) until it is assigned explicitly.
class TkwOwnedScaleFactor : public TkwScaleFactor {
 public:
  TkwOwnedScaleFactor() = default;
  ~TkwOwnedScaleFactor() override;

  TkwScaleFactor* Owner() const { return FOwner; }
  void SetOwner(TkwScaleFactor* owner);
  bool UseOwnerValue() const { return FUseOwnerValue; }
  void SetUseOwnerValue(bool value);

 protected:
  void Changed(int m, int d, bool isLoading) override;

 private:
  friend class TkwScaleFactor;

  void OwnerChanged(TkwScaleFactor* sender, int m, int d, bool isLoading);
  void FollowOwner(bool isLoading);

  TkwScaleFactor* FOwner = nullptr;
  bool FUseOwnerValue = true;
};

// Implemented by objects that own a scale factor; the DPI routines ask objects for it.
class IkwScaleFactor {
 public:
  virtual TkwScaleFactor* GetScaleFactor() = 0;

 protected:
  ~IkwScaleFactor() = default;
};

// Reduces the pair by its common factors; pairs with a member below 2 stay as they are.
void ReduceFraction(int& numerator, int& denominator);

}  // namespace graphics
