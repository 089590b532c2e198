// The master-server client: the list reply's parser on replies good and bad,
// the form encoding of announcements, and real HTTP exchanges with a small
// master server of the test's own. Only 127.0.0.1; its port is found free at
// run time; every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Network/MasterServer.h"
#include "Network/Network.h"
#include "Platform/net.h"
#include "unit/support/fake_master.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr u32 kWaitMs = 5000;

// One record of a list reply; numbers are text so a case can spoil them.
struct Rec {
  std::string id = "1";
  std::string name = "Night Drive";
  std::string ip = "127.0.0.1";
  std::string ipName = "localhost";
  std::string players = "2";
  std::string map = "Foundry";
  std::string port = "2000";
  std::string comment = "Version 0.94";
  std::string lastLogin = "2003-05-01 20:14:02";
  std::string maxPlayers = "6";
};

std::string Text(const Rec &r, const std::string &eol = "\n") {
  return "ID=" + r.id + eol + "ServerName=" + r.name + eol + "IPAddress=" + r.ip + eol + "IPName=" + r.ipName + eol +
         "Players=" + r.players + eol + "Map=" + r.map + eol + "Port=" + r.port + eol + "Comment=" + r.comment + eol +
         "Lastlogin=" + r.lastLogin + eol + "MaxPlayers=" + r.maxPlayers + eol;
}

Rec Named(const std::string &id, const std::string &name) {
  Rec r;
  r.id = id;
  r.name = name;
  return r;
}

// The reply is copied into a buffer of exactly its length, with no
// terminator, so that a read past the end is caught by the address sanitizer.
std::vector<ServerRecord> Parse(const std::string &reply) {
  std::vector<char> exact(reply.begin(), reply.end());
  std::vector<ServerRecord> list;
  ParseServerList(exact.data(), static_cast<u32>(exact.size()), &list);
  return list;
}

using Listed = std::vector<std::pair<i32, std::string>>;

Listed IdsAndNames(const std::vector<ServerRecord> &list) {
  Listed out;
  for (const ServerRecord &r : list) out.emplace_back(r.id, r.serverName);
  return out;
}

bool Terminated(const char (&field)[256]) { return std::memchr(field, '\0', sizeof field) != nullptr; }

TEST(MasterServerReply, ListsOnlyCompleteJoinableRecordsOfThisVersion) {
  static const char kGarbage[] = "\x00\xff=ID=\n\n==Port=-\x01ServerName\x02";
  struct Case {
    const char *what;
    std::string reply;
    Listed expected;
  };
  auto with = [](Rec r, std::string Rec::*field, const std::string &value) {
    r.*field = value;
    return r;
  };
  Rec a = Named("1", "Alpha"), b = Named("2", "Bravo");
  const std::vector<Case> cases = {
      {"two servers", Text(a) + Text(b), {{1, "Alpha"}, {2, "Bravo"}}},
      {"empty reply", "", {}},
      {"other text around and between keys",
       "<html>list follows\nID=7\nnoise\nServerName=Seven\n  IPAddress=127.0.0.7\nIPName=x\nxPlayers=1\n"
       "Map=Dunes\n\n\nPort=2001\nComment=Version 0.94\nblah Lastlogin=now\nMaxPlayers=8\n</html>",
       {{7, "Seven"}}},
      {"CRLF line ends", Text(a, "\r\n") + Text(b, "\r\n"), {{1, "Alpha"}, {2, "Bravo"}}},
      {"comments of other versions",
       Text(with(a, &Rec::comment, "Version 0.95")) + Text(with(a, &Rec::comment, "version 0.94")) +
           Text(with(a, &Rec::comment, "Version 0.94 ")) + Text(with(a, &Rec::comment, "")) + Text(b),
       {{2, "Bravo"}}},
      {"text ends inside the last record", Text(a) + Text(b).substr(0, 40), {{1, "Alpha"}}},
      {"text ends inside a value of the last key", Text(a) + Text(b).substr(0, Text(b).size() - 3), {{1, "Alpha"}}},
      {"a record without a port does not take the next one's",
       "ID=1\nServerName=Alpha\nIPAddress=127.0.0.1\nIPName=a\nPlayers=1\nMap=Foundry\nComment=Version 0.94\n"
       "Lastlogin=x\nMaxPlayers=4\n" +
           Text(b),
       {{2, "Bravo"}}},
      {"a record cut short does not take the next one's keys",
       "ID=1\nServerName=Alpha\nIPAddress=127.0.0.1\nIPName=a\nMaxPlayers=4\n" + Text(b), {{2, "Bravo"}}},
      {"a numeric key is the one followed by a number",
       "ID=x\nID=3\nServerName=C\nIPAddress=127.0.0.3\nIPName=c\nPlayers=\nPlayers=0\nMap=m\nPort=abc\nPort=2003\n"
       "Comment=Version 0.94\nLastlogin=l\nMaxPlayers=2\n",
       {{3, "C"}}},
      {"servers one cannot join",
       Text(with(a, &Rec::ip, "not-an-address")) + Text(with(a, &Rec::ip, "127.0.1")) +
           Text(with(a, &Rec::ip, "127.0.0.256")) + Text(with(a, &Rec::ip, "127.0.0.1.5")) +
           Text(with(a, &Rec::ip, "")) + Text(with(a, &Rec::port, "0")) + Text(with(a, &Rec::port, "65536")) +
           Text(with(a, &Rec::port, "99999999999999999999")) + Text(with(a, &Rec::players, "-1")) +
           Text(with(a, &Rec::maxPlayers, "2147483648")) + Text(b),
       {{2, "Bravo"}}},
      {"the largest numbers that fit", Text(with(Named("2147483647", "Max"), &Rec::port, "65535")), {{2147483647, "Max"}}},
      {"garbage", std::string(kGarbage, sizeof kGarbage - 1) + std::string(300, '='), {}},
      {"keys without values at the very end", Text(a) + "ID=", {{1, "Alpha"}}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(IdsAndNames(Parse(c.reply)), c.expected) << c.what;
  }
}

TEST(MasterServerReply, FillsEveryFieldAndCutsOverlongValuesAtTheirField) {
  Rec r;
  r.id = "42";
  r.name = std::string(300, 'N');
  r.ip = "127.0.0.9";
  r.ipName = std::string(255, 'h');
  r.players = "3";
  r.map = "Dunes";
  r.port = "2010";
  r.lastLogin = std::string(1000, 'L');
  r.maxPlayers = "8";
  std::vector<ServerRecord> list = Parse(Text(r));
  ASSERT_EQ(list.size(), 1u);
  const ServerRecord &s = list[0];
  EXPECT_EQ(s.id, 42);
  EXPECT_EQ(std::string(s.serverName), std::string(255, 'N'));
  EXPECT_STREQ(s.ipAddress, "127.0.0.9");
  EXPECT_EQ(std::string(s.ipName), std::string(255, 'h'));
  EXPECT_EQ(s.players, 3);
  EXPECT_STREQ(s.map, "Dunes");
  EXPECT_EQ(s.port, 2010);
  EXPECT_STREQ(s.comment, "Version 0.94");
  EXPECT_EQ(std::string(s.lastLogin), std::string(255, 'L'));
  EXPECT_EQ(s.maxPlayers, 8);
}

TEST(MasterServerReply, KeepsNoMoreServersThanTheListHolds) {
  std::string reply;
  for (int i = 0; i < kMaxServerRecords + 5; ++i) reply += Text(Named(std::to_string(i), "S" + std::to_string(i)));
  std::vector<ServerRecord> list = Parse(reply);
  ASSERT_EQ(list.size(), static_cast<size_t>(kMaxServerRecords));
  EXPECT_EQ(list.front().id, 0);
  EXPECT_EQ(list.back().id, kMaxServerRecords - 1);
}

// Damaged replies (bytes changed, cut anywhere) never give a record that
// breaks its own rules, and never make the parser read past the text.
TEST(MasterServerReply, DamagedRepliesGiveOnlySoundRecords) {
  const std::string good = Text(Named("1", "Alpha")) + Text(Named("2", "Bravo")) + Text(Named("3", "Charlie"));
  u32 seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string reply = good.substr(0, next() % (good.size() + 1));
    for (int flips = next() % 6; flips > 0 && !reply.empty(); --flips) {
      reply[next() % reply.size()] = static_cast<char>(next() & 0xFF);
    }
    for (const ServerRecord &r : Parse(reply)) {
      ASSERT_TRUE(Terminated(r.serverName) && Terminated(r.ipAddress) && Terminated(r.ipName) && Terminated(r.map) &&
                  Terminated(r.comment) && Terminated(r.lastLogin));
      ASSERT_STREQ(r.comment, "Version 0.94") << reply;
      ASSERT_TRUE(r.port >= 1 && r.port <= 65535) << reply;
      ASSERT_TRUE(r.players >= 0 && r.maxPlayers >= 0) << reply;
    }
  }
}

TEST(MasterServerRequest, FormValuesAreEncodedAndCutWhole) {
  struct Case {
    const char *value;
    int outSize;
    std::string expected;
  };
  const std::string overlong = std::string(40, 'a') + std::string(30, '&');
  std::string overlongEncoded(40, 'a');
  for (int i = 0; i < 18; ++i) overlongEncoded += "%26";  // 94 characters: a 19th escape would pass 96
  const std::vector<Case> cases = {
      {"Night Drive", 128, "Night+Drive"},
      {"a&action=del", 128, "a%26action%3Ddel"},
      {"100%+\r\n", 128, "100%25%2B%0D%0A"},
      {"\xC3\xA9t\xC3\xA9", 128, "%C3%A9t%C3%A9"},
      {"-._~AZaz09", 128, "-._~AZaz09"},
      {"", 128, ""},
      {nullptr, 128, ""},
      // A character whose escape does not fit is left out whole.
      {"abc&", 5, "abc"},
      {"abcd", 5, "abcd"},
      {overlong.c_str(), 512, overlongEncoded},
  };
  for (const Case &c : cases) {
    std::vector<char> out(static_cast<size_t>(c.outSize), 'X');
    int n = EncodeFormValue(c.value, out.data(), c.outSize);
    EXPECT_EQ(std::string(out.data()), c.expected) << (c.value ? c.value : "(null)");
    EXPECT_EQ(n, static_cast<int>(c.expected.size()));
  }
  std::string longest(500, 'w');
  char out[512];
  EXPECT_EQ(EncodeFormValue(longest.c_str(), out, sizeof out), kMaxFormValueLength);
}

TEST(MasterServerConfig, TheFirstHostLineNamesTheMasterServer) {
  struct Case {
    const char *what;
    std::string text;
    bool set;
    std::string host;
    i32 port;
  };
  const std::vector<Case> cases = {
      {"name and port", "Host = master.example.org:8080\n", true, "master.example.org", 8080},
      {"address, no port, no spaces", "host=203.0.113.7", true, "203.0.113.7", 80},
      {"any letter case, blanks and CRLF", "# comment\r\n\t HOST \t=  m.example  \r\n", true, "m.example", 80},
      {"a port out of range stays in the name", "Host = m.example:99999\n", true, "m.example:99999", 80},
      {"empty value", "Host =\n", false, "", 0},
      {"the first Host line decides", "Host = \nHost = m.example\n", false, "", 0},
      {"commented out", "# Host = m.example\n", false, "", 0},
      {"another key", "Hostname = m.example\nMaster = m.example\n", false, "", 0},
      {"a space inside", "Host = m.example org\n", false, "", 0},
      {"only a port", "Host = :8080\n", false, "", 0},
      {"no text", "", false, "", 0},
      {"cut inside the key", "Ho", false, "", 0},
  };
  for (const Case &c : cases) {
    // Exactly the text's bytes, so a read past its end is caught.
    std::vector<char> exact(c.text.begin(), c.text.end());
    char host[256] = "untouched";
    i32 port = 0;
    EXPECT_EQ(ReadMasterServerConfig(exact.data(), static_cast<u32>(exact.size()), host, sizeof host, &port), c.set)
        << c.what;
    if (c.set) {
      EXPECT_EQ(std::string(host), c.host) << c.what;
      EXPECT_EQ(port, c.port) << c.what;
    }
  }
  // A name longer than the buffer is refused, not cut.
  const std::string longName = "Host = " + std::string(300, 'm') + "\n";
  char host[256];
  i32 port = 0;
  EXPECT_FALSE(ReadMasterServerConfig(longName.data(), static_cast<u32>(longName.size()), host, sizeof host, &port));
}

// The file the game ships names no master server.
TEST(MasterServerConfig, TheShippedFileSetsNone) {
  FILE *f = std::fopen(BRIND_SOURCE_DIR "/assets/MasterServer.txt", "rb");
  ASSERT_NE(f, nullptr);
  char text[4096];
  const size_t n = std::fread(text, 1, sizeof text, f);
  std::fclose(f);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, sizeof text);
  char host[256];
  i32 port = 0;
  EXPECT_FALSE(ReadMasterServerConfig(text, static_cast<u32>(n), host, sizeof host, &port));
  EXPECT_NE(std::string(text, n).find("\nHost ="), std::string::npos) << "the line to fill in";
}

// ---- a master server of the test's own ----

using fixture::Answer;
using fixture::FakeMaster;
using fixture::HttpReply;
using fixture::Request;

// A port on 127.0.0.1 with nothing listening on it.
i32 ClosedPort() {
  NetSocket s = NetOpenTcp();
  NetAddress at;
  i32 port = 0;
  if (NetBind(s, NetAddress{kNetLoopback, 0}) && NetLocalAddress(s, &at)) port = at.port;
  NetClose(s);
  return port;
}

// Waits until the worker has answered the list requests made so far, and so
// sent everything queued before them.
void AwaitList() {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (IsServerListPending() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class MasterServerExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(master_.Start()) << "no listening socket on 127.0.0.1";
    SetMasterServer("127.0.0.1", master_.Port());
    StartMasterServerWorker();
  }
  void TearDown() override {
    StopMasterServerWorker();
    SetMasterServer(nullptr, 0);
  }
  FakeMaster master_;
};

TEST_F(MasterServerExchange, FetchesTheListWithOnePostToTheScript) {
  master_.Plan({HttpReply(Text(Named("1", "Alpha")) + Text(Named("2", "Bravo")))});
  ASSERT_TRUE(FetchServerList());
  EXPECT_EQ(IdsAndNames(GetServerList()), (Listed{{1, "Alpha"}, {2, "Bravo"}}));
  EXPECT_EQ(GetMasterServerState(), MasterServerState::Reachable);
  std::vector<Request> seen = master_.WaitFor(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].raw,
            "POST /php/gameserver.php HTTP/1.0\r\nHost: 127.0.0.1\r\n"
            "Content-type: application/x-www-form-urlencoded\r\nContent-length: 13\r\n\r\naction=list\r\n");
}

TEST_F(MasterServerExchange, ReplyWithoutBodyEmptiesTheList) {
  const std::string one = Text(Named("1", "Alpha"));
  struct Case {
    const char *what;
    Answer answer;
    bool ok;
    Listed listed;
  };
  const std::vector<Case> cases = {
      {"no blank line after the headers", Answer{Answer::Reply, "HTTP/1.0 200 OK\r\nServer: x\r\n" + one}, false, {}},
      {"five bytes", Answer{Answer::Reply, "HTTP/"}, false, {}},
      {"closed without a word", Answer{Answer::Close, ""}, false, {}},
      {"an empty body", HttpReply(""), true, {}},
      {"a body cut inside a record", HttpReply(one + one.substr(0, 30)), true, {{1, "Alpha"}}},
      {"bare blank line and body, no status", Answer{Answer::Reply, "\r\n\r\n" + one}, true, {{1, "Alpha"}}},
  };
  for (const Case &c : cases) {
    // A good list first, so that a failure must empty it.
    master_.Plan({HttpReply(Text(Named("9", "Stale"))), c.answer});
    ASSERT_TRUE(FetchServerList()) << c.what;
    ASSERT_EQ(GetServerList().size(), 1u) << c.what;
    EXPECT_EQ(FetchServerList(), c.ok) << c.what;
    EXPECT_EQ(IdsAndNames(GetServerList()), c.listed) << c.what;
    EXPECT_EQ(GetMasterServerState(), c.ok ? MasterServerState::Reachable : MasterServerState::Unreachable) << c.what;
  }
}

TEST_F(MasterServerExchange, AnnouncementsArriveInOrderAsOneValuePerField) {
  AddServer("Bob's & Co=1", "Foundry", 2000, 6);
  UpdateServer(3);
  SendPlayerUpdate("Ann Lee&kills=999", 5, 2, 1);
  RemoveServer();
  EXPECT_EQ(master_.Bodies(4),
            (std::vector<std::string>{
                "action=add&map=Foundry&players=1&servername=Bob%27s+%26+Co%3D1&port=2000&comment=Version+0.94"
                "&maxplayers=6\r\n",
                "action=upd&players=3\r\n",
                "action=playerupd&playername=Ann+Lee%26kills%3D999&kills=5&deaths=2&wins=1\r\n",
                "action=del\r\n",
            }));
  for (const Request &r : master_.WaitFor(4)) {
    size_t at = r.raw.find("Content-length: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::strtoul(r.raw.c_str() + at + 16, nullptr, 10), r.body.size()) << r.raw;
  }
}

TEST_F(MasterServerExchange, FailedAnnouncementIsTriedOnceMoreThenDropped) {
  const Answer close{Answer::Close, ""};
  master_.Plan({HttpReply(""), close, close, HttpReply(""), close, HttpReply("")});
  AddServer("Night Drive", "Foundry", 2000, 4);
  UpdateServer(1);  // fails twice: dropped
  UpdateServer(2);  // goes through at once
  UpdateServer(3);  // goes through at the second try
  UpdateServer(4);
  std::vector<std::string> bodies = master_.Bodies(7);
  ASSERT_EQ(bodies.size(), 7u);
  bodies.erase(bodies.begin());  // the add
  EXPECT_EQ(bodies, (std::vector<std::string>{"action=upd&players=1\r\n", "action=upd&players=1\r\n",
                                              "action=upd&players=2\r\n", "action=upd&players=3\r\n",
                                              "action=upd&players=3\r\n", "action=upd&players=4\r\n"}));
}

// Only a server on the list reports to it: nothing before its add, nothing
// after its del, and one del however often the game leaves.
TEST_F(MasterServerExchange, OnlyAListedServerReportsAndItLeavesOnce) {
  UpdateServer(1);
  SendPlayerUpdate("Early", 1, 0, 0);
  RemoveServer();
  AddServer("Night Drive", "Foundry", 2000, 4);
  UpdateServer(2);
  RemoveServer();
  UpdateServer(3);
  SendPlayerUpdate("Late", 1, 0, 0);
  RemoveServer();
  LeaveMasterServer(kWaitMs);
  // A marker: everything before it has gone out by the time it arrives.
  AddServer("Marker", "Foundry", 2001, 4);
  std::vector<std::string> bodies = master_.Bodies(4);
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(bodies[1], "action=upd&players=2\r\n");
  EXPECT_EQ(bodies[2], "action=del\r\n");
  EXPECT_NE(bodies[3].find("servername=Marker"), std::string::npos) << bodies[3];
}


// A game that ends takes its server off the list before it lets go: the del
// has reached the master server when LeaveMasterServer returns.
TEST_F(MasterServerExchange, LeavingWithdrawsTheServerBeforeReturning) {
  AddServer("Night Drive", "Foundry", 2000, 4);
  UpdateServer(2);
  LeaveMasterServer(kWaitMs);
  {
    std::vector<Request> seen = master_.WaitFor(0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].body, "action=del\r\n");
  }
  // Not on the list any more: leaving again sends nothing.
  LeaveMasterServer(kWaitMs);
  UpdateServer(3);
  RequestServerList();
  AwaitList();
  std::vector<Request> seen = master_.WaitFor(0);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].body, "action=list\r\n");

  // A master server that keeps the game waiting holds it no longer than asked.
  master_.Plan({Answer{Answer::Silent, ""}});
  AddServer("Night Drive", "Foundry", 2000, 4);
  ASSERT_EQ(master_.WaitFor(5).size(), 5u);
  Clock::time_point start = Clock::now();
  LeaveMasterServer(300);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300 + 500));
}

// The list is fetched by the worker: asking returns at once, the game sees
// it pending while the master server takes its time, and the answer then
// fills the list. Asking again before a fetch has begun adds no fetch.
TEST_F(MasterServerExchange, TheListIsFetchedWhileTheGameGoesOn) {
  master_.Plan({Answer{Answer::Held, "HTTP/1.0 200 OK\r\n\r\n" + Text(Named("1", "Alpha"))},
                HttpReply(Text(Named("2", "Bravo")))});
  Clock::time_point start = Clock::now();
  RequestServerList();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_TRUE(IsServerListPending());
  ASSERT_EQ(master_.WaitFor(1).size(), 1u);
  RequestServerList();
  RequestServerList();
  EXPECT_TRUE(IsServerListPending());
  master_.Release();
  AwaitList();
  ASSERT_FALSE(IsServerListPending());
  EXPECT_EQ(IdsAndNames(GetServerList()), (Listed{{2, "Bravo"}}));
  EXPECT_EQ(GetMasterServerState(), MasterServerState::Reachable);
  std::vector<Request> seen = master_.WaitFor(0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].body, "action=list\r\n");

  // A stop answers a fetch still waiting, with nothing.
  master_.Plan({Answer{Answer::Silent, ""}});
  RequestServerList();
  ASSERT_EQ(master_.WaitFor(3).size(), 3u);
  StopMasterServerWorker();
  EXPECT_FALSE(IsServerListPending());
}

TEST_F(MasterServerExchange, UnreachableMasterServerLeavesTheGameGoingOn) {
  master_.Plan({HttpReply(Text(Named("9", "Stale")))});
  ASSERT_TRUE(FetchServerList());
  ASSERT_EQ(GetMasterServerState(), MasterServerState::Reachable);
  i32 closed = ClosedPort();
  ASSERT_NE(closed, 0);
  SetMasterServer("127.0.0.1", closed);

  // An announcement that cannot be delivered is dropped, and the state says so.
  AddServer("Lost", "Foundry", 2000, 4);
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (GetMasterServerState() != MasterServerState::Unreachable && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(GetMasterServerState(), MasterServerState::Unreachable);

  Clock::time_point start = Clock::now();
  EXPECT_FALSE(FetchServerList());
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kMasterConnectTimeoutMs));
  EXPECT_TRUE(GetServerList().empty());

  // The worker goes on with the next announcement.
  SetMasterServer("127.0.0.1", master_.Port());
  UpdateServer(2);
  EXPECT_EQ(master_.Bodies(2), (std::vector<std::string>{"action=list\r\n", "action=upd&players=2\r\n"}));
}

// The network's start runs the worker and its stop ends it at once, even
// while the master server keeps it waiting for a reply.
// (beyond the time it gives a listed server's withdrawal).
TEST_F(MasterServerExchange, NetworkStopEndsAWaitingExchangeAndStartRunsItAgain) {
  StopMasterServerWorker();
  char text[kNetErrorTextSize] = "";
  ASSERT_TRUE(InitializeNetwork(text)) << text;
  master_.Plan({Answer{Answer::Silent, ""}});
  AddServer("Night Drive", "Foundry", 2000, 4);
  ASSERT_EQ(master_.WaitFor(1).size(), 1u);
  Clock::time_point start = Clock::now();
  ShutdownNetwork();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kMasterLeaveWaitMs + 1000));

  ASSERT_TRUE(InitializeNetwork(text)) << text;
  AddServer("Night Drive", "Foundry", 2000, 4);
  std::vector<std::string> bodies = master_.Bodies(2);
  ASSERT_EQ(bodies.size(), 2u) << "the worker did not run again";
  EXPECT_NE(bodies[1].find("action=add"), std::string::npos) << bodies[1];
  ShutdownNetwork();
  EXPECT_EQ(master_.Bodies(3).back(), "action=del\r\n");
}

// Without a master server set nothing is sent, not even later once one is
// set; the list is answered at once, empty.
TEST_F(MasterServerExchange, WithNoMasterServerSetNothingIsSent) {
  const char *before = std::getenv(kMasterServerEnvironment);
  std::string saved = before ? before : "";
  unsetenv(kMasterServerEnvironment);
  // The test runs in a folder without MasterServer.txt.
  ASSERT_FALSE(std::filesystem::exists(kMasterServerFile));
  SetMasterServer(nullptr, 0);
  EXPECT_FALSE(IsMasterServerSet());
  EXPECT_EQ(GetMasterServerState(), MasterServerState::NotSet);
  AddServer("Night Drive", "Foundry", 2000, 4);
  UpdateServer(2);
  SendPlayerUpdate("Ann", 1, 2, 0);
  RemoveServer();
  LeaveMasterServer(kWaitMs);
  RequestServerList();
  EXPECT_FALSE(IsServerListPending());
  EXPECT_TRUE(GetServerList().empty());
  EXPECT_FALSE(FetchServerList());
  EXPECT_EQ(GetMasterServerState(), MasterServerState::NotSet);

  SetMasterServer("127.0.0.1", master_.Port());
  UpdateServer(9);  // no add went out: not listed
  RequestServerList();
  AwaitList();
  std::vector<Request> seen = master_.WaitFor(0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "action=list\r\n");
  if (before) setenv(kMasterServerEnvironment, saved.c_str(), 1);
}

TEST_F(MasterServerExchange, EnvironmentNamesTheMasterServer) {
  const char *before = std::getenv(kMasterServerEnvironment);
  std::string saved = before ? before : "";
  setenv(kMasterServerEnvironment, ("127.0.0.1:" + std::to_string(master_.Port())).c_str(), 1);
  SetMasterServer("127.0.0.1", ClosedPort());
  SetMasterServer(nullptr, 0);
  EXPECT_TRUE(FetchServerList());
  EXPECT_EQ(master_.Bodies(1), std::vector<std::string>{"action=list\r\n"});
  if (before) {
    setenv(kMasterServerEnvironment, saved.c_str(), 1);
  } else {
    unsetenv(kMasterServerEnvironment);
  }
}

}  // namespace
