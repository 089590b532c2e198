// The front end's state function and the state every screen shares.
//
// Whenever no race runs, MenuFrame is the game's state function: once per
// game step it turns the mouse, the keyboard and the first controller button
// into one MenuInput, feeds both menu chains (chain 1 "menu.txt", chain 2
// "menu2.txt") and handles Escape. Everything the front end must remember
// between screens lives in one MainMenuData record, kept as the user data of
// menu "MainMenu" of chain 1 so it lives exactly as long as the menus do.
//
// Widget lookups take (menu name, item name) and return null when either is
// missing or the item is not of the asked type, so a menu file that lacks a
// name leaves a widget unbound instead of crashing the game.
#pragma once
#include "Engine/ui/MenuInput.h"
#include "Game/app/Game.h"
#include "Platform/types.h"

class C2dGraphic;
class Cgraphics;
class Cinput;
class C2dText;
class C3dObject;
class Ccamera;
class Clistbox;
class CmenuItem;
class Cslider;
class Ctextbox;

// Screen ids (MainMenuData::screenId): which decorations run.
enum MenuScreenId : i32 {
  kScreenMainMenu = 0,
  kScreenOptions = 1,
  kScreenCharacterSelect = 2,
  kScreenNewCharacter = 5,
  kScreenCourseSelect = 6,
  kScreenDeathMatchHostJoin = 7,
  kScreenRoundInfo = 8,
  kScreenOkBox = 10,
  kScreenCustomCharacters = 11,
  kScreenTryAgain = 12,
  kScreenInternetServers = 13,
  kScreenCredits = 14,
};

// Sizes of the text buffers InitMenuData allocates.
constexpr u32 kIpTextSize = 30;
constexpr u32 kEditTextSize = 20;
// The address's working copy and the server name: their dialogs take 29
// characters.
constexpr u32 kLongEditTextSize = 30;
constexpr u32 kStatusTextSize = 64;

struct MainMenuData {
  i32 inGame;      // 1 while a race (local or DeathMatch) runs
  u32 character;   // index in the characters list; 8 and above are custom
  i32 gameMode;    // 0 none, 1 Circuit, 2 Instant Action, 3 (and 4) DeathMatch
  i32 aiCount;     // computer drivers for the next local race, 1..7
  u8 textEntry;    // 1 while a text box takes typed text
  u8 overlayShown;  // 1 while the pause menu or the garage is up over a race
  u8 notRacing;    // while 1, Escape does not open the pause menu
  u8 offerTryAgain;  // a local race was started from the menus
  u8 escapeEnabled;  // 0 while Escape must be ignored
  i32 bestCash;
  i32 garageRequested;
  i32 screenId;
  i32 courseIndex;  // in the levels list
  i32 serverRow;
  char *ipText;          // kIpTextSize bytes, from "Multiplayer.txt"
  char *ipEdit;          // kLongEditTextSize bytes
  char *serverName;      // kLongEditTextSize bytes
  char *portEdit;        // kEditTextSize bytes each from here on
  char *portText;        // from "Multiplayer.txt"
  char *clientPortText;
  u8 allowAI;
  i32 matchTime;  // seconds of a DeathMatch round
  u32 customListTop;
  u32 serverListTop;
  u32 customCount;
  u32 serverCount;
  i32 customRow;  // row in the saved games of the custom character played, -1 none
  char statusText[kStatusTextSize];
  i32 shopChassis;  // the shop's current chassis
  C2dGraphic *menuBackdrop;
  C2dGraphic *overlayBackdrop;
  C2dText *bioRows[10];
  C2dText *descriptionRows[10];
  C3dObject *chassisModels[11];
  C3dObject *logoModel;
  C3dObject *youLoseModel;
  C3dObject *youWinModel;
  C3dObject *fluxModels[9];
  C3dObject *neonModelsA[9];
  C3dObject *neonModelsB[9];
  C3dObject *engineModels[3];
  C2dGraphic *modelView;  // shows the offscreen picture of the menu scene
  Ccamera *camera;
  f32 yaw, pitch, zoom;
  i32 zoomInHeld, zoomOutHeld, zoomInHover, zoomOutHover;
  f32 yawSpeed, pitchSpeed;
  u8 fluxLevel, engineLevel, shieldLevel, neonLevel;
  StateFunction savedStateFunction;
  u8 fullScreen;  // graphics options: 1 full screen, 0 window
  u8 resolution;  // 0 640x480, 1 800x600, 2 1024x768, 3 1280x960
  // The shop: 1 = bought there, per catalogue index.
  u32 boughtChassis[11];
  u32 boughtEngines[3];
  u32 boughtFluxDrives[9];
  u32 boughtShields[9];
  u32 boughtNeons[9];
  // 1 = for sale (the custom character does not own it).
  u32 availableChassis[11];
  u32 availableEngines[3];
  u32 availableFluxDrives[9];
  u32 availableShields[9];
  u32 availableNeons[9];
  u32 chassisPriceSteps[5];  // by chassis LEVEL
  u32 enginePriceSteps[4];   // by engine LEVEL
  i32 shopItem;  // shown item's catalogue index, -1 when the tab is sold out
  u32 shopCost;  // its price
  u32 shopTab;   // 0 chassis, 1 engine, 2 shield, 3 flux drive, 4 neon
  u8 finalRound;       // 1 while the final round screen is up
  u8 roundPauseShown;  // the round pause was shown in this circuit
  u8 raceStarted;      // the circuit's first race was started
};

// Moves the pointer by the mouse and by the arrow keys or controller, keeps
// the drawn cursor with it and puts its place, as fractions of the screen,
// into `pointer` (x and y only). Every screen that runs its own state
// function reads the pointer this way.
void ReadMenuPointer(Cinput *input, Cgraphics *graphics, MenuInput *pointer);

// The front end's state function; returns 1.
int MenuFrame();

// The record in "MainMenu"'s user data; null before InitMenus made it.
MainMenuData *GetMainMenuData();
// The game mode the game core reads (0 before the menus exist).
i32 GetGameMode();

// Chain 1, any item.
CmenuItem *GetMenuButton(const char *menuName, const char *itemName);
// Chain 2, any item.
CmenuItem *GetMenu2Item(const char *menuName, const char *itemName);
Clistbox *GetMenuListbox(const char *menuName, const char *itemName);
Clistbox *GetMenu2Listbox(const char *menuName, const char *itemName);
Cslider *GetMenu2Slider(const char *menuName, const char *itemName);
Ctextbox *GetMenu2Textbox(const char *menuName, const char *itemName);
// Shows or hides a menu of chain 1 or 2 by name; a missing one is skipped.
void SetMenuActive(int chain, const char *menuName, u8 on);

// Hides every screen that can be up when the front end starts over.
void HideAllMenus();

// The menus hand over to a race: the race's flags go up (in a race, Escape
// allowed, no longer in the menus) and every sound stops.
void GoRacing(MainMenuData *data);

// Turns the menus' choices (character, course, computer drivers) into a
// local race: fills the game set-up and installs StartLocalGame. Needs at
// least one level; without one nothing starts.
void EnterGame();

// Start-up defaults (once) and the defaults of each fresh return to the main
// menu; InitMenuData also allocates the text buffers and fills the custom
// character list from the saved games.
void ResetMenuData();
void InitMenuData();

// With `down` non-zero the top row grows by one while below the row count,
// otherwise it shrinks by one while above 0. The new top row.
u32 ScrollCustomList(i32 down);
u32 ScrollServerList(i32 down);

// Typed characters go to chain 2: "ENTER" is dropped, "BACK" becomes key code
// 1337, anything else its first character.
constexpr i32 kBackspaceKeyCode = 1337;
constexpr u32 kTypedKeyLimit = 64;
void ReadTypedText(MenuInput input);
