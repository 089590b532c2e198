// The camera-script editor drawn on its camera's scene: its panel along the
// bottom of the screen with the camera's position and the current waypoint
// written on it.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/ScriptEditor.h"
#include "Game/app/Game.h"
#include "support/scene_fixture.h"

namespace {

int TheGame() { return 1; }

class ScriptEditorDisplayTest : public fixture::GlScene {
 protected:
  void SetUp() override {
    GlScene::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(graphics->GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
    game = std::make_unique<Cgame>(graphics.get(), TheGame);
    SetGame(game.get());
    editor = std::make_unique<CscriptEditor>(&graphics->Get2dLayers());
    SetScriptEditor(editor.get());
  }
  void TearDown() override {
    SetScriptEditor(nullptr);
    editor.reset();
    SetGame(nullptr);
    game.reset();
    GlScene::TearDown();
  }

  std::unique_ptr<Cgame> game;
  std::unique_ptr<CscriptEditor> editor;
};

TEST_F(ScriptEditorDisplayTest, ThePanelShowsTheCameraAndTheWaypoint) {
  ASSERT_EQ(editor->Init(1), 1);
  EnterScriptEditor(nullptr);
  ScriptEditorFrame();
  const fixture::Frame f = Draw2d();
  fixture::GlScene::Save(f, "script_editor.png");
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  // Yellow position text in the panel's top left, nothing above the panel.
  u32 yellow = 0, above = 0;
  for (u32 y = 0; y < f.height; ++y)
    for (u32 x = 0; x < f.width; ++x) {
      const u32 c = f.At(x, y);
      const bool lit = ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 80;
      if (y > f.height * 6 / 10 && y < f.height * 7 / 10 && lit) ++yellow;
      if (y < f.height * 55 / 100 && (c & 0xFFFFFF) != 0) ++above;
    }
  EXPECT_GT(yellow, 50u);
  EXPECT_EQ(above, 0u);
}

}  // namespace
