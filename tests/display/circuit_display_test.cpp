// The circuit screens as a player sees them: the shipped menus drawn on the
// OpenGL device and read back. The round pause shows the course picture and
// the standings with the player's row set apart; the final screen its
// caption and its one button; the course selection the course's picture.
#include <memory>

#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/CircuitScreens.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/GameWiring.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "display/support/scene_fixture.h"

namespace {

using fixture::Blue;
using fixture::Green;
using fixture::Red;

class CircuitDisplayTest : public fixture::GlScene {
 protected:
  void SetUp() override {
    GlScene::SetUp();
    if (HasFatalFailure()) return;
    characters = std::make_unique<CcharacterList>();
    levels = std::make_unique<ClevelList>();
    ASSERT_EQ(graphics->GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
    game = std::make_unique<Cgame>(graphics.get(), MenuFrame);
    WireGame(*game, *graphics, nullptr, FrontEndHooks());
    ASSERT_EQ(InitMenus(), 1);
    *GetCircuitStandings() = CircuitStandings{};
  }
  void TearDown() override {
    UnwireGame();
    game.reset();
    levels.reset();
    characters.reset();
    *GetCircuitStandings() = CircuitStandings{};
    *GetGameSetup() = GameSetup{};
    GlScene::TearDown();
  }

  PixelRect ItemRect(int chain, const char *menuName, const char *itemName) {
    return GlScene::ItemRect(chain == 1 ? game->GetMenuChain1() : game->GetMenuChain2(), menuName, itemName);
  }

  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<ClevelList> levels;
  std::unique_ptr<Cgame> game;
};

TEST_F(CircuitDisplayTest, TheRoundPauseShowsTheCourseAndSetsThePlayersRowApart) {
  MainMenuData *data = GetMainMenuData();
  HideMainMenu();
  data->gameMode = kModeCircuit;
  data->character = 2;
  ShowRoundPause();
  // After a race: the player third of eight.
  data->notRacing = 0;
  CircuitStandings *standings = GetCircuitStandings();
  standings->currentRound = 1;
  const u32 scores[8] = {1000, 2500, 0, 500, 3000, 0, 0, 500};
  for (u32 i = 0; i < 8; ++i) standings->slots[i].score = scores[i];
  ShowRoundInfo();
  const fixture::Frame f = Draw2d();
  fixture::GlScene::Save(f, "circuit_round_pause.png");
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  // The course picture: the first course's cyan walls on its dark floor.
  const u32 cyan = CountPixels(f, ItemRect(2, "RoundInfo", "LevelPicture"),
                         [](u32 c) { return Blue(c) > 200 && Green(c) > 150 && Red(c) < 150; });
  EXPECT_GT(cyan, 500u);
  // The grey bars of the others against the player's dark row (third).
  auto greyBar = [](u32 c) {
    return Red(c) > 40 && Red(c) < 140 && Blue(c) > 40 && Blue(c) < 150 &&
           (Blue(c) > Red(c) ? Blue(c) - Red(c) : Red(c) - Blue(c)) < 25;
  };
  for (int row = 1; row <= 8; ++row) {
    const std::string name = "Driver" + std::to_string(row);
    const PixelRect r = ItemRect(2, "Status", name.c_str());
    const u32 area = (r.right - r.left) * (r.bottom - r.top);
    const u32 grey = CountPixels(f, r, greyBar);
    SCOPED_TRACE(name);
    if (row == 3) EXPECT_LT(grey, area / 5);
    else EXPECT_GT(grey, area / 3);
  }
  // The round to come.
  EXPECT_GT(CountPixels(f, ItemRect(2, "RoundInfo", "RoundNum"), [](u32 c) { return Red(c) > 200 && Blue(c) < 120; }), 20u);
}

TEST_F(CircuitDisplayTest, TheFinalScreenShowsItsCaptionAndOneButton) {
  MainMenuData *data = GetMainMenuData();
  HideMainMenu();
  data->gameMode = kModeCircuit;
  data->character = 4;
  CircuitStandings *standings = GetCircuitStandings();
  *standings = CircuitStandings{8, 8, {}, 0};
  const u32 scores[8] = {9500, 4000, 12500, 500, 7000, 2500, 0, 3000};
  for (u32 i = 0; i < 8; ++i) standings->slots[i] = CircuitSlot{static_cast<i32>(i), scores[i]};
  ShowFinalRoundInfo();
  const fixture::Frame f = Draw2d();
  fixture::GlScene::Save(f, "circuit_final.png");
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const u32 orange = CountPixels(f, ItemRect(2, "FinalRoundInfo", "Caption"),
                           [](u32 c) { return Red(c) > 200 && Green(c) > 120 && Blue(c) < 120; });
  EXPECT_GT(orange, 100u);
  const PixelRect quit = ItemRect(1, "FinalRoundPause", "Quit");
  const u32 rim = f.At(quit.left + 1, (quit.top + quit.bottom) / 2);
  EXPECT_GT(Blue(rim), 200u);
  // No round pause buttons on the final screen.
  const PixelRect enter = ItemRect(1, "RoundPause", "Enter");
  const u32 where = f.At(enter.left + 1, (enter.top + enter.bottom) / 2);
  EXPECT_FALSE(Blue(where) > 200 && Green(where) > 150);
}

TEST_F(CircuitDisplayTest, TheCourseSelectionShowsTheCoursesPicture) {
  MainMenuData *data = GetMainMenuData();
  HideMainMenu();
  data->gameMode = kModeInstantAction;
  data->courseIndex = 1;
  ShowCourseSelect();
  const fixture::Frame f = Draw2d();
  fixture::GlScene::Save(f, "course_select.png");
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  // The second course's green walls.
  const u32 green = CountPixels(f, ItemRect(2, "CourseSelectTop", "Level"),
                          [](u32 c) { return Green(c) > 200 && Red(c) < 180 && Blue(c) < 200; });
  EXPECT_GT(green, 500u);
}

}  // namespace
