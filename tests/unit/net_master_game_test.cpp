// What the games themselves say to the master server, recorded by one of the
// test's own on 127.0.0.1: a local race says nothing at all; a DeathMatch
// host is on the list while its game runs and comes off it however the game
// ends, even when the menus have already forgotten the game mode, and when
// the program ends in the middle of it. Games run through the game object's
// own tick on the settable clock; ports are found free at run time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Network/MasterServer.h"
#include "unit/support/fake_master.h"
#include "unit/support/game_fixture.h"
#include "unit/support/raw_client.h"

namespace {

using Clock = std::chrono::steady_clock;

class MasterServerGames : public fixture::GameFixture {
 protected:
  void SetUp() override {
    fixture::GameFixture::SetUp();
    ASSERT_TRUE(ready);
    ASSERT_TRUE(master.Start());
    SetMasterServer("127.0.0.1", master.Port());
  }
  void TearDown() override {
    fixture::GameFixture::TearDown();
    SetMasterServer(nullptr, 0);
  }

  // The bodies the master server has had, without their closing line end,
  // once everything the game queued before this call has gone out (a list
  // fetch queued behind it is answered and left out).
  std::vector<std::string> SentBodies() {
    RequestServerList();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(fixture::kFakeMasterWaitMs);
    while (IsServerListPending() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<std::string> bodies;
    for (const fixture::Request &r : master.WaitFor(0)) {
      if (r.body != "action=list\r\n") bodies.push_back(r.body.substr(0, r.body.find('\r')));
    }
    return bodies;
  }
  // Their actions only.
  std::vector<std::string> Sent() {
    std::vector<std::string> actions;
    for (const std::string &body : SentBodies()) actions.push_back(body.substr(0, body.find('&')));
    return actions;
  }

  void HostDeathMatch() {
    ASSERT_TRUE(StartLoopbackDeathMatch());
    ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientDeathMatchFrame; }));
  }

  fixture::FakeMaster master;
};

TEST_F(MasterServerGames, ALocalRaceNeverTalksToTheMasterServer) {
  for (i32 mode : {kModeInstantAction, kModeCircuit}) {
    SCOPED_TRACE(mode);
    fixture::TestGameMode() = mode;
    GameSetup *setup = GetGameSetup();
    std::strcpy(setup->levelName, "World Space");
    setup->driverCount = 3;
    setup->roundTime = 30;
    game->SetStateFunction(StartLocalGame);
    // Joined: the server has had the client's join and the round is on.
    ASSERT_TRUE(StepUntilDelivered([] { return GetServerWorld().GetPlayerCount() == 4 && GetClientWorld().GetPlayerCount() == 4; }));
    EndRound(&GetClientWorld(), nullptr, 0);
  }
  EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(MasterServerGames, AHostIsListedWhileItsGameRunsAndWithdrawnWhenItEnds) {
  HostDeathMatch();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"action=add", "action=upd"}));
  // A round's end takes the server off the list; the next round puts it back.
  EndRound(&GetClientWorld(), nullptr, 1);
  ASSERT_EQ(game->GetStateFunction(), &StartHostGame);
  ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientDeathMatchFrame; }));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"action=add", "action=upd", "action=del", "action=add", "action=upd"}));
  // Leaving a race resets the menus' game mode before the game ends.
  fixture::TestGameMode() = 0;
  EndRound(&GetClientWorld(), nullptr, 0);
  const std::vector<std::string> sent = Sent();
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent.back(), "action=del");
  // Nothing left to withdraw when the program ends.
  ShutdownNetwork();
  EXPECT_EQ(Sent().size(), 6u);
}

// The players a listed game has, as the list shows them, follow a joiner
// who comes and goes.
TEST_F(MasterServerGames, AJoinerIsCountedOnTheListWhenItComesAndCountedOffWhenItLeaves) {
  HostDeathMatch();
  fixture::RawClient joiner;
  ASSERT_TRUE(joiner.Join(GetGameSetup()->port, "Visitor"));
  ASSERT_TRUE(StepUntilDelivered([] { return GetServerWorld().GetPlayerCount() == 2; }));
  joiner.Close();
  ASSERT_TRUE(StepUntilDelivered([] { return GetServerWorld().GetPlayerCount() == 1; }));
  const std::vector<std::string> sent = SentBodies();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().substr(0, sent.front().find('&')), "action=add");
  EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end()),
            (std::vector<std::string>{"action=upd&players=1", "action=upd&players=2", "action=upd&players=1"}));
}

// The window closed in the middle of a hosted game: the game is not ended
// first, and the program's network shutdown takes the server off the list
// before it returns.
TEST_F(MasterServerGames, TheProgramEndingInTheMiddleOfAHostedGameWithdrawsIt) {
  HostDeathMatch();
  ASSERT_EQ(Sent(), (std::vector<std::string>{"action=add", "action=upd"}));
  ShutdownNetwork();
  const std::vector<fixture::Request> seen = master.WaitFor(0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().body, "action=del\r\n");
}

}  // namespace
