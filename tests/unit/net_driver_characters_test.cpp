// Computer drivers and the characters players come with, in a DeathMatch
// hosted by the game's own starter on 127.0.0.1: a second player joins on
// raw sockets with a character of the test's choosing, and the host's server
// and the host's own client (what its board, arena and feed show) are looked
// at. No two vehicles may show one character, no two drivers one id, and
// every line of the host's feed must be true of its board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/graphics/3dObject.h"
#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/net/Protocol.h"
#include "Game/world/AiDriver.h"
#include "unit/support/feed_watch.h"
#include "unit/support/game_fixture.h"
#include "unit/support/raw_client.h"

namespace {

using fixture::RawClient;

// A computer driver as it stood before a join.
struct Driver {
  u32 id = 0;
  u32 character = 0;
  std::string name;
};

std::string NameOf(const Cvehicle &v) { return std::string(v.entry.name, strnlen(v.entry.name, sizeof v.entry.name)); }

class DriverCharacters : public fixture::GameFixture {
 protected:
  void TearDown() override {
    for (const std::string &f : feed.faults) ADD_FAILURE() << f;
    fixture::GameFixture::TearDown();
  }

  // Steps until `done`, reading the host's feed after every step.
  template <typename Done>
  bool Play(Done done) {
    return StepUntilDelivered([&] {
      feed.Read(GetClientWorld());
      for (RawClient *j : joiners) j->Drain();
      return done();
    });
  }

  // `count` steps, the feed read after each.
  void PlaySteps(int count) {
    for (int k = 0; k < count; ++k) {
      Step();
      feed.Read(GetClientWorld());
      for (RawClient *j : joiners) j->Drain();
    }
  }

  // The host hosts with `drivers` computer drivers and at most `limit`
  // players, driving character `local`, and waits to spawn with all of
  // them in its game.
  void Host(i32 drivers, i32 limit, i32 local, i32 roundTime = 600) {
    ASSERT_TRUE(ready);
    ASSERT_TRUE(StartLoopbackDeathMatch(roundTime, drivers));
    GetGameSetup()->playerLimit = limit;
    GetGameSetup()->localCharacter = local;
    ASSERT_TRUE(AwaitPlayers(static_cast<u32>(drivers) + 1)) << "the drivers never all came in";
  }

  // Until the server has `count` players, the host among them, and the
  // host's client every one of them.
  bool AwaitPlayers(u32 count) {
    return Play([&] {
      Cworld &server = GetServerWorld(), &client = GetClientWorld();
      if (game->GetStateFunction() != ClientDeathMatchFrame || server.GetPlayerCount() != count ||
          client.GetPlayerCount() != count || FindPlayerIndex(server, 0) < 0)
        return false;
      for (const Cvehicle *v : server.players)
        if (FindPlayerIndex(client, v->playerId) < 0) return false;
      return true;
    });
  }

  // The server's computer drivers, oldest first.
  std::vector<Driver> Drivers() {
    std::vector<Driver> drivers;
    for (const Cvehicle *v : GetServerWorld().players) {
      if (v->HasState(Cvehicle::kComputerDriver)) drivers.push_back(Driver{v->playerId, v->characterIndex, NameOf(*v)});
    }
    std::sort(drivers.begin(), drivers.end(), [](const Driver &a, const Driver &b) { return a.id < b.id; });
    return drivers;
  }

  // Joins `joiner` with `entry` and waits until the server has it and the
  // host's client shows it (the server's word of a driver that left comes
  // in the same step); then both have `count` players.
  void JoinAs(RawClient &joiner, const PlayerEntry &entry, u32 count) {
    ASSERT_TRUE(joiner.Join(GetGameSetup()->port, entry));
    joiners.push_back(&joiner);
    ASSERT_TRUE(Play([&] {
      return FindPlayerIndex(GetServerWorld(), joiner.slot) >= 0 && FindPlayerIndex(GetClientWorld(), joiner.slot) >= 0;
    })) << "the joiner never came into the host's game";
    EXPECT_EQ(GetServerWorld().GetPlayerCount(), count);
    EXPECT_EQ(GetClientWorld().GetPlayerCount(), count);
  }

  void Leave(RawClient &joiner) {
    joiner.Close();
    joiners.erase(std::find(joiners.begin(), joiners.end(), &joiner));
    ASSERT_TRUE(Play([&] {
      return Find(GetServerWorld(), joiner.slot) == nullptr && Find(GetClientWorld(), joiner.slot) == nullptr;
    })) << "the joiner never left";
  }

  static Cvehicle *Find(Cworld &world, u32 id) {
    const i32 slot = FindPlayerIndex(world, id);
    return slot < 0 ? nullptr : world.GetPlayer(static_cast<u32>(slot));
  }

  // No two vehicles of the server show one character, no two drivers have
  // one id, and no two rows of the host's board show one name or colour.
  void ExpectOneCharacterEach() {
    Cworld &server = GetServerWorld(), &client = GetClientWorld();
    std::set<u32> ids;
    for (u32 i = 0; i < server.GetPlayerCount(); ++i) {
      EXPECT_TRUE(ids.insert(server.GetPlayer(i)->playerId).second) << "two players " << server.GetPlayer(i)->playerId;
      for (u32 j = i + 1; j < server.GetPlayerCount(); ++j)
        EXPECT_FALSE(SameCharacter(*server.GetPlayer(i), *server.GetPlayer(j)))
            << "players " << server.GetPlayer(i)->playerId << " and " << server.GetPlayer(j)->playerId << " both drive "
            << NameOf(*server.GetPlayer(i));
    }
    for (u32 i = 0; i < client.GetPlayerCount(); ++i) {
      for (u32 j = i + 1; j < client.GetPlayerCount(); ++j) {
        const Cvehicle &a = *client.GetPlayer(i), &b = *client.GetPlayer(j);
        EXPECT_NE(NameOf(a), NameOf(b)) << "two rows on the host's board";
        EXPECT_FALSE(std::equal(a.colour, a.colour + 3, b.colour))
            << NameOf(a) << " and " << NameOf(b) << " in one colour on the host's board";
      }
    }
  }

  void ExpectKept(const Driver &was) {
    const Cvehicle *v = Find(GetServerWorld(), was.id);
    ASSERT_NE(v, nullptr) << "driver " << was.id << " (" << was.name << ") is gone";
    EXPECT_EQ(v->characterIndex, was.character) << "driver " << was.id << " changed character";
    EXPECT_EQ(NameOf(*v), was.name);
  }

  void ExpectGone(const Driver &was) {
    EXPECT_EQ(Find(GetServerWorld(), was.id), nullptr) << "driver " << was.id << " (" << was.name << ") is still there";
    EXPECT_EQ(Find(GetClientWorld(), was.id), nullptr) << "the host still shows " << was.name;
  }

  // The lines of the feed since its mark that say someone left.
  std::vector<std::string> LeaveLines() const {
    std::vector<std::string> left;
    for (const std::string &line : feed.SinceMark())
      if (line.size() > 13 && line.compare(line.size() - 13, 13, " disconnected") == 0) left.push_back(line);
    return left;
  }

  fixture::FeedWatch feed;
  std::vector<RawClient *> joiners;
};

PlayerEntry BuiltIn(u32 character) {
  PlayerEntry e;
  std::memset(&e, 0, sizeof e);
  e.characterIndex = static_cast<u8>(character);
  return e;
}

// A custom character as another machine sends it: every field filled.
PlayerEntry Custom(const std::string &name) {
  PlayerEntry e;
  std::memset(&e, 0, sizeof e);
  std::snprintf(e.name, sizeof e.name, "%s", name.c_str());
  e.characterIndex = 255;
  e.red = 10;
  e.green = 20;
  e.blue = 30;
  e.alpha = 255;
  return e;
}

// A game as the menus host it: full with the host and its drivers. A joiner
// whose character a driver holds makes that driver leave, and no other; one
// whose character nobody holds makes the newest leave. Either way the feed
// says so once, and the driver that comes once the joiner has gone takes
// the id the one that left had.
TEST_F(DriverCharacters, TheDriverHoldingAJoinersCharacterIsTheOneThatMakesRoom) {
  Host(3, 4, 5);
  if (HasFatalFailure()) return;
  struct Case {
    const char *what;
    bool newest;  // the character of the newest driver (else of the oldest)
    bool custom;  // sent as a custom character under the driver's name
    bool held;    // a driver holds it
  };
  const Case cases[] = {
      {"a built-in character an older driver holds", false, false, true},
      {"a custom character under an older driver's name", false, true, true},
      {"the character of the newest driver", true, false, true},
      {"a custom character nobody holds", false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(AwaitPlayers(4)) << "the game never filled up again";
    const std::vector<Driver> before = Drivers();
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(GetAiCounter(), 3u);
    EXPECT_EQ(before.front().id, 8u);
    EXPECT_EQ(before.back().id, 10u) << "the drivers' ids have a gap";
    const Driver &chosen = c.newest ? before.back() : before.front();
    PlayerEntry entry = BuiltIn(chosen.character);
    if (c.custom) entry = Custom(c.held ? chosen.name : std::string("Wanderer"));
    const Driver &leaving = c.held ? chosen : before.back();

    feed.Mark();
    RawClient joiner;
    JoinAs(joiner, entry, 4);
    if (HasFatalFailure()) return;
    ExpectGone(leaving);
    for (const Driver &d : before)
      if (d.id != leaving.id) ExpectKept(d);
    EXPECT_EQ(GetAiCounter(), 2u);
    ExpectOneCharacterEach();
    EXPECT_EQ(LeaveLines(), std::vector<std::string>{leaving.name + " disconnected"});
    const Cvehicle *mine = Find(GetClientWorld(), joiner.slot);
    ASSERT_NE(mine, nullptr);
    if (!c.custom) {
      EXPECT_EQ(NameOf(*mine), chosen.name) << "the joiner lost its character";
    }
    if (HasFailure()) return;
    Leave(joiner);
    if (HasFatalFailure()) return;
  }
  EndRound(&GetClientWorld(), nullptr, 0);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// Four characters, the host driving the last: its three drivers hold the
// other three, and the game has room. A custom character nobody holds moves
// nobody; one that a driver holds makes that driver leave, with room or
// without, and no character is left for another to come. Once the players
// are gone the drivers fill the game again, in the ids left free.
TEST_F(DriverCharacters, WithRoomInTheGameTheHolderStillLeaves) {
  ASSERT_TRUE(ready);
  characters->characters.resize(4);
  Host(3, 8, 3);
  if (HasFatalFailure()) return;
  const std::vector<Driver> before = Drivers();
  ASSERT_EQ(before.size(), 3u);

  RawClient wanderer;
  feed.Mark();
  JoinAs(wanderer, Custom("Wanderer"), 5);
  if (HasFatalFailure()) return;
  for (const Driver &d : before) ExpectKept(d);
  EXPECT_EQ(GetAiCounter(), 3u);
  EXPECT_TRUE(LeaveLines().empty());

  RawClient joiner;
  JoinAs(joiner, BuiltIn(before.front().character), 5);
  if (HasFatalFailure()) return;
  ExpectGone(before.front());
  ExpectKept(before[1]);
  ExpectKept(before[2]);
  EXPECT_EQ(GetAiCounter(), 2u);
  ExpectOneCharacterEach();
  EXPECT_EQ(LeaveLines(), std::vector<std::string>{before.front().name + " disconnected"});

  Leave(joiner);
  Leave(wanderer);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(AwaitPlayers(4)) << "the drivers never filled the game again";
  const std::vector<Driver> after = Drivers();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after.front().id, 8u) << "the new driver did not take the free id";
  EXPECT_EQ(after.front().character, before.front().character);
  ExpectOneCharacterEach();
  EndRound(&GetClientWorld(), nullptr, 0);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// Round after round, a player who joined the host's game comes back to the
// next round's server a while after the host has started it, as a joiner on
// a busy machine does. The next round's drivers leave it its place and its
// character: its coming back moves nobody, and the feed announces every
// player once. Four characters make every driver's draw count: with the
// player's character free for the drivers, one of them takes it.
TEST_F(DriverCharacters, AtARoundStartThePlayersComingBackMoveNobody) {
  ASSERT_TRUE(ready);
  characters->characters.resize(4);
  Host(3, 4, 3, 4);
  if (HasFatalFailure()) return;
  const PlayerEntry entry = BuiltIn(Drivers().front().character);
  auto joiner = std::make_unique<RawClient>();
  JoinAs(*joiner, entry, 4);
  if (HasFatalFailure()) return;
  std::string level = GetGameSetup()->levelName;
  for (int round = 2; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The round runs out; the next one's server comes up on the host and
    // its drivers come in while the joiner is still on its way.
    ASSERT_TRUE(Play([&] { return level != GetGameSetup()->levelName && game->GetStateFunction() == ClientDeathMatchFrame; }))
        << "the next round never came";
    level = GetGameSetup()->levelName;
    joiners.clear();
    joiner = std::make_unique<RawClient>();
    PlaySteps(60);
    EXPECT_EQ(GetServerWorld().GetPlayerCount(), 3u) << "the drivers did not leave the player its place";
    JoinAs(*joiner, entry, 4);
    if (HasFatalFailure()) return;
    PlaySteps(30);
    ExpectOneCharacterEach();
    EXPECT_TRUE(LeaveLines().empty()) << LeaveLines().front();
    std::set<std::string> announced;
    for (const std::string &line : feed.SinceMark()) {
      if (line.size() > 10 && line.compare(line.size() - 10, 10, " connected") == 0) {
        EXPECT_TRUE(announced.insert(line).second) << line << " twice";
      }
    }
    EXPECT_EQ(announced.size(), 4u) << "every player of the round once";
    if (HasFailure()) return;
  }
  EndRound(&GetClientWorld(), nullptr, 0);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

}  // namespace
