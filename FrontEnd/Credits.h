// The credits: a page of names over their own music. The song is loaded on
// entering and unloaded on leaving, and the menu music starts over after it.
#pragma once
#include "Engine/ui/MenuItemCallback.h"

// The credits' song, a module loaded from memory.
constexpr const char *kCreditsSong = "sounds\\drowning.it";

void ShowCredits();
void HideCredits();

int OnBackFromCredits(CmenuObject *object, MenuEventArg arg);
