// The front end's first screens, headless: the shipped menu files load and
// come up on the main menu, clicks at the buttons' places lead from screen to
// screen, the volume screen moves both volumes, the graphics options write a
// configuration the graphics system reads back, and the credits play their
// own song.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/graphics/GraphicsConfig.h"
#include "Engine/input/Input.h"
#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/Credits.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/OptionsMenu.h"
#include "FrontEnd/PauseMenu.h"
#include "Game/app/Game.h"
#include "Platform/input.h"
#include "Platform/window.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "support/content_fixture.h"
#include "unit/support/frontend_fixture.h"

namespace fs = std::filesystem;

namespace {

// A state function whose only job is to have its own address. The pause tests install it as the
// race's step so they can check that pausing swaps it for MenuFrame and that resuming puts back
// this exact pointer.
int SomeRaceStep() { return 1; }

// Binary mode keeps every "\n" as written, so the text can be compared byte for byte with
// ConfigText.
std::string ReadAll(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The exact text the options screen writes to graphics.cfg. The same index fills both
// CurrentFullScreen and CurrentWindowed, and it is the number of a Res row. For example,
// ConfigText(1, 2) ends with "FullScreen = 1\nCurrentFullScreen = 2\nCurrentWindowed =
// 2\nNumbackBuffers = 0\n", and 2 picks the 1024 x 768 row.
std::string ConfigText(int fullScreen, int resolution) {
  return "///////// SUGGESTED RESOLUTIONS ///////////\n"
         "Res0Width = 640\nRes0Height = 480\n\n"
         "Res1Width = 800\nRes1Height = 600\n\n"
         "Res2Width = 1024\nRes2Height = 768\n\n"
         "Res3Width = 1280\nRes3Height = 960\n\n"
         "///////// REFRESH RATE & FORMAT FOR FULL SCREEN ////////////\n"
         "RefreshRate = 60\nColorDepth = 32\n\n"
         "//////// OTHER INITIALIZATION PARAMS //////////\n"
         "FullScreen = " +
         std::to_string(fullScreen) + "\nCurrentFullScreen = " + std::to_string(resolution) +
         "\nCurrentWindowed = " + std::to_string(resolution) + "\nNumbackBuffers = 0\n";
}

// Each test builds the menus itself, at the point it is about.
class FrontEndTest : public fixture::FrontEndFixture {
 protected:
  // Sound and cursor are set up, but the menus are not, so each test calls InitMenus itself.
  FrontEndTest() : FrontEndFixture("frontend_test", {.sound = true, .cursor = true, .menus = false}) {}

  using FrontEndFixture::Face;
  // The picture of a widget of either chain, the second looked at first.
  std::string Face(const char *menuName, const char *itemName) {
    // A name found in chain 2 wins over a button of the same name in chain 1.
    CmenuItem *item = GetMenu2Item(menuName, itemName);
    return FaceOf(item ? item : GetMenuButton(menuName, itemName));
  }
};

TEST_F(FrontEndTest, StartUpLoadsTheShippedMenusAndShowsTheMainMenu) {
  ASSERT_EQ(InitMenus(), 1);
  // The message after << is only evaluated when the expectation fails, so front() is never called
  // on an empty list. A failure prints the first box raised.
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_TRUE(Shown(1, "MainMenu"));
  EXPECT_TRUE(Shown(1, "Mask3"));
  EXPECT_EQ(game->GetMenuChain1().GetTopMenu(), game->GetMenuChain1().GetMenu("MainMenu"));
  // Every other screen, in both chains, starts hidden.
  for (const char *hidden : {"Options", "Audio", "Credits", "Mask5"}) EXPECT_FALSE(Shown(1, hidden)) << hidden;
  for (const char *hidden : {"Options2", "GraphicConfig", "ApplyGraphics", "Title"})
    EXPECT_FALSE(Shown(2, hidden)) << hidden;

  MainMenuData *data = GetMainMenuData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->screenId, kScreenMainMenu);
  EXPECT_EQ(data->aiCount, 7);
  EXPECT_EQ(data->notRacing, 1);
  EXPECT_EQ(data->escapeEnabled, 1);
  EXPECT_EQ(data->customRow, -1);
  EXPECT_EQ(data->matchTime, 300);
  EXPECT_STREQ(data->statusText, "Not Ready Yet");
  EXPECT_EQ(GetGameMode(), 0);
  // The shipped configuration is a window at 800 x 600.
  EXPECT_EQ(data->fullScreen, 0);
  // Index 1 is the Res1 row, 800 x 600, matching the highlighted "800" button on the graphics
  // screen.
  EXPECT_EQ(data->resolution, 1);
  // "Multiplayer.txt" and the server name.
  EXPECT_STREQ(data->ipText, "127.0.0.1");
  EXPECT_STREQ(data->ipEdit, "127.0.0.1");
  EXPECT_STREQ(data->portText, "6500");
  EXPECT_STREQ(data->portEdit, "6500");
  EXPECT_STREQ(data->clientPortText, "6500");
  EXPECT_STREQ(data->serverName, "Brindlemoor Server");
  EXPECT_STREQ(GetSavedServerName(), "Brindlemoor Server");
}

TEST_F(FrontEndTest, AnAddressTooLongForItsBuffersIsCutNotOverrun) {
  const std::string longIp(60, '9');
  // The file gives the address after "(IP)" and the port after "(PORT)". Both are far longer than
  // the buffers that receive them.
  dir.Write("Multiplayer.txt", "(IP) " + longIp + " (PORT) " + std::string(40, '7') + "\n");
  ASSERT_EQ(InitMenus(), 1);
  MainMenuData *data = GetMainMenuData();
  // A buffer of N bytes keeps the first N - 1 characters and its terminator. The same address is
  // cut to a different length in each of its two buffers.
  EXPECT_EQ(std::string(data->ipText), longIp.substr(0, kIpTextSize - 1));
  EXPECT_EQ(std::string(data->ipEdit), longIp.substr(0, kLongEditTextSize - 1));
  EXPECT_EQ(std::string(data->portText), std::string(kEditTextSize - 1, '7'));
}

TEST_F(FrontEndTest, StartUpWithoutTheMultiplayerFileFails) {
  // Removed after the fixture copied the content, so InitMenus fails only at the multiplayer step.
  fs::remove(dir.root / "Multiplayer.txt");
  EXPECT_EQ(InitMenus(), 0);
  // What was built so far stays: the menus are up.
  EXPECT_TRUE(Shown(1, "MainMenu"));
}

TEST_F(FrontEndTest, ClicksLeadFromScreenToScreenAndBack) {
  ASSERT_EQ(InitMenus(), 1);
  MainMenuData *data = GetMainMenuData();
  struct Step {
    int chain;
    const char *menu;
    const char *item;
    std::vector<std::pair<int, const char *>> shown;
    std::vector<std::pair<int, const char *>> hidden;
    i32 screenId;
  };
  // Each step is one click, then the menus expected shown and hidden in each chain, then the
  // screen id. Config leaves the options screens as they were. Video and Audio replace both option
  // menus, and their Back and Ok buttons bring both back.
  const Step steps[] = {
      {1, "MainMenu", "Options", {{1, "Options"}, {2, "Options2"}}, {{1, "MainMenu"}, {1, "Mask3"}}, kScreenOptions},
      {1, "Options", "Config", {{1, "Options"}, {2, "Options2"}}, {}, kScreenOptions},
      {1, "Options", "Video", {{2, "GraphicConfig"}}, {{1, "Options"}, {2, "Options2"}}, kScreenOptions},
      {2, "GraphicConfig", "Back", {{1, "Options"}, {2, "Options2"}}, {{2, "GraphicConfig"}}, kScreenOptions},
      {1, "Options", "Audio", {{1, "Audio"}}, {{1, "Options"}, {2, "Options2"}}, kScreenOptions},
      {1, "Audio", "Ok", {{1, "Options"}, {2, "Options2"}}, {{1, "Audio"}}, kScreenOptions},
      {1, "Options", "BackFromOptions", {{1, "MainMenu"}, {1, "Mask3"}}, {{1, "Options"}}, kScreenMainMenu},
      {1, "MainMenu", "Credits", {{1, "Credits"}}, {{1, "MainMenu"}}, kScreenCredits},
      {1, "Credits", "BackFromCredits", {{1, "MainMenu"}}, {{1, "Credits"}}, kScreenMainMenu},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(std::string(s.menu) + "/" + s.item);
    Click(s.chain, s.menu, s.item);
    for (auto [chain, name] : s.shown) EXPECT_TRUE(Shown(chain, name)) << name;
    for (auto [chain, name] : s.hidden) EXPECT_FALSE(Shown(chain, name)) << name;
    EXPECT_EQ(data->screenId, s.screenId);
    // No click but Exit asks the game to quit.
    EXPECT_EQ(game->GetQuit(), 0u);
  }
  Click(1, "MainMenu", "Exit");
  EXPECT_NE(game->GetQuit(), 0u);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// A click shorter than a step of a slow machine, pressed and let go between
// two polls or spanning just two: the menus see it either way.
TEST_F(FrontEndTest, AClickShorterThanTwoStepsStillLeadsToTheNextScreen) {
  ASSERT_EQ(InitMenus(), 1);
  MainMenuData *data = GetMainMenuData();
  // The headless window takes the display's size, so a fraction of the screen maps to the same
  // pixel the menus will map back.
  DisplayModeRow mode;
  graphics.GetDisplayMode(&mode);
  ASSERT_GT(mode.width, 0u);
  std::unique_ptr<GameWindow> window = GameWindow::CreateHeadless("menus", mode.width, mode.height);
  Cinput input;
  input.Init(window.get());
  // From here each MenuFrame reads this input, not a simulated click.
  SetInput(&input);
  struct Case {
    const char *what;
    std::vector<std::vector<bool>> polls;  // each poll's button records
  } cases[] = {
      {"pressed and let go within one step", {{true, false}, {}, {}}},
      {"pressed in one step, let go in the next", {{true}, {false}, {}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The screen id is reset before going back, so a case starts from the main menu whatever the
    // last one left.
    data->screenId = kScreenMainMenu;
    Click(1, "Options", "BackFromOptions");
    ASSERT_TRUE(Shown(1, "MainMenu"));
    const MenuInput at = At(1, "MainMenu", "Options");
    // At gives the button's place as fractions of the screen. Multiplying by the window size turns
    // them into pixels. For example, 0.5 on an 800-wide window is x 400.
    input.SetCursorPosition(static_cast<i32>(at.x * mode.width), static_cast<i32>(at.y * mode.height));
    for (const std::vector<bool> &poll : c.polls) {
      // Each poll queues its button records before Update reads them. In the first case, press and
      // release land in one poll and two empty polls follow. In the second, they land in
      // consecutive polls.
      for (bool down : poll) PushMouseButton(0, down);
      input.Update();
      MenuFrame();
    }
    EXPECT_TRUE(Shown(1, "Options"));
    EXPECT_EQ(data->screenId, kScreenOptions);
  }
  // The menus are cut loose from the local Cinput before it goes out of scope.
  SetInput(nullptr);
}

// Many players press a button with a double click: the menus take it as one
// click. A click of its own after it is a click again.
TEST_F(FrontEndTest, ADoubleOrTripleClickPressesAButtonOnce) {
  ASSERT_EQ(InitMenus(), 1);
  Click(1, "MainMenu", "Options");
  Click(1, "Options", "Audio");
  ASSERT_TRUE(Shown(1, "Audio"));
  const MenuInput down = At(1, "Audio", "Down");
  struct Case {
    const char *what;
    // A press's count of clicks in a row: 1 starts a run, and 2 or 3 continue it. Only presses
    // counted 1 should move the volume, so {1, 2, 1} gives two steps.
    std::initializer_list<u32> clicks;  // each press's count of clicks in a row
    i32 steps;
  } cases[] = {
      {"a click", {1}, 1},
      {"a double click", {1, 2}, 1},
      {"a triple click", {1, 2, 3}, 1},
      {"two clicks of their own", {1, 1}, 2},
      {"a double click, then a click of its own", {1, 2, 1}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const i32 before = sound->GetSfxVolume();
    // Each case starts from the volume the last left, so the expected value is relative to before.
    ClicksAt(down.x, down.y, c.clicks, MenuFrame);
    EXPECT_EQ(sound->GetSfxVolume(), before - c.steps * kVolumeStep);
  }
}

TEST_F(FrontEndTest, ButtonsLightUpUnderThePointer) {
  ASSERT_EQ(InitMenus(), 1);
  ASSERT_NE(GetMenuButton("MainMenu", "Options"), nullptr);
  PointAt(1, "MainMenu", "Options");
  EXPECT_EQ(Face("MainMenu", "Options"), "ButtonH.png");
  EXPECT_EQ(Face("MainMenu", "Exit"), "Button.png");
  MenuInput away;
  away.x = 0.02f;
  away.y = 0.02f;
  // A point near the top-left corner, away from the Options button. Moving there must drop its
  // highlight.
  game->GetMenuChain1().ProcessInput(&away, 0, nullptr);
  EXPECT_EQ(Face("MainMenu", "Options"), "Button.png");
}

TEST_F(FrontEndTest, TheVolumeScreenMovesBothVolumesInSteps) {
  ASSERT_EQ(InitMenus(), 1);
  Click(1, "MainMenu", "Options");
  Click(1, "Options", "Audio");
  const i32 sfx = sound->GetSfxVolume(), music = sound->GetMusicVolume();
  // One click moves sound effects and music together by kVolumeStep.
  Click(1, "Audio", "Down");
  Click(1, "Audio", "Down");
  EXPECT_EQ(sound->GetSfxVolume(), sfx - 2 * kVolumeStep);
  EXPECT_EQ(sound->GetMusicVolume(), music - 2 * kVolumeStep);
  Click(1, "Audio", "Up");
  EXPECT_EQ(sound->GetSfxVolume(), sfx - kVolumeStep);
  EXPECT_EQ(sound->GetMusicVolume(), music - kVolumeStep);
  // Far past either end, the volumes stay in the sound system's range.
  for (int i = 0; i < 40; ++i) Click(1, "Audio", "Up");
  EXPECT_EQ(sound->GetSfxVolume(), 255);
  for (int i = 0; i < 40; ++i) Click(1, "Audio", "Down");
  EXPECT_EQ(sound->GetMusicVolume(), 0);
}

TEST_F(FrontEndTest, ApplyWritesTheChoiceTheGraphicsSystemReadsBack) {
  ASSERT_EQ(InitMenus(), 1);
  Click(1, "MainMenu", "Options");
  Click(1, "Options", "Video");
  // The highlights on entry reflect the shipped file: a window at 800.
  EXPECT_EQ(Face("GraphicConfig", "Window"), "ButtonH.png");
  EXPECT_EQ(Face("GraphicConfig", "800"), "ButtonH.png");

  struct Choice {
    const char *mode;
    const char *resolution;
    int fullScreen;
    int index;
  };
  // The index is the chosen resolution's Res row: 640 is 0, 1024 is 2, 1280 is 3. Three changes in
  // a row show that each Apply rewrites what the last wrote.
  for (const Choice &c : {Choice{"Fullscreen", "1024", 1, 2}, Choice{"Window", "640", 0, 0},
                          Choice{"Fullscreen", "1280", 1, 3}}) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.resolution);
    Click(2, "GraphicConfig", c.mode);
    Click(2, "GraphicConfig", c.resolution);
    for (const char *r : {"640", "800", "1024", "1280"})
      EXPECT_EQ(Face("GraphicConfig", r), std::string(r) == c.resolution ? "ButtonH.png" : "Button.png") << r;
    EXPECT_EQ(Face("GraphicConfig", "Fullscreen"), c.fullScreen ? "ButtonH.png" : "Button.png");
    EXPECT_EQ(Face("GraphicConfig", "Window"), c.fullScreen ? "Button.png" : "ButtonH.png");
    Click(2, "GraphicConfig", "Apply");
    EXPECT_TRUE(Shown(2, "ApplyGraphics"));
    EXPECT_FALSE(Shown(2, "GraphicConfig"));
    // The file must match the game's own layout exactly, not just hold the right values.
    EXPECT_EQ(ReadAll(dir.root / "GraphicsData" / "graphics.cfg"), ConfigText(c.fullScreen, c.index));
    GraphicsConfig config;
    ASSERT_EQ(ReadGraphicsConfig("graphicsdata/graphics.cfg", &config), 1u);
    EXPECT_EQ(config.fullscreen, c.fullScreen);
    EXPECT_EQ(config.currentFullscreenMode, c.index);
    EXPECT_EQ(config.currentWindowedMode, c.index);
    // Ok brings the graphics options back, showing what the file now says.
    Click(2, "ApplyGraphics", "Ok");
    EXPECT_TRUE(Shown(2, "GraphicConfig"));
    EXPECT_FALSE(Shown(2, "ApplyGraphics"));
    // After Ok the screen is rebuilt from the file, and the applied resolution is still lit.
    EXPECT_EQ(Face("GraphicConfig", c.resolution), "ButtonH.png");
  }
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

TEST_F(FrontEndTest, ApplyOverwritesTheStartOfALongerFileAndKeepsItsTail) {
  const std::string tail = "// a note kept after the settings\n";
  // ConfigText(0, 1) and ConfigText(0, 2) differ only in the two index digits and so have the same
  // length. The tail therefore follows at the same offset after Apply, unchanged.
  dir.Write("GraphicsData/graphics.cfg", ConfigText(0, 1) + tail);
  ASSERT_EQ(InitMenus(), 1);
  Click(1, "MainMenu", "Options");
  Click(1, "Options", "Video");
  Click(2, "GraphicConfig", "1024");
  Click(2, "GraphicConfig", "Apply");
  EXPECT_EQ(ReadAll(dir.root / "GraphicsData" / "graphics.cfg"), ConfigText(0, 2) + tail);
}

TEST_F(FrontEndTest, WithoutAConfigurationFileApplyChangesNothing) {
  ASSERT_EQ(InitMenus(), 1);
  Click(1, "MainMenu", "Options");
  Click(1, "Options", "Video");
  // Removed after the menus came up, so only Apply finds it missing.
  fs::remove(dir.root / "GraphicsData" / "graphics.cfg");
  Click(2, "GraphicConfig", "Fullscreen");
  // Called directly with no source object. A 0 return means no switch to ApplyGraphics and no new
  // file.
  EXPECT_EQ(WriteGraphicsConfig(nullptr, MenuEventArg{}), 0);
  EXPECT_TRUE(Shown(2, "GraphicConfig"));
  EXPECT_FALSE(Shown(2, "ApplyGraphics"));
  EXPECT_FALSE(fs::exists(dir.root / "GraphicsData" / "graphics.cfg"));
}

TEST_F(FrontEndTest, AConfigurationNotInTheGamesOwnTextKeepsTheChoice) {
  ASSERT_EQ(InitMenus(), 1);
  MainMenuData *data = GetMainMenuData();
  data->fullScreen = 1;
  data->resolution = 3;
  // Same values, other layout: the scan stops at the first difference.
  dir.Write("GraphicsData/graphics.cfg", "FullScreen = 0\nCurrentFullScreen = 0\nCurrentWindowed = 0\n");
  ReadGraphicsConfig();
  EXPECT_EQ(data->fullScreen, 1);
  EXPECT_EQ(data->resolution, 3);
  // The game's own text: the resolution follows the chosen mode.
  dir.Write("GraphicsData/graphics.cfg", ConfigText(1, 2));
  ReadGraphicsConfig();
  EXPECT_EQ(data->fullScreen, 1);
  EXPECT_EQ(data->resolution, 2);
}

TEST_F(FrontEndTest, TheCreditsPlayTheirOwnSongOnlyWhileUp) {
  ASSERT_EQ(InitMenus(), 1);
  Click(1, "MainMenu", "Credits");
  EXPECT_TRUE(Shown(1, "Credits"));
  // Loaded while the credits are up (a song that is there starts over: 1).
  EXPECT_EQ(sound->Play(kCreditsSong), 1);
  Click(1, "Credits", "BackFromCredits");
  EXPECT_EQ(sound->Play(kCreditsSong), -1);
  EXPECT_TRUE(Shown(1, "MainMenu"));
}

TEST_F(FrontEndTest, TypedTextReachesChainTwoWithBackspaceAsItsCodeAndNoEnter) {
  ASSERT_EQ(InitMenus(), 1);
  // A focused text box in front of chain 2, as the name dialogs have.
  FILE *f = std::tmpfile();
  // Loaded into chain 2 with the menu active and the text box focused, so typed keys have
  // somewhere to go.
  std::fputs(
      "<CHAIN> <ACTIVE> <MENU> name=Dialog texName=Panel.png X=0 Y=0 W=1 H=1\n"
      "  <TEXTBOX> name=Textbox texName=Button.png highlightTexName=Button.png cursorTexName=Button.png\n"
      "     X=0.1 Y=0.1 W=0.8 H=0.1 maxCharCount=20 textWidthToHeight=0.2 r=0 g=0 b=0 a=255 focusable=1\n"
      "  </TEXTBOX> <FOCUS> focus=Textbox </MENU> </CHAIN>\n",
      f);
  std::rewind(f);
  ASSERT_EQ(game->GetMenuChain2().LoadStream(f, 1), 1);
  std::fclose(f);
  // The callback lambda captures nothing, so it can only reach a vector with static storage. It is
  // cleared first so the check sees only this test's keys.
  static std::vector<i32> keys;
  keys.clear();
  GetMenu2Textbox("Dialog", "Textbox")->SetKeyCallback([](CmenuObject *, MenuEventArg arg) {
    keys.push_back(arg.value);
    return 1;
  });
  Cinput input;
  SetInput(&input);
  // 10 is a newline and 8 a backspace. The newline must be dropped, and the backspace must arrive
  // as kBackspaceKeyCode.
  for (u32 c : {u32('a'), 10u, 8u, u32('Z')}) input.OnChar(c);
  ReadTypedText(MenuInput{});
  SetInput(nullptr);
  EXPECT_EQ(keys, (std::vector<i32>{'a', kBackspaceKeyCode, 'Z'}));
}

TEST_F(FrontEndTest, ListsScrollWithinTheirRowsAndResetKeepsWhatItShould) {
  ASSERT_EQ(InitMenus(), 1);
  MainMenuData *data = GetMainMenuData();
  // With two custom rows, the top can be 0, 1 or 2. Scrolling 1 moves it down, 0 moves it up, and
  // it stops at either end. An empty server list keeps 0.
  data->customCount = 2;
  EXPECT_EQ(ScrollCustomList(0), 0u);
  EXPECT_EQ(ScrollCustomList(1), 1u);
  EXPECT_EQ(ScrollCustomList(1), 2u);
  EXPECT_EQ(ScrollCustomList(1), 2u);
  EXPECT_EQ(ScrollCustomList(0), 1u);
  data->serverCount = 0;
  EXPECT_EQ(ScrollServerList(1), 0u);

  data->escapeEnabled = 0;
  data->courseIndex = 4;
  data->gameMode = 2;
  data->aiCount = 3;
  data->customRow = 5;
  // Reset keeps the escape setting and the course choice. The mode, driver count, selected row,
  // zoom and list top go back to their defaults.
  ResetMenuData();
  EXPECT_EQ(data->escapeEnabled, 0);
  EXPECT_EQ(data->courseIndex, 4);
  EXPECT_EQ(data->gameMode, 0);
  EXPECT_EQ(data->aiCount, 7);
  EXPECT_EQ(data->customRow, -1);
  EXPECT_FLOAT_EQ(data->zoom, -1.0f);
  EXPECT_EQ(data->customListTop, 1u);
}

}  // namespace

TEST_F(FrontEndTest, InstantActionLeadsThroughCharacterAndCourseToALocalRace) {
  ASSERT_EQ(InitMenus(), 1);
  ASSERT_EQ(characters->characters.size(), 8u);
  ASSERT_GE(levels->levels.size(), 2u);
  MainMenuData *data = GetMainMenuData();

  Click(1, "MainMenu", "Instant");
  EXPECT_EQ(data->gameMode, 2);
  EXPECT_EQ(data->screenId, kScreenCharacterSelect);
  EXPECT_FALSE(Shown(1, "MainMenu"));
  for (const char *menu : {"Mask2", "Character"}) EXPECT_TRUE(Shown(1, menu)) << menu;
  for (const char *menu : {"Character3", "CharSelectBIOFront"}) EXPECT_TRUE(Shown(2, menu)) << menu;
  EXPECT_EQ(Label(2, "Character3", "CharName"), std::string(" ") + characters->characters[0].name);
  ASSERT_NE(data->bioRows[0], nullptr);
  char line[kWrapWidth + 1];
  // The first bio row holds the first window of the description, as WrapDescription cuts it.
  WrapDescription(characters->characters[0].description, 0, kWrapWidth, line);
  EXPECT_STREQ(data->bioRows[0]->GetText(), line);

  Click(1, "Character", "NextChar");
  EXPECT_EQ(data->character, 1u);
  EXPECT_EQ(Label(2, "Character3", "CharName"), std::string(" ") + characters->characters[1].name);
  Click(1, "Character", "SelectChar");
  EXPECT_EQ(data->screenId, kScreenCourseSelect);
  EXPECT_FALSE(Shown(1, "Character"));
  EXPECT_FALSE(Shown(2, "CharSelectBIOFront"));
  EXPECT_TRUE(Shown(1, "CourseSelect"));
  for (const char *menu : {"CourseSelectTop", "CourseSelectPanel"}) EXPECT_TRUE(Shown(2, menu)) << menu;
  EXPECT_EQ(Label(2, "CourseSelectTop", "LevelName"), std::string(" ") + levels->levels[0].name);

  Click(2, "CourseSelectTop", "NextCourse");
  EXPECT_EQ(data->courseIndex, 1);
  EXPECT_EQ(Label(2, "CourseSelectTop", "LevelName"), std::string(" ") + levels->levels[1].name);

  // The slider's right end: one computer driver.
  Cslider *slider = GetMenu2Slider("CourseSelectPanel", "AISlider");
  ASSERT_NE(slider, nullptr);
  MenuInput atRightEnd;
  atRightEnd.x = 0.99f;
  atRightEnd.y = 0.5f;
  // A press at x 0.99 puts the slider at its right end, 1.0, which means one computer driver.
  OnAISliderPress(slider, MenuInputArg(&atRightEnd));
  EXPECT_EQ(data->aiCount, 1);
  f32 value = 0;
  slider->GetValue(&value);
  EXPECT_FLOAT_EQ(value, 1.0f);

  Click(1, "CourseSelect", "SelectCourse");
  EXPECT_EQ(game->GetStateFunction(), &StartLocalGame);
  const GameSetup *setup = GetGameSetup();
  EXPECT_STREQ(setup->levelName, levels->levels[1].name);
  EXPECT_EQ(setup->driverCount, 1);
  EXPECT_EQ(setup->localCharacter, 1);
  EXPECT_EQ(setup->playerLimit, 1);
  // Instant action takes its round time from the menu, not from the 300 the main menu shows as its
  // default.
  EXPECT_EQ(setup->roundTime, 45);
  EXPECT_EQ(data->inGame, 1);
  EXPECT_EQ(data->notRacing, 0);
  EXPECT_EQ(data->offerTryAgain, 1);
  EXPECT_EQ(data->escapeEnabled, 1);
  EXPECT_FALSE(Shown(1, "CourseSelect"));
  EXPECT_FALSE(Shown(1, "Mask2"));
}

TEST_F(FrontEndTest, PrevAndNextWrapOverBuiltInCharactersAndCourses) {
  ASSERT_EQ(InitMenus(), 1);
  // A custom character appended after the built-in ones is never offered.
  CharacterInfo custom = characters->characters[0];
  std::snprintf(custom.name, sizeof custom.name, "%s", "Homebrew");
  custom.custom = 1;
  // AddCustom returns the new character's index, 8, right after the eight built-in ones.
  ASSERT_EQ(characters->AddCustom(custom), 8);
  MainMenuData *data = GetMainMenuData();
  Click(1, "MainMenu", "Instant");
  // Prev from 0 wraps to 7, not to 8, so the custom character is skipped. Next from 7 wraps to 0.
  Click(1, "Character", "PrevChar");
  EXPECT_EQ(data->character, 7u);
  Click(1, "Character", "NextChar");
  EXPECT_EQ(data->character, 0u);

  Click(1, "Character", "SelectChar");
  const i32 last = static_cast<i32>(levels->levels.size()) - 1;
  // Courses wrap the same way, from 0 to the last and back.
  Click(2, "CourseSelectTop", "PrevCourse");
  EXPECT_EQ(data->courseIndex, last);
  Click(2, "CourseSelectTop", "NextCourse");
  EXPECT_EQ(data->courseIndex, 0);

  Click(1, "CourseSelect", "BackToCharSelect");
  EXPECT_EQ(data->screenId, kScreenCharacterSelect);
  EXPECT_FALSE(Shown(1, "CourseSelect"));
  Click(1, "Character", "BackToMain");
  EXPECT_TRUE(Shown(1, "MainMenu"));
  EXPECT_FALSE(Shown(1, "Character"));
  EXPECT_FALSE(Shown(1, "Mask2"));
}

TEST_F(FrontEndTest, TheRaceStartsOnlyInInstantAction) {
  ASSERT_EQ(InitMenus(), 1);
  // Goes straight to course select without choosing a mode. In mode 0, Select must not start a
  // race.
  ShowCourseSelect();
  GetMainMenuData()->gameMode = 0;
  Click(1, "CourseSelect", "SelectCourse");
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_TRUE(Shown(1, "CourseSelect"));
}

TEST(WrapDescription, BreaksAtTheLastSpaceOfEachWindow) {
  struct Case {
    const char *text;
    i32 start;
    const char *line;
    i32 next;
  } cases[] = {
      {"Short and sweet.", 0, "Short and sweet.", -1},
      // The window holds 33 characters; the last space in it is at 31 and
      // prints as a space, like the start of "races" after it.
      {"A driver from the moor who ever races home", 0, "A driver from the moor who ever  ", 32},
      {"A driver from the moor who ever races home", 32, "races home", -1},
      // No space anywhere in the window: the word is cut at its end.
      {"Unbreakablewordthatgoesonandonandonforever", 0, "Unbreakablewordthatgoesonandonand", 33},
      {"Anything", 251, " ", -1},
      {"Anything", -1, " ", -1},
  };
  for (const Case &c : cases) {
    char text[256] = {};
    std::snprintf(text, sizeof text, "%s", c.text);
    char line[kWrapWidth + 1];
    // The window runs from start to start + kWrapWidth. For example, start 32 gives 32 to 65.
    EXPECT_EQ(WrapDescription(text, c.start, c.start + kWrapWidth, line), c.next) << c.text << " @" << c.start;
    EXPECT_STREQ(line, c.line) << c.text << " @" << c.start;
  }
}

TEST_F(FrontEndTest, AShortDescriptionFillsOnlyTheFirstBioRow) {
  ASSERT_EQ(InitMenus(), 1);
  std::snprintf(characters->characters[0].description, sizeof characters->characters[0].description, "%s",
                "Quiet.");
  ShowCharacterSelect();
  MainMenuData *data = GetMainMenuData();
  // Row 9 must exist, so every row's text below is real and not a null check.
  ASSERT_NE(data->bioRows[9], nullptr);
  EXPECT_STREQ(data->bioRows[0]->GetText(), "Quiet.");
  for (u32 i = 1; i < kBioRowCount; ++i) EXPECT_STREQ(data->bioRows[i]->GetText(), "") << i;
}

TEST_F(FrontEndTest, TheDriverSliderSnapsToSevenStops) {
  ASSERT_EQ(InitMenus(), 1);
  struct Case {
    f32 value, snapped;
    i32 drivers;
  } cases[] = {
      {0.0f, 0.0f, 7},        {0.2142f, 0.0f, 7},    {0.214287f, 0.167f, 6}, {0.4f, 0.333f, 5},
      {0.6071465f, 0.667f, 3}, {0.9285f, 0.833f, 2}, {0.928577f, 1.0f, 1},  {1.0f, 1.0f, 1},
  };
  for (const Case &c : cases) {
    f32 v = c.value;
    QuantizeAILevel(v);
    EXPECT_FLOAT_EQ(v, c.snapped) << c.value;
    EXPECT_EQ(GetMainMenuData()->aiCount, c.drivers) << c.value;
  }
}

TEST_F(FrontEndTest, EscapePausesALocalRaceAndResumeRestoresIt) {
  ASSERT_EQ(InitMenus(), 1);
  MainMenuData *data = GetMainMenuData();
  // In the menus Escape opens nothing.
  OpenPauseMenu();
  EXPECT_FALSE(Shown(1, "Pause"));

  // A race state: Instant Action, in the game, racing, with the race's step and the hook running.
  data->gameMode = 2;
  data->inGame = 1;
  data->notRacing = 0;
  game->SetStateFunction(SomeRaceStep);
  game->SetHookEnabled(1);
  OpenPauseMenu();
  EXPECT_TRUE(Shown(1, "Pause"));
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  // Pausing a local race stops the hook as well as the step.
  EXPECT_EQ(game->IsHookEnabled(), 0u);
  // A second opening while paused must not lose the race's step.
  OpenPauseMenu();
  Click(1, "Pause", "ButtonEnter");
  EXPECT_FALSE(Shown(1, "Pause"));
  EXPECT_EQ(game->GetStateFunction(), &SomeRaceStep);
  EXPECT_EQ(game->IsHookEnabled(), 1u);

  // A DeathMatch goes on under the pause menu.
  data->gameMode = 3;
  OpenPauseMenu();
  EXPECT_EQ(game->IsHookEnabled(), 1u);
  HidePauseMenu();

  // With Escape turned off, nothing opens and the race's step stays installed.
  data->escapeEnabled = 0;
  game->SetStateFunction(SomeRaceStep);
  OpenPauseMenu();
  EXPECT_FALSE(Shown(1, "Pause"));
  EXPECT_EQ(game->GetStateFunction(), &SomeRaceStep);
}

TEST_F(FrontEndTest, QuittingAPausedRaceReturnsToTheMainMenu) {
  ASSERT_EQ(InitMenus(), 1);
  MainMenuData *data = GetMainMenuData();
  Click(1, "MainMenu", "Instant");
  Click(1, "Character", "SelectChar");
  Click(1, "CourseSelect", "SelectCourse");
  // The race's step is installed by hand so the pause menu has one to save.
  game->SetStateFunction(SomeRaceStep);
  OpenPauseMenu();
  Click(1, "Pause", "ButtonReturn");
  EXPECT_TRUE(Shown(1, "MainMenu"));
  EXPECT_FALSE(Shown(1, "Pause"));
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_EQ(data->inGame, 0);
  EXPECT_EQ(data->notRacing, 1);
  // Quitting clears the try-again offer and the mode, so a later race end goes to the main menu.
  EXPECT_EQ(data->offerTryAgain, 0);
  EXPECT_EQ(data->gameMode, 0);
}

TEST_F(FrontEndTest, TheEndOfAnInstantActionRaceOffersTryAgain) {
  ASSERT_EQ(InitMenus(), 1);
  MainMenuData *data = GetMainMenuData();
  Click(1, "MainMenu", "Instant");
  Click(1, "Character", "NextChar");
  Click(1, "Character", "SelectChar");
  Click(1, "CourseSelect", "SelectCourse");
  // What EndRound installs once the race is over.
  game->SetStateFunction(ReturnToMenus);
  game->GetStateFunction()();
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_TRUE(Shown(1, "TryAgainMenu"));
  EXPECT_EQ(data->screenId, kScreenTryAgain);

  // The same race again.
  Click(1, "TryAgainMenu", "TryAgain");
  EXPECT_FALSE(Shown(1, "TryAgainMenu"));
  EXPECT_EQ(game->GetStateFunction(), &StartLocalGame);
  // Try Again repeats the setup, keeping character 1 chosen with NextChar.
  EXPECT_EQ(GetGameSetup()->localCharacter, 1);

  game->SetStateFunction(ReturnToMenus);
  game->GetStateFunction()();
  Click(1, "TryAgainMenu", "QuitInstantAction");
  EXPECT_TRUE(Shown(1, "MainMenu"));
  EXPECT_FALSE(Shown(1, "TryAgainMenu"));
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_EQ(data->inGame, 0);
  EXPECT_EQ(data->gameMode, 0);
  // Quitting instant action also returns the character choice to the first.
  EXPECT_EQ(data->character, 0u);
}

TEST_F(FrontEndTest, ARaceEndWithNothingToTryAgainStillReachesTheMainMenu) {
  ASSERT_EQ(InitMenus(), 1);
  MainMenuData *data = GetMainMenuData();
  // The main menu is hidden first, so showing it must come from ReturnToMenus.
  HideMainMenu();
  data->gameMode = 2;
  data->offerTryAgain = 1;
  // With the game already left (inGame 0), the try-again offer is ignored, and the main menu comes
  // up instead.
  data->inGame = 0;
  game->SetStateFunction(ReturnToMenus);
  game->GetStateFunction()();
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_TRUE(Shown(1, "MainMenu"));
  EXPECT_FALSE(Shown(1, "TryAgainMenu"));
}
