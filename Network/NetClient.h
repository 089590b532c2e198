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
// Each connection has its own stop token and is stopped and joined before
// the next one is made. The TCP descriptor is owned by the receive thread,
// which closes it once under the connection's lock; a failed send only shuts
// it down, and the receive thread then closes it and reports 3001.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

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

  // Sends one built frame to the server. False when the connection is gone
  // or broke now (it is then shut down; later frames are dropped).
  bool SendFrame(const u8 *frame, u32 size, bool udp);
  bool IsConnected() const;
  // Shuts the connection down, to be reported lost (3001 {0}), when nothing
  // has come in from the server for more than `silenceMs`; after a gap of
  // more than kNetStallMs since the last call the silence counts from now
  // instead (Network.h).
  void DropIfSilent(u32 silenceMs);

 private:
  void ReceiveLoop();
  void UdpLoop();

  std::atomic<bool> stop_{false};
  bool started_ = false;
  mutable std::mutex lock_;  // guards tcp_ and broken_
  NetSocket tcp_ = kNoSocket;
  bool broken_ = false;
  NetSocket udpReceive_ = kNoSocket;
  NetSocket udpSend_ = kNoSocket;
  NetAddress serverUdp_;
  // When anything last came in from the server (GetMilliseconds).
  std::atomic<u32> heardAt_{0};
  u32 silenceCheckedAt_ = 0;  // game thread only
  std::thread receiveThread_;
  std::thread udpThread_;
};
