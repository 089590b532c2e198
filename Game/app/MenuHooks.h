// What the game core asks of the menus, which sit above it and cannot be
// included: one record of upcalls, installed once (WireGame) for the whole
// game. A null entry is a menu-less game: mode 0, no pause menu, Escape
// left alone, and an idle screen where the menus would come back.
#pragma once
#include "Platform/types.h"

struct MenuHooks {
  // The game mode of the menus' choice (0 none, 1 Circuit, 2 Instant
  // Action, 3 and 4 DeathMatch).
  i32 (*gameMode)() = nullptr;
  // State functions: the way back from a finished race, and from a game
  // that could not start (its box already shown). Both return 1.
  int (*returnToMenus)() = nullptr;
  int (*failedStartReturn)() = nullptr;
  // Escape (or the controller's ninth button) during a game step; the pause
  // menu decides itself whether a race is there to pause.
  void (*openPauseMenu)() = nullptr;
  // Whether Escape may open the pause menu: off while a start counts down,
  // on again when the race starts or a DeathMatch player waits to spawn.
  void (*enableEscape)(u8 enabled) = nullptr;
  // The screens around a DeathMatch connection: the connecting notice goes
  // once a connection stands or fails; the error screen comes up when a
  // join fails or its connection ends.
  void (*hideConnecting)() = nullptr;
  void (*showConnectError)() = nullptr;
};

// Replaces every hook at once; `MenuHooks{}` takes them all away.
void SetMenuHooks(const MenuHooks &hooks);
const MenuHooks &GetMenuHooks();
