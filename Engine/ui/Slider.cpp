/*
 * Places the slider's thumb from its value and turns a pointer position into a value by projecting
 * it onto the track. It follows the press, drag and release cycle from the button edges it sees
 * each step. Loading reads the fixed fields in order, builds the slider through Init and expects
 * the closing /SLIDER tag.
 */
#include "Engine/ui/Slider.h"

#include <cmath>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/MenuFile.h"

Cslider::Cslider(Cmenu *menu) : CmenuItem(menu) {}

Cslider::~Cslider() {
  if (thumb && layers) layers->Remove(thumb, 0);
}

int Cslider::Init(const SliderDescription &d) {
  if (!InitBase(d.name, d.textureName, d.x, d.w, d.y, d.h, d.focusable)) return 0;
  x1 = d.x1;
  x2 = d.x2;
  y1 = d.y1;
  y2 = d.y2;
  thumbWidth = d.thumbWidth;
  thumbHeight = d.thumbHeight;
  f32 x, w, y, h;
  GetScreenRect(&x, &w, &y, &h);
  // The thumb is created at the origin; SetValue below moves it onto the track.
  thumb = layers->Create2dGraphic(0, w * thumbWidth, h * thumbHeight, 0, 0);
  if (!thumb || !thumb->SetTexture(d.thumbTextureName, 0, 0)) return 0;
  if (!SetValue(d.value)) return 0;
  SetVisible(MenuIsActive());
  return 1;
}

int Cslider::SetValue(f32 v) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(v >= 0.0f && v <= 1.0f)) return 0;
  value = v;
  if (thumb && background) {
    f32 x, y, w, h;
    background->GetPosition(x, y);
    background->GetSize(w, h);
    // Example: background at x 0.1, width 0.4, X1 0.1, X2 0.9 and v 0.5 put the thumb's left edge
    // at 0.1 + 0.04 + 0.16 = 0.3.
    thumb->SetPosition(x + w * x1 + (w * x2 - w * x1) * v, y + h * y1 + (h * y2 - h * y1) * v);
  }
  return 1;
}

int Cslider::ValueFromPoint(f32 *v, const ScreenPoint &p) const {
  if (!v || !background) return 0;
  f32 x, y, w, h;
  background->GetPosition(x, y);
  background->GetSize(w, h);
  const f32 dx = w * (x2 - x1), dy = h * (y2 - y1);
  const f32 lengthSquared = dx * dx + dy * dy;
  if (lengthSquared < 5e-7f) {
    *v = 0;
    return 1;
  }
  // t is the dot product of the point's offset from the track start with the track; dividing by
  // the squared length gives the fraction. Example: track dx 0.32, point 0.08 right of the start:
  // t = 0.0256, value 0.0256 / 0.1024 = 0.25.
  const f32 t = (p.x - (x + w * x1)) * dx + (p.y - (y + h * y1)) * dy;
  if (t < 0)
    *v = 0;
  else if (t > lengthSquared)
    *v = 1;
  else
    *v = t / lengthSquared;
  return 1;
}

void Cslider::ProcessInput(const MenuInput *input) {
  const ScreenPoint point{input->x, input->y};
  const bool overThumb = thumb && thumb->Contains(point);
  // Dragging begins only on the step the button goes down, so sliding onto the thumb with the
  // button held does not grab it; the previous button is kept in lastButton, not taken from
  // input->changed.
  if (input->button && !lastButton && overThumb) dragging = 1;
  if (!input->button && lastButton) dragging = 0;
  lastButton = input->button ? 1 : 0;
  if (dragging) {
    if (input->x != dragX || input->y != dragY) {
      dragX = input->x;
      dragY = input->y;
      RunMenuCallback(onValue, this, MenuInputArg(input));
    }
  } else {
    // While not dragging, the stored point follows the pointer, so a drag's first callback comes
    // only once the pointer differs from the step before.
    dragX = input->x;
    dragY = input->y;
  }
}

void Cslider::SetDepth(f32 d) {
  if (background) background->SetDepth(d - 1.0f, 0);
  if (thumb) thumb->SetDepth(d - 2.0f, 0);
}

void Cslider::ResetInput() {
  ResetItemInput();
  dragX = dragY = 0;
  lastButton = 0;
  dragging = 0;
}

void Cslider::Move(f32 dx, f32 dy) {
  if (background) background->Move(dx, dy);
  if (thumb) thumb->Move(dx, dy);
}

void Cslider::SetVisible(u8 b) {
  if (background) background->SetVisible(b);
  if (thumb) thumb->SetVisible(b);
}

int Cslider::LoadText(FILE *file) {
  CmenuFile in(file, 1);
  return Load(in);
}

int Cslider::LoadBinary(FILE *file) {
  CmenuFile in(file, 0);
  return Load(in);
}

int Cslider::Load(CmenuFile &file) {
  static constexpr const char *kClass = "Cslider";
  MenuWord itemName, textureName, thumbName;
  SliderDescription d;
  if (!file.ReadWord("name=", itemName) || !file.ReadWord("texName=", textureName) ||
      !file.ReadWord("thumbTexName=", thumbName) || !file.ReadRect(&d.x, &d.w, &d.y, &d.h) ||
      !file.ReadFloat("X=", &d.thumbWidth) || !file.ReadFloat("Y=", &d.thumbHeight) ||
      !file.ReadFloat("X1=", &d.x1) || !file.ReadFloat("X2=", &d.x2) || !file.ReadFloat("Y1=", &d.y1) ||
      !file.ReadFloat("Y2=", &d.y2) || !file.ReadFloat("offset=", &d.value) ||
      !file.ReadFlag("focusable=", &d.focusable))
    return file.Fail(kClass, "Format error");
  d.name = itemName;
  d.textureName = textureName;
  d.thumbTextureName = thumbName;
  // Init also refuses an offset outside 0..1, and that is reported as a format error too.
  if (!Init(d)) return file.Fail(kClass, "Format error");
  u32 tag;
  if (file.ReadTag(&tag) != kTagRead || tag != MenuTag::kSliderEnd) return file.Fail(kClass, "Expected /SLIDER #");
  return 1;
}
