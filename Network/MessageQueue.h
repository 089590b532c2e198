// The four message queues between the game and the sockets.
//
// Receive threads push what arrives into the two incoming queues; the game
// thread pops them. The game thread's sends go into the two outgoing queues,
// and each send flushes its queue at once (Network.h). Connection events
// (3000, 3001) arrive through the incoming queues like any message, so each
// side sees one ordered stream.
//
// Ownership: a payload is allocated with NetAlloc; pushing hands it to the
// queue, popping hands it to the popper, who frees it with NetFree after use.
//
// What peers send is offered, not pushed: the incoming queues hold at most a
// fixed number of messages per sender, so a peer that floods one of them
// loses its own excess (freed and counted) and can neither grow memory
// without limit nor crowd out the other players. Each sender has two such
// shares: one for the stream's types, whose loss the game cannot repair,
// and one for the datagram types, which may be lost anyway. A datagram
// flood, even one charged to a slot by a shared address, never costs a
// slot its stream messages. A full stream share refuses the newest; a full
// datagram share drops its oldest instead, since each state or ping is
// outdated by the next. Connection events are made on this machine and
// always go in.
//
// Locks: each queue has its own, held only for one append or removal. No
// thread ever holds two queue locks. The flushes take their flush lock first
// and then the queue lock, never the other way round.
#pragma once
#include <deque>
#include <mutex>

#include "Platform/types.h"

struct NetMessage {
  i32 type;
  i32 length;
  u8 *data;  // `length` bytes, or null when the length is 0
  // Server side: the client slots the message may have come from, bit i for
  // slot i. It never travels; the transport fills it from the connection the
  // message arrived on. A stream frame or a connection event names exactly
  // its slot. A datagram names every connected slot at its source address:
  // one, unless several clients share an address, which the address alone
  // cannot tell apart. 0 for anything else (every message a client receives
  // comes from its one server).
  u8 senders = 0;
};

// A plain allocation for a payload; the line and file name the caller.
u8 *NetAlloc(u32 size, int line, const char *file);
// Frees a payload; null is ignored.
void NetFree(u8 *data);

class CmessageQueue {
 public:
  CmessageQueue() = default;
  ~CmessageQueue();
  CmessageQueue(const CmessageQueue &) = delete;
  CmessageQueue &operator=(const CmessageQueue &) = delete;

  // Takes ownership of `data`; never refused.
  void Push(i32 type, i32 length, u8 *data, u8 senders = 0);
  // Takes ownership of `data` and queues it. When the message's sender (its
  // lowest slot, or "no slot" for 0) already has the limit's worth of
  // messages of the same transport waiting: a stream message is refused
  // (freed and counted, and false returned); a datagram takes the place of
  // the sender's oldest waiting datagram, which is freed and counted.
  bool Offer(i32 type, i32 length, u8 *data, u8 senders);
  // Moves the oldest message into `out` and returns true; an empty queue
  // gives an all-zero record and false.
  bool Pop(NetMessage *out);
  int Count() const;
  bool IsEmpty() const;
  // Drops every queued message and frees its payload.
  void Clear();

  // Messages one sender may have waiting before Offer refuses it; 0 is no limit.
  void SetLimit(u32 perSender);
  // One more message the transport refused before it reached the queue.
  void CountDrop();
  // Everything refused so far: by Offer, and counted by the transport.
  u64 DroppedCount() const;

 private:
  static constexpr int kSenders = 9;  // eight slots and "no slot"
  // The share a message is counted in: its sender's, for its transport.
  // Called with lock_ held.
  u32 &Share(i32 type, u8 senders);
  static int SenderIndex(u8 senders);
  static bool IsStreamShare(i32 type);

  // Plain mutex: no operation calls out while holding it.
  mutable std::mutex lock_;
  std::deque<NetMessage> messages_;
  u32 waiting_[kSenders][2] = {};  // [sender][stream 0, datagram 1]
  u32 limit_ = 0;
  u64 dropped_ = 0;
};

// Pushed by the client's receive threads, popped by the client game.
CmessageQueue &ClientIncoming();
// Pushed by SendToServer, drained by SendClientQueue.
CmessageQueue &ClientOutgoing();
// Pushed by the server's receive threads, popped by the server game.
CmessageQueue &ServerIncoming();
// Pushed by SendToClients, drained by SendServerQueue.
CmessageQueue &ServerOutgoing();

// How many messages a client may have waiting in ServerIncoming, and the
// server in ClientIncoming, in each share. Far above a game's traffic
// between two steps, even through a level load or a game thread held for
// several seconds (a busy server sends a few hundred stream messages a
// second at most): only a flood reaches them. A client cannot go on without
// a stream message of its server's, so one refused there ends the
// connection as lost (NetClient).
constexpr u32 kServerIncomingPerClient = 256;
constexpr u32 kClientIncomingLimit = 16384;

void PushClientMessage(i32 type, i32 length, u8 *data);
void PopClientMessage(NetMessage *out);
bool IsClientQueueEmpty();
void PushServerMessage(i32 type, i32 length, u8 *data);
void PopServerMessage(NetMessage *out);
bool IsServerQueueEmpty();
