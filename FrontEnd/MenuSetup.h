// Building the front end at start-up and binding every widget of the two menu
// files to its handler.
//
// InitMenus loads chain 1 from "menu.txt" and chain 2 from "menu2.txt",
// creates the shared menu data in "MainMenu"'s user data, binds the widgets
// by (menu, widget) name, reads "Multiplayer.txt" (the address and port to
// join) and shows the main menu with its music. The binders look each widget
// up by name; one a menu file lacks stays unbound.
#pragma once
#include <cstddef>

#include "Engine/ui/MenuItemCallback.h"
#include "Game/app/MenuHooks.h"
#include "Platform/types.h"

// Size of the server-name copy GetSavedServerName returns: a whole name of
// the server-name dialog.
constexpr u32 kSavedServerNameSize = 30;
// The name a hosted server starts with.
constexpr const char *kDefaultServerName = "Brindlemoor Server";

// What the game asks of the menus: the game mode, the returns from a race
// and from a failed start, the pause menu, the Escape switch and the
// DeathMatch connection screens. Given to WireGame.
MenuHooks FrontEndHooks();

// 1 when the front end is ready; 0 (after what was built so far) when a menu
// file gives no "MainMenu" or "Multiplayer.txt" cannot be opened.
int InitMenus();

// The state function EndRound installs when a local race is over: the
// try-again screen after an Instant Action race started from the menus,
// otherwise the main menu. Returns 1.
int ReturnToMenus();
// The state function a game start that failed installs: the main menu, with
// the menus' data as after quitting a race. Returns 1.
int ReturnAfterFailedStart();

void BindAllMenuButtons();
void BindMainMenuButtons();
void BindCharacterButtons();
void BindCourseSelectButtons();
void BindPauseButtons();
void BindTryAgainButtons();
void BindOptionsButtons();
void BindGraphicConfigButtons();
// The round pause, the final round screen and the course selection's garage.
void BindRoundPauseButtons();

// The last confirmed server name; null before InitMenus.
char *GetSavedServerName();

// One widget's callbacks, looked up by (menu, item) in a chain. Click, over
// and out are set as given (null clears them); press only when given.
struct MenuBinding {
  const char *menu;
  const char *item;
  MenuItemCallback click;
  MenuItemCallback over;
  MenuItemCallback out;
  MenuItemCallback press = nullptr;
};
// A widget the menu files lack stays unbound.
void BindMenuItem(int chain, const MenuBinding &binding);
template <size_t N>
void BindMenuItems(int chain, const MenuBinding (&bindings)[N]) {
  for (const MenuBinding &b : bindings) BindMenuItem(chain, b);
}

// The common hover faces: lit on entering, plain on leaving.
int OnButtonMouseOver(CmenuObject *object, MenuEventArg arg);
int OnButtonMouseOut(CmenuObject *object, MenuEventArg arg);
