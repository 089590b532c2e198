/*
 * Sets up the front end at start-up and brings the game back to it after a race. InitMenus opens
 * and loads the garage, loads both menu chains and keeps the shared menu data in the "MainMenu"
 * menu. It binds every widget through tables of MenuBinding that BindMenuItem looks up by name,
 * builds the menu scene and fills the network text fields from "Multiplayer.txt". ReturnToMenus
 * and ReturnAfterFailedStart rebuild the scene and install MenuFrame again. FrontEndHooks hands
 * them to the game, together with the pause and connection functions.
 */
#include "FrontEnd/MenuSetup.h"

#include <cstdio>
#include <memory>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/CharacterPanel.h"
#include "FrontEnd/CharacterPreview.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CircuitScreens.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/Credits.h"
#include "FrontEnd/Garage.h"
#include "FrontEnd/CustomCharacters.h"
#include "FrontEnd/DeathMatchMenus.h"
#include "FrontEnd/HelpTexts.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuScene.h"
#include "FrontEnd/OptionsMenu.h"
#include "FrontEnd/PauseMenu.h"
#include "FrontEnd/ScreenFlow.h"
#include "FrontEnd/Shop.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/client/GameClient.h"
#include "Platform/files.h"
#include "Platform/window.h"

namespace {

// Owned here and allocated by InitMenus, so GetSavedServerName returns null until then. A second
// InitMenus replaces the buffer, and a pointer taken earlier no longer points to it.
std::unique_ptr<char[]> savedServerName;

// Leaving a race for the menus: the menu scene's camera and models come back
// in place of the race's.
void SetFace(CmenuObject *object, const char *texture) {
  // Swaps the widget's face texture. An object without a graphic is skipped.
  if (object && object->GetGraphic()) object->GetGraphic()->SetTexture(texture, 0, 0);
}

void PutText(const char *menu, const char *text) {
  Ctextbox *box = GetMenu2Textbox(menu, "Textbox");
  if (!box || !text) return;
  // The length is counted by hand and passed by address with the text, which is inserted at
  // position 0 of the dialog's "Textbox". A null text or a missing box does nothing.
  u32 n = 0;
  while (text[n]) ++n;
  box->InsertString(0, text, &n, 1);
}

}  // namespace

int OnButtonMouseOver(CmenuObject *object, MenuEventArg) {
  SetFace(object, "ButtonH.png");
  return 1;
}

// Leaving a button also hides the help texts.
int OnButtonMouseOut(CmenuObject *object, MenuEventArg) {
  SetFace(object, "Button.png");
  HideHelpTexts();
  return 1;
}

void BindMenuItem(int chain, const MenuBinding &b) {
  // Chain 1 looks items up as buttons; any other chain value uses chain 2. Click, over and out are
  // always set, so a null entry clears that callback. Press is set only when given, which leaves
  // an earlier press callback in place.
  CmenuItem *item = chain == 1 ? GetMenuButton(b.menu, b.item) : GetMenu2Item(b.menu, b.item);
  if (!item) return;
  item->SetReleaseCallback(b.click);
  item->SetMouseOverCallback(b.over);
  item->SetMouseOutCallback(b.out);
  if (b.press) item->SetPressCallback(b.press);
}

char *GetSavedServerName() { return savedServerName.get(); }

void BindMainMenuButtons() {
  const MenuBinding chain1[] = {
      {"MainMenu", "Instant", OnInstantActionClick, OnButtonMouseOver, OnButtonMouseOut},
      {"MainMenu", "Circuit", OnCircuitClick, OnButtonMouseOver, OnButtonMouseOut},
      {"MainMenu", "Credits", OnCreditsClick, OnButtonMouseOver, OnButtonMouseOut},
      {"MainMenu", "DeathMatch", OnDeathMatchClick, OnButtonMouseOver, OnButtonMouseOut},
      {"MainMenu", "Options", OnOptionsClick, OnButtonMouseOver, OnButtonMouseOut},
      {"MainMenu", "Exit", OnMainMenuExitClick, OnButtonMouseOver, OnButtonMouseOut},
      {"Credits", "BackFromCredits", OnBackFromCredits, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(1, chain1);
}

void BindCharacterButtons() {
  const MenuBinding chain1[] = {
      {"Character", "PrevChar", OnPrevChar, OnButtonMouseOver, OnButtonMouseOut},
      {"Character", "NextChar", OnNextChar, OnButtonMouseOver, OnButtonMouseOut},
      {"Character", "SelectChar", OnSelectChar, OnButtonMouseOver, OnButtonMouseOut},
      {"Character", "BackToMain", OnBackToMain, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(1, chain1);
  // The character parts are shown once the character buttons are bound.
  ShowCharacterParts();
}

void BindCourseSelectButtons() {
  const MenuBinding chain1[] = {
      {"CourseSelect", "SelectCourse", OnSelectCourseClick, OnButtonMouseOver, OnButtonMouseOut},
      {"CourseSelect", "BackToCharSelect", OnBackToCharSelectClick, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(1, chain1);
  const MenuBinding chain2[] = {
      {"CourseSelectTop", "PrevCourse", PrevCourse, OnButtonMouseOver, OnButtonMouseOut},
      {"CourseSelectTop", "NextCourse", NextCourse, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(2, chain2);
  // The AI slider is looked up as a slider and gets its change and press callbacks here. A missing
  // slider is skipped.
  if (Cslider *slider = GetMenu2Slider("CourseSelectPanel", "AISlider")) {
    slider->SetCallback(OnAISliderChange);
    slider->SetPressCallback(OnAISliderPress);
  }
}

void BindPauseButtons() {
  const MenuBinding chain1[] = {
      {"Pause", "ButtonEnter", OnPauseResumeClick, OnButtonMouseOver, OnButtonMouseOut},
      {"Pause", "ButtonReturn", OnPauseQuitClick, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(1, chain1);
}

void BindTryAgainButtons() {
  const MenuBinding chain1[] = {
      {"TryAgainMenu", "TryAgain", OnTryAgainClick, OnButtonMouseOver, OnButtonMouseOut},
      {"TryAgainMenu", "QuitInstantAction", OnQuitInstantActionClick, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(1, chain1);
}

void BindOptionsButtons() {
  const MenuBinding chain1[] = {
      {"Options", "Video", OnVideoClick, OnButtonMouseOver, OnButtonMouseOut},
      {"Options", "Audio", OnAudioClick, OnButtonMouseOver, OnButtonMouseOut},
      {"Options", "Config", OnConfigClick, OnButtonMouseOver, OnButtonMouseOut},
      {"Options", "BackFromOptions", OnBackFromOptions, OnButtonMouseOver, OnButtonMouseOut},
      {"Audio", "Ok", OnAudioOk, OnButtonMouseOver, OnButtonMouseOut},
      {"Audio", "Up", OnVolumeUp, OnButtonMouseOver, OnButtonMouseOut},
      {"Audio", "Down", OnVolumeDown, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(1, chain1);
}

void BindGraphicConfigButtons() {
  // The screen-mode and resolution buttons show the choice by their faces,
  // so they have no hover faces of their own.
  const MenuBinding chain2[] = {
      {"GraphicConfig", "Apply", WriteGraphicsConfig, OnButtonMouseOver, OnButtonMouseOut},
      {"GraphicConfig", "Back", OnGraphicConfigBack, OnButtonMouseOver, OnButtonMouseOut},
      {"GraphicConfig", "Fullscreen", OnFullscreenClick, nullptr, nullptr},
      {"GraphicConfig", "Window", OnWindowClick, nullptr, nullptr},
      {"GraphicConfig", "640", OnResolution640Click, nullptr, nullptr},
      {"GraphicConfig", "800", OnResolution800Click, nullptr, nullptr},
      {"GraphicConfig", "1024", OnResolution1024Click, nullptr, nullptr},
      {"GraphicConfig", "1280", OnResolution1280Click, nullptr, nullptr},
      {"ApplyGraphics", "Ok", OnApplyGraphicsOk, nullptr, nullptr},
  };
  BindMenuItems(2, chain2);
}

void BindAllMenuButtons() {
  BindMainMenuButtons();
  BindCharacterButtons();
  BindCourseSelectButtons();
  // The shop's description rows are created here, just before the shop's buttons are bound.
  CreateDescriptionRows();
  BindShopButtons();
  BindCustomCharButtons();
  BindOptionsButtons();
  BindPauseButtons();
  BindTryAgainButtons();
  BindDeathMatchHostJoinButtons();
  BindDeathMatchHostOptButtons();
  BindDeathMatchJoinButtons();
  BindConnectErrorButtons();
  BindTextDialogButtons();
  BindGraphicConfigButtons();
  BindCharacterPreviewButtons();
  BindRoundPauseButtons();
  // Last: the buttons with a help text get their own hover handlers.
  BindHelpTexts();
}

int ReturnToMenus() {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  // Without game or data nothing is done, and 1 is still returned.
  if (!game || !data) return 1;
  if (Cgraphics *graphics = game->GetGraphics()) graphics->ShowCursor(1);
  // A race that was not (or no longer) running cannot be tried again: the
  // main menu, rather than staying here with nothing on the screen.
  if (data->gameMode == kModeInstantAction && data->offerTryAgain && data->inGame == 1) {
    // This path keeps the menu data and leaves inGame at 1: nothing is reset before the try-again
    // screen.
    RestoreMenuScene();
    StopGameSounds();
    Follow(Screen::Race, "try again offered");
    game->SetStateFunction(MenuFrame);
    return 1;
  }
  // A circuit race hands the whole return to ReturnFromCircuitRace, and nothing below runs.
  if (data->gameMode == kModeCircuit) {
    ReturnFromCircuitRace();
    return 1;
  }
  // Every other case clears inGame; only Instant Action also resets the menu data. The scene is
  // rebuilt before the sounds stop and the screen flow leaves the race.
  if (data->gameMode == kModeInstantAction) ResetMenuData();
  data->inGame = 0;
  RestoreMenuScene();
  StopGameSounds();
  Follow(Screen::Race, "race over");
  game->SetStateFunction(MenuFrame);
  return 1;
}

// A game that could not start (its box was shown once): the main menu, as
// after quitting a race, whichever screen started it.
int ReturnAfterFailedStart() {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return 1;
  // Everything is hidden, the connecting screen included, and the data is reset. Escape is turned
  // back on and the menu music started, which ReturnToMenus does not do.
  HideAllMenus();
  HideConnecting();
  ResetMenuData();
  data->escapeEnabled = 1;
  if (Cgraphics *graphics = game->GetGraphics()) graphics->ShowCursor(1);
  RestoreMenuScene();
  StopGameSounds();
  PlayMenuMusic();
  Follow(Screen::Race, "race over");
  game->SetStateFunction(MenuFrame);
  return 1;
}

MenuHooks FrontEndHooks() {
  MenuHooks hooks;
  hooks.gameMode = GetGameMode;
  hooks.returnToMenus = ReturnToMenus;
  hooks.failedStartReturn = ReturnAfterFailedStart;
  hooks.openPauseMenu = OpenPauseMenu;
  // The Escape switch writes straight into the shared data. With no data the call is ignored.
  hooks.enableEscape = [](u8 enabled) {
    if (MainMenuData *data = GetMainMenuData()) data->escapeEnabled = enabled;
  };
  // The client brings these up when a join fails or a game is lost.
  hooks.hideConnecting = HideConnecting;
  hooks.showConnectError = ShowConnectError;
  return hooks;
}

int InitMenus() {
  Cgame *game = GetGame();
  if (!game) return 0;
  // The garage is the front end's; the game object keeps it for as long as
  // itself and takes it down before its menu chains.
  FileHandle garageFile = OpenFileHandle("Garage.txt", "rt");
  // The garage file is opened before anything is built, so a missing file returns 0 with nothing
  // loaded.
  if (!garageFile) return 0;
  savedServerName = std::make_unique<char[]>(kSavedServerNameSize);
  Cgraphics *layersOwner = game->GetGraphics();
  // The garage gets the graphics' 2D layers, or null when there is no graphics object, along with
  // the deleter the game calls to take it down.
  game->InstallGarage(new Cgarage(layersOwner ? &layersOwner->Get2dLayers() : nullptr),
                      [](Cgarage *garage) { delete garage; });
  // A failed load returns 0 with the garage already installed.
  if (!game->GetGarage()->Load(garageFile.get(), 1)) return 0;
  // The garage is looked up each time the shop calls this opener. No garage, or a negative row
  // such as -1, gives 0. Otherwise row and mode are cast to unsigned and passed to Enter.
  SetShopGarageOpener([](i32 row, i32 mode) {
    Cgarage *garage = GetGarage();
    return garage && row >= 0 ? garage->Enter(static_cast<u32>(row), static_cast<u32>(mode)) : 0;
  });
  game->SetStateFunction(MenuFrame);

  game->GetMenuChain1().Load("menu.txt", 1);
  game->GetMenuChain2().Load("menu2.txt", 1);
  // Only "MainMenu" is required of the loaded chains. Without it, or without room for MainMenuData
  // in its user data, start-up returns 0.
  Cmenu *mainMenu = game->GetMenuChain1().GetMenu("MainMenu");
  if (!mainMenu || !mainMenu->AllocData(sizeof(MainMenuData))) return 0;
  // The data is initialised before anything binds to it or reads it. The binders need both chains
  // loaded, since they find each widget by name.
  InitMenuData();
  MainMenuData *data = GetMainMenuData();
  BindAllMenuButtons();

  Cgraphics *graphics = game->GetGraphics();
  // The menu models are listed before BuildMenuScene creates previews from them.
  // CreateMenuBackdrops makes the bio rows ahead of ShowCharacterBio. The chassis model is shown
  // only after the scene and the model view exist.
  if (graphics) graphics->GetModels().LoadModelList("Data//menu_models.txt");
  CreateMenuBackdrops();
  ShowCharacterBio();
  BuildMenuScene();
  CreateModelView();
  ShowCharacterChassisModel();

  EnterScreenFlow(Screen::MainMenu);
  PlayMenuMusic();

  if (graphics && graphics->GetWindow()) {
    // The input cursor and the drawn cursor both start at the client area's centre: an 800×600
    // client area puts them at (400, 300).
    const i32 x = static_cast<i32>(graphics->GetWindow()->GetClientWidth() / 2);
    const i32 y = static_cast<i32>(graphics->GetWindow()->GetClientHeight() / 2);
    if (Cinput *input = GetInput()) input->SetCursorPosition(x, y);
    graphics->SetCursorPosition(x, y);
  }

  {
    FileHandle file = OpenFileHandle("Multiplayer.txt", "r");
    // A missing file returns 0 after the menus, scene and music are already set up.
    if (!file) return 0;
    // Read into roomy words, then cut to the buffers: the file is not
    // trusted to fit them.
    char ip[256] = {}, port[256] = {};
    // Both words must be read, as in "(IP) host (PORT) 4000"; otherwise both are set empty.
    // snprintf then cuts each to its buffer and always ends it with a terminator.
    if (std::fscanf(file.get(), "(IP) %255s (PORT) %255s", ip, port) != 2) ip[0] = port[0] = '\0';
    std::snprintf(data->ipText, kIpTextSize, "%s", ip);
    std::snprintf(data->portText, kEditTextSize, "%s", port);
  }
  // The edit buffers start as copies of the loaded values. The client port starts equal to the
  // server port, and both server-name buffers start with the default name.
  std::snprintf(data->ipEdit, kLongEditTextSize, "%s", data->ipText);
  std::snprintf(data->portEdit, kEditTextSize, "%s", data->portText);
  std::snprintf(data->clientPortText, kEditTextSize, "%s", data->portText);
  std::snprintf(data->serverName, kLongEditTextSize, "%s", kDefaultServerName);
  std::snprintf(savedServerName.get(), kSavedServerNameSize, "%s", kDefaultServerName);

  // Each dialog's text box starts with its matching value.
  PutText("ChangeIP", data->ipText);
  PutText("ChangeServerName", data->serverName);
  PutText("ChangePort", data->portText);
  PutText("ChangeCPort", data->clientPortText);
  return 1;
}
