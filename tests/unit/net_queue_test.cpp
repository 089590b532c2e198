// The guarded message queues: order, ownership of payloads, and many threads
// pushing while the game thread pops.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Network/Framing.h"
#include "Network/MessageQueue.h"
#include "Network/Network.h"

namespace {

u8 *Payload(u32 a, u32 b) {
  u8 *p = NetAlloc(8, __LINE__, __FILE__);
  WriteU32LE(p, a);
  WriteU32LE(p + 4, b);
  return p;
}

TEST(MessageQueue, FirstInFirstOutAndEmptyPopIsAllZero) {
  CmessageQueue q;
  NetMessage m{7, 7, reinterpret_cast<u8 *>(&q)};
  EXPECT_FALSE(q.Pop(&m));
  EXPECT_EQ(m.type, 0);
  EXPECT_EQ(m.length, 0);
  EXPECT_EQ(m.data, nullptr);

  q.Push(3000, 8, Payload(1, 2));
  q.Push(4001, 0, nullptr);
  q.Push(212, 8, Payload(3, 4));
  EXPECT_EQ(q.Count(), 3);
  const i32 types[] = {3000, 4001, 212};
  for (i32 type : types) {
    ASSERT_TRUE(q.Pop(&m));
    EXPECT_EQ(m.type, type);
    NetFree(m.data);
  }
  EXPECT_TRUE(q.IsEmpty());

  // Whatever is left when a queue is emptied is freed (LeakSanitizer checks).
  q.Push(212, 8, Payload(5, 6));
  q.Clear();
  EXPECT_TRUE(q.IsEmpty());
}

TEST(MessageQueue, ManyPushersOnePopperLoseNothingAndKeepEachSendersOrder) {
  constexpr u32 kPushers = 4;
  constexpr u32 kEach = 20000;
  CmessageQueue q;
  std::atomic<bool> go{false};
  std::vector<std::thread> pushers;
  for (u32 p = 0; p < kPushers; ++p) {
    pushers.emplace_back([&q, &go, p] {
      while (!go.load()) std::this_thread::yield();
      for (u32 i = 0; i < kEach; ++i) q.Push(static_cast<i32>(p), 8, Payload(p, i));
    });
  }
  go.store(true);

  u32 next[kPushers] = {};
  u32 received = 0;
  while (received < kPushers * kEach) {
    NetMessage m;
    if (!q.Pop(&m)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(m.length, 8);
    u32 p = ReadU32LE(m.data);
    ASSERT_LT(p, kPushers);
    ASSERT_EQ(static_cast<u32>(m.type), p);
    ASSERT_EQ(ReadU32LE(m.data + 4), next[p]) << "pusher " << p << " out of order";
    ++next[p];
    ++received;
    NetFree(m.data);
  }
  for (std::thread &t : pushers) t.join();
  EXPECT_TRUE(q.IsEmpty());
}

TEST(MessageQueue, EachSenderGetsItsShareAndNoMoreWhileEventsAlwaysGoIn) {
  CmessageQueue q;
  q.SetLimit(3);
  const u8 slot2 = 1u << 2, slot5 = 1u << 5;
  // Slot 2 floods its stream: its fourth is refused (and freed:
  // LeakSanitizer checks), while slot 5 and the server's own messages (no
  // slot) still get theirs.
  for (u32 i = 0; i < 3; ++i) EXPECT_TRUE(q.Offer(212, 8, Payload(2, i), slot2));
  EXPECT_FALSE(q.Offer(212, 8, Payload(2, 3), slot2));
  for (u32 i = 0; i < 3; ++i) EXPECT_TRUE(q.Offer(212, 8, Payload(5, i), slot5));
  EXPECT_TRUE(q.Offer(202, 8, Payload(9, 0), 0));
  EXPECT_EQ(q.DroppedCount(), 1u);
  // A connection event is never refused, however full its slot is.
  q.Push(3001, 4, Payload(2, 9), slot2);
  q.CountDrop();
  EXPECT_EQ(q.DroppedCount(), 2u);
  EXPECT_EQ(q.Count(), 8);

  // Popping gives the slot its share back; the sender travels with each
  // message.
  NetMessage m;
  EXPECT_FALSE(q.Offer(212, 8, Payload(2, 5), slot2));
  ASSERT_TRUE(q.Pop(&m));
  EXPECT_EQ(m.senders, slot2);
  EXPECT_EQ(ReadU32LE(m.data + 4), 0u);
  NetFree(m.data);
  EXPECT_TRUE(q.Offer(212, 8, Payload(2, 5), slot2));
  q.Clear();
  for (u32 i = 0; i < 3; ++i) EXPECT_TRUE(q.Offer(212, 8, Payload(2, i), slot2)) << "the share comes back on Clear";
}

TEST(MessageQueue, ADatagramFloodKeepsTheNewestAndLeavesASlotRoomForItsStreamMessages) {
  CmessageQueue q;
  q.SetLimit(3);
  const u8 slot1 = 1u << 1, slot5 = 1u << 5, shared = slot1 | slot5;
  // Player 5 floods datagrams from the address it shares with player 1: they
  // count against slot 1, whose datagram share fills; from then on each new
  // datagram takes the place of the oldest, slot 1's own included.
  for (u32 i = 0; i < 3; ++i) EXPECT_TRUE(q.Offer(111, 8, Payload(5, i), shared));
  EXPECT_TRUE(q.Offer(4001, 8, Payload(5, 3), shared));
  EXPECT_TRUE(q.Offer(111, 8, Payload(1, 4), slot1));
  EXPECT_EQ(q.DroppedCount(), 2u);
  // A connection event takes no place a stream message needs.
  q.Push(3000, 4, Payload(1, 9), slot1);
  // Slot 1's stream messages still get their whole share, and no more.
  const i32 stream[] = {212, 202, 204};
  for (i32 type : stream) EXPECT_TRUE(q.Offer(type, 8, Payload(1, 1), slot1)) << type;
  EXPECT_FALSE(q.Offer(212, 8, Payload(1, 2), slot1));
  EXPECT_EQ(q.DroppedCount(), 3u);
  EXPECT_EQ(q.Count(), 7);
  // The three newest datagrams wait, in the order they came.
  std::vector<u32> datagrams;
  NetMessage m;
  while (q.Pop(&m)) {
    if (IsUdpType(m.type)) datagrams.push_back(ReadU32LE(m.data + 4));
    NetFree(m.data);
  }
  EXPECT_EQ(datagrams, (std::vector<u32>{2, 3, 4}));
}

TEST(Sending, WithoutAConnectionMessagesAreDroppedAndFreed) {
  ShutdownClient();
  // Not connected: the flush discards the message (LeakSanitizer checks the payload).
  SendToServer(212, 8, Payload(1, 2));
  EXPECT_TRUE(ClientOutgoing().IsEmpty());
  SendToServer(111, 8, Payload(1, 2));
  EXPECT_TRUE(ClientOutgoing().IsEmpty());
}

}  // namespace
