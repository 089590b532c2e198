// The screens that wait on the network never hold the game: a join of a host
// that does not answer, and the internet list from a master server that
// keeps silent. Every step of the game (and so every pass of the main loop,
// which pumps the window's events between them) comes back at once while
// the connecting or server-list screen is up, and the error screen follows
// when the time is up. Only 127.0.0.1, ports found free at run time; the
// game's clock is the settable one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "FrontEnd/DeathMatchMenus.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/PauseMenu.h"
#include "Game/app/GameStart.h"
#include "Network/MasterServer.h"
#include "unit/support/deathmatch_menus_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Far below the 12 s a join used to hold the window (and the 3 s of one
// silent try), and still roomy for a step of the game under the sanitizers
// on a busy machine.
constexpr auto kPromptStep = std::chrono::milliseconds(1000);

// A port on 127.0.0.1 that takes connections into its queue and never
// accepts them: the peer's connect succeeds and then nothing ever comes.
class SilentListener {
 public:
  SilentListener() {
    NetAddress at{};
    if (NetBind(socket_, NetAddress{kNetLoopback, 0}) && NetListen(socket_, 4) && NetLocalAddress(socket_, &at))
      port = at.port;
  }
  ~SilentListener() { Close(); }
  // The oldest queued connection (with a receive limit of `ms`), or
  // kNoSocket when none comes within `ms`.
  NetSocket Accept(u32 ms) {
    NetSetReceiveTimeout(socket_, ms);
    NetSocket s = NetAccept(socket_, nullptr);
    if (s != kNoSocket) NetSetReceiveTimeout(s, ms);
    return s;
  }
  // The queued connections are reset with it.
  void Close() {
    NetClose(socket_);
    socket_ = kNoSocket;
  }
  i32 port = 0;

 private:
  NetSocket socket_ = NetOpenTcp();
};

// A port on 127.0.0.1 where nobody listens: every connect is refused at once.
i32 RefusingPort() {
  NetSocket s = NetOpenTcp();
  NetAddress at{};
  i32 port = 0;
  if (NetBind(s, NetAddress{kNetLoopback, 0}) && NetLocalAddress(s, &at)) port = at.port;
  NetClose(s);
  return port;
}

class WaitingScreens : public fixture::DeathMatchMenusFixture {
 protected:
  void TearDown() override {
    SetMasterServer(nullptr, 0);
    fixture::DeathMatchMenusFixture::TearDown();
  }

  // One step of the game, timed.
  Clock::duration TimedStep() {
    const Clock::time_point start = Clock::now();
    Step();
    return Clock::now() - start;
  }
};

TEST_F(WaitingScreens, AJoinOfAHostThatDoesNotAnswerKeepsTheGameSteppingUntilTheErrorScreen) {
  SilentListener silent;
  ASSERT_GT(silent.port, 0);
  struct Case {
    const char *what;
    i32 port;
  } cases[] = {
      {"a host that takes the connection and never answers", silent.port},
      {"a host that refuses every connection", RefusingPort()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.port, 0);
    game->SetStateFunction(MenuFrame);
    std::snprintf(data->ipText, kIpTextSize, "%s", "127.0.0.1");
    std::snprintf(data->clientPortText, kEditTextSize, "%d", c.port);
    ASSERT_EQ(JoinGameByIP(), 1);
    const u32 joined = clock;

    Clock::duration longest{};
    u32 steps = 0;
    bool connectingShown = true;
    // 12 s of the game's clock and a little more.
    for (; steps < 800 && game->GetStateFunction() != &MenuFrame; ++steps) {
      const Clock::duration took = TimedStep();
      // The step that brings the menus back (their scene rebuilt) waits on
      // nothing but the machine.
      if (game->GetStateFunction() != &MenuFrame) longest = std::max(longest, took);
      if (game->GetStateFunction() == &ClientConnect) connectingShown = connectingShown && Shown("Connect");
    }
    RecordProperty(std::string("longest_step_us_") + (c.port == silent.port ? "silent" : "refusing"),
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(longest).count()));
    EXPECT_LT(longest, kPromptStep) << "the longest step took "
                                    << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
    EXPECT_TRUE(connectingShown) << "the connecting screen went before the error screen came";
    // The join gave up when its time was up, not before.
    EXPECT_GE(clock - joined, 12000u);
    EXPECT_LT(clock - joined, 12000u + 500u);
    ASSERT_EQ(game->GetStateFunction(), &MenuFrame);
    EXPECT_TRUE(Shown("ConnectError"));
    EXPECT_FALSE(Shown("Connect"));
    EXPECT_EQ(data->inGame, 0);
    EXPECT_TRUE(IsClientQueueEmpty());
    SetMenuActive(1, "ConnectError", 0);
  }
}

// Escape on the connecting screen brings the pause menu, and its Quit gives
// the join up: the try's connection is closed and no other is made, and the
// connecting screen does not stay behind the main menu.
TEST_F(WaitingScreens, AJoinGivenUpThroughThePauseMenuLeavesNoConnectionBehind) {
  SilentListener silent;
  ASSERT_GT(silent.port, 0);
  std::snprintf(data->ipText, kIpTextSize, "%s", "127.0.0.1");
  std::snprintf(data->clientPortText, kEditTextSize, "%d", silent.port);
  ASSERT_EQ(JoinGameByIP(), 1);
  ASSERT_TRUE(StepUntil([&] { return game->GetStateFunction() == &ClientConnect; }, 10));
  Step();
  OpenPauseMenu();
  ASSERT_TRUE(Shown("Pause"));
  Step();
  OnPauseQuitClick(nullptr, MenuValueArg(0));
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_EQ(data->inGame, 0);
  for (int k = 0; k < 10; ++k) Step();
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  // Its screen and backdrop went with it.
  EXPECT_FALSE(Shown("Connect"));
  EXPECT_FALSE(Shown("Mask2"));
  EXPECT_TRUE(Shown("MainMenu"));

  // The one connection the try made is closed from the game's side ...
  NetSocket made = silent.Accept(2000);
  ASSERT_NE(made, kNoSocket);
  char byte;
  EXPECT_EQ(NetRecv(made, &byte, 1), 0);
  NetClose(made);
  // ... and there is no other.
  NetSocket another = silent.Accept(200);
  EXPECT_EQ(another, kNoSocket);
  NetClose(another);
}

TEST_F(WaitingScreens, TheServerListWaitsOnASilentMasterServerWithoutHoldingTheMenus) {
  char text[kNetErrorTextSize] = {};
  ASSERT_TRUE(InitializeNetwork(text)) << text;
  SilentListener master;
  ASSERT_GT(master.port, 0);
  SetMasterServer("127.0.0.1", master.port);
  game->SetStateFunction(MenuFrame);

  Clock::time_point start = Clock::now();
  ShowInternetServer();
  EXPECT_LT(Clock::now() - start, kPromptStep);
  EXPECT_TRUE(Shown("InternetServer"));
  EXPECT_TRUE(IsServerListPending());
  Clock::duration longest{};
  for (int k = 0; k < 60; ++k) longest = std::max(longest, TimedStep());
  RecordProperty("longest_step_us",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(longest).count()));
  EXPECT_LT(longest, kPromptStep);
  EXPECT_TRUE(IsServerListPending()) << "the silent master server cannot have answered";
  EXPECT_TRUE(Shown("InternetServer"));

  // The master server goes without a word: the list stays empty, the screen up.
  master.Close();
  ASSERT_TRUE(StepUntilDelivered([] { return !IsServerListPending(); }));
  Step();
  Clistbox *list = GetMenuListbox("InternetServer", "NameBox");
  ASSERT_NE(list, nullptr);
  u32 count = 1;
  list->GetItemCount(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(data->serverCount, 0u);
  EXPECT_EQ(GetMasterServerState(), MasterServerState::Unreachable);
  EXPECT_TRUE(Shown("InternetServer"));
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
}

}  // namespace
