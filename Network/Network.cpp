#include "Network/Network.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "Network/ConnectAttempt.h"
#include "Network/Framing.h"
#include "Network/MasterServer.h"
#include "Network/NetClient.h"
#include "Platform/messagebox.h"

namespace {

std::mutex g_initLock;
bool g_initialized = false;
std::atomic<u32> g_magic{0};
std::atomic<void *> g_window{nullptr};

// Held over a whole flush, and over starting and stopping that side, so a
// flush never sees a half-built or half-torn-down run. Recursive: starting a
// server stops the previous one under the same lock.
std::recursive_mutex g_serverFlushLock;
std::recursive_mutex g_clientFlushLock;
// Declared after the locks: at exit they are destroyed first, stopping any
// run still going while the locks still exist.
std::unique_ptr<CnetServer> g_server;
std::unique_ptr<CnetClient> g_client;
// A connection being opened by BeginClientConnect, until it stands or fails.
std::unique_ptr<CconnectAttempt> g_connecting;
NetMessageCallback g_clientCallback = nullptr;
// Set by ShutdownServer, cleared by InitializeServer.
std::atomic<bool> g_serverStopped{false};

void SetError(char *errorText, const char *text) {
  if (errorText) std::snprintf(errorText, kNetErrorTextSize, "%s", text);
}

bool Refused(i32 length, const u8 *data) {
  return length < 0 || static_cast<u32>(length) > kMaxPayloadSize || (length > 0 && !data);
}

}  // namespace

bool InitializeNetwork(char *errorText) {
  std::lock_guard<std::mutex> guard(g_initLock);
  if (g_initialized) return true;
  SetNetworkMagic(kNetworkMagic);
  switch (NetStartup()) {
    case NetStartupResult::Ok:
      break;
    case NetStartupResult::NotReady:
      SetError(errorText, "Indicates that the underlying network subsystem is not ready for network communication.");
      return false;
    case NetStartupResult::TooManyTasks:
      SetError(errorText,
               "Limit on the number of tasks supported by the Windows Sockets implementation has been reached.");
      return false;
  }
  StartMasterServerWorker();
  g_initialized = true;
  return true;
}

void ShutdownNetwork() {
  std::lock_guard<std::mutex> guard(g_initLock);
  // A server still on the master server's list is taken off it first.
  LeaveMasterServer(kMasterLeaveWaitMs);
  StopMasterServerWorker();
  ShutdownClient();
  ShutdownServer();
  // Everything is stopped: a later InitializeNetwork must start it again.
  g_initialized = false;
}

void SetNetworkMagic(u32 magic) { g_magic.store(magic); }
u32 GetNetworkMagic() { return g_magic.load(); }
void SetNetworkWindow(void *handle) { g_window.store(handle); }

bool InitializeServer(i32 port, i32 clientLimit, char *errorText, ServerScope scope) {
  std::lock_guard<std::recursive_mutex> guard(g_serverFlushLock);
  ServerIncoming().Clear();
  ServerOutgoing().Clear();
  if (IsServerRunning()) ShutdownServer();
  g_server.reset();

  auto server = std::make_unique<CnetServer>();
  if (!server->Start(port, clientLimit, scope, GetNetworkMagic(), errorText)) return false;
  g_server = std::move(server);
  g_serverStopped.store(false);
  return true;
}

bool InitializeClient(const char *host, i32 port, char *errorText, NetMessageCallback callback) {
  std::lock_guard<std::recursive_mutex> guard(g_clientFlushLock);
  // The previous connection's threads are joined before its queues are emptied.
  g_connecting.reset();
  g_client.reset();
  ClientIncoming().Clear();
  ClientOutgoing().Clear();

  auto client = std::make_unique<CnetClient>();
  if (!client->Start(host, port, GetNetworkMagic(), errorText)) return false;
  g_client = std::move(client);
  g_clientCallback = callback;
  return true;
}

void BeginClientConnect(const char *host, i32 port) {
  std::lock_guard<std::recursive_mutex> guard(g_clientFlushLock);
  g_client.reset();
  ClientIncoming().Clear();
  ClientOutgoing().Clear();
  g_connecting = std::make_unique<CconnectAttempt>();
  g_connecting->Begin(host, port, GetNetworkMagic());
}

ClientConnectStatus PollClientConnect(char *errorText, NetMessageCallback callback) {
  std::lock_guard<std::recursive_mutex> guard(g_clientFlushLock);
  if (!g_connecting) return ClientConnectStatus::Failed;
  const CconnectAttempt::Status status = g_connecting->Poll(0);
  if (status == CconnectAttempt::Status::Waiting) return ClientConnectStatus::Waiting;
  std::unique_ptr<CconnectAttempt> attempt = std::move(g_connecting);
  if (status == CconnectAttempt::Status::Failed) {
    if (attempt->ErrorText()[0]) SetError(errorText, attempt->ErrorText());
    return ClientConnectStatus::Failed;
  }
  auto client = std::make_unique<CnetClient>();
  if (!client->Adopt(attempt->TakeSocket(), attempt->ServerIp(), attempt->Port())) {
    return ClientConnectStatus::Failed;
  }
  g_client = std::move(client);
  g_clientCallback = callback;
  return ClientConnectStatus::Connected;
}

void ShutdownServer() {
  std::lock_guard<std::recursive_mutex> guard(g_serverFlushLock);
  if (!IsServerRunning()) return;
  g_serverStopped.store(true);
  g_server.reset();  // wakes, joins, closes
  ServerIncoming().Clear();
  ServerOutgoing().Clear();
}

void ShutdownClient() {
  std::lock_guard<std::recursive_mutex> guard(g_clientFlushLock);
  g_connecting.reset();
  g_client.reset();
  ClientIncoming().Clear();
  ClientOutgoing().Clear();
}

bool IsServerRunning() { return !g_serverStopped.load(); }

void RefuseNewClients() {
  std::lock_guard<std::recursive_mutex> guard(g_serverFlushLock);
  if (g_server) g_server->RefuseNewcomers();
}

int CountClients() {
  std::lock_guard<std::recursive_mutex> guard(g_serverFlushLock);
  return g_server ? g_server->CountClients() : 0;
}

bool OpenUdpReceiveSocket(i32 port, u32 bindIp, NetSocket *out) {
  *out = kNoSocket;
  NetSocket s = NetOpenUdp();
  if (s == kNoSocket) {
    ShowMessageBox("receive udp init socket failed", "Error");
    return false;
  }
  if (port <= 0 || port > 65535 || !NetBind(s, NetAddress{bindIp, static_cast<u16>(port)})) {
    ShowMessageBox("Error in udp bind", "Network init error");
    NetClose(s);
    return false;
  }
  *out = s;
  return true;
}

i32 FindFreeLoopbackPortPair() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    // The system hands out a free TCP port; its UDP port and the next one
    // must be free as well.
    NetSocket tcp = NetOpenTcp();
    NetSocket udp = NetOpenUdp();
    NetSocket next = NetOpenUdp();
    NetAddress at{};
    const bool ok = tcp != kNoSocket && udp != kNoSocket && next != kNoSocket &&
                    NetBind(tcp, NetAddress{kNetLoopback, 0}) && NetLocalAddress(tcp, &at) && at.port > 0 &&
                    at.port < 65535 && NetBind(udp, NetAddress{kNetLoopback, at.port}) &&
                    NetBind(next, NetAddress{kNetLoopback, static_cast<u16>(at.port + 1)});
    NetClose(tcp);
    NetClose(udp);
    NetClose(next);
    if (ok) return at.port;
  }
  return 0;
}

void SendToServer(i32 type, i32 length, u8 *data) {
  if (Refused(length, data)) {
    NetFree(data);
    return;
  }
  ClientOutgoing().Push(type, length, data);
  SendClientQueue();
}

void SendToClients(i32 type, i32 length, u8 *data) {
  if (Refused(length, data)) {
    NetFree(data);
    return;
  }
  ServerOutgoing().Push(type, length, data);
  SendServerQueue();
}

void QueueToClients(i32 type, i32 length, u8 *data) {
  if (Refused(length, data)) {
    NetFree(data);
    return;
  }
  ServerOutgoing().Push(type, length, data);
}

void SendClientQueue() {
  std::lock_guard<std::recursive_mutex> guard(g_clientFlushLock);
  NetMessage m;
  while (ClientOutgoing().Pop(&m)) {
    u8 frame[kMaxFrameSize];
    u32 size = BuildFrame(m.type, m.length, m.data, frame);
    if (size > 0 && g_client) g_client->SendFrame(frame, size, IsUdpType(m.type));
    NetFree(m.data);
  }
}

void SendServerQueue() {
  std::lock_guard<std::recursive_mutex> guard(g_serverFlushLock);
  // Every waiting frame, in order, then one send per client and transport:
  // a step's messages wake each client once, not once a message. Kept
  // between flushes (game thread, under the flush lock).
  static CnetServer::OutgoingFrames frames;
  frames.Clear();
  NetMessage m;
  while (ServerOutgoing().Pop(&m)) {
    u8 frame[kMaxFrameSize];
    u32 size = BuildFrame(m.type, m.length, m.data, frame);
    NetFree(m.data);
    if (size > 0) frames.Add(frame, size, IsUdpType(m.type));
  }
  // Even with nothing new, what a slow client left unread moves on.
  if (g_server) g_server->SendFrames(frames);
}
