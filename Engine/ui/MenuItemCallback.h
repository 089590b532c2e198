// MenuItemCallback: how menus and widgets tell the front end what happened.
//
// Every event of a menu or a widget has one callback slot. A callback gets the
// object the event happened to and one argument, whose meaning depends on the
// event:
//   - mouse events (press, release, over, out, move, drag) and a slider's value
//     change: `input`, the step's MenuInput;
//   - a key event: `value`, the key code;
//   - focus, top-changed and shown-changed: `value`, 1 gained / 0 lost;
//   - a list box click: `value`, the index of the item clicked.
// The unused half is null or 0. Callbacks return 1 by convention; an empty
// slot does nothing and counts as 0.
#pragma once
#include "Engine/ui/MenuInput.h"
#include "Platform/types.h"

class CmenuObject;

struct MenuEventArg {
  const MenuInput *input = nullptr;
  i32 value = 0;
};

using MenuItemCallback = int (*)(CmenuObject *object, MenuEventArg arg);

inline int RunMenuCallback(MenuItemCallback callback, CmenuObject *object, MenuEventArg arg) {
  return callback ? callback(object, arg) : 0;
}

inline MenuEventArg MenuInputArg(const MenuInput *input) { return MenuEventArg{input, 0}; }
inline MenuEventArg MenuValueArg(i32 value) { return MenuEventArg{nullptr, value}; }
