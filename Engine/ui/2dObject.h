// C2dObject: the base of everything drawn flat over the 3D view.
//
// Menu backgrounds, buttons, the cursor, HUD pictures and text are all 2D
// elements. Their positions and sizes are fractions of the screen (x 0 at the
// left edge to 1 at the right, y 0 at the top to 1 at the bottom), so a layout
// holds in every display mode. The graphics system creates, owns, sorts and
// draws them (see C2dLayers); the smaller an element's depth, the later it is
// drawn, so it ends up nearer the viewer.
#pragma once
#include "Platform/types.h"

// A rectangle in screen fractions. Callers name its sides; no code relies on
// the order of the fields.
struct ScreenRect {
  f32 top = 0, bottom = 0, right = 0, left = 0;
};

// A point in screen fractions.
struct ScreenPoint {
  f32 x = 0, y = 0;
};

class C2dObject {
 public:
  C2dObject() = default;
  virtual ~C2dObject() = default;
  C2dObject(const C2dObject &) = delete;
  C2dObject &operator=(const C2dObject &) = delete;

  // Called by the graphics system just before it deletes the element.
  virtual int ReleaseDeviceObjects() = 0;

  virtual int IsVisible() const { return visible; }
  virtual int SetVisible(u8 b);

  // Size and position move the right/bottom and the top-left corner.
  virtual void SetSize(f32 w, f32 h);
  virtual void GetSize(f32 &w, f32 &h) const;
  virtual void SetPosition(f32 x, f32 y);
  virtual void Move(f32 dx, f32 dy);
  virtual void GetPosition(f32 &x, f32 &y) const;

  virtual f32 GetDepth() const { return depth; }
  virtual void SetDepth(f32 d) { depth = d; }

  // Hit tests against the element's rectangle; touching edges count as inside.
  virtual int Overlaps(const ScreenRect &rect) const;
  virtual int Contains(const ScreenPoint &point) const;

  // Draws the element; returns the triangles drawn (-1 when the device failed).
  virtual int Render() = 0;
  // Brings device data up to date with the element's state.
  virtual int Update() = 0;
  // Device lost: drop resources that do not survive it.
  virtual int Invalidate() { return 1; }
  // Device rebuilt: create them again.
  virtual int Restore() { return 1; }

  ScreenRect GetRect() const { return {top, bottom, right, left}; }

 protected:
  f32 depth = 0;
  f32 top = 0, bottom = 0, right = 0, left = 0;
  u8 visible = 1;
};
