// CmenuItem: a widget of a menu (button, slider, list box, text box).
//
// The widget's rectangle is a fraction of its menu's rectangle; on screen it
// covers x = menuX + menuW * X, w = menuW * W, y = menuY + menuH * Y,
// h = menuH * H, and its background quad covers exactly that. The menu owns
// its widgets and hands them the pointer and keys (Cmenu::ProcessInput),
// which arrive here as events: each event first updates the widget's own
// state, then calls the widget's callback for it.
//
//   event   state change before the callback          argument
//   press   pressed = 1                               the MenuInput
//   release pressed = 0                               the MenuInput
//   over    last point = the point, hover = 1         the MenuInput
//   out     last point = the point, hover = 0         the MenuInput
//   move    last point = the point                    the MenuInput
//   drag    as move; without a drag callback the move callback runs
//   key     none                                      the key code
//   focus   none                                      1 gained, 0 lost
#pragma once
#include "Engine/ui/2dObject.h"
#include "Engine/ui/MenuInput.h"
#include "Engine/ui/MenuItemCallback.h"
#include "Engine/ui/MenuObject.h"
#include "Platform/types.h"

class C2dText;
class Cmenu;
class CmenuFile;

// Type codes of GetType.
enum MenuItemType : int { kMenuButton = 0, kMenuSlider = 1, kMenuListbox = 2, kMenuTextbox = 3 };

class CmenuItem : public CmenuObject {
 public:
  explicit CmenuItem(Cmenu *menu);
  ~CmenuItem() override = default;

  virtual void Move(f32 dx, f32 dy) = 0;
  virtual void SetVisible(u8 b) = 0;
  // The widget's own use of the step's input, before the menu's events.
  virtual void ProcessInput(const MenuInput *input) = 0;
  virtual int GetType() const = 0;

  Cmenu *GetMenu() const { return menu; }

  void SetPressCallback(MenuItemCallback cb) { onPress = cb; }
  void SetReleaseCallback(MenuItemCallback cb) { onRelease = cb; }
  void SetMouseOverCallback(MenuItemCallback cb) { onOver = cb; }
  void SetMouseOutCallback(MenuItemCallback cb) { onOut = cb; }
  void SetMoveCallback(MenuItemCallback cb) { onMove = cb; }
  void SetDragCallback(MenuItemCallback cb) { onDrag = cb; }
  void SetKeyCallback(MenuItemCallback cb) { onKey = cb; }
  void SetFocusCallback(MenuItemCallback cb) { onFocus = cb; }

  // Events, fired by the menu. Each returns its callback's result, 0 without one.
  int FirePress(const MenuInput *input);
  int FireRelease(const MenuInput *input);
  int FireMouseOver(const MenuInput *input);
  int FireMouseOut(const MenuInput *input);
  // The menu is going away: a widget the pointer was over hears its out event
  // at the last point, so its face is plain when the menu comes back.
  void LeaveOnHide();
  int FireMove(const MenuInput *input);
  int FireDrag(const MenuInput *input);
  int FireKey(i32 key);
  int FireFocus(i32 gained);

  // Whether the owning menu is active: widgets are only shown while it is.
  u8 MenuIsActive() const;
  int IsPressed() const { return pressed; }
  int IsHovered() const { return hover; }
  ScreenPoint GetLastPoint() const { return {lastX, lastY}; }

 protected:
  // What every widget's Init does first: stores the rect and the name, takes
  // the focus flag, and makes the background over the rect on screen with
  // the texture from texture list 0. 0 on any failure.
  int InitBase(const char *itemName, const char *textureName, f32 x, f32 w, f32 y, f32 h, u8 focusable);
  // The rect on screen, from the menu's rect.
  void GetScreenRect(f32 *x, f32 *w, f32 *y, f32 *h) const;
  // A text drawn at once over the item's rect on screen, empty, in the given
  // colour; null when the 2D layer cannot make it.
  C2dText *CreateItemText(f32 widthToHeight, u8 r, u8 g, u8 b, u8 a) const;
  // Clears the last point and the pressed and hover flags.
  void ResetItemInput();

  MenuItemCallback onPress = nullptr, onRelease = nullptr, onOver = nullptr, onOut = nullptr;
  MenuItemCallback onMove = nullptr, onDrag = nullptr, onKey = nullptr, onFocus = nullptr;
  f32 lastX = 0, lastY = 0;
  u8 pressed = 0;
  u8 hover = 0;
  Cmenu *menu;
};
