// A game with the real menus loaded and set for a DeathMatch, for tests that
// host or join through the menus' own starters.
#pragma once
#include <gtest/gtest.h>

#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "unit/support/game_fixture.h"

namespace fixture {

class DeathMatchMenusFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(ready);
    ASSERT_EQ(graphics.GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
    // The real menus answer the game's upcalls, as in the program.
    SetMenuHooks(FrontEndHooks());
    ASSERT_EQ(InitMenus(), 1);
    data = GetMainMenuData();
    ASSERT_NE(data, nullptr);
    data->gameMode = kModeDeathMatch;
  }

  // Whether the front end's menu of that name is up.
  bool Shown(const char *menuName) {
    Cmenu *menu = game->GetMenuChain1().GetMenu(menuName);
    return menu && menu->IsActive();
  }

  MainMenuData *data = nullptr;
};

}  // namespace fixture
