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

  // Takes ownership of `data`.
  void Push(i32 type, i32 length, u8 *data);
  // Moves the oldest message into `out` and returns true; an empty queue
  // gives an all-zero record and false.
  bool Pop(NetMessage *out);
  int Count() const;
  bool IsEmpty() const;
  // Drops every queued message and frees its payload.
  void Clear();

 private:
  // Plain mutex: no operation calls out while holding it.
  mutable std::mutex lock_;
  std::deque<NetMessage> messages_;
};

// Pushed by the client's receive threads, popped by the client game.
CmessageQueue &ClientIncoming();
// Pushed by SendToServer, drained by SendClientQueue.
CmessageQueue &ClientOutgoing();
// Pushed by the server's receive threads, popped by the server game.
CmessageQueue &ServerIncoming();
// Pushed by SendToClients, drained by SendServerQueue.
CmessageQueue &ServerOutgoing();

void PushClientMessage(i32 type, i32 length, u8 *data);
void PopClientMessage(NetMessage *out);
bool IsClientQueueEmpty();
void PushServerMessage(i32 type, i32 length, u8 *data);
void PopServerMessage(NetMessage *out);
bool IsServerQueueEmpty();
