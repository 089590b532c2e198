// Computer drivers and the characters players come with, in a DeathMatch
// hosted by the game's own starter on 127.0.0.1: a second player joins on
// raw sockets with a character of the test's choosing, and the host's server
// and the host's own client (what its board and arena show) are looked at.
// No two vehicles may show one character, and the drivers keep the ids they
// are numbered by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/graphics/3dObject.h"
#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/net/Protocol.h"
#include "Game/world/AiDriver.h"
#include "unit/support/game_fixture.h"
#include "unit/support/raw_client.h"

namespace {

using fixture::RawClient;

// A computer driver as it stood before a join.
struct Driver {
  u32 id = 0;
  u32 character = 0;
  std::string name;
  const ModelEntry *hull = nullptr;
};

std::string NameOf(const Cvehicle &v) { return std::string(v.entry.name, strnlen(v.entry.name, sizeof v.entry.name)); }

class DriverCharacters : public fixture::GameFixture {
 protected:
  // The host hosts with `drivers` computer drivers and at most `limit`
  // players, driving character `local`, and waits to spawn with all of
  // them in its game.
  void Host(i32 drivers, i32 limit, i32 local) {
    ASSERT_TRUE(ready);
    ASSERT_TRUE(StartLoopbackDeathMatch(600, drivers));
    GetGameSetup()->playerLimit = limit;
    GetGameSetup()->localCharacter = local;
    ASSERT_TRUE(AwaitPlayers(static_cast<u32>(drivers) + 1)) << "the drivers never all came in";
  }

  // Until the server has `count` players, the host among them, and the
  // host's client every one of them.
  bool AwaitPlayers(u32 count) {
    return StepUntilDelivered([&] {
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
      if (!v->HasState(Cvehicle::kComputerDriver)) continue;
      drivers.push_back(Driver{v->playerId, v->characterIndex, NameOf(*v), v->model ? v->model->GetModel() : nullptr});
    }
    std::sort(drivers.begin(), drivers.end(), [](const Driver &a, const Driver &b) { return a.id < b.id; });
    return drivers;
  }

  // Joins `joiner` with `entry` and waits until the server has it and the
  // host's client shows it (the server's word of a driver that left comes
  // with the same step's roster); then both have `count` players.
  void JoinAs(RawClient &joiner, const PlayerEntry &entry, u32 count) {
    ASSERT_TRUE(joiner.Join(GetGameSetup()->port, entry));
    ASSERT_TRUE(StepUntilDelivered([&] {
      return FindPlayerIndex(GetServerWorld(), joiner.slot) >= 0 && FindPlayerIndex(GetClientWorld(), joiner.slot) >= 0;
    })) << "the joiner never came into the host's game";
    EXPECT_EQ(GetServerWorld().GetPlayerCount(), count);
    EXPECT_EQ(GetClientWorld().GetPlayerCount(), count);
  }

  static Cvehicle *Find(Cworld &world, u32 id) {
    const i32 slot = FindPlayerIndex(world, id);
    return slot < 0 ? nullptr : world.GetPlayer(static_cast<u32>(slot));
  }

  // No two vehicles of the server show one character, and no two rows of
  // the host's board one name or one colour.
  void ExpectOneCharacterEach() {
    Cworld &server = GetServerWorld(), &client = GetClientWorld();
    for (u32 i = 0; i < server.GetPlayerCount(); ++i)
      for (u32 j = i + 1; j < server.GetPlayerCount(); ++j)
        EXPECT_FALSE(SameCharacter(*server.GetPlayer(i), *server.GetPlayer(j)))
            << "players " << server.GetPlayer(i)->playerId << " and " << server.GetPlayer(j)->playerId << " both drive "
            << NameOf(*server.GetPlayer(i));
    for (u32 i = 0; i < client.GetPlayerCount(); ++i) {
      for (u32 j = i + 1; j < client.GetPlayerCount(); ++j) {
        const Cvehicle &a = *client.GetPlayer(i), &b = *client.GetPlayer(j);
        EXPECT_NE(NameOf(a), NameOf(b)) << "two rows on the host's board";
        EXPECT_FALSE(std::equal(a.colour, a.colour + 3, b.colour))
            << NameOf(a) << " and " << NameOf(b) << " in one colour on the host's board";
      }
    }
  }

  // The driver `was` drives another character now, the same on the server
  // and on the host's client: how it drives, its parts, colour and name, its
  // hull and its trail.
  void ExpectRecast(const Driver &was) {
    SCOPED_TRACE("driver " + std::to_string(was.id) + ", once " + was.name);
    Cvehicle *onServer = Find(GetServerWorld(), was.id);
    Cvehicle *onClient = Find(GetClientWorld(), was.id);
    ASSERT_TRUE(onServer && onClient) << "the driver is gone";
    ASSERT_TRUE(onServer->HasState(Cvehicle::kComputerDriver));
    ASSERT_NE(onServer->characterIndex, was.character) << "it still drives its character";
    ASSERT_LT(onServer->characterIndex, characters->characters.size());
    const CharacterInfo &c = characters->characters[onServer->characterIndex];
    EXPECT_STREQ(onServer->entry.name, c.name);
    EXPECT_EQ(onServer->entry.characterIndex, onServer->characterIndex);
    const u8 colour[3] = {c.red, c.green, c.blue};
    EXPECT_TRUE(std::equal(colour, colour + 3, onServer->colour));
    EXPECT_TRUE(std::equal(colour, colour + 3, onServer->trail.GetColour()));
    EXPECT_EQ(onServer->entry.chassisId, c.chassisId);
    EXPECT_EQ(onServer->armourMax, static_cast<u32>(parts->chassis[static_cast<u32>(c.chassisId)].armor));
    EXPECT_EQ(static_cast<CaiDriver *>(onServer)->magnitude, c.driver.magnitude);
    ASSERT_NE(onServer->model, nullptr);
    EXPECT_NE(onServer->model->GetModel(), was.hull) << "the server's hull is the old chassis";

    EXPECT_EQ(NameOf(*onClient), NameOf(*onServer));
    EXPECT_TRUE(std::equal(colour, colour + 3, onClient->colour));
    EXPECT_TRUE(std::equal(colour, colour + 3, onClient->trail.GetColour()));
    EXPECT_EQ(onClient->armourMax, onServer->armourMax);
    ASSERT_NE(onClient->model, nullptr);
    EXPECT_EQ(onClient->model->GetModel(), onServer->model->GetModel()) << "the host draws the old chassis";
    ASSERT_EQ(onClient->boostImages.size(), Cvehicle::kBoostImageCount);
    f32 image[4];
    onClient->boostImages.front().image->GetTranslucentColor(image);
    EXPECT_EQ(image[0], c.red / 255.0f);
    EXPECT_EQ(image[1], c.green / 255.0f);
    EXPECT_EQ(image[2], c.blue / 255.0f);
    EXPECT_TRUE(onClient->HasState(Cvehicle::kNetworkDriven));
  }

  void ExpectKept(const Driver &was) {
    const Cvehicle *v = Find(GetServerWorld(), was.id);
    ASSERT_NE(v, nullptr) << "driver " << was.id << " is gone";
    EXPECT_EQ(v->characterIndex, was.character) << "driver " << was.id << " changed character";
    EXPECT_EQ(NameOf(*v), was.name);
  }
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

// A game as the menus host it: full with the host and its drivers, so a
// joiner first makes room (the newest driver, id 10, leaves), then comes
// with its character; a driver holding it takes a character nobody holds.
// Each joiner leaves again and the game fills up to the next.
TEST_F(DriverCharacters, AJoinersCharacterIsTakenFromTheDriverThatHeldIt) {
  Host(3, 4, 5);
  if (HasFatalFailure()) return;
  struct Case {
    const char *what;
    bool newest;  // the character of the newest driver (else of the oldest)
    bool custom;  // sent as a custom character under the driver's name
    bool recast;  // the oldest driver takes another character
  };
  const Case cases[] = {
      {"a built-in character an older driver holds", false, false, true},
      {"a custom character under an older driver's name", false, true, true},
      {"the character of the driver that makes room", true, false, false},
      {"a custom character nobody holds", false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(AwaitPlayers(4)) << "the game never filled up again";
    const std::vector<Driver> before = Drivers();
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(GetAiCounter(), 3u);
    const Driver &oldest = before.front(), &newest = before.back();
    ASSERT_EQ(newest.id, 10u);
    const Driver &chosen = c.newest ? newest : oldest;
    PlayerEntry entry = BuiltIn(chosen.character);
    if (c.custom) entry = Custom(c.recast ? chosen.name : std::string("Wanderer"));

    RawClient joiner;
    JoinAs(joiner, entry, 4);
    if (HasFatalFailure()) return;
    // The newest driver made room, and the next one numbered takes its id.
    EXPECT_EQ(Find(GetServerWorld(), newest.id), nullptr);
    EXPECT_EQ(Find(GetClientWorld(), newest.id), nullptr);
    EXPECT_EQ(GetAiCounter(), 2u);
    ExpectOneCharacterEach();
    for (size_t k = 0; k + 1 < before.size(); ++k) {
      if (c.recast && before[k].id == oldest.id) {
        ExpectRecast(before[k]);
      } else {
        ExpectKept(before[k]);
      }
    }
    const Cvehicle *mine = Find(GetClientWorld(), joiner.slot);
    ASSERT_NE(mine, nullptr);
    if (!c.custom) {
      EXPECT_EQ(NameOf(*mine), chosen.name) << "the joiner lost its character";
    }
    if (HasFailure()) return;
    joiner.Close();
    ASSERT_TRUE(StepUntilDelivered([&] {
      return Find(GetServerWorld(), joiner.slot) == nullptr && Find(GetClientWorld(), joiner.slot) == nullptr;
    })) << "the joiner never left";
  }
  EndRound(&GetClientWorld(), nullptr, 0);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// Four characters, the host driving the last: its three drivers hold the
// other three and no character is free. A custom character nobody holds
// moves nobody; one that a driver holds makes the newest driver leave, as a
// join at the limit does, and the driver takes the character it had.
TEST_F(DriverCharacters, WithNoCharacterFreeTheNewestDriverMakesRoom) {
  ASSERT_TRUE(ready);
  characters->characters.resize(4);
  Host(3, 8, 3);
  if (HasFatalFailure()) return;
  const std::vector<Driver> before = Drivers();
  ASSERT_EQ(before.size(), 3u);

  RawClient wanderer;
  JoinAs(wanderer, Custom("Wanderer"), 5);
  if (HasFatalFailure()) return;
  for (const Driver &d : before) ExpectKept(d);
  EXPECT_EQ(GetAiCounter(), 3u);
  ExpectOneCharacterEach();

  RawClient joiner;
  JoinAs(joiner, BuiltIn(before.front().character), 5);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Find(GetServerWorld(), before.back().id), nullptr);
  EXPECT_EQ(Find(GetClientWorld(), before.back().id), nullptr);
  EXPECT_EQ(GetAiCounter(), 2u);
  ExpectKept(before[1]);
  ExpectRecast(before.front());
  EXPECT_EQ(Find(GetServerWorld(), before.front().id)->characterIndex, before.back().character);
  ExpectOneCharacterEach();
  EndRound(&GetClientWorld(), nullptr, 0);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// Five characters, the host driving the last, in a full game: its three
// drivers hold three of the other four. A joiner with the oldest driver's
// character makes the newest leave, and every feed says so; of the two
// characters then free, the oldest takes the one nobody was just told has
// gone. Drawn at random, it took the other half the time, so the join is
// made again and again.
TEST_F(DriverCharacters, ARecastDriverDoesNotTakeTheNameOfTheOneThatJustLeft) {
  ASSERT_TRUE(ready);
  characters->characters.resize(5);
  Host(3, 4, 4);
  if (HasFatalFailure()) return;
  for (u32 round = 0; round < 8; ++round) {
    SCOPED_TRACE("join " + std::to_string(round + 1));
    ASSERT_TRUE(AwaitPlayers(4)) << "the game never filled up again";
    const std::vector<Driver> before = Drivers();
    ASSERT_EQ(before.size(), 3u);
    RawClient joiner;
    JoinAs(joiner, BuiltIn(before.front().character), 4);
    if (HasFatalFailure()) return;
    ExpectRecast(before.front());
    EXPECT_NE(Find(GetServerWorld(), before.front().id)->characterIndex, before.back().character)
        << "it took the character of the driver that left: " << before.back().name;
    ExpectOneCharacterEach();
    if (HasFailure()) return;
    joiner.Close();
    ASSERT_TRUE(StepUntilDelivered([&] { return Find(GetServerWorld(), joiner.slot) == nullptr; }))
        << "the joiner never left";
  }
  EndRound(&GetClientWorld(), nullptr, 0);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

}  // namespace
