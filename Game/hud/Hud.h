// The race HUD: what the client draws over the arena while a round runs.
//
// The round clock on its plate at the top, the armour, shield and flux
// gauges of the local vehicle at the bottom, the four countdown lamps of the
// start, and the chat line being typed. Every element is a picture or a text
// of 2D layer 1, made once and from then on only shown, hidden or recoloured;
// the pictures come from the interface texture list. Ending a round clears
// layer 1, which deletes them all; the next connection then forgets them
// with ResetHudBlock and the next BuildHud makes them anew.
//
// A gauge is a row of pictures, one per fill step; picture 0 is the full
// gauge, the last the empty one, and exactly one is shown. The client
// (splash, status line and chat line) owns three of the block's elements: it
// makes them when it connects, and the HUD hides them with the rest.
//
// Everything here runs on the main thread, once per game step of the client.
#pragma once
#include "Platform/types.h"

class C2dGraphic;
class C2dText;
class Ctimer;

struct HudBlock {
  static constexpr u32 kArmourImages = 13;
  static constexpr u32 kShieldImages = 13;
  static constexpr u32 kFluxImages = 11;
  static constexpr u32 kLights = 4;

  C2dGraphic *timer;
  C2dGraphic *armour[kArmourImages];
  u32 armourShown;
  C2dGraphic *flux[kFluxImages];
  u32 fluxShown;
  C2dGraphic *shield[kShieldImages];
  u32 shieldShown;
  // Made only in the modes that count a start down (1, 2 and 4).
  C2dGraphic *lights[kLights];
  C2dText *roundClock;
  // The client's: made when it connects.
  C2dGraphic *splash;
  C2dText *statusText;
  // The chat line: the local vehicle's typed text, placed by the HUD.
  C2dText *secondText;
  u32 built;
  // The client's start stopwatch (3 s), handed over by UpdateCountdownLights;
  // UpdateHud reads it to put the last lamp out a second into the round.
  Ctimer *countdown;
};

// The one HUD record of the client.
HudBlock *GetHudBlock();

// At each connection: the record is zeroed and the scoreboard forgets its
// elements. Both belong to layer 1, which the end of the last round cleared.
void ResetHudBlock();

// Makes whatever does not exist yet and puts everything in its starting
// state: plate shown, each gauge full, lamps hidden, the clock showing the
// round length in (200, 200, 200); then builds the scoreboard. Run at the end
// of the introduction and again at each DeathMatch respawn.
void BuildHud();

// Once per client step: scrolls the message lines, refreshes a shown
// scoreboard and places the chat line; while the local vehicle lives, also
// the lamps, the shield bubbles of every vehicle, the gauges, the boost hum
// and the round clock.
void UpdateHud();

// The part of UpdateHud that outlives a round: the message lines, a shown
// scoreboard and the chat line. Between rounds this runs alone, so nothing
// of the finished round comes back.
void UpdateHudTexts();

// The local player died or the end camera starts: every HUD element and the
// scoreboard hidden (the message lines stay).
void HideHud();

// The start countdown: with p the stopwatch's progress (0 at its start, 1
// after its 3 s), lamp i is the only one shown while the whole part of p x 3
// is i; a lamp coming on beeps. Past the fourth lamp all are dark.
void UpdateCountdownLights(Ctimer &stopwatch);

// Which picture of a gauge shows a charge: 0 when full (or overfull), the
// last when empty; a gauge with no maximum reads as empty.
u32 ArmourOrShieldGaugeIndex(f32 current, f32 maximum);
u32 FluxGaugeIndex(f32 current, f32 maximum);

// The round time left in whole seconds, rounded up: (length x 60 - tick) / 60.
i32 RoundSecondsLeft(i32 roundLengthSeconds, u32 roundTick);
