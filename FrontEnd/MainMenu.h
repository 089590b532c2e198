// The main menu: the first screen, from which every game and every other
// screen is reached.
//
// Chain 1's "Mask3" is its full-screen backdrop and "MainMenu" its buttons;
// the menu scene's picture (the spinning logo) sits above them in the model
// view. Click handlers play the button sound and return 1, except Exit,
// which quits silently.
#pragma once
#include "Engine/ui/MenuItemCallback.h"

void ShowMainMenu();
void HideMainMenu();

// The three game buttons set the game mode (Circuit also starts at the
// first course) and go on to the character selection.
int OnInstantActionClick(CmenuObject *object, MenuEventArg arg);
int OnCircuitClick(CmenuObject *object, MenuEventArg arg);
int OnDeathMatchClick(CmenuObject *object, MenuEventArg arg);
int OnOptionsClick(CmenuObject *object, MenuEventArg arg);
int OnCreditsClick(CmenuObject *object, MenuEventArg arg);
int OnMainMenuExitClick(CmenuObject *object, MenuEventArg arg);
