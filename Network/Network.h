// The network transport: the game server's and the game client's sockets,
// behind the message queues of MessageQueue.h.
//
// One process can be a server (up to 8 clients), a client (one connection),
// or both: the host of every game runs its own client against its own server
// over the loopback address. The game never touches a socket: it sends with
// SendToServer / SendToClients and pops ClientIncoming / ServerIncoming once
// per frame. Every message goes to every connected client; there is no
// addressing of a single client.
//
// Connection handshake: the server sends the raw magic 0x050E4F42 (u32, no
// header), then a frame 1004 {u32 slot}; the slot is the client's player id.
// Local connection events arrive in the incoming queues:
//   3000 {u32 slot}  server: a client was accepted into this slot
//   3001 {u32 slot}  server: that client's connection was lost or closed
//   3001 {u32 0}     client: the connection to the server was lost
//
// Ports: a server listens on TCP P and receives UDP on P; a client receives
// UDP on P + 1. Types 111 and 4001-4004 travel by UDP, all others by TCP.
//
// Threads: every function here runs on the game thread. Lock order: the game
// server's own lock, then the server flush lock, then ServerOutgoing's lock;
// the client flush lock, then ClientOutgoing's lock.
#pragma once
#include "Network/Liveness.h"
#include "Network/MessageQueue.h"
#include "Network/NetServer.h"
#include "Platform/net.h"
#include "Platform/types.h"

// Start-up functions write their failure text into the caller's buffer of this size.
constexpr int kNetErrorTextSize = 128;
constexpr u32 kNetworkMagic = 0x050E4F42u;

// How long the accept thread's handshake may wait on a peer that stopped
// reading before the connection is refused. Neither side's game thread ever
// waits on a peer: what a socket cannot take now waits in that connection's
// backlog (kNetSendBacklogLimit).
constexpr u32 kNetSendTimeoutMs = 1000;
constexpr u32 kNetConnectTimeoutMs = 3000;
constexpr u32 kNetHandshakeTimeoutMs = 3000;

// Once per process (until ShutdownNetwork); later calls return true at once.
// Starts the master-server worker (MasterServer.h). False, with the reason in
// `errorText`, when the machine cannot make IPv4 sockets.
bool InitializeNetwork(char *errorText);
// Withdraws a server still on the master server's list (waiting at most
// kMasterLeaveWaitMs for that to go out), then stops the master-server
// worker, the client and the server and joins all their threads.
void ShutdownNetwork();

void SetNetworkMagic(u32 magic);
u32 GetNetworkMagic();
// Kept for the game server's start-up; the transport does not use it.
void SetNetworkWindow(void *handle);

// Empties both server queues, stops a running server, then listens on TCP
// and UDP `port` for at most `clientLimit` clients. A local game passes
// ServerScope::Loopback; DeathMatch passes ServerScope::AllInterfaces.
bool InitializeServer(i32 port, i32 clientLimit, char *errorText, ServerScope scope);

using NetMessageCallback = int (*)(NetMessage *message);
// Empties both client queues, stops a previous connection, then connects to
// `host` (a name or dotted address) and completes the handshake. False when
// the server is unreachable, full or silent. The callback is only kept.
bool InitializeClient(const char *host, i32 port, char *errorText, NetMessageCallback callback);

// InitializeClient for a caller that must not wait (the game thread while a
// screen is up): BeginClientConnect closes a previous connection, empties
// both client queues and starts the try; each PollClientConnect moves it on
// without blocking. Connected: the connection stands as after
// InitializeClient's true. Failed: as its false, the text (if any) in
// `errorText`; a new Begin tries again. ShutdownClient drops a try in progress.
enum class ClientConnectStatus { Waiting, Connected, Failed };
void BeginClientConnect(const char *host, i32 port);
ClientConnectStatus PollClientConnect(char *errorText, NetMessageCallback callback);

// Stops the server's threads, closes its sockets and empties both server
// queues. Does nothing unless IsServerRunning.
void ShutdownServer();
// Closes the connection to the server (or drops a try at one), stops its
// threads and empties both client queues.
void ShutdownClient();

// False only after ShutdownServer until the next InitializeServer; true
// before any server was ever started.
bool IsServerRunning();
// Until the server stops, every new connection is refused as by a full
// server: a round that has been wound up takes nobody in, who would only
// lose the connection when the host restarts its server for the next round.
void RefuseNewClients();
// Connected clients of the running server.
int CountClients();

// A datagram socket bound to `bindIp`:`port`. Failures show a message box.
bool OpenUdpReceiveSocket(i32 port, u32 bindIp, NetSocket *out);

// A port P on the loopback address whose TCP and UDP ports and UDP port P + 1
// nobody holds right now (a server takes P, its client P + 1); 0 when none was
// found. Local games take a fresh pair each, so two copies of the game, or a
// DeathMatch host on this computer, never stand in each other's way.
i32 FindFreeLoopbackPortPair();

// Queue a message for the server and flush. The queue takes `data` (from
// NetAlloc) in every case; a payload over the frame limit is freed and never sent.
void SendToServer(i32 type, i32 length, u8 *data);
// Queue a message for every connected client and flush; ownership as above.
void SendToClients(i32 type, i32 length, u8 *data);
// Queue a message for every connected client without flushing; ownership as
// above. The game server's step says all it has to say this way and sends
// it at its end with one SendServerQueue.
void QueueToClients(i32 type, i32 length, u8 *data);
// Frames and sends everything in ClientOutgoing. Without a connection the
// messages are dropped (and freed).
void SendClientQueue();
// Frames and sends everything in ServerOutgoing to every connected client:
// in one send per client for the stream's frames and one for the datagrams
// (each frame its own datagram, in queue order).
void SendServerQueue();
