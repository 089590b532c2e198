// The game client: what the player sees and drives in every game.
//
// A chain of state functions installed one after another in the game
// object: it connects to the game server, joins with the local player's
// roster record, mirrors the server's roster in the client world, runs the
// introduction and the countdown (Circuit, Instant Action) or the spawn
// wait (DeathMatch), then the round, and reports the local vehicle's state.
// HandleServerMessage applies what the server sends; every payload goes
// through its decoder first, and a message that fails is dropped.
//
// Phases:
//   ClientConnect -> ClientWait (1004, join sent) -> on the first roster
//   ClientIntro -> ClientIntroEnd -> ClientCountdown -> ClientWait (204
//   sent) -> ClientGameFrame on 203 -> EnterEndCamera / end of game; or in
//   DeathMatch ClientSpawnWait -> ClientDeathMatchFrame -> ClientGameFrame
//   on a respawn, and ClientBetweenRounds between rounds.
#pragma once
#include "Network/MessageQueue.h"
#include "Platform/types.h"

class C2dText;

// State functions: 1, or 0 while ClientConnect has no connection yet (it
// goes on trying at the next step; it never waits on the server, and after
// 12 s a DeathMatch join gives up with the error screen, after 30 s when
// the next round's server was expected; the give-up is written to the
// output like every connection's end).
int ClientConnect();
// The next ClientConnect is a DeathMatch client's way back into the next
// round of its game.
void ExpectNextRoundServer();
int ClientWait();
int ClientIntro();
int ClientIntroEnd();
int ClientCountdown();
int ClientGameFrame();
int ClientSpawnWait();
int ClientDeathMatchFrame();
int ClientBetweenRounds();
int EnterEndCamera();
int ClientEndCamera();

// What every step of a round runs on the client world; 4 when the game
// ended in it and the rest of the step must not run.
int ClientWorldStep();

int HandleServerMessage(NetMessage *message);
void PumpClientMessages();
void ClientJoin();
void ClientRespawnCheck();
void SendLocalPlayerState();
// The local vehicle lets go of its turn and boost as if their keys came up,
// and tells the server so with its next state.
void ReleaseLocalControls();
void EndClientGame();
// Copies `size` bytes into a new payload and sends it to the server (no
// payload when size is 0).
void ClientSend(const void *data, i32 type, u32 size);

// The status line ("Press SPACE to skip", "Press BOOST to spawn" ...), or
// null before the client connected.
C2dText *GetClientStatusText();

// Forgets the client's id, round and waiting lists; EndRound calls it.
void ResetClientState();

