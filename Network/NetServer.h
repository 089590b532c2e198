// One run of the game server's sockets, from InitializeServer to ShutdownServer.
//
// Up to 8 clients connect over TCP; each gets a slot, whose index is its
// player id. Threads: one accepting connections, one per connected slot
// reading its TCP stream, one reading the server's UDP port. They only fill
// ServerIncoming, and every message they queue names the slots it may have
// come from (NetMessage::senders): a frame its connection's slot, a datagram
// the connected slots at its source address. Datagrams from any other
// address, datagrams of a type that travels by stream, and what a peer
// sends beyond its share of the queue are dropped and counted in
// ServerIncoming's drop count. Sending runs on the game thread (SendFrames);
// datagrams leave from the server's own UDP port, and a server that could
// not bind that port sends every client everything over its stream.
//
// A keeper thread sends each connection a keep-alive frame every second and
// gives up a connection nothing has come in on for the clients' silence limit
// (Liveness.h), whatever the game thread is doing.
//
// Each run has its own stop token and is stopped and joined before the next
// run is made, so no thread of one game can touch the next.
//
// A slot's descriptor is owned by the slot's receive thread: only that thread
// closes it, under the slot's lock, once, and writes the connection's one log
// line (ConnectionLog.h). A thread that finds a connection broken while
// sending, or silent, only shuts it down with its reason, which wakes the
// receive thread to close it and report the loss (3001).
#pragma once
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Network/Liveness.h"
#include "Network/MessageQueue.h"
#include "Network/PeriodicWorker.h"
#include "Network/StreamBacklog.h"
#include "Platform/net.h"
#include "Platform/types.h"

enum class ServerScope {
  Loopback,       // a local game: only this machine can connect
  AllInterfaces,  // DeathMatch: anyone who can reach the port
};

class CnetServer {
 public:
  static constexpr int kMaxSlots = 8;

  CnetServer() = default;
  ~CnetServer();
  CnetServer(const CnetServer &) = delete;
  CnetServer &operator=(const CnetServer &) = delete;

  // Listens on TCP `port` and receives UDP on `port`; at most `clientLimit`
  // clients (at most 8). On failure writes the reason into `errorText`
  // (128 bytes, may be null), leaves nothing open and returns false.
  bool Start(i32 port, i32 clientLimit, ServerScope scope, u32 magic, char *errorText);
  // Wakes every thread, joins them all, then closes every socket. Idempotent.
  void Stop();

  // Built frames on their way to every client, gathered once per flush.
  struct OutgoingFrames {
    std::vector<u8> all;        // every frame in order (for a stream-only client)
    std::vector<u8> stream;     // the frames of the stream's types, in order
    std::vector<u8> datagrams;  // the frames of the datagram types, back to back
    std::vector<u32> sizes;     // the size of each of those
    void Clear();
    void Add(const u8 *frame, u32 size, bool udp);
    bool Empty() const { return all.empty(); }
  };

  // What the kernel may hold of a client's stream. Left to itself it grows
  // the buffer to megabytes for a peer that does not read, minutes of a
  // game's traffic that would reach an honest but stalled client far too
  // late, and that a hostile one keeps the host paying for.
  static constexpr u32 kSocketSendBuffer = 32 * 1024;

  // Sends a batch of built frames to every connected slot, in slot order,
  // never waiting on a peer: the stream's frames join the slot's backlog,
  // which goes out as far as the socket takes it now; the datagrams (each
  // its own) go in one call, and those a full socket cannot take are lost
  // like any datagram. A stream-only slot, and every slot of a server without
  // its UDP port, gets them all, in order, over its stream. A slot whose
  // send fails, or whose backlog would pass kNetSendBacklogLimit, is shut
  // down and skipped from then on. An empty batch still moves the backlogs on.
  void SendFrames(const OutgoingFrames &frames);
  int CountClients() const;
  // From now on every new connection is refused; those open stay.
  void RefuseNewcomers() { refusing_.store(true); }

 private:
  enum class SlotState { Free, Open, Broken };
  struct Slot {
    // Plain mutex: nothing done under it takes it again (only the incoming
    // queue's own lock is taken inside).
    mutable std::mutex lock;
    SlotState state = SlotState::Free;
    NetSocket socket = kNoSocket;
    u32 ip = 0;
    // The client has no datagram port of its own (another program on its
    // machine holds it): it gets the datagram types over its stream too. It
    // says so by sending its own datagram types over the stream, or is known
    // at once when an earlier client of its machine already holds the port.
    std::atomic<bool> streamOnly{false};
    // When anything last came in from the client (GetMilliseconds).
    std::atomic<u32> heardAt{0};
    // When the keeper last sent it a keep-alive.
    u32 keptAliveAt = 0;
    // Stream bytes the client's socket could not take yet, oldest first.
    CstreamBacklog backlog;
    // Why this side shut the connection down, for its log line; empty
    // until then.
    char endReason[96] = {};
    std::thread reader;  // started by the accept thread, joined by it or by Stop
  };

  void AcceptLoop();
  // The keeper's round, every liveness period while the run lasts:
  // keep-alives due, backlogs moved on, silent connections given up.
  void KeepSlotsAlive(u32 now);
  void ReceiveLoop(int slot, NetSocket socket);
  void UdpLoop();
  // Queues a datagram from `ip` for the connected slots there, or drops it.
  // It counts as word from its slot only when it is the only one there.
  void OfferDatagram(const NetMessage &message, u32 ip);
  void Refuse(NetSocket socket);
  // Shuts an open slot's connection down for `reason`; its receive thread
  // then closes it and reports it lost. Called with the slot's lock held.
  static void Break(Slot &slot, const char *reason);

  std::atomic<bool> stop_{false};
  std::atomic<bool> refusing_{false};
  bool started_ = false;
  u32 magic_ = 0;
  i32 port_ = 0;
  int clientLimit_ = 0;
  NetSocket listen_ = kNoSocket;
  // Receives the clients' datagrams and sends the server's; kNoSocket when
  // the port was taken.
  NetSocket udpReceive_ = kNoSocket;
  Slot slots_[kMaxSlots];
  std::thread acceptThread_;
  std::thread udpThread_;
  NetLiveness liveness_;  // as it was when the run started
  CperiodicWorker keeper_;
};
