#include "FrontEnd/MenuFrame.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CircuitScreens.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/Garage.h"
#include "FrontEnd/CustomCharacters.h"
#include "FrontEnd/DeathMatchMenus.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuScene.h"
#include "FrontEnd/OptionsMenu.h"
#include "FrontEnd/PauseMenu.h"
#include "FrontEnd/ScreenFlow.h"
#include "FrontEnd/Shop.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/client/GameClient.h"
#include "Game/data/LevelList.h"
#include "Game/data/SavedGames.h"

namespace {

// Input codes the menus listen to.
constexpr i32 kEscapeKey = 1;
constexpr i32 kSpaceKey = 57;
constexpr i32 kFirstMouseButton = 1000;
constexpr i32 kFirstControllerButton = 2000;
constexpr u32 kStatePressed = 2;

// The record's text buffers; the record only points into them, so a second
// InitMenuData or the end of the program frees them with no one to forget it.
std::unique_ptr<char[]> textBuffers[6];

char *NewText(int slot, u32 size) {
  textBuffers[slot] = std::make_unique<char[]>(size);
  return textBuffers[slot].get();
}

CmenuChain *Chain(int which) {
  Cgame *game = GetGame();
  if (!game) return nullptr;
  return which == 1 ? &game->GetMenuChain1() : &game->GetMenuChain2();
}

CmenuItem *FindItem(int chain, const char *menuName, const char *itemName) {
  CmenuChain *c = Chain(chain);
  Cmenu *menu = c ? c->GetMenu(menuName) : nullptr;
  return menu ? menu->GetItem(itemName) : nullptr;
}

template <typename T>
T *FindTyped(int chain, const char *menuName, const char *itemName, int type) {
  CmenuItem *item = FindItem(chain, menuName, itemName);
  return item && item->GetType() == type ? static_cast<T *>(item) : nullptr;
}

void ScrollItemTexture(const char *menuName, const char *itemName, f32 du, f32 dv) {
  CmenuItem *item = GetMenu2Item(menuName, itemName);
  if (item && item->GetGraphic()) item->GetGraphic()->ScrollTexCoords(0, du, dv);
}

// Escape with the pause menu up over a race: back to the main menu.
void LeaveRaceForMenus(MainMenuData *data, Cgraphics *graphics) {
  HideAllMenus();
  CreditWinningsOnLeaving();
  ResetMenuData();
  data->inGame = 0;
  data->notRacing = 1;
  data->offerTryAgain = 0;
  if (graphics) graphics->ShowCursor(1);
  RestoreMenuScene();
  Follow(Screen::Pause, "escape key");
  // The race itself goes: worlds, connections and the race's scenery.
  EndClientGame();
  StopGameSounds();
  PlayMenuMusic();
}

}  // namespace

MainMenuData *GetMainMenuData() {
  CmenuChain *chain = Chain(1);
  Cmenu *menu = chain ? chain->GetMenu("MainMenu") : nullptr;
  if (!menu) return nullptr;
  void *data = nullptr;
  u32 size = 0;
  if (!menu->GetData(&data, &size) || size < sizeof(MainMenuData)) return nullptr;
  return static_cast<MainMenuData *>(data);
}

i32 GetGameMode() {
  MainMenuData *data = GetMainMenuData();
  return data ? data->gameMode : 0;
}

CmenuItem *GetMenuButton(const char *menuName, const char *itemName) { return FindItem(1, menuName, itemName); }
CmenuItem *GetMenu2Item(const char *menuName, const char *itemName) { return FindItem(2, menuName, itemName); }

Clistbox *GetMenuListbox(const char *menuName, const char *itemName) {
  return FindTyped<Clistbox>(1, menuName, itemName, kMenuListbox);
}
Clistbox *GetMenu2Listbox(const char *menuName, const char *itemName) {
  return FindTyped<Clistbox>(2, menuName, itemName, kMenuListbox);
}
Cslider *GetMenu2Slider(const char *menuName, const char *itemName) {
  return FindTyped<Cslider>(2, menuName, itemName, kMenuSlider);
}
Ctextbox *GetMenu2Textbox(const char *menuName, const char *itemName) {
  return FindTyped<Ctextbox>(2, menuName, itemName, kMenuTextbox);
}

void SetMenuActive(int chain, const char *menuName, u8 on) {
  CmenuChain *c = Chain(chain);
  if (Cmenu *menu = c ? c->GetMenu(menuName) : nullptr) menu->SetActive(on);
}

void HideAllMenus() {
  HideMainMenu();
  HideCharacterSelect();
  HideCourseSelect();
  HideShop();
  HideCustomChar();
  HideNewCharacter();
  HideRoundPause();
  HidePauseMenu();
  HideTryAgainMenu();
}

void EnterGame() {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  ClevelList *levels = GetLevels();
  if (!game || !data) return;
  if (Cgraphics *graphics = game->GetGraphics()) graphics->ShowCursor(0);
  GameSetup *setup = GetGameSetup();
  setup->driverCount = data->aiCount;
  setup->localCharacter = static_cast<i32>(data->character);
  // Without any arena the start itself says so and comes back to the menus.
  setup->levelName[0] = '\0';
  if (const i32 course = ChosenCourse(); levels && course >= 0)
    std::snprintf(setup->levelName, sizeof setup->levelName, "%s", levels->levels[static_cast<u32>(course)].name);
  setup->playerLimit = 1;
  setup->roundTime = 45;
  data->offerTryAgain = 1;
  game->SetStateFunction(StartLocalGame);
  if (data->menuBackdrop) data->menuBackdrop->SetVisible(0);
  if (data->overlayBackdrop) data->overlayBackdrop->SetVisible(0);
  GoRacing(data);
}

void GoRacing(MainMenuData *data) {
  data->inGame = 1;
  data->escapeEnabled = 1;
  data->notRacing = 0;
  StopAllSounds();
}

namespace {
// What a fresh start and a return to the menus both set: out of the game, the
// first character, no mode, seven computer drivers, the preview turned to its
// resting pose (`zoom` is the only value they differ in).
void ResetCommonMenuData(MainMenuData *data, f32 zoom) {
  data->inGame = 0;
  data->character = 0;
  data->gameMode = 0;
  data->aiCount = 7;
  data->textEntry = 0;
  data->overlayShown = 0;
  data->notRacing = 1;
  data->offerTryAgain = 0;
  data->customRow = -1;
  data->yaw = 15.0f;
  data->pitch = 0.5f;
  data->zoom = zoom;
  data->yawSpeed = 1.0f;
  data->pitchSpeed = 0.0f;
}
}  // namespace

void ResetMenuData() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  ResetCommonMenuData(data, -1.0f);
  data->serverRow = 0;
  if (Cslider *slider = GetMenu2Slider("CourseSelectPanel", "AISlider")) slider->SetValue(0.0f);
  data->shopChassis = 0;
}

void InitMenuData() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  ResetCommonMenuData(data, -1.2f);
  data->escapeEnabled = 1;
  data->garageRequested = 0;
  data->courseIndex = 0;
  data->customListTop = 0;
  data->serverListTop = 0;
  data->customCount = 0;
  data->serverCount = 0;
  data->fullScreen = 0;
  data->resolution = 1;
  ReadGraphicsConfig();
  data->allowAI = 1;
  data->matchTime = 300;
  std::snprintf(data->statusText, sizeof data->statusText, "%s", "Not Ready Yet");

  data->ipText = NewText(0, kIpTextSize);
  data->ipEdit = NewText(1, kLongEditTextSize);
  data->serverName = NewText(2, kLongEditTextSize);
  data->portEdit = NewText(3, kEditTextSize);
  data->portText = NewText(4, kEditTextSize);
  data->clientPortText = NewText(5, kEditTextSize);

  CsavedGames *saved = GetSavedGames();
  Clistbox *list = GetMenu2Listbox("CustomChar", "NameBox");
  if (saved && list) {
    for (u32 i = 0; i < saved->games.size(); ++i) {
      list->AddItem(i, saved->games[i].character.name, i);
      ++data->customCount;
    }
  }
}

namespace {
// One row up or down, within 0..count.
u32 ScrollRows(u32 *top, u32 count, i32 down) {
  if (down) {
    if (*top < count) ++*top;
  } else if (*top > 0) {
    --*top;
  }
  return *top;
}
}  // namespace

u32 ScrollCustomList(i32 down) {
  MainMenuData *data = GetMainMenuData();
  return data ? ScrollRows(&data->customListTop, data->customCount, down) : 0;
}

u32 ScrollServerList(i32 down) {
  MainMenuData *data = GetMainMenuData();
  return data ? ScrollRows(&data->serverListTop, data->serverCount, down) : 0;
}

void ReadTypedText(MenuInput input) {
  Cinput *in = GetInput();
  CmenuChain *chain = Chain(2);
  if (!chain) return;
  i32 keys[kTypedKeyLimit];
  u32 count = 0;
  if (in) {
    // The queue is drained even past the key list, so a burst of typing
    // cannot spill into the next step; what does not fit is dropped.
    for (CharEvent e = in->PopCharEvent(); std::strcmp(e.text, "EMPTY") != 0; e = in->PopCharEvent()) {
      if (std::strcmp(e.text, "ENTER") == 0) continue;
      if (count == kTypedKeyLimit) continue;
      if (std::strcmp(e.text, "BACK") == 0) keys[count++] = kBackspaceKeyCode;
      else keys[count++] = static_cast<i32>(static_cast<signed char>(e.text[0]));
    }
  }
  chain->ProcessInput(&input, count, keys);
}

void ReadMenuPointer(Cinput *input, Cgraphics *graphics, MenuInput *pointer) {
  if (!input || !pointer) return;
  i32 x = 0, y = 0;
  input->UpdateCursor(&x, &y);
  const i32 directions[4] = {static_cast<i32>(input->CheckLeft()), static_cast<i32>(input->CheckRight()),
                             static_cast<i32>(input->CheckUp()), static_cast<i32>(input->CheckDown())};
  MoveCursorByKeys(&x, &y, directions);
  input->SetCursorPosition(x, y);
  input->GetCursorPosition(&x, &y);
  DisplayModeRow mode;
  if (graphics) {
    graphics->SetCursorPosition(x, y);
    graphics->GetDisplayMode(&mode);
  }
  if (mode.width && mode.height) {
    pointer->x = static_cast<f32>(x) / static_cast<f32>(mode.width);
    pointer->y = static_cast<f32>(y) / static_cast<f32>(mode.height);
  }
}

int MenuFrame() {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return 1;
  Cgraphics *graphics = game->GetGraphics();
  Cinput *input = GetInput();

  MenuInput menuInput;
  if (input) {
    ReadMenuPointer(input, graphics, &menuInput);
    // While a text box takes typed text the space key is a letter: as a
    // click it would press whatever button the pointer rests on.
    // Down from the step that sees the press: a click shorter than two of
    // a slow machine's steps still reaches the menus. The second click of
    // a double click is not a click here at all: many players press a
    // button that way, and its first click may already have put another
    // screen, and another button, under the pointer.
    menuInput.button = input->IsClickDown(kFirstMouseButton) || input->IsClickDown(kFirstControllerButton) ||
                       (data->textEntry != 1 && input->IsClickDown(kSpaceKey));
  }

  // A DeathMatch goes on under the pause menu: the other players keep racing.
  if (IsDeathMatchMode(data->gameMode) && data->overlayShown) {
    RunPausedDeathMatch();
    // The race ended under the menu and handed the step to another screen.
    if (game->GetStateFunction() != MenuFrame) return 1;
  }

  game->GetMenuChain1().ProcessInput(&menuInput, 0, nullptr);
  if (data->textEntry == 1) {
    ReadTypedText(menuInput);
    ScrollItemTexture("NewCharacter", "highlight", -0.01f, 0.0f);
    ScrollItemTexture("NewCharacter", "highlight2", 0.015f, 0.015f);
    ScrollItemTexture("OkBox2", "WindowBk", 0.00075f, 0.00075f);
  } else {
    AnimateMenuBackground();
    game->GetMenuChain2().ProcessInput(&menuInput, 0, nullptr);
  }
  ScrollCustomListLines();
  ScrollServerListLines();
  // The internet list's answer may have come in; a join may have been given up.
  UpdateWaitingScreens();

  // A Garage button asked for the garage: it takes over from the next step.
  // Escape stays on when the garage could not open (no custom character).
  if (data->garageRequested) {
    Cgarage *garage = GetGarage();
    if (garage && data->customRow >= 0 &&
        garage->Enter(static_cast<u32>(data->customRow), static_cast<u32>(data->gameMode))) {
      data->escapeEnabled = 0;
      data->overlayShown = 1;
    }
    data->garageRequested = 0;
  }

  if (graphics) graphics->GetObjects().Update3dObjects();

  const bool escape = input && data->escapeEnabled && input->CheckState(kEscapeKey) == kStatePressed;
  if (data->inGame == 1) {
    if (escape) LeaveRaceForMenus(data, graphics);
    StopGameSounds();
  } else if (escape && !LeaveConnectErrorForMainMenu()) {
    game->SetQuit(1);
  }
  return 1;
}
