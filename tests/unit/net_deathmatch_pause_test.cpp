// The pause menu over a hosted DeathMatch, with the host's own server on
// loopback: the game goes on under the menu (the client steps its world,
// follows the server and ignores only the player's keys), a round change
// under the menu leaves Resume and Quit working, and a player who paused
// comes back to the round that is running.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/DeathMatchMenus.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/PauseMenu.h"
#include "Game/server/GameServer.h"
#include "Network/Network.h"
#include "unit/support/deathmatch_menus_fixture.h"

namespace {

constexpr i32 kBoostKey = 200;

class DeathMatchPause : public fixture::DeathMatchMenusFixture {
 protected:
  // Hosts through the options' own starter, a short round, one computer
  // driver to race against, and waits until the host's player may spawn.
  void Host() {
    SetDeathMatchScope(ServerScope::Loopback);
    const i32 port = FindFreeLoopbackPortPair();
    ASSERT_GT(port, 0);
    std::snprintf(data->portText, kEditTextSize, "%d", port);
    data->allowAI = 1;
    data->aiCount = 1;
    data->matchTime = 15;
    ASSERT_EQ(LaunchHostGame(), 1);
    // The first roster may come before the server has taken the host's own
    // player in (a computer driver came first): the next one brings it.
    ASSERT_TRUE(StepUntil([&] { return game->GetStateFunction() == ClientDeathMatchFrame && Local(); }, 600));
  }

  // Boost places the player; the server's snapshot brings it to life.
  void Spawn() {
    keys.pressed[0] = kBoostKey;
    Step();
    keys.pressed[0] = -1;
    ASSERT_TRUE(StepUntil([] { return Local() && !Local()->HasState(Cvehicle::kDead); }, 300));
  }

  // A click on a button of the first chain as the menu frame hands it on:
  // the pointer over its middle, pressed, let go. Only the menu frame feeds
  // the menus: in any other state of the game nothing takes the click.
  void Click(const char *menuName, const char *itemName) {
    ASSERT_EQ(game->GetStateFunction(), MenuFrame) << "no menu frame takes the click";
    Cmenu *menu = game->GetMenuChain1().GetMenu(menuName);
    CmenuItem *item = menu ? menu->GetItem(itemName) : nullptr;
    ASSERT_NE(item, nullptr) << menuName << "/" << itemName;
    f32 mx, mw, my, mh, x, w, y, h;
    menu->GetRect(&mx, &mw, &my, &mh);
    item->GetRect(&x, &w, &y, &h);
    MenuInput input;
    input.x = mx + mw * (x + w / 2);
    input.y = my + mh * (y + h / 2);
    for (u8 button : {0, 1, 0}) {
      input.button = button;
      game->GetMenuChain1().ProcessInput(&input, 0, nullptr);
    }
  }

  // The running race's state: the game's own, or the one the pause menu keeps.
  StateFunction RaceState() {
    return game->GetStateFunction() == MenuFrame ? data->savedStateFunction : game->GetStateFunction();
  }

  static Cvehicle *Local() {
    Cworld &w = GetClientWorld();
    const i32 i = w.localPlayerIndex;
    return i >= 0 && static_cast<u32>(i) < w.GetPlayerCount() ? w.GetPlayer(static_cast<u32>(i)) : nullptr;
  }

  // The same player in the other world.
  static Cvehicle *Twin(Cworld &in, const Cvehicle &v) {
    const i32 i = FindPlayerIndex(in, v.playerId);
    return i < 0 ? nullptr : in.GetPlayer(static_cast<u32>(i));
  }

  void TearDown() override {
    EndRound(&GetClientWorld(), GetHudBlock(), 0);
    fixture::DeathMatchMenusFixture::TearDown();
  }
};

TEST_F(DeathMatchPause, UnderThePauseMenuTheClientRacesOnWithoutThePlayersKeys) {
  Host();
  if (HasFatalFailure()) return;
  Spawn();
  if (HasFatalFailure()) return;
  // Holding left when Escape came: the vehicle must not circle on under the menu.
  Local()->SetEvent(Cvehicle::kTurnLeft);
  OpenPauseMenu();
  ASSERT_TRUE(Shown("Pause"));
  ASSERT_EQ(game->GetStateFunction(), MenuFrame);

  Cworld &client = GetClientWorld();
  Ccamera *camera = graphics.GetCamera(1);
  const Vec3 start = Local()->position;
  const Vec3 cameraStart = camera->GetPosition();
  const u32 tick = client.tick;
  keys.pressed[0] = kBoostKey;  // ignored while paused
  for (int k = 0; k < 90; ++k) Step();
  keys.pressed[0] = -1;
  // A busy machine may still hold the last steps' states on their way over
  // loopback: two more steps, each after a moment for them to land.
  for (int k = 0; k < 2; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Step();
  }

  Cvehicle *local = Local();
  ASSERT_NE(local, nullptr);
  EXPECT_GE(client.tick, tick + 90);
  EXPECT_GT(Vec3Length(local->position - start), 1.0f) << "the world stood still under the menu";
  EXPECT_GT(Vec3Length(camera->GetPosition() - cameraStart), 1.0f) << "the chase camera stood still";
  EXPECT_FALSE(local->HasEvent(Cvehicle::kBoostOn));
  EXPECT_FALSE(local->HasEvent(Cvehicle::kTurnLeft));
  // The client follows the server's drivers: both worlds agree on where
  // everybody is. And the server heard that the player's keys came up.
  Cworld &server = GetServerWorld();
  for (u32 i = 0; i < client.GetPlayerCount(); ++i) {
    const Cvehicle *v = client.GetPlayer(i);
    const Cvehicle *twin = Twin(server, *v);
    ASSERT_NE(twin, nullptr) << v->playerId;
    EXPECT_LT(Vec3Length(v->position - twin->position), 2.0f) << v->playerId;
  }
  // The computer drivers turn from one step to the next, and the client
  // hears of it a step later; the player's own keys stay up.
  EXPECT_FALSE(Twin(server, *local)->HasEvent(Cvehicle::kTurnLeft));

  Click("Pause", "ButtonEnter");
  EXPECT_FALSE(Shown("Pause"));
  EXPECT_EQ(game->GetStateFunction(), ClientGameFrame);
}

TEST_F(DeathMatchPause, ResumeAndQuitWorkAfterTheRoundChangedUnderTheMenu) {
  Host();
  if (HasFatalFailure()) return;
  OpenPauseMenu();
  ASSERT_TRUE(Shown("Pause"));
  const std::string firstLevel = GetGameSetup()->levelName;

  // The round runs out, the board and "Loading next level..." come, and the
  // next round's server takes the host's player back, all under the menu.
  bool sawBetweenRounds = false, menuKept = true;
  const bool nextRound = StepUntil(
      [&] {
        sawBetweenRounds = sawBetweenRounds || RaceState() == ClientBetweenRounds;
        menuKept = menuKept && game->GetStateFunction() == MenuFrame && Shown("Pause");
        return sawBetweenRounds && RaceState() == ClientDeathMatchFrame && Local();
      },
      60 * 40);
  ASSERT_TRUE(nextRound);
  EXPECT_TRUE(menuKept) << "the menu lost the game's step";
  EXPECT_STRNE(GetGameSetup()->levelName, firstLevel.c_str());

  Click("Pause", "ButtonEnter");
  EXPECT_FALSE(Shown("Pause"));
  EXPECT_EQ(data->overlayShown, 0);
  EXPECT_FALSE(data->overlayBackdrop->IsVisible());
  EXPECT_EQ(game->GetStateFunction(), ClientDeathMatchFrame);
  Spawn();
  if (HasFatalFailure()) return;

  // And the next pause leaves for the menus.
  OpenPauseMenu();
  ASSERT_TRUE(Shown("Pause"));
  Click("Pause", "ButtonReturn");
  EXPECT_FALSE(Shown("Pause"));
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_EQ(data->inGame, 0);
  EXPECT_EQ(game->GetStateFunction(), MenuFrame);
  EXPECT_EQ(game->IsHookEnabled(), 0u);
}

}  // namespace
