// How long a connection waits on its peer, and how it knows the peer is
// still there. Shared by both sides of the transport (NetServer, NetClient).
#pragma once
#include "Platform/types.h"

// Stream bytes a peer may leave unread beyond what its socket holds before
// the connection is given up: minutes of a game's stream traffic (a few
// hundred bytes a second, states travel by datagram), and a bound on what a
// peer that stops reading costs.
constexpr u32 kNetSendBacklogLimit = 64 * 1024;

// Liveness. A peer across a dead link says nothing, and nothing on this side
// would ever notice. So each side's network threads, which run whatever the
// game thread is doing (loading an arena, waiting on the display, running
// late on a busy machine), send a keep-alive frame on every connection each
// kNetKeepAliveMs, and count anything that arrives as word from the peer,
// all on the wall clock (GetWallMilliseconds), which no test sets. A
// connection silent for longer than its limit is given up and reported lost
// like any broken one: the client's game then gets 3001 {0}, the server's
// 3001 for the slot. Only a peer whose process or link is gone falls silent.
// The client gives up first, so its player is told while the host still
// keeps the slot for a link that comes back.
constexpr u32 kNetKeepAliveMs = 1000;
constexpr u32 kServerSilenceLimitMs = 8000;   // the client, on its server
constexpr u32 kClientSilenceLimitMs = 12000;  // the server, on each client
// How often the network threads look at their connections.
constexpr u32 kNetKeeperPeriodMs = 250;

// The figures above, as the transport uses them. Each server run and client
// connection takes the values current at its start. Tests that hold a game
// for real set shorter ones; the game never changes them.
struct NetLiveness {
  u32 keepAliveMs = kNetKeepAliveMs;
  u32 serverSilenceMs = kServerSilenceLimitMs;
  u32 clientSilenceMs = kClientSilenceLimitMs;
  u32 periodMs = kNetKeeperPeriodMs;
};
NetLiveness GetNetLiveness();
void SetNetLiveness(const NetLiveness &liveness);
