/*
 * Turns the menu's calls into widget events: each Fire method first records the pointer, press or
 * hover state the event implies, then runs the matching callback and returns its result. It also
 * holds the steps every widget shares: placing its rect inside the menu's rect, creating its
 * background and text on layer 0, and clearing its input state.
 */
#include "Engine/ui/MenuItem.h"

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Menu.h"

// Without a menu the item gets no layers, so InitBase later refuses it.
CmenuItem::CmenuItem(Cmenu *menu) : CmenuObject(menu ? menu->GetLayers() : nullptr), menu(menu) {}

int CmenuItem::FirePress(const MenuInput *input) {
  pressed = 1;
  return RunMenuCallback(onPress, this, MenuInputArg(input));
}

int CmenuItem::FireRelease(const MenuInput *input) {
  pressed = 0;
  return RunMenuCallback(onRelease, this, MenuInputArg(input));
}

int CmenuItem::FireMouseOver(const MenuInput *input) {
  lastX = input->x;
  lastY = input->y;
  hover = 1;
  return RunMenuCallback(onOver, this, MenuInputArg(input));
}

int CmenuItem::FireMouseOut(const MenuInput *input) {
  lastX = input->x;
  lastY = input->y;
  hover = 0;
  return RunMenuCallback(onOut, this, MenuInputArg(input));
}

void CmenuItem::LeaveOnHide() {
  if (!hover) return;
  // A made-up input at the stored point with the button up; FireMouseOut then clears hover, so a
  // second call does nothing.
  MenuInput at;
  at.x = lastX;
  at.y = lastY;
  FireMouseOut(&at);
}

int CmenuItem::FireMove(const MenuInput *input) {
  lastX = input->x;
  lastY = input->y;
  return RunMenuCallback(onMove, this, MenuInputArg(input));
}

int CmenuItem::FireDrag(const MenuInput *input) {
  // The move fallback stores the point as well, so both branches leave the same last point.
  if (!onDrag) return FireMove(input);
  lastX = input->x;
  lastY = input->y;
  return onDrag(this, MenuInputArg(input));
}

int CmenuItem::FireKey(i32 key) { return RunMenuCallback(onKey, this, MenuValueArg(key)); }

int CmenuItem::FireFocus(i32 gained) { return RunMenuCallback(onFocus, this, MenuValueArg(gained)); }

int CmenuItem::InitBase(const char *itemName, const char *textureName, f32 x, f32 w, f32 y, f32 h,
                        u8 focusable) {
  // An existing background means Init already ran, so a second Init is refused.
  if (!menu || !layers || background) return 0;
  X = x;
  W = w;
  Y = y;
  H = h;
  if (!SetName(itemName)) return 0;
  if (focusable) flags |= kFlagFocus;
  f32 sx, sw, sy, sh;
  GetScreenRect(&sx, &sw, &sy, &sh);
  background = layers->Create2dGraphic(0, sw, sh, sx, sy);
  if (!background) return 0;
  return background->SetTexture(textureName, 0, 0);
}

// Example: a menu at x 0.2, w 0.5 and an item at X 0.1, W 0.5 give x 0.25, w 0.25; without a menu
// all four come out 0.
void CmenuItem::GetScreenRect(f32 *x, f32 *w, f32 *y, f32 *h) const {
  f32 mx = 0, mw = 0, my = 0, mh = 0;
  if (menu) menu->GetRect(&mx, &mw, &my, &mh);
  *x = mx + mw * X;
  *w = mw * W;
  *y = my + mh * Y;
  *h = mh * H;
}

C2dText *CmenuItem::CreateItemText(f32 widthToHeight, u8 r, u8 g, u8 b, u8 a) const {
  f32 x, w, y, h;
  GetScreenRect(&x, &w, &y, &h);
  ScreenRect rect;
  rect.left = x;
  rect.right = x + w;
  rect.top = y;
  rect.bottom = y + h;
  C2dText *text = layers->Create2dText(0, rect, widthToHeight, "", C2dText::kDrawNow);
  if (!text) return nullptr;
  text->SetColor(r, g, b);
  text->SetAlpha(a);
  return text;
}

u8 CmenuItem::MenuIsActive() const { return menu && menu->IsActive() ? 1 : 0; }

void CmenuItem::ResetItemInput() {
  lastX = lastY = 0;
  pressed = 0;
  hover = 0;
}
