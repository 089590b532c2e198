// The character preview as the game draws it: camera 0 renders the menu
// scene into "offscreen0", and the model view shows that picture in its
// rectangle on the character screen, in front of the menus. The turning
// vehicle is seen inside the rectangle, and another character brings another
// vehicle into it.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "FrontEnd/CharacterPreview.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuScene.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/PauseMenu.h"
#include "Game/app/GameWiring.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "support/scene_fixture.h"

namespace {

class MenuSceneDisplayTest : public fixture::GlScene {
 protected:
  void SetUp() override {
    GlScene::SetUp();
    if (HasFatalFailure()) return;
    characters = std::make_unique<CcharacterList>();
    parts = std::make_unique<CpartsData>();
    ASSERT_EQ(graphics->GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
    graphics->CreateCursor(0.05f, 0.05f, "cursor.png");
    graphics->ShowCursor(0);
    game = std::make_unique<Cgame>(graphics.get(), MenuFrame);
    WireGame(*game, *graphics, nullptr, FrontEndHooks());
    ASSERT_EQ(InitMenus(), 1);
    data = GetMainMenuData();
    ASSERT_NE(data, nullptr);
    OnInstantActionClick(nullptr, {});
    ASSERT_TRUE(data->modelView->IsVisible());
  }
  void TearDown() override {
    UnwireGame();
    game.reset();
    parts.reset();
    characters.reset();
    GlScene::TearDown();
  }

  // One game frame's drawing, read back before it is presented: the menu
  // scene into its picture, then the 2D layers over a black screen.
  fixture::Frame DrawFrame() {
    for (int i = 0; i < 3; ++i) AnimateMenuBackground();
    return Draw2dWithPreview(0, &Cgraphics::RenderOffscreen0);
  }

  // The preview at rest in one pose.
  void HoldStill() {
    data->yaw = 15.0f;
    data->pitch = 0.5f;
    data->yawSpeed = 0.0f;
    data->pitchSpeed = 0.0f;
  }

  PixelRect ViewRect() const {
    const ScreenRect r = data->modelView->GetRect();
    return ToPixels(r.left, r.top, r.right, r.bottom);
  }

  // Pixels of the model view's rectangle (two pixels in from its edges) that
  // are not the black the picture is cleared to.
  static u32 LitPixels(const fixture::Frame &f, const PixelRect &r) {
    u32 lit = 0;
    for (u32 y = r.top + 2; y + 2 < r.bottom; ++y)
      for (u32 x = r.left + 2; x + 2 < r.right; ++x)
        if (fixture::Luminance(f.At(x, y)) > 120) ++lit;
    return lit;
  }

  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<Cgame> game;
  MainMenuData *data = nullptr;
};

TEST_F(MenuSceneDisplayTest, TheTurningVehicleIsDrawnInTheModelViewAndChangesWithTheCharacter) {
  const fixture::Frame first = DrawFrame();
  fixture::GlScene::Save(first, "charselect_preview.png");
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const PixelRect r = ViewRect();
  const u32 area = (r.right - r.left - 4) * (r.bottom - r.top - 4);

  // Inside the window: the vehicle, on the picture's black. It neither misses
  // the window nor fills it.
  const u32 lit = LitPixels(first, r);
  EXPECT_GT(lit, area / 50);
  EXPECT_LT(lit, area / 2);
  u32 black = 0;
  for (u32 y = r.top + 2; y + 2 < r.bottom; ++y)
    for (u32 x = r.left + 2; x + 2 < r.right; ++x)
      if (first.At(x, y) == 0xFF000000u) ++black;
  EXPECT_GT(black, area / 3);
  // Just outside it, the menus' frame and backdrop, not the picture's black.
  EXPECT_NE(first.At(r.left - 3, (r.top + r.bottom) / 2), 0xFF000000u);
  EXPECT_NE(first.At(r.right + 3, (r.top + r.bottom) / 2), 0xFF000000u);

  // With nothing shown in the scene the window stays black: what lit it
  // was the scene's picture.
  for (C3dObject &o : graphics->GetObjects().GetList(2)) o.SetVisible(0);
  EXPECT_EQ(LitPixels(DrawFrame(), r), 0u);

  // Another character brings another vehicle; both are seen in the same pose.
  ShowCharacterChassisModel();
  const i32 firstChassis = characters->characters[data->character].chassisId;
  HoldStill();
  const fixture::Frame before = DrawFrame();
  for (size_t i = 0; i < characters->characters.size(); ++i) {
    OnNextChar(nullptr, {});
    if (characters->characters[data->character].chassisId != firstChassis) break;
  }
  ASSERT_NE(characters->characters[data->character].chassisId, firstChassis);
  HoldStill();
  const fixture::Frame after = DrawFrame();
  fixture::GlScene::Save(after, "charselect_preview_next.png");
  EXPECT_GT(LitPixels(after, r), area / 50);
  u32 changed = 0;
  for (u32 y = r.top + 2; y + 2 < r.bottom; ++y)
    for (u32 x = r.left + 2; x + 2 < r.right; ++x)
      if (before.At(x, y) != after.At(x, y)) ++changed;
  EXPECT_GT(changed, area / 50);
}

TEST_F(MenuSceneDisplayTest, TheResultEmblemTurnsInTheWindowAfterARace) {
  const PixelRect r = ViewRect();
  const u32 area = (r.right - r.left - 4) * (r.bottom - r.top - 4);
  for (u8 survived : {1, 0}) {
    SCOPED_TRACE(survived ? "won" : "lost");
    HideCharacterSelect();
    data->inGame = 1;
    GetGameSetup()->localSurvived = survived;
    ShowTryAgainMenu();
    const fixture::Frame f = DrawFrame();
    fixture::GlScene::Save(f, survived ? "tryagain_won.png" : "tryagain_lost.png");
    // Either emblem fills a good part of the window: the trophy gold (redder
    // than blue over all), the broken emblem split by its red crack.
    u32 lit = 0, red = 0, blue = 0, crack = 0;
    for (u32 y = r.top + 2; y + 2 < r.bottom; ++y)
      for (u32 x = r.left + 2; x + 2 < r.right; ++x) {
        const u32 c = f.At(x, y), cr = (c >> 16) & 0xFF, cb = c & 0xFF;
        if (fixture::Luminance(c) <= 120) continue;
        ++lit;
        red += cr;
        blue += cb;
        if (cr > 150 && cr > 2 * cb) ++crack;
      }
    EXPECT_GT(lit, area / 30);
    if (survived) EXPECT_GT(red, blue);
    else EXPECT_GT(crack, 20u);
    // The result in words under the panel: gold for a win, red for a loss.
    const PixelRect words = ItemRect(game->GetMenuChain1(), survived ? "YouWin" : "YouLose", "Result");
    const u32 gold = CountPixels(f, words, [](u32 c) {
      return fixture::Red(c) > 200 && fixture::Green(c) > 170 && fixture::Blue(c) < 120;
    });
    const u32 scarlet = CountPixels(f, words, [](u32 c) {
      return fixture::Red(c) > 200 && fixture::Green(c) < 110 && fixture::Blue(c) < 100;
    });
    EXPECT_GT(survived ? gold : scarlet, 150u);
    EXPECT_EQ(survived ? scarlet : gold, 0u);
    HideTryAgainMenu();
    EXPECT_FALSE(game->GetMenuChain1().GetMenu("YouWin")->IsActive());
    EXPECT_FALSE(game->GetMenuChain1().GetMenu("YouLose")->IsActive());
  }
  GetGameSetup()->localSurvived = 0;
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A race's arena loads its own lights; back in the menus, the emblem is lit
// exactly as it was before the race, not in the arena's colours.
TEST_F(MenuSceneDisplayTest, AnArenasLightsDoNotReachTheMenuScene) {
  HideCharacterSelect();
  data->inGame = 1;
  GetGameSetup()->localSurvived = 1;
  ShowTryAgainMenu();
  DrawFrame();
  // The emblem in one pose for both pictures: no step of the menus between them.
  const fixture::Frame before = Draw2dWithPreview(0, &Cgraphics::RenderOffscreen0);
  ASSERT_EQ(graphics->GetLights().LoadLights("Data", "affine_space_lights.txt"), 1u);
  const fixture::Frame after = Draw2dWithPreview(0, &Cgraphics::RenderOffscreen0);
  fixture::GlScene::Save(after, "tryagain_after_affine_lights.png");
  const PixelRect r = ViewRect();
  u32 lit = 0, changed = 0;
  for (u32 y = r.top + 2; y + 2 < r.bottom; ++y)
    for (u32 x = r.left + 2; x + 2 < r.right; ++x) {
      if (fixture::Luminance(before.At(x, y)) > 120) ++lit;
      if (before.At(x, y) != after.At(x, y)) ++changed;
    }
  EXPECT_GT(lit, 500u);
  EXPECT_EQ(changed, 0u);
  // The arena keeps its own lights for its own pass.
  EXPECT_STREQ(graphics->GetLights().GetLight(0)->name, "sun");
  HideTryAgainMenu();
  GetGameSetup()->localSurvived = 0;
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
