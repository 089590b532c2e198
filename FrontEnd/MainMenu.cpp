#include "FrontEnd/MainMenu.h"

#include "Engine/graphics/3dObject.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/PauseMenu.h"
#include "FrontEnd/ScreenFlow.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"

void ShowMainMenu() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  SetMenuActive(1, "Mask3", 1);
  if (data->overlayBackdrop) data->overlayBackdrop->SetVisible(0);
  if (data->menuBackdrop) data->menuBackdrop->SetVisible(1);
  // The logo turns in a window of its own, framed like the panels.
  SetMenuActive(1, "LogoFrame", 1);
  SetMenuActive(1, "MainMenu", 1);
  SetMenuActive(2, "Title", 0);
  data->screenId = kScreenMainMenu;
  data->yaw = 15.0f;
  data->pitch = 0.5f;
  data->yawSpeed = 1.0f;
  data->pitchSpeed = 0.0f;
  data->zoom = -1.0f;
  if (data->modelView) {
    data->modelView->SetPosition(0.274f, 0.19f);
    data->modelView->SetSize(0.4f, 0.4f);
    data->modelView->SetVisible(1);
  }
  for (C3dObject *model : data->chassisModels)
    if (model) model->SetVisible(0);
  if (data->logoModel) data->logoModel->SetVisible(1);
  data->notRacing = 1;
  data->gameMode = 0;
  data->overlayShown = 0;
}

void HideMainMenu() {
  HideHelpTexts();
  SetMenuActive(1, "Mask3", 0);
  SetMenuActive(1, "Mask5", 0);
  SetMenuActive(1, "LogoFrame", 0);
  SetMenuActive(1, "MainMenu", 0);
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  // The model view goes back to where the character selection shows it.
  if (data->modelView) {
    data->modelView->SetVisible(0);
    data->modelView->SetPosition(0.371f, 0.025f);
    data->modelView->SetSize(0.26f, 0.335f);
  }
  if (data->logoModel) data->logoModel->SetVisible(0);
}

namespace {
// The game buttons lead to the character selection, for their game mode.
int ChooseGameMode(i32 mode) {
  if (MainMenuData *data = GetMainMenuData()) {
    data->gameMode = mode;
    // A circuit starts at the first course.
    if (mode == kModeCircuit) data->courseIndex = 0;
  }
  PlayButtonSound();
  return 1;
}
}  // namespace

int OnInstantActionClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::MainMenu, "Instant");
  return ChooseGameMode(kModeInstantAction);
}

int OnCircuitClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::MainMenu, "Circuit");
  return ChooseGameMode(kModeCircuit);
}

int OnDeathMatchClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::MainMenu, "DeathMatch");
  return ChooseGameMode(kModeDeathMatch);
}

int OnOptionsClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::MainMenu, "Options");
  PlayButtonSound();
  return 1;
}

// The credits start their own music, which the click's sound plays over.
int OnCreditsClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::MainMenu, "Credits");
  PlayButtonSound();
  return 1;
}

int OnMainMenuExitClick(CmenuObject *, MenuEventArg) {
  if (Cgame *game = GetGame()) game->SetQuit(1);
  return 1;
}
