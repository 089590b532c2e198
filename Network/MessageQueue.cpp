#include "Network/MessageQueue.h"

#include <cstdlib>

u8 *NetAlloc(u32 size, int /*line*/, const char * /*file*/) {
  // malloc(0) may hand back a pointer; a zero-length payload is always null.
  if (size == 0) return nullptr;
  return static_cast<u8 *>(std::malloc(size));
}

void NetFree(u8 *data) { std::free(data); }

CmessageQueue::~CmessageQueue() { Clear(); }

void CmessageQueue::Push(i32 type, i32 length, u8 *data) {
  std::lock_guard<std::mutex> guard(lock_);
  messages_.push_back(NetMessage{type, length, data});
}

bool CmessageQueue::Pop(NetMessage *out) {
  std::lock_guard<std::mutex> guard(lock_);
  if (messages_.empty()) {
    *out = NetMessage{0, 0, nullptr};
    return false;
  }
  *out = messages_.front();
  messages_.pop_front();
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
  }
  // Freed outside the lock, like every payload.
  for (NetMessage &m : dropped) NetFree(m.data);
}

// The queues live until the process ends: a receive thread still running
// while static objects are destroyed at exit must not push into a dead queue.
CmessageQueue &ClientIncoming() {
  static CmessageQueue *queue = new CmessageQueue;
  return *queue;
}

CmessageQueue &ClientOutgoing() {
  static CmessageQueue *queue = new CmessageQueue;
  return *queue;
}

CmessageQueue &ServerIncoming() {
  static CmessageQueue *queue = new CmessageQueue;
  return *queue;
}

CmessageQueue &ServerOutgoing() {
  static CmessageQueue *queue = new CmessageQueue;
  return *queue;
}

void PushClientMessage(i32 type, i32 length, u8 *data) { ClientIncoming().Push(type, length, data); }
void PopClientMessage(NetMessage *out) { ClientIncoming().Pop(out); }
bool IsClientQueueEmpty() { return ClientIncoming().IsEmpty(); }
void PushServerMessage(i32 type, i32 length, u8 *data) { ServerIncoming().Push(type, length, data); }
void PopServerMessage(NetMessage *out) { ServerIncoming().Pop(out); }
bool IsServerQueueEmpty() { return ServerIncoming().IsEmpty(); }
