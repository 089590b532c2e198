/*
 * Keeps both records as zero-initialised statics handed out by pointer, and asks the menus' hook
 * for the game mode.
 */
#include "Game/app/GameSetup.h"

#include "Game/app/MenuHooks.h"

namespace {

GameSetup gameSetup = {};
CircuitStandings circuitStandings = {};

}  // namespace

GameSetup *GetGameSetup() { return &gameSetup; }
CircuitStandings *GetCircuitStandings() { return &circuitStandings; }

i32 CurrentGameMode() {
  const MenuHooks &hooks = GetMenuHooks();
  return hooks.gameMode ? hooks.gameMode() : 0;
}
