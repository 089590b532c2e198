// The front end as the game starts it, headless, in a scratch run folder (so
// whatever the menus write lands there): the catalogues, the graphics system
// with the menu pictures, the game object, optionally the sound, the input
// and the menus themselves, and a recorder for message boxes. Tests derive
// from FrontEndFixture, say which pieces their screens need, and add what
// happens before and after the menus are built through the two hooks.
//
// The helpers work the menus the way a player does: a click is the pointer
// moved over a widget's centre, pressed and let go there, handed to the
// widget's chain as the menu frame hands it.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameWiring.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "Platform/input.h"
#include "Platform/window.h"
#include "unit/support/content_fixture.h"
#include "unit/support/run_folder.h"

namespace fixture {

// Which pieces of the program a front-end test starts besides the graphics,
// the character and level lists and the game object.
struct FrontEndPieces {
  bool partsData = false;   // the parts catalogue
  bool savedGames = false;  // the player's own characters, read from the scratch folder
  bool sound = false;       // the mixer with the game's sounds loaded
  bool cursor = false;      // the menu pointer picture
  bool input = false;       // the fixture's Cinput as the game's input
  bool menus = true;        // InitMenus, with `data` pointing at the menu data
};

class FrontEndFixture : public ::testing::Test {
 protected:
  FrontEndFixture(const char *scratchName, FrontEndPieces wanted) : dir(scratchName), pieces(wanted) {}

  void SetUp() override {
    StartFrontEnd();
    if (HasFatalFailure()) return;
    AfterMenus();
  }

  // Derived fixtures undo their own set-up first, then call this.
  void TearDown() override {
    if (pieces.input || pointerWindow) SetInput(nullptr);
    SetSound(nullptr);
    sound.reset();
    UnwireGame();
    game.reset();
    saved.reset();
    levels.reset();
    characters.reset();
    parts.reset();
    *GetGameSetup() = GameSetup{};
    std::filesystem::current_path(oldDir);
  }

  // What a test wires into the game before the menus are built.
  virtual void BeforeMenus() {}
  // What a test prepares once the menus are up (not run if they failed).
  virtual void AfterMenus() {}

  // The game's idle state: the tests drive the menus themselves.
  static int NotTheMenus() { return 1; }

  CmenuChain &Chain(int chain) { return chain == 1 ? game->GetMenuChain1() : game->GetMenuChain2(); }

  // The middle of a widget in screen fractions.
  MenuInput At(int chain, const char *menuName, const char *itemName) {
    Cmenu *menu = Chain(chain).GetMenu(menuName);
    CmenuItem *item = menu ? menu->GetItem(itemName) : nullptr;
    EXPECT_NE(item, nullptr) << menuName << "/" << itemName;
    MenuInput input;
    if (item) input = Centre(menu, item);
    return input;
  }

  // The pointer to a place, pressed there, and let go.
  void ClickAt(int chain, MenuInput input) {
    for (u8 button : {0, 1, 0}) {
      input.button = button;
      Chain(chain).ProcessInput(&input, 0, nullptr);
    }
  }

  // The pointer moved over the middle of a widget, no button pressed.
  void PointAt(int chain, const char *menuName, const char *itemName) {
    MenuInput over = At(chain, menuName, itemName);
    Chain(chain).ProcessInput(&over, 0, nullptr);
  }

  // A full click at the middle of a widget; a missing widget fails the test.
  void Click(int chain, const char *menuName, const char *itemName) {
    Cmenu *menu = Chain(chain).GetMenu(menuName);
    ASSERT_NE(menu, nullptr) << menuName;
    CmenuItem *item = menu->GetItem(itemName);
    ASSERT_NE(item, nullptr) << menuName << "/" << itemName;
    ClickAt(chain, Centre(menu, item));
  }

  // Presses of the first mouse button at a place (screen fractions) as the
  // platform delivers them, each with its count of clicks in a row (1 a
  // click of its own, 2 the second click of a double click, ...), and each
  // let go again; `frame` (the menu frame, the garage's) runs every step
  // after the game's input has polled, as the game's step runs it, until the
  // release has been seen. The fixture's Cinput becomes the game's input, on
  // a headless window the size of the display mode.
  void ClicksAt(f32 x, f32 y, std::initializer_list<u32> clicks, int (*frame)()) {
    DisplayModeRow mode;
    graphics.GetDisplayMode(&mode);
    ASSERT_GT(mode.width, 0u);
    if (!pointerWindow) {
      pointerWindow = GameWindow::CreateHeadless("pointer", mode.width, mode.height);
      ASSERT_NE(pointerWindow, nullptr);
      input.Init(pointerWindow.get());
      SetInput(&input);
    }
    input.SetCursorPosition(static_cast<i32>(x * static_cast<f32>(mode.width)),
                            static_cast<i32>(y * static_cast<f32>(mode.height)));
    for (u32 count : clicks) {
      PushMouseButton(0, true, count);
      PushMouseButton(0, false);
      // Pressed, held, let go: a step each.
      for (int step = 0; step < 3; ++step) {
        input.Update();
        frame();
      }
      ASSERT_EQ(input.CheckState(1000), Cinput::kStateReleased);
    }
  }

  bool Shown(int chain, const char *menuName) {
    Cmenu *menu = Chain(chain).GetMenu(menuName);
    return menu && menu->IsActive();
  }

  CmenuItem *Item(int chain, const char *menuName, const char *itemName) {
    return chain == 1 ? GetMenuButton(menuName, itemName) : GetMenu2Item(menuName, itemName);
  }

  // A button's text ("" for anything that is not a button).
  std::string Label(int chain, const char *menuName, const char *itemName) {
    return LabelOf(Item(chain, menuName, itemName));
  }
  static std::string LabelOf(CmenuItem *item) {
    char text[128] = {};
    if (item && item->GetType() == kMenuButton) static_cast<Cbutton *>(item)->GetString(text, sizeof text);
    return text;
  }

  // The name of the picture a widget shows ("" when it shows none).
  std::string Face(int chain, const char *menuName, const char *itemName) {
    return FaceOf(Item(chain, menuName, itemName));
  }
  static std::string FaceOf(CmenuItem *item) {
    char name[64] = {};
    if (item && item->GetGraphic()) item->GetGraphic()->GetTextureName(0, name, sizeof name);
    return name;
  }

  ScratchDir dir;
  BoxRecorder boxes;
  std::filesystem::path oldDir;
  Cgraphics graphics{GfxBackend::Headless};
  Cinput input;
  std::unique_ptr<GameWindow> pointerWindow;  // made by ClicksAt
  std::unique_ptr<Cgame> game;
  std::unique_ptr<Csound> sound;
  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<ClevelList> levels;
  std::unique_ptr<CsavedGames> saved;
  MainMenuData *data = nullptr;

 private:
  void StartFrontEnd() {
    oldDir = std::filesystem::current_path();
    // What the front end only reads is linked; what it writes is copied.
    StageFrontEndRunFolder(dir.root);
    std::filesystem::current_path(dir.root);
    // The saved games are checked against the parts catalogue as they load.
    if (pieces.partsData) parts = std::make_unique<CpartsData>();
    characters = std::make_unique<CcharacterList>();
    levels = std::make_unique<ClevelList>();
    if (pieces.savedGames) saved = std::make_unique<CsavedGames>();
    ASSERT_EQ(graphics.Init(0), 1u);
    ASSERT_EQ(graphics.GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
    if (pieces.cursor) graphics.CreateCursor(0.05f, 0.05f, "cursor.png");
    game = std::make_unique<Cgame>(&graphics, NotTheMenus);
    // Wired as main wires it, so a race the menus start runs as it would there.
    WireGame(*game, graphics, nullptr, FrontEndHooks());
    if (pieces.sound) {
      sound = std::make_unique<Csound>(44100);
      SetSound(sound.get());
      LoadSounds();
    }
    if (pieces.input) SetInput(&input);
    BeforeMenus();
    if (HasFatalFailure() || !pieces.menus) return;
    ASSERT_EQ(InitMenus(), 1);
    data = GetMainMenuData();
    ASSERT_NE(data, nullptr);
  }

  static MenuInput Centre(Cmenu *menu, CmenuItem *item) {
    f32 mx, mw, my, mh, x, w, y, h;
    menu->GetRect(&mx, &mw, &my, &mh);
    item->GetRect(&x, &w, &y, &h);
    MenuInput input;
    input.x = mx + mw * (x + w / 2);
    input.y = my + mh * (y + h / 2);
    return input;
  }

  FrontEndPieces pieces;
};

}  // namespace fixture
