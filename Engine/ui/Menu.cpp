/*
 * Implements one menu: its rect and background quad, the widgets it owns in list order, focus
 * among focusable widgets, showing and hiding through its chain, and turning each step's pointer
 * and keys into widget and menu events. Widgets come from AddButton/AddSlider, which restack the
 * chain when there is one, or from Load, which reads the menu header and then tagged widget
 * records up to the menu's end tag. The focused pointer is only ever set to a widget taken from
 * items, or cleared. Move shifts X/Y and the background together.
 */
#include "Engine/ui/Menu.h"

#include <cstring>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuFile.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "Platform/messagebox.h"

Cmenu::Cmenu(CmenuChain *chain, C2dLayers *layers) : CmenuObject(layers), chain(chain) {}

Cmenu::~Cmenu() {
  focused = nullptr;
  for (auto &item : items) item.reset();
  items.clear();
}

int Cmenu::Init(const char *menuName, const char *textureName, f32 x, f32 w, f32 y, f32 h) {
  if (!layers || background) return 0;
  X = x;
  W = w;
  Y = y;
  H = h;
  if (!SetName(menuName)) return 0;
  background = layers->Create2dGraphic(0, w, h, x, y);
  if (!background) return 0;
  return background->SetTexture(textureName, 0, 0);
}

int Cmenu::AddButton(const ButtonDescription &description) {
  auto button = std::make_unique<Cbutton>(this);
  if (!button->Init(description)) return 0;
  items.push_back(std::move(button));
  if (chain) chain->Restack();
  return 1;
}

int Cmenu::AddSlider(const SliderDescription &description) {
  auto slider = std::make_unique<Cslider>(this);
  if (!slider->Init(description)) return 0;
  items.push_back(std::move(slider));
  if (chain) chain->Restack();
  return 1;
}

CmenuItem *Cmenu::GetItem(const char *itemName) const {
  for (const auto &item : items)
    if (item->IsNamed(itemName)) return item.get();
  return nullptr;
}

void Cmenu::MoveFocus(CmenuItem *item) {
  // With nothing focused yet, the menu's focus flag is set and no focus(0) is sent; otherwise the
  // old holder gets focus(0) before the new one gets focus(1).
  if (!focused)
    flags |= kFlagFocus;
  else
    focused->FireFocus(0);
  focused = item;
  item->FireFocus(1);
}

int Cmenu::SetFocus(const char *itemName) {
  CmenuItem *item = GetItem(itemName);
  if (!item) return 0;
  if (item == focused || !item->IsFocusable()) return 1;
  MoveFocus(item);
  return 1;
}

int Cmenu::FocusNext(u8 wrap) {
  if (!focused) return 0;
  const size_t n = items.size();
  size_t at = 0;
  while (items[at].get() != focused) ++at;
  // Step n lands back on the focused widget, so with wrap every widget is tried once. Example: n =
  // 4, focus at 2, no wrap: step 1 tries index 3, and step 2 gives i = 4 and returns 0; with wrap
  // it goes on to 0, 1 and finally 2 itself.
  for (size_t step = 1; step <= n; ++step) {
    const size_t i = at + step;
    if (i >= n && !wrap) return 0;
    CmenuItem *item = items[i % n].get();
    if (!item->IsFocusable()) continue;
    if (item != focused) MoveFocus(item);
    return 1;
  }
  return 1;
}

int Cmenu::FocusPrevious(u8 wrap) {
  if (!focused) return 0;
  const size_t n = items.size();
  size_t at = 0;
  while (items[at].get() != focused) ++at;
  for (size_t step = 1; step <= n; ++step) {
    // A step beyond `at` would pass index 0. Example: focus at 1, no wrap: step 1 tries index 0,
    // and step 2 returns 0.
    if (step > at && !wrap) return 0;
    // Adding n keeps the unsigned index from going below zero: at = 0, step = 1, n = 4 gives index
    // 3.
    CmenuItem *item = items[(at + n - step) % n].get();
    if (!item->IsFocusable()) continue;
    if (item != focused) MoveFocus(item);
    return 1;
  }
  return 1;
}

void Cmenu::SetActiveFlag(u8 on) {
  if (on)
    flags |= kFlagActive;
  else
    flags &= ~kFlagActive;
}

void Cmenu::SetActive(u8 on) {
  if (on && !IsActive()) {
    // The chain sets the active flag and puts the menu at the front of its active list before the
    // shown event runs.
    if (chain) chain->ActivateMenu(this);
    RunMenuCallback(onShow, this, MenuValueArg(1));
  } else if (!on && IsActive()) {
    // Each widget's LeaveOnHide runs while the menu is still in the active list, before the chain
    // moves it.
    for (auto &item : items) item->LeaveOnHide();
    if (chain) chain->DeactivateMenu(this);
    RunMenuCallback(onShow, this, MenuValueArg(0));
  }
  for (auto &item : items) item->SetVisible(on);
  if (background) background->SetVisible(on);
}

void Cmenu::GetPosition(f32 *x, f32 *y) const {
  if (background) {
    background->GetPosition(*x, *y);
  } else {
    *x = X;
    *y = Y;
  }
}

void Cmenu::SetPosition(const ScreenPoint &point) {
  f32 x, y;
  GetPosition(&x, &y);
  // Turns the target point into a shift: a menu at (0.2, 0.3) sent to (0.5, 0.5) moves by (0.3,
  // 0.2).
  Move(point.x - x, point.y - y);
}

void Cmenu::Move(f32 dx, f32 dy) {
  for (auto &item : items) item->Move(dx, dy);
  if (background) background->Move(dx, dy);
  X += dx;
  Y += dy;
}

int Cmenu::CheckItemPlacement(const char *itemName, f32 x, f32 w, f32 y, f32 h) const {
  if (GetItem(itemName)) {
    ShowMessageBox("Name conflict", "Error");
    return 0;
  }
  // The widgets' backgrounds are on the screen; so is the rect asked about.
  ScreenRect rect;
  // Maps fractions of the menu onto the screen: X = 0.1, W = 0.5, x = 0.2, w = 0.4 gives left 0.2
  // and right 0.4.
  rect.left = X + W * x;
  rect.right = rect.left + W * w;
  rect.top = Y + H * y;
  rect.bottom = rect.top + H * h;
  for (const auto &item : items) {
    const C2dGraphic *g = item->GetGraphic();
    if (g && g->Overlaps(rect)) {
      ShowMessageBox("Space conflict", "Error");
      return 0;
    }
  }
  return 1;
}

void Cmenu::SetDepth(f32 d) {
  for (auto &item : items) item->SetDepth(d);
  if (background) background->SetDepth(d, 0);
}

void Cmenu::ResetInput() {
  lastX = lastY = 0;
  pressed = 0;
  for (auto &item : items) item->ResetInput();
}

void Cmenu::ProcessInput(const MenuInput *input, u32 keyCount, const i32 *keys) {
  if (focused && keys)
    for (u32 i = 0; i < keyCount; ++i) focused->FireKey(keys[i]);

  const ScreenPoint point{input->x, input->y};
  const bool inMenu = ContainsPoint(point);
  // Press and release are edges: a held button with changed = 0 fires neither.
  const bool pressedNow = input->button && input->changed;
  const bool releasedNow = !input->button && input->changed;
  const bool moved = input->x != lastX || input->y != lastY;

  // Every widget the pointer left is left before any is entered: a pointer
  // that jumps from one button to another within a step would otherwise have
  // the first one's way out (which takes every help text down) undo what the
  // second one's way in put up, whichever stands first in the menu.
  // A callback may not add or remove widgets of this menu while it runs, but
  // indexing keeps the walks safe should one try.
  for (size_t i = 0; i < items.size(); ++i) {
    CmenuItem *item = items[i].get();
    if (item->IsHovered() && !item->ContainsPoint(point)) item->FireMouseOut(input);
  }

  bool hit = false;
  for (size_t i = 0; i < items.size(); ++i) {
    CmenuItem *item = items[i].get();
    item->ProcessInput(input);
    // Read after the widget's own ProcessInput but before any event of this step fires on it, so a
    // press below does not turn this step's move into a drag.
    const bool wasPressed = item->IsPressed();
    const bool wasHovered = item->IsHovered();
    if (item->ContainsPoint(point)) {
      hit = true;
      if (pressedNow) item->FirePress(input);
      if (!wasHovered) item->FireMouseOver(input);
    }
    if (moved) {
      if (wasPressed)
        item->FireDrag(input);
      else
        item->FireMove(input);
    }
    if (releasedNow && wasPressed) item->FireRelease(input);
  }
  // Any widget under the pointer suppresses the menu's own events and leaves its last point
  // untouched.
  if (hit) return;

  // Taken before the press below sets `pressed`, so a press that also moves fires move, not drag.
  const bool wasPressed = pressed;
  const MenuEventArg arg = MenuInputArg(input);
  if (pressedNow && inMenu) {
    lastX = input->x;
    lastY = input->y;
    pressed = 1;
    RunMenuCallback(onPress, this, arg);
  }
  if (releasedNow && wasPressed) {
    lastX = input->x;
    lastY = input->y;
    pressed = 0;
    RunMenuCallback(onRelease, this, arg);
  }
  if (moved) {
    lastX = input->x;
    lastY = input->y;
    // With no drag callback, a drag is reported through onMove instead.
    if (wasPressed && onDrag)
      onDrag(this, arg);
    else
      RunMenuCallback(onMove, this, arg);
  }
}

// ---- Loading ---------------------------------------------------------------

int Cmenu::LoadText(FILE *file) {
  CmenuFile in(file, 1);
  return Load(in);
}

int Cmenu::LoadBinary(FILE *file) {
  CmenuFile in(file, 0);
  return Load(in);
}

int Cmenu::Load(CmenuFile &file) {
  static constexpr const char *kClass = "Cmenu";
  MenuWord menuName, textureName;
  f32 x, w, y, h;
  // Header order is name, texture name, rect; an Init failure is reported as a format error too.
  if (!file.ReadWord("name=", menuName) || !file.ReadWord("texName=", textureName) ||
      !file.ReadRect(&x, &w, &y, &h) || !Init(menuName, textureName, x, w, y, h))
    return file.Fail(kClass, "Format error");

  bool focusRead = false;
  for (;;) {
    u32 tag;
    const int r = file.ReadTag(&tag);
    if (r == kTagEnd) return file.Fail(kClass, "Error reading file");
    if (r == kTagMalformed) return file.Fail(kClass, "Unknown #");
    std::unique_ptr<CmenuItem> item;
    switch (tag) {
      case MenuTag::kButton:
        item = std::make_unique<Cbutton>(this);
        break;
      case MenuTag::kSlider:
        item = std::make_unique<Cslider>(this);
        break;
      case MenuTag::kListbox:
        item = std::make_unique<Clistbox>(this);
        break;
      case MenuTag::kTextbox:
        item = std::make_unique<Ctextbox>(this);
        break;
      case MenuTag::kFocus: {
        // Only one FOCUS per menu, and it must name a widget already read, since SetFocus searches
        // only the widgets loaded so far.
        if (focusRead) return file.Fail(kClass, "Limit of one FOCUS # exceeded");
        focusRead = true;
        MenuWord focusName;
        if (!file.ReadWord("focus=", focusName)) return file.Fail(kClass, "Format error");
        if (!SetFocus(focusName)) return file.Fail(kClass, "Unknown item set as focus");
        continue;
      }
      case MenuTag::kMenuEnd:
        return 1;
      default:
        return file.Fail(kClass, "Unknown #");
    }
    // A widget whose record fails is freed with `item` and never added.
    if (!file.LoadRecord(*item)) return file.Fail(kClass, "Unable to load menuItem");
    // No restack here; the chain restacks once its whole file is read.
    items.push_back(std::move(item));
  }
}
