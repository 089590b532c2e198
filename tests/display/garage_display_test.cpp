// The garage as the game draws it for a custom character, opened the ways a
// player opens it (the course selection's and the round pause's Garage
// buttons, the shop's exit) over the menus' backdrop: the panels with their
// faces, the equipped parts' icons in the inventory, the three choices with
// names and prices, and the selected chassis turning in the preview.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CircuitScreens.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/CustomCharacters.h"
#include "FrontEnd/Garage.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/Shop.h"
#include "Game/app/GameWiring.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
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

// The doors to the garage.
enum class Door { CourseSelection, RoundPause, ShopExit };
std::string DoorName(const ::testing::TestParamInfo<Door> &info);

class GarageDisplayTest : public fixture::GlScene, public ::testing::WithParamInterface<Door> {
 protected:
  void SetUp() override {
    GlScene::SetUp();
    if (HasFatalFailure()) return;
    // The content is the run folder's; the saved game is written elsewhere.
    fixture::StageFrontEndRunFolder(dir.root);
    fs::current_path(dir.root);
    parts = std::make_unique<CpartsData>();
    characters = std::make_unique<CcharacterList>();
    saved = std::make_unique<CsavedGames>();
    levels = std::make_unique<ClevelList>();
    ASSERT_EQ(graphics->GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
    graphics->CreateCursor(0.05f, 0.05f, "cursor.png");

    // A character the player made earlier: the custom characters' list is
    // filled from the saved games when the menus start.
    SavedGame record;
    std::strcpy(record.character.name, "Painter");
    record.character.chassisId = 0;
    record.character.shieldId = 0;
    record.character.engineId = 0;
    record.character.fluxDriveId = 0;
    record.character.neonId = 0;
    record.cash = 1000;
    record.ownedChassis = record.ownedShields = record.ownedEngines = record.ownedFluxDrives = record.ownedNeons = 1;
    ASSERT_NE(saved->SaveNew(record), 0);

    game = std::make_unique<Cgame>(graphics.get(), MenuFrame);
    WireGame(*game, *graphics, nullptr, FrontEndHooks());
    ASSERT_EQ(InitMenus(), 1);
    // The pointer rests in a corner, away from every button.
    graphics->SetCursorPosition(2, 2);
  }

  // The player's way in: the main menu's mode, Custom on the character
  // selection, Select on the custom characters, then the door's button; the
  // next step of the menu frame opens the garage.
  void OpenGarage(Door door) {
    if (door == Door::RoundPause) OnCircuitClick(nullptr, {});
    else OnInstantActionClick(nullptr, {});
    OnSelectCustomClick(nullptr, {});
    OnSelectCustomCharClick(nullptr, {});
    MainMenuData *data = GetMainMenuData();
    ASSERT_GE(data->customRow, 0);
    switch (door) {
      case Door::CourseSelection:
        ASSERT_TRUE(game->GetMenuChain1().GetMenu("CourseSelect")->IsActive());
        OnGarageClick(GetMenuButton("CourseSelect", "Garage"), {});
        MenuFrame();
        break;
      case Door::RoundPause:
        ASSERT_TRUE(game->GetMenuChain1().GetMenu("RoundPause")->IsActive());
        OnGarageClick(GetMenuButton("RoundPause", "Garage"), {});
        MenuFrame();
        break;
      case Door::ShopExit:
        // No menu of the game shows the shop; a screen that did would put
        // it in the course selection's place.
        HideCourseSelect();
        ShowShop();
        OnExitShopClick(GetMenuButton("Shop", "ExitShop"), {});
        break;
    }
    garage = GetGarage();
    ASSERT_TRUE(garage && (garage->GetFlags() & Cgarage::kFlagOpen));
    ASSERT_TRUE(data->menuBackdrop && data->menuBackdrop->IsVisible());
  }

  void TearDown() override {
    UnwireGame();
    game.reset();
    saved.reset();
    GlScene::TearDown();
  }

  // A game frame's passes: the preview into its picture, then the 2D layers.
  fixture::Frame DrawFrame() {
    return Draw2dWithPreview(3, &Cgraphics::RenderOffscreen2);
  }

  fixture::ScratchDir dir{"garage_display_test"};
  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<CsavedGames> saved;
  std::unique_ptr<ClevelList> levels;
  std::unique_ptr<Cgame> game;
  Cgarage *garage = nullptr;
};

TEST_P(GarageDisplayTest, PanelsIconsChoicesAndTheTurningPreviewAreDrawnOverTheBackdrop) {
  OpenGarage(GetParam());
  if (HasFatalFailure()) return;
  const std::string name = "garage_" + DoorName({GetParam(), 0});
  const fixture::Frame f = DrawFrame();
  fixture::GlScene::Save(f, name + ".png");
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  auto lit = [](u32 c) { return fixture::Luminance(c) > 300; };
  // A chassis the character can afford but does not own: its name and price
  // in pale red.
  auto paleRed = [](u32 c) {
    return Red(c) > 220 && Green(c) > 140 && Green(c) < 200 && Blue(c) > 140 && Blue(c) < 200;
  };
  EXPECT_GT(CountPixels(f, ItemRect(garage->selectionChain, "SELECTION", "Choice2Text"), paleRed), 30u);
  EXPECT_GT(CountPixels(f, ItemRect(garage->selectionChain, "SELECTION", "Choice2Money"), paleRed), 20u);
  // The fitted chassis' icon fills its inventory slot.
  const PixelRect slot = ItemRect(garage->inventoryChain, "INVENTORY", "Chassis");
  const u32 area = (slot.right - slot.left) * (slot.bottom - slot.top);
  EXPECT_GT(CountPixels(f, slot, lit), area / 10);
  // The preview: the hull seen in the "3D" panel, which turns between frames.
  const PixelRect view = ItemRect(garage->mainChain, "MAIN", "3D");
  const u32 viewArea = (view.right - view.left) * (view.bottom - view.top);
  const u32 hull = CountPixels(f, view, lit);
  // The hull fills a good part of the window, not a sliver in its middle.
  EXPECT_GT(hull, viewArea / 8);
  for (int i = 0; i < 20; ++i) Cgarage::Update();
  const fixture::Frame turned = DrawFrame();
  fixture::GlScene::Save(turned, name + "_turned.png");
  u32 changed = 0;
  for (u32 y = view.top; y < view.bottom; ++y)
    for (u32 x = view.left; x < view.right; ++x) changed += f.At(x, y) != turned.At(x, y);
  EXPECT_GT(changed, 100u);

  // A neon emitter, far smaller than a hull, fills the window too, and its
  // tube glows in its own cyan.
  garage->SetTab(kGarageNeon);
  garage->ShowSelection(kGarageNeon, 0, 0);
  const fixture::Frame neon = DrawFrame();
  fixture::GlScene::Save(neon, name + "_neon.png");
  EXPECT_GT(CountPixels(neon, view, lit), viewArea / 10);
  EXPECT_GT(CountPixels(neon, view, [](u32 c) { return Green(c) > 200 && Blue(c) > 170 && Red(c) < 170; }),
            viewArea / 40);
}

std::string DoorName(const ::testing::TestParamInfo<Door> &info) {
  const char *const names[] = {"CourseSelection", "RoundPause", "ShopExit"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryDoor, GarageDisplayTest,
                         ::testing::Values(Door::CourseSelection, Door::RoundPause, Door::ShopExit), DoorName);

}  // namespace
