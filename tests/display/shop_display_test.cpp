// The shop as the game draws it, for a custom character saved in a scratch
// folder: the open tab lowered (orange) and the others raised (cyan), the
// statistics indicators lit per row, and a price the character cannot pay
// drawn in red.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/Shop.h"
#include "Game/app/GameWiring.h"
#include "Game/app/Game.h"
#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "support/scene_fixture.h"
#include "unit/support/content_fixture.h"
#include "unit/support/run_folder.h"

namespace fs = std::filesystem;

namespace {

using fixture::Blue;
using fixture::Green;
using fixture::Red;

class ShopDisplayTest : public fixture::GlScene {
 protected:
  void SetUp() override {
    GlScene::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(graphics->GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
    // The saved game goes to a scratch folder, never the run folder.
    fixture::StageFrontEndRunFolder(dir.root);
    fs::current_path(dir.root);
    parts = std::make_unique<CpartsData>();
    characters = std::make_unique<CcharacterList>();
    saved = std::make_unique<CsavedGames>();
    game = std::make_unique<Cgame>(graphics.get(), MenuFrame);
    WireGame(*game, *graphics, nullptr, FrontEndHooks());
    ASSERT_EQ(InitMenus(), 1);
    HideAllMenus();
  }
  void TearDown() override {
    UnwireGame();
    game.reset();
    saved.reset();
    characters.reset();
    parts.reset();
    GlScene::TearDown();
  }

  void Customer(u32 cash) {
    SavedGame record;
    std::strcpy(record.character.name, "Window Shopper");
    record.character.shieldId = NO_PART;
    record.cash = cash;
    record.ownedChassis = record.ownedEngines = record.ownedFluxDrives = record.ownedNeons = 1;
    ASSERT_GT(saved->SaveNew(record), 0);
    GetMainMenuData()->customRow = 0;
    InitShop();
    ShowShop();
  }

  PixelRect ItemRect(const char *menuName, const char *itemName) {
    return GlScene::ItemRect(game->GetMenuChain2(), menuName, itemName);
  }

  fixture::ScratchDir dir{"shop_display_test"};
  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<CsavedGames> saved;
  std::unique_ptr<Cgame> game;
};

TEST_F(ShopDisplayTest, TheOpenTabIsLoweredAndTheIndicatorsLight) {
  Customer(50000);
  const fixture::Frame f = Draw2d();
  fixture::GlScene::Save(f, "shop_chassis.png");
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  // The lowered tab glows orange, a raised one cyan.
  auto orange = [](u32 c) { return Red(c) > 150 && Blue(c) < 90; };
  auto cyan = [](u32 c) { return Blue(c) > 150 && Red(c) < 90; };
  const PixelRect open = ItemRect("ShopTabBar", "Chassis");
  const PixelRect raised = ItemRect("ShopTabBar", "Engine");
  EXPECT_GT(CountPixels(f, open, orange), 100u);
  EXPECT_EQ(CountPixels(f, open, cyan), 0u);
  EXPECT_GT(CountPixels(f, raised, cyan), 100u);
  EXPECT_EQ(CountPixels(f, raised, orange), 0u);

  // Row 1's first indicator is lit green; row 3 is off on the chassis tab.
  auto green = [](u32 c) { return Green(c) > 150 && Blue(c) < 100; };
  const PixelRect q11 = ItemRect("ItemStats", "Q11");
  EXPECT_GT(CountPixels(f, q11, green), (q11.right - q11.left) * (q11.bottom - q11.top) / 2);
  EXPECT_EQ(CountPixels(f, ItemRect("ItemStats", "Q31"), green), 0u);
}

TEST_F(ShopDisplayTest, APriceTooHighIsRed) {
  Customer(100);
  const fixture::Frame f = Draw2d();
  fixture::GlScene::Save(f, "shop_too_dear.png");
  auto red = [](u32 c) { return Red(c) > 200 && Green(c) < 80 && Blue(c) < 80; };
  auto white = [](u32 c) { return Red(c) > 220 && Green(c) > 220 && Blue(c) > 220; };
  const PixelRect cost = ItemRect("CostOfItem", "Cost");
  EXPECT_GT(CountPixels(f, cost, red), 20u);
  EXPECT_EQ(CountPixels(f, cost, white), 0u);
}

}  // namespace
