// What the menus choose before a game, and what a circuit carries from race
// to race.
//
// Both records are single static instances, zero when the program starts.
// The menus fill the set-up; the game starters, the server and the sudden
// death rules read it. The standings hold the eight drivers of a circuit
// (slot 0 is the local player) and their cash.
//
// The game mode itself belongs to the front end's menu data, which the game
// core cannot reach directly; it reads it through the menus' hooks.
#pragma once
#include "Platform/types.h"

struct GameSetup {
  char levelName[64];
  i32 playerLimit;
  i32 driverCount;  // computer drivers added at the start
  i32 roundTime;  // seconds; 0 or less: no limit and no sudden death
  char host[64];
  char serverName[64];
  i32 port;
  i32 localCharacter;  // index in the characters list
  i32 localSurvived;
};

struct CircuitSlot {
  i32 characterIndex;
  u32 score;
};

struct CircuitStandings {
  u32 roundCount;
  u32 currentRound;
  CircuitSlot slots[8];  // slot 0: the local player
  u32 deathsThisRound;
};

GameSetup *GetGameSetup();
CircuitStandings *GetCircuitStandings();

// Game modes: 0 none, 1 Circuit, 2 Instant Action, 3 DeathMatch (4 is
// played exactly like 3).
constexpr i32 kModeCircuit = 1;
constexpr i32 kModeInstantAction = 2;
constexpr i32 kModeDeathMatch = 3;

// The menus' game mode, through their hook (0 without one: no game).
i32 CurrentGameMode();
// Circuit and Instant Action: one local player racing the computer.
inline bool IsLocalGameMode(i32 mode) { return mode == kModeCircuit || mode == kModeInstantAction; }
inline bool IsDeathMatchMode(i32 mode) { return mode == 3 || mode == 4; }
