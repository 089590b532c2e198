#include "Network/MessageQueue.h"

#include <cstdlib>

#include "Network/Framing.h"

u8 *NetAlloc(u32 size, int /*line*/, const char * /*file*/) {
  // malloc(0) may hand back a pointer; a zero-length payload is always null.
  if (size == 0) return nullptr;
  return static_cast<u8 *>(std::malloc(size));
}

void NetFree(u8 *data) { std::free(data); }

CmessageQueue::~CmessageQueue() { Clear(); }

int CmessageQueue::SenderIndex(u8 senders) {
  if (senders == 0) return kSenders - 1;
  int sender = 0;
  while (!(senders & (1u << sender))) ++sender;
  return sender;
}

bool CmessageQueue::IsStreamShare(i32 type) {
  // Connection events are never refused, yet take a place: in the share
  // that can spare one, so the peer's stream frames keep all of theirs.
  return !IsUdpType(type) && !IsLocalEventType(type);
}

u32 &CmessageQueue::Share(i32 type, u8 senders) {
  return waiting_[SenderIndex(senders)][IsStreamShare(type) ? 0 : 1];
}

void CmessageQueue::Push(i32 type, i32 length, u8 *data, u8 senders) {
  std::lock_guard<std::mutex> guard(lock_);
  messages_.push_back(NetMessage{type, length, data, senders});
  ++Share(type, senders);
}

bool CmessageQueue::Offer(i32 type, i32 length, u8 *data, u8 senders) {
  u8 *evicted = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    u32 &waiting = Share(type, senders);
    if (limit_ == 0 || waiting < limit_) {
      messages_.push_back(NetMessage{type, length, data, senders});
      ++waiting;
      return true;
    }
    ++dropped_;
    if (IsStreamShare(type)) {
      // Every stream message counts: the newest is the one refused, and
      // the caller decides what that costs the connection.
      evicted = data;
    } else {
      // A datagram (a state, a ping) is outdated by the next of its kind:
      // the sender's oldest one waiting makes room for the newest.
      const int sender = SenderIndex(senders);
      for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (SenderIndex(it->senders) != sender || IsStreamShare(it->type)) continue;
        evicted = it->data;
        messages_.erase(it);
        messages_.push_back(NetMessage{type, length, data, senders});
        break;
      }
    }
  }
  // Freed outside the lock, like every payload.
  NetFree(evicted);
  return evicted != data;
}

bool CmessageQueue::Pop(NetMessage *out) {
  std::lock_guard<std::mutex> guard(lock_);
  if (messages_.empty()) {
    *out = NetMessage{0, 0, nullptr, 0};
    return false;
  }
  *out = messages_.front();
  messages_.pop_front();
  --Share(out->type, out->senders);
  return true;
}

int CmessageQueue::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(messages_.size());
}

bool CmessageQueue::IsEmpty() const { return Count() == 0; }

void CmessageQueue::Clear() {
  std::deque<NetMessage> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    dropped.swap(messages_);
    for (auto &sender : waiting_) sender[0] = sender[1] = 0;
  }
  // Freed outside the lock, like every payload.
  for (NetMessage &m : dropped) NetFree(m.data);
}

void CmessageQueue::SetLimit(u32 perSender) {
  std::lock_guard<std::mutex> guard(lock_);
  limit_ = perSender;
}

void CmessageQueue::CountDrop() {
  std::lock_guard<std::mutex> guard(lock_);
  ++dropped_;
}

u64 CmessageQueue::DroppedCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return dropped_;
}

namespace {

CmessageQueue *MakeQueue(u32 perSender) {
  CmessageQueue *queue = new CmessageQueue;
  queue->SetLimit(perSender);
  return queue;
}

}  // namespace

// The queues live until the process ends: a receive thread still running
// while static objects are destroyed at exit must not push into a dead queue.
CmessageQueue &ClientIncoming() {
  static CmessageQueue *queue = MakeQueue(kClientIncomingLimit);
  return *queue;
}

CmessageQueue &ClientOutgoing() {
  static CmessageQueue *queue = MakeQueue(0);
  return *queue;
}

CmessageQueue &ServerIncoming() {
  static CmessageQueue *queue = MakeQueue(kServerIncomingPerClient);
  return *queue;
}

CmessageQueue &ServerOutgoing() {
  static CmessageQueue *queue = MakeQueue(0);
  return *queue;
}

void PushClientMessage(i32 type, i32 length, u8 *data) { ClientIncoming().Push(type, length, data); }
void PopClientMessage(NetMessage *out) { ClientIncoming().Pop(out); }
bool IsClientQueueEmpty() { return ClientIncoming().IsEmpty(); }
void PushServerMessage(i32 type, i32 length, u8 *data) { ServerIncoming().Push(type, length, data); }
void PopServerMessage(NetMessage *out) { ServerIncoming().Pop(out); }
bool IsServerQueueEmpty() { return ServerIncoming().IsEmpty(); }
