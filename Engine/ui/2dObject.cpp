#include "Engine/ui/2dObject.h"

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

void C2dObject::Move(f32 dx, f32 dy) { SetPosition(left + dx, top + dy); }

void C2dObject::GetPosition(f32 &x, f32 &y) const {
  x = left;
  y = top;
}

int C2dObject::Overlaps(const ScreenRect &rect) const {
  if (rect.left > right || rect.right < left || rect.top > bottom || rect.bottom < top) return 0;
  return 1;
}

int C2dObject::Contains(const ScreenPoint &point) const {
  if (point.x > right || point.x < left || point.y > bottom || point.y < top) return 0;
  return 1;
}
