// The Circuit: eight races against the same seven rivals, with a pause
// screen between races that shows the standings, and a final screen after
// the last race. A custom character is paid what it earns in the circuit
// into its saved game as the standings grow.
//
// Chain 1 holds the frame "Mask5" and the buttons: "RoundPause" ("Enter",
// "Garage", "Quit") and "FinalRoundPause" ("Quit"). Chain 2 holds what the
// screens show: "RoundInfo" ("RoundNum", "LevelPicture"), "RoundInfoCustom"
// ("MaxCash", the custom character's bank), "Status" ("Driver1".."Driver8"
// and "Driver1Cash".."Driver8Cash"), "FinalRoundInfo" and the help text
// "QuitHelp".
//
// The course pictures of the course selection and the round pause are
// picked here too. Click handlers play the button sound and return 1.
#pragma once
#include "Engine/ui/MenuItemCallback.h"
#include "Game/app/GameSetup.h"
#include "Platform/types.h"

constexpr u32 kCircuitRaceCount = 8;
constexpr u32 kStandingRows = 8;

// The picture of a course: "Level1.png".."Level4.png".
const char *CoursePictureName(i32 courseIndex);
// The course selection's "Level" and the round pause's "LevelPicture", by
// the menu data's course.
void ShowCoursePicture();
void ShowLevelPicture();

void ShowRoundPause();
void HideRoundPause();
void ShowFinalRoundInfo();
void HideFinalRoundInfo();

// The "Garage" button of a screen's menu ("CourseSelect", "RoundPause"):
// usable for a custom character, greyed out (label faded, face hidden) for a
// built-in one, which has no saved game to fit. Showing a menu shows all of
// its widgets, so each screen runs this after its menus are up.
void OfferGarageToCustomOnly(const char *menuName);

// The number of the race to come, the course picture and the standings.
void ShowRoundInfo();
// The eight rows of "Status", highest cash first.
void ShowStandings();
// Among the slots not yet `used`, the one with the highest score not above
// `bound` (the lower slot on equal scores); it is marked used. -1 when every
// slot is used or above the bound.
i32 PickNextStanding(const CircuitStandings &standings, u32 bound, u8 used[kStandingRows]);
// Fills one row with the next slot: name and cash in the driver's colour on
// "BK.png" for the player's row, "GrayBar2.png" for the others. Returns the
// slot's score, the bound of the next row.
u32 ShowStandingRow(const char *nameItem, const char *cashItem, u32 bound, u8 used[kStandingRows]);

// "RoundInfoCustom"/"MaxCash": "$" and the cash of saved game `row`.
void ShowMaxCash(i32 row);
// The cash of saved game `row`; 0 for a row the saved games lack.
u32 GetSavedCash(i32 row);
// Pays the player's standings cash that was not paid yet (above `bestCash`)
// into saved game `customRow` and shows the new bank. Nothing is paid when
// there is no such saved game or when it cannot be stored.
void CreditCircuitWinnings();
// A circuit race left for the main menu from its pause: a custom character
// keeps what the standings had earned it so far. Nothing in other modes.
void CreditWinningsOnLeaving();

// A new circuit's set-up and standings, before its first race.
void InitCircuitField();
// The first race and every later one: each hides the menus and loads the
// race; a race that cannot start leaves the circuit for the main menu.
void StartCircuitRound();
void StartNextRace();
// The end of a circuit race: the round pause, or the final screen after the
// last race.
void ReturnFromCircuitRace();

// Custom characters only: asks the menu frame for the garage.
int OnGarageClick(CmenuObject *object, MenuEventArg arg);
int OnRoundEnterClick(CmenuObject *object, MenuEventArg arg);
int OnRoundQuitClick(CmenuObject *object, MenuEventArg arg);
int OnRoundQuitMouseOver(CmenuObject *object, MenuEventArg arg);
int OnFinalRoundQuitClick(CmenuObject *object, MenuEventArg arg);
