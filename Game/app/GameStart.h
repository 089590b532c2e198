// Starting and ending games.
//
// Every game, even a single race against the computer, runs as a game
// server and a game client: the starters load the level into the server
// world, install StartServer as the network hook and ClientConnect as the
// state function, and the game goes on from there. EndRound tears a game
// down and decides what runs next.
//
// The set-up record and the circuit standings live in GameSetup.h.
#pragma once
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Platform/types.h"

class Cworld;
struct HudBlock;

// State functions installed by the menus (and by EndRound for the next
// DeathMatch round). 1 when the game is on its way; 0 after an "ERROR" box
// (the network's own text, "Game cannot load level.." or "Failure to
// InitRandPlayers()"), shown once: the start is then abandoned.
int StartLocalGame();
int StartHostGame();
int JoinGame();
// JoinGame for the next round of a DeathMatch this client played: the host
// is known to be there, setting the round up, and is given longer to take
// the connection than a first join.
int RejoinNextRound();

// The next race of the circuit: 1 when it was started, 0 when the circuit is
// over (nothing loaded) or the start failed.
int StartNextCircuitRound(CircuitStandings *standings);
// Slot 0 the local character, slots 1 to 7 distinct other characters drawn
// at random, every score 0. Returns 1.
int InitCircuit(CircuitStandings *standings, u32 roundCount);
// Adds to the first slot that holds the character; nothing when none does.
void AddCircuitScore(CircuitStandings *standings, i32 characterIndex, u32 points);

// Ends the game or round shown in `clientWorld`: cameras, messages, scenery,
// both worlds' players and the network connections go; circuit points are
// paid; then the state function for what comes next is installed. The HUD
// record is not read.
void EndRound(Cworld *clientWorld, HudBlock *hud, u32 nextRound);

// The DeathMatch results for the master server: who won, from the server
// world's scores. Returns the winner's slot, or -1 when nobody won (a tie
// at the top, or no kill at all).
i32 ReportMatchResults();

// A game that cannot start or go on before its race (a level that does not
// load, no drivers, no server or connection to it): `text` in one "ERROR"
// box (none when null), whatever the start set up taken down as EndRound
// does, and the failed-start return installed as the state function, so the
// box is never shown again at the next step (without one the game idles).
// Returns 0.
int AbandonGameStart(const char *text);
