// The master-server client: how DeathMatch servers announce themselves on the
// internet and how players find them.
//
// The master server is a web service reached by HTTP/1.0 POST requests with
// form-encoded bodies to one script. Nobody runs one for this game, so none
// is named here: its address comes from BRIND_MASTER_SERVER ("host" or
// "host:port"), else from the "Host = " line of MasterServer.txt in the run
// folder; with neither, nothing is ever sent and the state is NotSet.
//
// Announcements (add, upd, del, playerupd) wait in a queue and are sent by
// one worker thread, so the game never waits on the internet for them; a
// request that fails twice is dropped. Only a server on the list reports:
// upd, playerupd and del are dropped unless an add went out before them (and
// no del since), so a local game, which never adds, never sends anything.
// The server list is fetched on the worker too: the game asks for it and
// looks each step whether the answer has come.
//
// When the master server cannot be reached the game goes on: announcements
// are dropped, the list is empty and GetMasterServerState says so.
//
// Threads: the worker touches only the request queue and the list (under
// their lock) and its own socket; it reads no game state and hands nothing
// back but the list and the state word. The list is read as a copy.
//
// The reply to "action=list" is a run of records, each a series of lines
// key=value in the order of ServerRecord's fields:
//   ID=3
//   ServerName=Night Drive
//   IPAddress=203.0.113.7
//   IPName=host.example
//   Players=2
//   Map=Foundry
//   Port=2000
//   Comment=Version 0.94
//   Lastlogin=2003-05-01 20:14:02
//   MaxPlayers=6
// Only records whose comment is kMasterServerVersion exactly are listed.
#pragma once
#include <vector>

#include "Platform/types.h"

// Where the address of the master server is set: the environment variable
// first, then the file in the run folder. A port left out is 80.
constexpr const char *kMasterServerEnvironment = "BRIND_MASTER_SERVER";
constexpr const char *kMasterServerFile = "MasterServer.txt";
constexpr i32 kMasterServerPort = 80;
constexpr const char *kMasterServerScript = "/php/gameserver.php";

// Announced by every server and required of every listed one: servers of
// other versions cannot play with this one.
constexpr const char *kMasterServerVersion = "Version 0.94";

// Bounds on what the internet may make us hold.
constexpr int kMaxServerRecords = 256;          // records kept from one list
constexpr u32 kMaxMasterReplySize = 1u << 20;   // bytes of one reply read at most
constexpr int kMaxQueuedMasterRequests = 64;    // announcements waiting to be sent
constexpr int kMaxFormValueLength = 96;         // encoded characters of one form value

// Time limits of one exchange with the master server.
constexpr u32 kMasterConnectTimeoutMs = 3000;
constexpr u32 kMasterSendTimeoutMs = 3000;
constexpr u32 kMasterReplyTimeoutMs = 8000;  // for the whole reply
// How long a game that ends waits for its last requests (its server's
// withdrawal) to go out.
constexpr u32 kMasterLeaveWaitMs = 2000;

// One queued announcement: a form body, NUL-terminated.
struct MasterServerRequest {
  char body[512];
};
static_assert(sizeof(MasterServerRequest) == 512);

// One server of the list. Text fields are cut to 255 characters and always
// terminated.
struct ServerRecord {
  i32 id;
  char serverName[256];
  char ipAddress[256];  // dotted IPv4 address: the address to connect to
  char ipName[256];
  i32 players;
  char map[256];
  i32 port;
  char comment[256];
  char lastLogin[256];
  i32 maxPlayers;
};
static_assert(sizeof(ServerRecord) == 1552);

enum class MasterServerState {
  NotSet,        // no master server is set: nothing is sent
  NotContacted,  // no exchange finished yet
  Reachable,     // the last exchange got a reply
  Unreachable,   // the last exchange got none (no address, refused, timed out, no reply body)
};

// Points the client at another master server; a null or empty host goes back
// to the configured one (the environment variable, else the file, else
// none). Tests point it at a server of their own on 127.0.0.1.
void SetMasterServer(const char *host, i32 port);
bool IsMasterServerSet();

// The address in the text of a MasterServer.txt: the value of its first line
// "Host = host" or "Host = host:port" (any letter case; spaces around the
// value and lines starting with '#' are ignored). False when there is none.
bool ReadMasterServerConfig(const char *text, u32 length, char *host, u32 hostSize, i32 *port);

// Starts the worker thread (InitializeNetwork does); nothing if it runs.
void StartMasterServerWorker();
// Stops the worker promptly, interrupting an exchange in progress, joins it
// and drops the requests still queued (a server on the list is then
// forgotten: LeaveMasterServer comes first to withdraw it).
void StopMasterServerWorker();
// The game is ending: a server still on the list is withdrawn (del), and
// the caller waits until the queued requests have gone out, at most
// `waitMs`. The worker keeps running.
void LeaveMasterServer(u32 waitMs);

// Announcements, queued for the worker. Values are form-encoded (and cut to
// kMaxFormValueLength encoded characters), so a name with '&' or '=' stays
// one value. When the queue is full the request is dropped.
//
// A DeathMatch server starts: its name, level, port and player limit.
void AddServer(const char *serverName, const char *map, i32 port, i32 maxPlayers);
// The number of clients connected to it now.
void UpdateServer(i32 players);
// The game ended: the server leaves the list.
void RemoveServer();
// One player's results at the end of a DeathMatch.
void SendPlayerUpdate(const char *name, i32 kills, i32 deaths, i32 wins);

// Asks the worker for the list; IsServerListPending is true until the
// answer is in (GetServerList, GetMasterServerState). With no master server
// set, or no worker running, the answer is in at once: an empty list.
void RequestServerList();
bool IsServerListPending();
// Fetches the list at once, on this thread, which waits for the exchange.
// True when a reply came; the list is then what the reply holds (an empty
// reply gives an empty list). False when none came; the list is then empty.
bool FetchServerList();
// A copy of the list of the last FetchServerList.
std::vector<ServerRecord> GetServerList();
MasterServerState GetMasterServerState();

// Appends the listed servers of a list reply to `list`, up to
// kMaxServerRecords in all. Never reads past `length`; the text need not be
// terminated. A record cut short by the end of the text is dropped, and so
// is one that lacks a key before the next record begins, or that is not a
// server one could join (another version, an address that is not dotted
// IPv4, a port outside 1..65535, a negative or oversized number).
void ParseServerList(const char *text, u32 length, std::vector<ServerRecord> *list);

// Form-encodes `value` (letters, digits and "-._~" as they are, space as
// '+', every other byte as %XX) into `out`, which takes `outSize` bytes with
// the terminator. Stops before a character whose encoding would pass
// kMaxFormValueLength characters or the buffer. Returns the length written.
int EncodeFormValue(const char *value, char *out, int outSize);
