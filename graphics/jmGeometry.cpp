/*
 * Integer rectangle arithmetic and rational scale factors. A TkwScaleFactor holds a reduced
 * numerator/denominator pair and applies or reverts it with MulDiv rounding. On each change it
 * tells its listeners the ratio from the old factor to the new one. A TkwOwnedScaleFactor
 * registers with an owner factor and, while FUseOwnerValue is set, copies the owner's value
 * whenever the owner changes; its own changes made outside loading clear that flag. The owner
 * keeps FOwned so its destructor can detach its owned factors.
 */
#include "jmGeometry.h"

#include <algorithm>
#include <cstdint>

namespace graphics {

namespace {

// Multiplies in 64 bits, then narrows the result to int.
int Product(int a, int b) { return static_cast<int>(static_cast<std::int64_t>(a) * b); }

// Rounding down, also for negative values.
int HalfDown(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// MulDiv rounds to the nearest integer, e.g. 3·1/2 gives 2.
TPoint MulDivPoint(TPoint v, int n, int d) { return {MulDiv(v.x, n, d), MulDiv(v.y, n, d)}; }
TSize MulDivSize(TSize v, int n, int d) { return {MulDiv(v.cx, n, d), MulDiv(v.cy, n, d)}; }
TRect MulDivRect(const TRect& v, int n, int d) {
  return {MulDiv(v.left, n, d), MulDiv(v.top, n, d), MulDiv(v.right, n, d), MulDiv(v.bottom, n, d)};
}

// The ratio that converts a value at the source scale n0/d0 to the scale n1/d1, reduced; false
// when it is 1.
bool SourceRatio(int n1, int d1, int sourceN, int sourceD, int& n, int& d) {
  // The result is the value times n1/d1 divided by sourceN/sourceD: a target of 3/2 and a source
  // of 2/1 give 3/4, so 8 becomes 6.
  n = Product(n1, sourceD);
  d = Product(d1, sourceN);
  // Equal scales leave values untouched and avoid MulDiv rounding.
  if (n == d) return false;
  ReduceFraction(n, d);
  return true;
}

}  // namespace

// Negative h and v shrink the rectangle.
TRect RectInflate(const TRect& r, int h, int v) { return {r.left - h, r.top - v, r.right + h, r.bottom + v}; }

TRect RectInflate(const TRect& r, int dl, int dt, int dr, int db) {
  return {r.left - dl, r.top - dt, r.right + dr, r.bottom + db};
}

TRect RectOffset(const TRect& r, int h, int v) { return {r.left + h, r.top + v, r.right + h, r.bottom + v}; }

TRect RectOffset(const TRect& r, TPoint p, bool positive) {
  return positive ? RectOffset(r, p.x, p.y) : RectOffset(r, -p.x, -p.y);
}

// m holds the four margins, and each one moves its side inward.
TRect RectContent(const TRect& r, const TRect& m) {
  return {r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom};
}

TRect RectCenter(const TRect& r, TSize size) {
  // Halving rounds down, so an odd leftover pixel goes to the right or bottom. r 0..10 with width
  // 3 gives 3..6, and r -10..-1 with width 2 gives -7..-5.
  const int left = HalfDown(r.left + r.right - size.cx);
  const int top = HalfDown(r.top + r.bottom - size.cy);
  return {left, top, left + size.cx, top + size.cy};
}

TRect RectScale(const TRect& r, int nx, int dx, int ny, int dy) {
  return {MulDiv(r.left, nx, dx), MulDiv(r.top, ny, dy), MulDiv(r.right, nx, dx), MulDiv(r.bottom, ny, dy)};
}

TRect RectSetLeft(const TRect& r, int value) { return {value, r.top, r.right, r.bottom}; }
TRect RectSetTop(const TRect& r, int value) { return {r.left, value, r.right, r.bottom}; }
TRect RectSetRight(const TRect& r, int value) { return {r.left, r.top, value, r.bottom}; }
TRect RectSetBottom(const TRect& r, int value) { return {r.left, r.top, r.right, value}; }

TRect RectIntersect(const TRect& a, const TRect& b) {
  TRect result;
  // IntersectRect yields an all-zero rectangle when the two rectangles do not meet.
  IntersectRect(&result, &a, &b);
  return result;
}

void ReduceFraction(int& numerator, int& denominator) {
  int i = 2;
  // Trial division that restarts at 2 after each hit: 144/96 goes through 72/48, 36/24, 18/12 and
  // 9/6 to 3/2. A numerator or denominator below 2, such as zero or a negative value, stops it at
  // once.
  while (numerator >= i && denominator >= i) {
    if (numerator % i == 0 && denominator % i == 0) {
      numerator /= i;
      denominator /= i;
      i = 2;
    } else {
      ++i;
    }
  }
}

// TkwScaleFactor

TkwScaleFactor::~TkwScaleFactor() {
  // Owned factors lose their owner pointer, so their later SetOwner calls do not reach this
  // object.
  for (TkwOwnedScaleFactor* owned : FOwned) owned->FOwner = nullptr;
}

int TkwScaleFactor::TargetDPI() const { return Assigned() ? MulDiv(kwDefaultDPI, FNumerator, FDenominator) : kwDefaultDPI; }

void TkwScaleFactor::Assign(int numerator, int denominator, bool isLoading) {
  // The fraction is reduced first, so 4/2 and 2/1 compare equal and assigning the same value again
  // notifies no one.
  ReduceFraction(numerator, denominator);
  if (numerator == FNumerator && denominator == FDenominator) return;
  const int oldN = FNumerator;
  const int oldD = FDenominator;
  FNumerator = numerator;
  FDenominator = denominator;
  // The cached discrete factor was derived from the old value, so it is dropped.
  FDiscreteFactor.reset();
  // Listeners receive the new/old ratio: going from 1/1 to 3/2 they get m 3 and d 2.
  Changed(Product(oldD, numerator), Product(oldN, denominator), isLoading);
}

void TkwScaleFactor::Assign(const TkwScaleFactor& source) { Assign(source.Numerator(), source.Denominator(), false); }

void TkwScaleFactor::Change(int numerator, int denominator) {
  // Multiplies the current factor: 3/2 changed by 4/3 becomes 12/6, which is reduced to 2/1.
  Assign(Product(numerator, FNumerator), Product(denominator, FDenominator), false);
}

bool TkwScaleFactor::Equals(const TkwScaleFactor& other) const {
  return static_cast<std::int64_t>(other.FDenominator) * FNumerator ==
         static_cast<std::int64_t>(other.FNumerator) * FDenominator;
}

int TkwScaleFactor::Apply(int v) const { return Assigned() ? MulDiv(v, FNumerator, FDenominator) : v; }
TPoint TkwScaleFactor::Apply(TPoint v) const { return Assigned() ? MulDivPoint(v, FNumerator, FDenominator) : v; }
TSize TkwScaleFactor::Apply(TSize v) const { return Assigned() ? MulDivSize(v, FNumerator, FDenominator) : v; }
TRect TkwScaleFactor::Apply(const TRect& v) const { return Assigned() ? MulDivRect(v, FNumerator, FDenominator) : v; }

float TkwScaleFactor::ApplyF(float v) const {
  return Assigned() ? static_cast<float>(static_cast<long double>(v) * FNumerator / FDenominator) : v;
}
double TkwScaleFactor::ApplyF(double v) const {
  return Assigned() ? static_cast<double>(static_cast<long double>(v) * FNumerator / FDenominator) : v;
}
TPointF TkwScaleFactor::ApplyF(TPointF v) const {
  const float k = static_cast<float>(FNumerator) / FDenominator;
  return {v.X * k, v.Y * k};
}
TSizeF TkwScaleFactor::ApplyF(TSizeF v) const {
  const float k = static_cast<float>(FNumerator) / FDenominator;
  return {v.cx * k, v.cy * k};
}
TRectF TkwScaleFactor::ApplyF(const TRectF& v) const {
  const float k = static_cast<float>(FNumerator) / FDenominator;
  return {v.Left * k, v.Top * k, v.Right * k, v.Bottom * k};
}

int TkwScaleFactor::Apply(int v, const TkwScaleFactor& source) const { return Apply(v, source.FNumerator, source.FDenominator); }
TPoint TkwScaleFactor::Apply(TPoint v, const TkwScaleFactor& source) const { return Apply(v, source.FNumerator, source.FDenominator); }
TSize TkwScaleFactor::Apply(TSize v, const TkwScaleFactor& source) const { return Apply(v, source.FNumerator, source.FDenominator); }
TRect TkwScaleFactor::Apply(const TRect& v, const TkwScaleFactor& source) const {
  return Apply(v, source.FNumerator, source.FDenominator);
}

int TkwScaleFactor::Apply(int v, int sourceN, int sourceD) const {
  int n, d;
  return SourceRatio(FNumerator, FDenominator, sourceN, sourceD, n, d) ? MulDiv(v, n, d) : v;
}
TPoint TkwScaleFactor::Apply(TPoint v, int sourceN, int sourceD) const {
  int n, d;
  return SourceRatio(FNumerator, FDenominator, sourceN, sourceD, n, d) ? MulDivPoint(v, n, d) : v;
}
TSize TkwScaleFactor::Apply(TSize v, int sourceN, int sourceD) const {
  int n, d;
  return SourceRatio(FNumerator, FDenominator, sourceN, sourceD, n, d) ? MulDivSize(v, n, d) : v;
}
TRect TkwScaleFactor::Apply(const TRect& v, int sourceN, int sourceD) const {
  int n, d;
  return SourceRatio(FNumerator, FDenominator, sourceN, sourceD, n, d) ? MulDivRect(v, n, d) : v;
}

// Divides by the factor; rounding may not restore the original, e.g. at 2/3 the value 1 applies to
// 1 and reverts to 2.
int TkwScaleFactor::Revert(int v) const { return Assigned() ? MulDiv(v, FDenominator, FNumerator) : v; }
TPoint TkwScaleFactor::Revert(TPoint v) const { return Assigned() ? MulDivPoint(v, FDenominator, FNumerator) : v; }
TSize TkwScaleFactor::Revert(TSize v) const { return Assigned() ? MulDivSize(v, FDenominator, FNumerator) : v; }
TRect TkwScaleFactor::Revert(const TRect& v) const { return Assigned() ? MulDivRect(v, FDenominator, FNumerator) : v; }

float TkwScaleFactor::RevertF(float v) const {
  return Assigned() ? static_cast<float>(static_cast<long double>(v) * FDenominator / FNumerator) : v;
}
double TkwScaleFactor::RevertF(double v) const {
  return Assigned() ? static_cast<double>(static_cast<long double>(v) * FDenominator / FNumerator) : v;
}
TPointF TkwScaleFactor::RevertF(TPointF v) const {
  const float k = static_cast<float>(FDenominator) / FNumerator;
  return {v.X * k, v.Y * k};
}
TSizeF TkwScaleFactor::RevertF(TSizeF v) const {
  const float k = static_cast<float>(FDenominator) / FNumerator;
  return {v.cx * k, v.cy * k};
}
TRectF TkwScaleFactor::RevertF(const TRectF& v) const {
  const float k = static_cast<float>(FDenominator) / FNumerator;
  return {v.Left * k, v.Top * k, v.Right * k, v.Bottom * k};
}

void TkwScaleFactor::ListenerAdd(TNotifyEvent handler) {
  // The list is allocated when the first listener arrives; the same handler may be added twice.
  if (!FListeners) FListeners = std::make_unique<std::vector<TNotifyEvent>>();
  FListeners->push_back(handler);
}

void TkwScaleFactor::ListenerRemove(TNotifyEvent handler) {
  if (!FListeners) return;
  auto found = std::find(FListeners->begin(), FListeners->end(), handler);
  // Removes one occurrence, and frees the list once it is empty.
  if (found != FListeners->end()) FListeners->erase(found);
  if (FListeners->empty()) FListeners.reset();
}

void TkwScaleFactor::Changed(int m, int d, bool isLoading) {
  // m equal to d means the scale did not change, so nothing is sent.
  if (m == d || !FListeners) return;
  // By index, re-checking the list each time: a listener may remove itself or others, and the
  // list is freed when it becomes empty.
  const std::size_t count = FListeners->size();
  // Handlers added during the loop lie beyond count and are not called in this pass.
  for (std::size_t i = 0; i < count && FListeners && i < FListeners->size(); ++i) {
    const TNotifyEvent handler = (*FListeners)[i];
    handler(this, m, d, isLoading);
  }
}

TkwScaleFactor* TkwScaleFactor::GetDiscreteFactor() {
  // Cached until the next Assign.
  if (!FDiscreteFactor) {
    // Trunc(N / D + 0.5 - 0.01) in exact integers: in floating point 1.51 + 0.49 falls short of 2.
    const std::int64_t k = (std::int64_t{100} * FNumerator + std::int64_t{49} * FDenominator) /
                           (std::int64_t{100} * FDenominator);
    // k is N/D rounded with halves going down: 3/2 gives (300+98)/200 = 1, and 151/100 gives 2.
    // The factor becomes k·D/D, which Assign reduces to k/1.
    FDiscreteFactor = std::make_unique<TkwScaleFactor>();
    FDiscreteFactor->Assign(Product(static_cast<int>(k), FDenominator), FDenominator, false);
  }
  return FDiscreteFactor.get();
}

// TkwOwnedScaleFactor

TkwOwnedScaleFactor::~TkwOwnedScaleFactor() { SetOwner(nullptr); }

void TkwOwnedScaleFactor::SetOwner(TkwScaleFactor* owner) {
  // Setting the same owner again, or the factor itself as owner, does nothing.
  if (owner == FOwner || owner == this) return;
  // The handler is built the same way each time, so ListenerRemove finds the one added earlier.
  const auto handler = TNotifyEvent::Of<&TkwOwnedScaleFactor::OwnerChanged>(this);
  if (FOwner != nullptr) {
    FOwner->ListenerRemove(handler);
    std::erase(FOwner->FOwned, this);
  }
  FOwner = owner;
  if (FOwner != nullptr) {
    FOwner->ListenerAdd(handler);
    FOwner->FOwned.push_back(this);
  }
  // With FUseOwnerValue set, the new owner's value is copied at once.
  FollowOwner(false);
}

void TkwOwnedScaleFactor::SetUseOwnerValue(bool value) {
  if (value == FUseOwnerValue) return;
  FUseOwnerValue = value;
  FollowOwner(false);
}

void TkwOwnedScaleFactor::Changed(int m, int d, bool isLoading) {
  // An explicit change made outside loading stops this factor following its owner.
  if (!isLoading) FUseOwnerValue = false;
  // Its own listeners are then told, including the factors it owns, so the change passes down the
  // chain.
  TkwScaleFactor::Changed(m, d, isLoading);
}

// The ratio is ignored and the owner's current value is copied.
void TkwOwnedScaleFactor::OwnerChanged(TkwScaleFactor*, int, int, bool isLoading) { FollowOwner(isLoading); }

void TkwOwnedScaleFactor::FollowOwner(bool isLoading) {
  if (!FUseOwnerValue || FOwner == nullptr) return;
  Assign(FOwner->Numerator(), FOwner->Denominator(), isLoading);
  // Assign's Changed clears FUseOwnerValue outside loading, so it is set again here; when the
  // value did not change, Changed is skipped and the flag simply stays set.
  FUseOwnerValue = true;
}

}  // namespace graphics
