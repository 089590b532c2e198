// The screens around a running race: the pause menu Escape opens over it,
// the try-again screen after an Instant Action race, and the help texts
// that hovering over some buttons brings up.
//
// Chain 1 "Pause" holds "ButtonEnter" (resume) and "ButtonReturn" (quit to
// the menus); "TryAgainMenu" holds "TryAgain" and "QuitInstantAction".
// Click handlers play the button sound and return 1.
#pragma once
#include "Engine/ui/MenuItemCallback.h"

// Installed as the game's pause opener: pauses a running race and puts the
// menus in charge; nothing while a camera script plays, while Escape is
// disabled or when no race runs.
void OpenPauseMenu();
void ShowPauseMenu();
void HidePauseMenu();

// One step of a DeathMatch under the pause menu (the menu frame's, while the
// menu is up): the race's own state runs as it would unpaused, only without
// the player's keys, and the state it leaves is the one Resume goes back to,
// across deaths and round changes alike. When the race ends in that step
// (its connection went, its next round could not start) the menu goes too:
// there is nothing left for it to resume.
void RunPausedDeathMatch();

// Only while a race was running: the result's fanfare or boo.
void ShowTryAgainMenu();
void HideTryAgainMenu();

// Switches off every help-text menu.
void HideHelpTexts();

int OnPauseResumeClick(CmenuObject *object, MenuEventArg arg);
int OnPauseQuitClick(CmenuObject *object, MenuEventArg arg);
int OnTryAgainClick(CmenuObject *object, MenuEventArg arg);
int OnQuitInstantActionClick(CmenuObject *object, MenuEventArg arg);
