// The main menu as the game draws it at start-up: the backdrop over the whole
// screen, each button's face exactly over its rectangle from the menu file
// with its label on it, and the face lit while the pointer is over it.
#include <gtest/gtest.h>

#include <string>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/GameWiring.h"
#include "Game/app/Game.h"
#include "support/scene_fixture.h"

namespace {

using fixture::Blue;
using fixture::Green;
using fixture::Red;

class MainMenuDisplayTest : public fixture::GlScene {
 protected:
  void SetUp() override {
    GlScene::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(graphics->GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
    graphics->CreateCursor(0.05f, 0.05f, "cursor.png");
    game = std::make_unique<Cgame>(graphics.get(), MenuFrame);
    WireGame(*game, *graphics, nullptr, FrontEndHooks());
    ASSERT_EQ(InitMenus(), 1);
    // The pointer rests in a corner, away from every button.
    Point(0.01f, 0.01f);
  }
  void TearDown() override {
    UnwireGame();
    game.reset();
    GlScene::TearDown();
  }

  void Point(f32 x, f32 y) {
    MenuInput input;
    input.x = x;
    input.y = y;
    game->GetMenuChain1().ProcessInput(&input, 0, nullptr);
    graphics->SetCursorPosition(static_cast<i32>(x * Width()), static_cast<i32>(y * Height()));
  }

  PixelRect ButtonRect(const char *itemName) { return ItemRect(game->GetMenuChain1(), "MainMenu", itemName); }

  std::unique_ptr<Cgame> game;
};

const char *const kButtons[] = {"Instant", "Circuit", "DeathMatch", "Options", "Credits", "Exit"};

TEST_F(MainMenuDisplayTest, ButtonsAreDrawnOverTheirRectanglesWithTheirLabels) {
  const fixture::Frame f = Draw2d();
  fixture::GlScene::Save(f, "mainmenu.png");
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  // The backdrop's sky, top left: purple, not the cleared black.
  const u32 sky = f.At(f.width / 20, f.height / 20);
  EXPECT_GT(Blue(sky), Green(sky));
  EXPECT_GT(Red(sky), Green(sky));

  for (const char *name : kButtons) {
    SCOPED_TRACE(name);
    const PixelRect r = ButtonRect(name);
    const u32 midY = (r.top + r.bottom) / 2;
    // The face's cyan rim starts at the rectangle's left edge; a few pixels
    // further out lies the dark panel.
    const u32 rim = f.At(r.left + 1, midY);
    EXPECT_GT(Blue(rim), 200u);
    EXPECT_GT(Green(rim), 150u);
    const u32 outside = f.At(r.left - 4, midY);
    EXPECT_LT(Green(outside), 120u);
    const u32 below = f.At((r.left + r.right) / 2, r.bottom + 4);
    EXPECT_LT(Green(below), 120u);
    // The label: white pixels inside the face.
    u32 white = 0;
    for (u32 y = r.top; y < r.bottom; ++y)
      for (u32 x = r.left; x < r.right; ++x) {
        const u32 c = f.At(x, y);
        if (Red(c) > 220 && Green(c) > 220 && Blue(c) > 220) ++white;
      }
    EXPECT_GT(white, 40u);
  }
}

TEST_F(MainMenuDisplayTest, TheButtonUnderThePointerLightsUp) {
  const PixelRect exit = ButtonRect("Exit");
  const PixelRect options = ButtonRect("Options");
  Point((exit.left + exit.right) / 2.0f / Width(), (exit.top + exit.bottom) / 2.0f / Height());
  const fixture::Frame f = Draw2d();
  fixture::GlScene::Save(f, "mainmenu_hover_exit.png");
  // The lit face has an orange rim; the others keep their cyan one.
  const u32 lit = f.At(exit.left + 1, (exit.top + exit.bottom) / 2);
  EXPECT_GT(Red(lit), 200u);
  EXPECT_LT(Blue(lit), 120u);
  const u32 plain = f.At(options.left + 1, (options.top + options.bottom) / 2);
  EXPECT_GT(Blue(plain), 200u);
  EXPECT_LT(Red(plain), 120u);
}

}  // namespace
