// Points, sizes and rectangles: the system's own structures (edges Right and Bottom exclusive)
// and their floating-point counterparts.
#pragma once

#include <windows.h>

namespace platform {

using TPoint = POINT;
using TSize = SIZE;
using TRect = RECT;

// Default equality compares the floats exactly, so values that differ only by rounding are
// unequal.
struct TPointF {
  float X = 0;
  float Y = 0;
  bool operator==(const TPointF&) const = default;
};

struct TSizeF {
  float cx = 0;
  float cy = 0;
  bool operator==(const TSizeF&) const = default;
};

struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  bool operator==(const TRectF&) const = default;
};

// Built from edges, not from an origin and a size: Rect(10, 20, 30, 40) is 20 wide and 20 high.
inline TRect Rect(LONG left, LONG top, LONG right, LONG bottom) { return {left, top, right, bottom}; }
inline TPoint Point(LONG x, LONG y) { return {x, y}; }
inline TSize Size(LONG cx, LONG cy) { return {cx, cy}; }
inline LONG RectWidth(const TRect& r) { return r.right - r.left; }
inline LONG RectHeight(const TRect& r) { return r.bottom - r.top; }
// An inverted rectangle is also empty: with left 10 and right 5 it counts as empty, while
// RectWidth gives -5.
inline bool IsRectEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace platform

// At global scope because RECT, POINT and SIZE are the system's global structures, where lookup
// finds their operators; the aliases TRect, TPoint and TSize compare through these too.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
