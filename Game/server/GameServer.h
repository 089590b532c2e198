// The game server: the authority of every race.
//
// It runs on the game thread as the game object's network hook, once per
// game step before the state function. It owns the server world: it takes
// the clients' joins, states and requests, simulates damage, deaths, scores,
// computer drivers and spawning, and broadcasts the results.
//
// Hook sequence: StartServer, then ServerMessagesOnly (Circuit and Instant
// Action: the world stands still until the local client's countdown ends)
// or ServerTick (DeathMatch); ServerTick after the first "ready"; and
// ServerBetweenRounds once a round is over, until the host starts the next.
//
// Nothing a peer sends is trusted: every payload goes through its decoder,
// every id a message names is checked against the connection it came from
// (NetMessage::senders: a client speaks only for its own slot), and a bad
// message is dropped and counted, without a message box (a box would stall
// the host for everyone). The datagrams a client has handled in each step
// are bounded, so is the chat it can have relayed (a few lines a second) and
// the ping answers it can ask for; the rest of a flood is dropped. When a connection closes,
// its player and everything its slot held go with it.
#pragma once
#include "Network/NetServer.h"
#include "Network/MessageQueue.h"
#include "Platform/types.h"

// Where the running local game (Circuit, Instant Action) listens, on the
// loopback address only: a free port pair chosen when its server starts, 0
// before any local game ran.
i32 GetLocalGamePort();
// Who may reach a hosted DeathMatch: every interface unless changed.
void SetDeathMatchScope(ServerScope scope);

// Starts the transport's server for the game mode and installs the next
// hook in its own place. A local game takes a free loopback port pair; a
// DeathMatch the configured port, which its peers rely on. 0 when the port
// cannot be had (a DeathMatch's at the first try, a local game's after a
// few fresh picks), and the start is abandoned with the transport's text
// (AbandonGameStart). Modes without a game: 1, and no server.
int StartServer();

// The three later hooks; each returns 1.
int ServerTick();
int ServerMessagesOnly();
int ServerBetweenRounds();

// Pops and handles every waiting message under the server lock, then
// flushes what the handling queued.
void ServerProcessMessages();
void ServerDispatch(const NetMessage &message);
void ServerUpdateWorld();
void ServerWorldPasses();
void ServerPlayerEvents();
void ServerPing();

// Copies `size` bytes into a new payload and queues it for every client
// (no payload when size is 0). Sent by the next SendServerQueue: each phase
// of the server (its messages alone, a step with its messages, the pause
// between rounds) ends with one, so what a phase says reaches each client in
// one go.
void ServerSend(const void *data, i32 type, u32 size);
void ServerSendRoster();
void ServerSendStates();
// Adds a joining player to the server world and sends the new roster.
void ServerJoin(const struct PlayerEntry &entry);
// Relays a client's state of its own vehicle to everyone and applies it to
// the server world.
void ServerRelayPlayerState(const NetMessage &message);

// Non-zero between the end of a round and the set-up of the next.
u32 IsServerBetweenRounds();
// Messages from clients dropped so far: bad payloads, ids a sender may not
// speak for, types no client sends, and floods beyond a client's share.
u64 GetServerRefusedCount();
