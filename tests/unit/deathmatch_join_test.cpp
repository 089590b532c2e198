// A DeathMatch hosted and joined through the menus' own starters, over
// loopback: a forked copy of the test hosts with LaunchHostGame, this
// process joins with JoinGameByIP, both see the other in the game, and when
// the host goes away the joiner is back in the menus with the error box.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "FrontEnd/DeathMatchMenus.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/server/GameServer.h"
#include "Network/Network.h"
#include "unit/support/deathmatch_menus_fixture.h"

namespace {

// Ready when `fd` has a byte (or its writer went), waiting at most `ms`.
bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

class DeathMatchJoin : public fixture::DeathMatchMenusFixture {
 protected:
  void SetUp() override {
    fixture::DeathMatchMenusFixture::SetUp();
    if (data) data->allowAI = 0;
  }

  // The hosting copy: hosts on `port`, says 'R' on `report` once its player
  // can spawn, and when `stop` closes reports its server's player count and
  // ends. Its result is its exit code.
  int Host(int port, int report, int stop) {
    SetDeathMatchScope(ServerScope::Loopback);
    std::snprintf(GetMainMenuData()->portText, kEditTextSize, "%d", port);
    if (!LaunchHostGame()) return 2;
    bool up = false;
    for (u32 k = 0; k < 600 && !up; ++k) {
      Step();
      up = game->GetStateFunction() == ClientDeathMatchFrame;
    }
    if (!up || write(report, "R", 1) != 1) return 3;
    for (u32 k = 0; k < 30000; ++k) {
      if (Readable(stop, 0)) {
        const char players = static_cast<char>(GetServerWorld().GetPlayerCount());
        return write(report, &players, 1) == 1 ? 0 : 4;
      }
      Step();
    }
    return 5;
  }

};

// Ends the hosting copy however the test ends.
struct HostProcess {
  pid_t pid = -1;
  int stop = -1;
  int Finish() {
    if (stop >= 0) close(stop);
    stop = -1;
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~HostProcess() { Finish(); }
};

TEST_F(DeathMatchJoin, AJoinByAddressPlaysInTheHostsGameAndItsEndBringsTheErrorBox) {
  const i32 port = FindFreeLoopbackPortPair();
  ASSERT_GT(port, 0);
  int report[2], stop[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(stop), 0);
  HostProcess host;
  host.pid = fork();
  ASSERT_GE(host.pid, 0);
  if (host.pid == 0) {
    close(report[0]);
    close(stop[1]);
    _exit(Host(port, report[1], stop[0]));
  }
  close(report[1]);
  close(stop[0]);
  host.stop = stop[1];
  char byte = 0;
  ASSERT_TRUE(Readable(report[0], 20000));
  ASSERT_EQ(read(report[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'R');

  std::snprintf(data->ipText, kIpTextSize, "%s", "127.0.0.1");
  std::snprintf(data->clientPortText, kEditTextSize, "%d", port);
  ASSERT_EQ(JoinGameByIP(), 1);
  EXPECT_TRUE(Shown("Connect"));
  Cworld &client = GetClientWorld();
  // The host took slot 0, the joiner gets 1; both are in the joiner's world.
  ASSERT_TRUE(StepUntilDelivered(
      [&] { return client.localPlayerId == 1 && client.GetPlayerCount() == 2 && FindPlayerIndex(client, 0) >= 0; }));
  EXPECT_FALSE(Shown("Connect"));
  EXPECT_EQ(game->IsHookEnabled(), 0u);  // no server of its own
  EXPECT_EQ(data->inGame, 1);

  // The host counts two players in its server, then goes.
  close(host.stop);
  host.stop = -1;
  ASSERT_TRUE(Readable(report[0], 20000));
  ASSERT_EQ(read(report[0], &byte, 1), 1);
  EXPECT_EQ(byte, 2);
  EXPECT_EQ(host.Finish(), 0);
  close(report[0]);

  ASSERT_TRUE(StepUntilDelivered([&] { return game->GetStateFunction() == &MenuFrame; }));
  EXPECT_TRUE(Shown("ConnectError"));
  EXPECT_EQ(data->inGame, 0);
  EXPECT_EQ(client.GetPlayerCount(), 0u);
}

}  // namespace
