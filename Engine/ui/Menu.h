// Cmenu: one menu of a menu chain: a rectangle with a background quad and an
// ordered list of widgets.
//
// A menu is created by its chain's loader and lives until the chain is
// reloaded or destroyed; it is in the chain's active list (flag 2 set,
// shown) or its inactive list (hidden). Only the chain's top menu gets
// input. ProcessInput turns the step's pointer and keys into events:
//   1. with a focused widget, every key goes to its key event;
//   2. every widget, in list order, first sees the input itself, then
//      (judged by its pressed and hover flags as they stood before this step)
//      gets press when the button went down over it, over/out when the
//      pointer entered/left it, move or drag (drag while it is pressed)
//      whenever the pointer moved, wherever the pointer is, and release
//      when the button came up while it was pressed, wherever the pointer is;
//   3. when the pointer is over no widget, the menu's own press (inside the
//      menu), release, move and drag events fire.
// "Moved" compares with the menu's own last point, which only the menu's
// own events store.
#pragma once
#include <memory>
#include <vector>

#include "Engine/ui/2dObject.h"
#include "Engine/ui/MenuInput.h"
#include "Engine/ui/MenuItemCallback.h"
#include "Engine/ui/MenuObject.h"
#include "Platform/types.h"

class CmenuChain;
class CmenuFile;
class CmenuItem;
struct ButtonDescription;
struct SliderDescription;

class Cmenu : public CmenuObject {
 public:
  Cmenu(CmenuChain *chain, C2dLayers *layers);
  // Widgets go first, in list order; then the background.
  ~Cmenu() override;

  int LoadText(FILE *file) override;
  int LoadBinary(FILE *file) override;
  // The background and every widget at depth d (widgets put their own parts
  // just in front of it). Does not re-sort the layer: the chain does.
  void SetDepth(f32 d) override;
  void ResetInput() override;

  // Stores the rect (screen fractions) and the name and makes the background
  // with `textureName` from texture list 0. 0 when any of it fails.
  int Init(const char *menuName, const char *textureName, f32 x, f32 w, f32 y, f32 h);

  // Make a widget, append it and restack the chain; 0 (and nothing added)
  // when its Init fails.
  int AddButton(const ButtonDescription &description);
  int AddSlider(const SliderDescription &description);

  CmenuItem *GetItem(const char *itemName) const;
  CmenuItem *GetFocusedItem() const { return focused; }
  u32 GetItemCount() const { return static_cast<u32>(items.size()); }
  CmenuItem *GetItemAt(u32 index) const { return index < items.size() ? items[index].get() : nullptr; }
  CmenuChain *GetChain() const { return chain; }

  // Focus moves only to focusable widgets; the one losing it gets focus(0),
  // the one gaining it focus(1). SetFocus: 0 for an unknown name, 1 and no
  // change when the widget already has the focus or cannot take it.
  int SetFocus(const char *itemName);
  // Only while some widget has the focus. The next / previous focusable widget
  // in list order; past the end, `wrap` goes on from the other end, else 0.
  int FocusNext(u8 wrap);
  int FocusPrevious(u8 wrap);

  // Shows (moving it to the front of the chain's active list) or hides the
  // menu, with its shown-changed event when that changes anything; the
  // widgets and the background follow `on` in any case.
  void SetActive(u8 on);
  void GetPosition(f32 *x, f32 *y) const;
  void SetPosition(const ScreenPoint &point);
  void Move(f32 dx, f32 dy);

  // Whether a widget of that name and rect (fractions of this menu) would
  // fit: "Name conflict" or "Space conflict" (touching counts) are shown,
  // captioned "Error", and give 0.
  int CheckItemPlacement(const char *itemName, f32 x, f32 w, f32 y, f32 h) const;

  void SetPressCallback(MenuItemCallback cb) { onPress = cb; }
  void SetReleaseCallback(MenuItemCallback cb) { onRelease = cb; }
  void SetMoveCallback(MenuItemCallback cb) { onMove = cb; }
  void SetDragCallback(MenuItemCallback cb) { onDrag = cb; }
  // Top-changed: 1 when the menu comes to the front, 0 when it loses it.
  void SetTopCallback(MenuItemCallback cb) { onTop = cb; }
  // Shown-changed: 1 when the menu is shown, 0 when hidden.
  void SetShowCallback(MenuItemCallback cb) { onShow = cb; }

  void ProcessInput(const MenuInput *input, u32 keyCount, const i32 *keys);

  // For the chain.
  int FireTopChanged(i32 top) { return RunMenuCallback(onTop, this, MenuValueArg(top)); }
  void SetActiveFlag(u8 on);

  int IsPressed() const { return pressed; }
  ScreenPoint GetLastPoint() const { return {lastX, lastY}; }

 private:
  int Load(CmenuFile &file);
  // Hands the focus from the focused widget to `item`.
  void MoveFocus(CmenuItem *item);

  f32 lastX = 0, lastY = 0;
  u8 pressed = 0;
  std::vector<std::unique_ptr<CmenuItem>> items;
  CmenuItem *focused = nullptr;
  CmenuChain *chain;
  MenuItemCallback onPress = nullptr, onRelease = nullptr, onMove = nullptr, onDrag = nullptr;
  MenuItemCallback onTop = nullptr, onShow = nullptr;
};
