/*
 * Keeps an element's rectangle as four edges in screen fractions. Setting the size moves the right
 * and bottom edges. Setting the position moves the top-left corner and carries the width and
 * height along. The hit tests pass both rectangles to the geometry helpers as arrays.
 */
#include "Engine/ui/2dObject.h"

#include "Engine/util/Geometry.h"

namespace {

// The hit tests take a rectangle as {top, bottom, right, left}.
void ToArray(const ScreenRect &r, f32 out[4]) {
  out[0] = r.top;
  out[1] = r.bottom;
  out[2] = r.right;
  out[3] = r.left;
}

}  // namespace

int C2dObject::SetVisible(u8 b) {
  visible = b;
  return 1;
}

void C2dObject::SetSize(f32 w, f32 h) {
  right = left + w;
  bottom = top + h;
}

void C2dObject::GetSize(f32 &w, f32 &h) const {
  w = right - left;
  h = bottom - top;
}

void C2dObject::SetPosition(f32 x, f32 y) {
  const f32 w = right - left, h = bottom - top;
  left = x;
  top = y;
  right = x + w;
  bottom = y + h;
}

// SetPosition is virtual, so a derived class's override runs here too.
void C2dObject::Move(f32 dx, f32 dy) { SetPosition(left + dx, top + dy); }

void C2dObject::GetPosition(f32 &x, f32 &y) const {
  x = left;
  y = top;
}

int C2dObject::Overlaps(const ScreenRect &rect) const {
  f32 other[4], mine[4];
  ToArray(rect, other);
  ToArray(GetRect(), mine);
  return RectsOverlap(other, mine) ? 1 : 0;
}

int C2dObject::Contains(const ScreenPoint &point) const {
  const f32 p[2] = {point.x, point.y};
  f32 mine[4];
  ToArray(GetRect(), mine);
  return PointInRect(p, mine) ? 1 : 0;
}
