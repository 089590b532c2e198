// The player's own characters: the list of saved ones, playing one,
// making a new one and deleting one.
//
// The custom characters screen (chain 2 "CustomChar" with the list
// "NameBox", four lines high, and the buttons "SelectChar",
// "BackFromCustom", "Up", "Down", "New", "Delete") shows beside the list the
// selected character's name and vehicle panel ("Character3") and its chassis
// preview. Row r of the list is saved game r (CsavedGames), whose character
// follows the built-in ones in the characters list.
//
// The new-character screen ("NewCharacter") takes a typed name of at most
// kCustomNameLimit characters in "Textbox" and a neon colour mixed with
// "RedSlider", "GreenSlider" and "BlueSlider" (shown by the labels
// "NeonColor" and "NeonColor2"); a slider position whose colour would be too
// dark to see on the arena is refused while it is dragged. "Create" stores
// the character through CsavedGames; a name that is taken (or a file that
// cannot be written) brings up "OkBox" instead. "OkBox2" is the backing
// behind these screens and takes no input.
//
// Every click handler plays the button sound.
#pragma once
#include "Engine/ui/MenuItemCallback.h"
#include "Platform/types.h"

// Characters a typed name may hold.
constexpr u32 kCustomNameLimit = 17;
// Lines of "NameBox" shown at once.
constexpr u32 kCustomListLines = 4;

// Binds every widget of these screens and "SelectCustom" of the character
// selection.
void BindCustomCharButtons();

// Shows the screen with the first saved character selected (screenId 11).
void ShowCustomChar();
void HideCustomChar();
// Clears every row's selection and selects row 0 when there is one;
// customRow follows (-1 for an empty list).
void SelectFirstCustomChar();
// The preview of saved game customRow's chassis at the standard distance.
void ShowCustomCharModel();

// Text entry on, "OkBox2" (inert) and "NewCharacter" up (screenId 5).
void ShowNewCharacter();
void HideNewCharacter();
// The name-taken notice over its backing (screenId 10).
void ShowOkBox();
void HideOkBox();
// Tells the player that a saved character could not be written; every
// caller keeps the character as its file still holds it.
void ShowSaveFailedBox(const char *name);

// A colour channel from a slider value 0..1: 255 at 0 down to 5 at 1.
u8 NeonChannel(f32 sliderValue);
// Whether a neon whose channels have these brightnesses (1 - slider value)
// is bright enough: one or two dark channels are fine as long as what is
// left carries enough light.
int IsNeonColorBrightEnough(f32 r, f32 g, f32 b);

// Stores a new character named `name` with the sliders' colour and the
// first part of every kind. Its index in the characters list, or 0 when the
// name is taken or the file could not be written; customCount rises on
// success.
int CreateCustomCharacter(const char *name);
// The name as typed so far.
const char *GetTypedCustomName();

int OnSelectCustomCharClick(CmenuObject *object, MenuEventArg arg);
int OnBackFromCustomClick(CmenuObject *object, MenuEventArg arg);
int OnCustomListUpClick(CmenuObject *object, MenuEventArg arg);
int OnCustomListDownClick(CmenuObject *object, MenuEventArg arg);
// arg.value: the row clicked.
int OnNameBoxSelect(CmenuObject *object, MenuEventArg arg);
int OnNewCustomClick(CmenuObject *object, MenuEventArg arg);
int OnDeleteCustomCharClick(CmenuObject *object, MenuEventArg arg);
int OnCreateCharacterClick(CmenuObject *object, MenuEventArg arg);
int OnNewCharacterBackClick(CmenuObject *object, MenuEventArg arg);
// object: the slider; arg.input: the pointer.
int OnRedSliderChange(CmenuObject *object, MenuEventArg arg);
int OnGreenSliderChange(CmenuObject *object, MenuEventArg arg);
int OnBlueSliderChange(CmenuObject *object, MenuEventArg arg);
// object: the text box; arg.value: the key code (1337 erases).
int OnNameTextboxKey(CmenuObject *object, MenuEventArg arg);
int OnOkBoxOkClick(CmenuObject *object, MenuEventArg arg);
