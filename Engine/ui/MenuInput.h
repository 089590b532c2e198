// MenuInput: what the front end hands a menu chain once per game step.
//
// The pointer in screen fractions (x 0 at the left to 1 at the right, y 0 at
// the top to 1 at the bottom) and the menu button, which may be the mouse,
// the controller or the space bar. The second and later clicks of a double
// or triple click leave the button up (Cinput::IsClickDown): to the menus
// such a click is no click at all: it presses no button, picks no list row
// and grabs no slider, while the pointer still moves and lights what it
// passes over. The chain works out `changed` itself by comparing with the
// button it saw the step before, so callers leave it 0.
#pragma once
#include "Platform/types.h"

struct MenuInput {
  f32 x = 0;
  f32 y = 0;
  u8 button = 0;   // 1 while the button is down
  u8 changed = 0;  // 1 when the button differs from the previous step
};
