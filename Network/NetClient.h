// One connection of the game client to a game server, from InitializeClient
// to ShutdownClient.
//
// The client holds a TCP connection to the server's port P, receives UDP on
// P + 1 (on the address it reached the server over) and sends its UDP to
// the server's port P. Two threads, one per socket it reads, fill
// ClientIncoming; sending runs on the game thread. Datagrams are taken only
// from the server's address and port and only in the types that travel by
// datagram; the rest, and what the server sends beyond the queue's limit,
// are dropped and counted in ClientIncoming's drop count.
//
// Sending never waits on the server: what the socket cannot take now waits
// in the connection's backlog. A keeper thread sends a keep-alive frame
// every second, moves the backlog on, and gives the connection up when
// nothing has come in from the server for the server's silence limit
// (Liveness.h), whatever the game thread is doing.
//
// Each connection has its own stop token and is stopped and joined before
// the next one is made. The TCP descriptor is owned by the receive thread,
// which closes it once under the connection's lock and writes the
// connection's one log line (ConnectionLog.h); a failed send, a full
// backlog or the keeper only shut it down with their reason, and the
// receive thread then closes it and reports 3001.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

#include "Network/Liveness.h"
#include "Network/PeriodicWorker.h"
#include "Network/StreamBacklog.h"
#include "Platform/net.h"
#include "Platform/types.h"

class CnetClient {
 public:
  CnetClient() = default;
  ~CnetClient();
  CnetClient(const CnetClient &) = delete;
  CnetClient &operator=(const CnetClient &) = delete;

  // Connects and completes the handshake (the server's magic in the first
  // four bytes), both within a timeout. On failure writes the reason into
  // `errorText` (128 bytes, may be null) where there is one, leaves nothing
  // open and returns false.
  bool Start(const char *host, i32 port, u32 magic, char *errorText);
  // Takes over a connection a CconnectAttempt opened to the server at
  // `ip`:`port` (its handshake magic already read) and starts receiving.
  // False when the datagram socket cannot be made (the connection is then
  // closed).
  bool Adopt(NetSocket tcp, u32 ip, i32 port);
  // Wakes both threads, joins them, then closes every socket. Idempotent.
  void Stop();

  // Sends one built frame to the server without waiting: a stream frame the
  // socket cannot take now waits in the backlog; a datagram the socket has
  // no room for is lost, as any may be. False when the connection is gone
  // or broke now (it is then shut down; later frames are dropped).
  bool SendFrame(const u8 *frame, u32 size, bool udp);
  bool IsConnected() const;

 private:
  void ReceiveLoop();
  void UdpLoop();
  // The keeper's round, every liveness period while the connection lasts.
  void KeepAlive(u32 now);
  // Shuts the connection down for `reason`; the receive thread then closes
  // it and reports it lost. Called with lock_ held.
  void Break(const char *reason);

  std::atomic<bool> stop_{false};
  bool started_ = false;
  mutable std::mutex lock_;  // guards tcp_, broken_, backlog_, endReason_, keptAliveAt_
  NetSocket tcp_ = kNoSocket;
  bool broken_ = false;
  CstreamBacklog backlog_;
  char endReason_[96] = {};
  u32 keptAliveAt_ = 0;
  NetSocket udpReceive_ = kNoSocket;
  NetSocket udpSend_ = kNoSocket;
  NetAddress serverUdp_;
  // When anything last came in from the server (GetMilliseconds).
  std::atomic<u32> heardAt_{0};
  std::thread receiveThread_;
  std::thread udpThread_;
  NetLiveness liveness_;  // as it was when the connection was made
  CperiodicWorker keeper_;
};
