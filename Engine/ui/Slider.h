// Cslider: a thumb that slides along a straight track inside the slider.
//
// The track runs from (X1, Y1) to (X2, Y2), fractions of the slider's own
// rect, and the value 0..1 places the thumb's top-left corner along it. A
// press that starts on the thumb drags it until the button comes up again,
// wherever the pointer goes meanwhile; each new pointer position while
// dragging calls the value callback, which decides the value (normally
// ValueFromPoint, then SetValue).
#pragma once
#include "Engine/ui/MenuItem.h"
#include "Platform/types.h"

class C2dGraphic;

struct SliderDescription {
  const char *name = nullptr;
  const char *textureName = nullptr;
  const char *thumbTextureName = nullptr;
  f32 x = 0, w = 0, y = 0, h = 0;      // fractions of the menu's rect
  f32 thumbWidth = 0, thumbHeight = 0;  // fractions of the slider's rect
  f32 x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // the track, fractions of the slider's rect
  f32 value = 0;
  u8 focusable = 0;
};

class Cslider : public CmenuItem {
 public:
  explicit Cslider(Cmenu *menu);
  ~Cslider() override;

  // Background, thumb, and the initial value (which must be 0..1). 0 on any failure.
  int Init(const SliderDescription &description);

  void GetValue(f32 *v) const { *v = value; }
  // Refused (0, thumb unmoved) outside 0..1 and for NaN.
  int SetValue(f32 v);
  // The value whose thumb position is nearest `point` along the track,
  // clamped to 0..1; 0 for a track too short to tell.
  int ValueFromPoint(f32 *v, const ScreenPoint &point) const;
  C2dGraphic *GetThumb() const { return thumb; }
  void SetCallback(MenuItemCallback cb) { onValue = cb; }
  int IsDragging() const { return dragging; }

  int LoadText(FILE *file) override;
  int LoadBinary(FILE *file) override;
  // Background at d - 1, thumb at d - 2.
  void SetDepth(f32 d) override;
  void ResetInput() override;
  void Move(f32 dx, f32 dy) override;
  void SetVisible(u8 b) override;
  void ProcessInput(const MenuInput *input) override;
  int GetType() const override { return kMenuSlider; }

 private:
  int Load(CmenuFile &file);

  f32 value = 0;
  f32 x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  f32 thumbWidth = 0, thumbHeight = 0;
  f32 dragX = 0, dragY = 0;
  u8 lastButton = 0;
  u8 dragging = 0;
  C2dGraphic *thumb = nullptr;
  MenuItemCallback onValue = nullptr;
};
