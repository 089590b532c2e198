// The garage as the game draws it for a custom character: the panels with
// their faces, the equipped parts' icons in the inventory, the three choices
// with names and prices, and the selected chassis turning in the preview.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/Garage.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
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

class GarageDisplayTest : public fixture::GlScene {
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
    game = std::make_unique<Cgame>(graphics.get(), MenuFrame);
    SetGame(game.get());
    ASSERT_EQ(InitMenus(), 1);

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

    // The course selection's Garage button asked for it.
    HideAllMenus();
    MainMenuData *data = GetMainMenuData();
    data->customRow = 0;
    data->gameMode = kModeInstantAction;
    data->garageRequested = 1;
    MenuFrame();
    garage = GetGarage();
    ASSERT_TRUE(garage && (garage->GetFlags() & Cgarage::kFlagOpen));
    // The pointer rests in a corner, away from every button.
    graphics->SetCursorPosition(2, 2);
  }
  void TearDown() override {
    SetGame(nullptr);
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

TEST_F(GarageDisplayTest, PanelsIconsChoicesAndTheTurningPreviewAreDrawn) {
  const fixture::Frame f = DrawFrame();
  fixture::GlScene::Save(f, "garage.png");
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
  const u32 hull = CountPixels(f, view, lit);
  EXPECT_GT(hull, 200u);
  for (int i = 0; i < 20; ++i) Cgarage::Update();
  const fixture::Frame turned = DrawFrame();
  fixture::GlScene::Save(turned, "garage_turned.png");
  u32 changed = 0;
  for (u32 y = view.top; y < view.bottom; ++y)
    for (u32 x = view.left; x < view.right; ++x) changed += f.At(x, y) != turned.At(x, y);
  EXPECT_GT(changed, 100u);
}

}  // namespace
