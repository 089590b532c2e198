// The vehicle panel beside the chassis preview: what a character drives.
//
// Chain 2's "Character3" holds one label per part ("Chassis", "Engine",
// "Shield", "Flux", "Neon") with the part's name, and for the engine,
// shield, flux drive and neon three level bars each ("E1".."E3", "S1".."S3",
// "F1".."F3", "N1".."N3"). Only the bar of the part's level shows; it starts
// a hair wide and widens each game step until its full width, which grows
// with the level, so every level needs the same number of steps to fill.
// The menu data's engineLevel, shieldLevel, fluxLevel and neonLevel remember
// which bar of each kind is growing (0 none).
//
// A part index outside its catalogue list (1337 is the game's "no part")
// gives an empty label and no bar.
#pragma once
#include "Platform/types.h"

// Full width of a bar of each level, in screen fractions, and the width a
// bar starts from; one growth step of level n adds n thousandths.
constexpr f32 kLevelBarStartWidth = 0.001f;
constexpr f32 kLevelBarFullWidth[3] = {0.033f, 0.066f, 0.099f};
constexpr f32 kLevelBarStep[3] = {0.001f, 0.002f, 0.003f};

// The panel for the current built-in character (the menu data's character):
// labels, then ShowPartLevelBars.
void ShowCharacterParts();
// The level bars of the current built-in character, restarted narrow.
void ShowPartLevelBars();
// The custom character of saved-games row customRow: its chassis preview,
// labels and bars. Without such a row the panel is emptied.
void ShowCharacterPanel();
// One growth step of the four bars; a bar at its full width stays.
void AnimateCharacterPanel();
