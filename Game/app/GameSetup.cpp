#include "Game/app/GameSetup.h"

namespace {

GameSetup gameSetup = {};
CircuitStandings circuitStandings = {};
GameModeReader gameModeReader = nullptr;

}  // namespace

GameSetup *GetGameSetup() { return &gameSetup; }
CircuitStandings *GetCircuitStandings() { return &circuitStandings; }

void SetGameModeReader(GameModeReader reader) { gameModeReader = reader; }
i32 CurrentGameMode() { return gameModeReader ? gameModeReader() : 0; }
