// The character selection: the screen after the main menu's game buttons.
//
// It shows the current built-in character's name and its description
// wrapped into the bio rows; Prev and Next step through the built-in
// characters only (the player's own characters follow them in the list and
// are chosen elsewhere), SelectChar goes on to the screen of the chosen game
// mode. The computer-driver slider of the course selection is handled here
// too, since it sets the menu data's driver count.
//
// Chain 1 holds "Mask2" (the backdrop) and "Character" (the buttons); chain
// 2 holds the name ("Character3" / "CharName"), the panels behind the
// preview, the bio and the vehicle, and the preview's zoom and rotate
// buttons. The bio rows themselves are texts of the menu scene.
#pragma once
#include "Engine/ui/MenuItemCallback.h"
#include "Platform/types.h"

// Characters per wrapped line; every caller passes end = start + this.
constexpr i32 kWrapWidth = 33;
// Wrapping stops for a start beyond this (the description holds 256 bytes).
constexpr i32 kWrapLastStart = 250;
constexpr u32 kBioRowCount = 10;

void ShowCharacterSelect();
void HideCharacterSelect();

// One line of `text` (at most 256 bytes, zero-terminated within them) from
// `start` into `line` (at least kWrapWidth + 1 bytes): the line breaks after
// the last space in the window, which prints as a space like everything after
// it. Returns the start of the next line, or -1 once the text has ended. A
// window without any space breaks at its end, inside the word.
i32 WrapDescription(const char *text, i32 start, i32 end, char *line);
// The same on the current character's description.
i32 WrapText(i32 start, i32 end, char *line);
// Fills the bio rows with the current character's wrapped description.
void ShowCharacterBio();

// Hides the chassis preview of every catalogue chassis (at most the eleven the
// menu scene holds) and shows the one of `chassisIndex`; previews the menu
// scene has not built yet are skipped.
void ShowChassisModel(u32 chassisIndex);
// Given to ShowChassisModel, it leaves every preview hidden.
constexpr u32 kNoChassisPreview = 0xFFFFFFFFu;
// The same with the current character's chassis.
void ShowCharacterChassisModel();

// Snaps a slider value to one of seven stops and sets the driver count:
// the left end means seven computer drivers, the right end one.
void QuantizeAILevel(f32 &value);
int OnAISliderChange(CmenuObject *object, MenuEventArg arg);
int OnAISliderPress(CmenuObject *object, MenuEventArg arg);

int OnPrevChar(CmenuObject *object, MenuEventArg arg);
int OnNextChar(CmenuObject *object, MenuEventArg arg);
int OnSelectChar(CmenuObject *object, MenuEventArg arg);
// The player's own characters, chosen on their own screen.
int OnSelectCustomClick(CmenuObject *object, MenuEventArg arg);
int OnBackToMain(CmenuObject *object, MenuEventArg arg);
