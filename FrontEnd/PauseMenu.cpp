#include "FrontEnd/PauseMenu.h"

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "FrontEnd/CircuitScreens.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuScene.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/ScreenFlow.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/client/GameClient.h"
#include "Game/hud/Hud.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"

namespace {

void ShowCursor(u8 on) {
  if (Cgame *game = GetGame())
    if (Cgraphics *graphics = game->GetGraphics()) graphics->ShowCursor(on);
}

void ShowGraphic(C2dGraphic *graphic, u8 on) {
  if (graphic) graphic->SetVisible(on);
}

void ShowModel(C3dObject *model, u8 on) {
  if (model) model->SetVisible(on);
}

// A DeathMatch goes on under the pause menu; a local race stands still.
bool PausesTheGame(const MainMenuData *data) { return !IsDeathMatchMode(data->gameMode); }

}  // namespace

void HideHelpTexts() {
  static constexpr struct {
    int chain;
    const char *menu;
  } kHelp[] = {
      {2, "InstantActionHelp"}, {2, "CircuitModeHelp"}, {2, "ExitHelp"},       {2, "DeathMatchHelp"},
      {2, "ConfigHelp"},        {2, "PrevCharHelp"},    {2, "NextCharHelp"},   {2, "BackHelp"},
      {2, "SelectCharHelp"},    {2, "CustomCharHelp"},  {2, "PrevCourseHelp"}, {2, "NextCourseHelp"},
      {1, "RotateHelp"},        {1, "ZoomHelp"},        {2, "EnterGameHelp"},  {2, "GarageHelp"},
      {2, "QuitHelp"},          {1, "SelectCustomHelp"}, {1, "NewCustomHelp"}, {1, "DeleteCustomHelp"},
      {1, "BackCustomHelp"},    {1, "CenterHelp"},      {1, "CreateCustomHelp"},
  };
  for (const auto &help : kHelp) SetMenuActive(help.chain, help.menu, 0);
}

void OpenPauseMenu() {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return;
  Cgraphics *graphics = game->GetGraphics();
  if (graphics && graphics->GetCamera(1) && graphics->GetCamera(1)->IsScriptPlaying()) return;
  if (!data->escapeEnabled || data->notRacing) return;
  // Opened once: a second Escape belongs to the pause menu itself.
  if (data->overlayShown) return;
  ShowGraphic(data->overlayBackdrop, 1);
  ShowCursor(1);
  if (data->inGame == 1) {
    Follow(Screen::Race, "escape key");
    data->savedStateFunction = game->GetStateFunction();
    game->SetStateFunction(MenuFrame);
    PauseAllSounds();
    // The vehicle races on under the menu: a key held when it opened must
    // not keep it turning or boosting until the player comes back.
    if (!PausesTheGame(data)) ReleaseLocalControls();
  }
}

void ShowPauseMenu() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  SetMenuActive(1, "Pause", 1);
  if (Cgame *game = GetGame()) game->GetMenuChain1().SetTopMenu("Pause");
  data->overlayShown = 1;
  if (PausesTheGame(data))
    if (Cgame *game = GetGame()) game->SetHookEnabled(0);
}

void RunPausedDeathMatch() {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return;
  const StateFunction step = data->savedStateFunction ? data->savedStateFunction : ClientGameFrame;
  if (step == MenuFrame) return;
  // The race's states install their successors in the game object: each one
  // runs there, and what it installed is taken back as the state to resume.
  CvehicleInput *keys = GetVehicleInput();
  SetVehicleInput(nullptr);
  game->SetStateFunction(step);
  step();
  SetVehicleInput(keys);
  const StateFunction next = game->GetStateFunction();
  if (data->inGame != 1) {
    HidePauseMenu();
    ShowGraphic(data->overlayBackdrop, 0);
    return;
  }
  data->savedStateFunction = next;
  game->SetStateFunction(MenuFrame);
}

void HidePauseMenu() {
  SetMenuActive(1, "Pause", 0);
  if (MainMenuData *data = GetMainMenuData()) data->overlayShown = 0;
  HideHelpTexts();
}

int OnPauseResumeClick(CmenuObject *, MenuEventArg) {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return 1;
  Follow(Screen::Pause, "ButtonEnter");
  ResumeAllSounds();
  if (PausesTheGame(data)) game->SetHookEnabled(1);
  if (data->savedStateFunction) game->SetStateFunction(data->savedStateFunction);
  ShowGraphic(data->overlayBackdrop, 0);
  ShowCursor(0);
  PlayButtonSound();
  return 1;
}

int OnPauseQuitClick(CmenuObject *, MenuEventArg) {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return 1;
  ShowGraphic(data->menuBackdrop, 1);
  ShowGraphic(data->overlayBackdrop, 0);
  data->inGame = 0;
  data->notRacing = 1;
  data->offerTryAgain = 0;
  CreditWinningsOnLeaving();
  RestoreMenuScene();
  Follow(Screen::Pause, "ButtonReturn");
  EndClientGame();
  StopGameSounds();
  PlayMenuMusic();
  PlayButtonSound();
  if (game->IsHookEnabled()) {
    game->SetHookEnabled(0);
    EndRound(&GetClientWorld(), GetHudBlock(), 0);
  }
  return 1;
}

void ShowTryAgainMenu() {
  MainMenuData *data = GetMainMenuData();
  if (!data || data->inGame != 1) return;
  // The character selection's backdrop: the race's arena is gone.
  SetMenuActive(1, "Mask2", 1);
  SetMenuActive(1, "TryAgainMenu", 1);
  if (Cgame *game = GetGame()) game->GetMenuChain1().SetTopMenu("TryAgainMenu");
  data->yaw = 15.0f;
  data->pitch = 0.5f;
  data->yawSpeed = 1.0f;
  data->pitchSpeed = 0.0f;
  data->zoom = -1.0f;
  const bool survived = GetGameSetup()->localSurvived != 0;
  PlayMenuMusic();
  if (survived) PlayFanfare();
  else PlayBoo();
  ShowGraphic(data->modelView, 1);
  for (C3dObject *model : data->chassisModels) ShowModel(model, 0);
  ShowModel(data->logoModel, 0);
  ShowModel(data->youWinModel, survived ? 1 : 0);
  ShowModel(data->youLoseModel, survived ? 0 : 1);
  // Said in words under the panel too: the emblem turns, and without a sound
  // card the fanfare or the boo is never heard.
  if (survived) SetMenuActive(1, "YouWin", 1);
  else SetMenuActive(1, "YouLose", 1);
  data->screenId = kScreenTryAgain;
  ShowGraphic(data->menuBackdrop, 1);
  ShowCursor(1);
}

void HideTryAgainMenu() {
  MainMenuData *data = GetMainMenuData();
  SetMenuActive(1, "Mask2", 0);
  SetMenuActive(1, "TryAgainMenu", 0);
  SetMenuActive(1, "YouLose", 0);
  SetMenuActive(1, "YouWin", 0);
  if (data) {
    ShowModel(data->youLoseModel, 0);
    ShowModel(data->youWinModel, 0);
    ShowGraphic(data->modelView, 0);
    ShowGraphic(data->menuBackdrop, 0);
  }
  ShowCursor(0);
  HideHelpTexts();
}

int OnTryAgainClick(CmenuObject *, MenuEventArg) {
  // The race is set up before the screen goes, which takes the cursor with
  // it.
  EnterGame();
  Follow(Screen::TryAgain, "TryAgain");
  PlayButtonSound();
  return 1;
}

int OnQuitInstantActionClick(CmenuObject *, MenuEventArg) {
  if (MainMenuData *data = GetMainMenuData()) data->offerTryAgain = 0;
  Follow(Screen::TryAgain, "QuitInstantAction");
  ReturnToMenus();
  PlayButtonSound();
  return 1;
}
