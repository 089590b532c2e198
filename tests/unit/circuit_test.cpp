// The Circuit as the player goes through it: the shipped menus on the
// headless game in a scratch run folder (so saved games are written there),
// races loaded into the server world as the real game loads them, and race
// ends handed to the menus as EndRound does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/CircuitScreens.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/PauseMenu.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/client/GameClient.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "Game/hud/Hud.h"
#include "Game/hud/MessageList.h"
#include "Game/world/Players.h"
#include "Game/world/World.h"
#include "Network/Network.h"
#include "support/content_fixture.h"
#include "unit/support/frontend_fixture.h"
#include "unit/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the front end with parts data, saved games and sound loaded, in its own "circuit_test" run
// folder.
class CircuitTest : public fixture::FrontEndFixture {
 protected:
  CircuitTest()
      : FrontEndFixture("circuit_test", {.partsData = true, .savedGames = true, .sound = true}) {}

  // The standings are global and outlive a test, so they are cleared before the menus start and
  // again in TearDown.
  void BeforeMenus() override { *GetCircuitStandings() = CircuitStandings{}; }
  // Races are cleared before the base teardown so that no race from this test remains when the
  // fixture shuts down.
  void TearDown() override {
    fixture::ClearRaces();
    *GetCircuitStandings() = CircuitStandings{};
    FrontEndFixture::TearDown();
  }

  // The race is over as EndRound ends it, and the menus take over.
  void FinishRace() {
    // A race counts as over only when EndRound sets ReturnToMenus as the state; calling that state
    // then hands control back to the menus.
    EndRound(&GetClientWorld(), nullptr, 0);
    ASSERT_EQ(game->GetStateFunction(), &ReturnToMenus);
    game->GetStateFunction()();
  }

  // A custom character in the saved games, chosen as the player's.
  void PlayCustom(u32 cash) {
    SavedGame record;
    // The first catalogue character serves as the base, with a different name so that it becomes a
    // saved custom rather than a shipped character.
    record.character = characters->characters[0];
    std::snprintf(record.character.name, sizeof record.character.name, "%s", "Homebrew");
    record.cash = cash;
    // It owns what it drives, or reading it back would reset it.
    record.ownedChassis = record.ownedEngines = record.ownedShields = record.ownedFluxDrives = record.ownedNeons =
        0xFFFFFFFFu;
    const int index = saved->SaveNew(record);
    // The new saved game is expected at index 8, which also becomes the player's character index
    // and the characterIndex used for the player's standings slot in later tests.
    ASSERT_EQ(index, 8);
    data->character = static_cast<u32>(index);
    // Row 0 of the saved games is the one winnings are paid into; -1 means there is none.
    data->customRow = 0;
  }
};

TEST_F(CircuitTest, EightRacesFromTheMainMenuToTheFinalScreenAndBack) {
  // There are four courses for eight races, so each course is raced twice.
  ASSERT_EQ(levels->levels.size(), 4u);
  Click(1, "MainMenu", "Circuit");
  EXPECT_EQ(data->gameMode, kModeCircuit);
  EXPECT_EQ(data->courseIndex, 0);
  EXPECT_TRUE(Shown(1, "Character"));
  // NextChar moves off character 0, so the player drives character 1, as localCharacter confirms.
  Click(1, "Character", "NextChar");
  Click(1, "Character", "SelectChar");

  // The round pause before the first race.
  EXPECT_FALSE(Shown(1, "Character"));
  EXPECT_FALSE(Shown(1, "CourseSelect"));
  for (const char *menu : {"Mask5", "RoundPause"}) EXPECT_TRUE(Shown(1, menu)) << menu;
  for (const char *menu : {"RoundInfo", "Status"}) EXPECT_TRUE(Shown(2, menu)) << menu;
  // The custom round info stays hidden because a shipped character was picked.
  EXPECT_FALSE(Shown(2, "RoundInfoCustom"));
  EXPECT_EQ(data->screenId, kScreenRoundInfo);
  // Labels are written with a leading blank, so round one shows " 1".
  EXPECT_EQ(Label(2, "RoundInfo", "RoundNum"), " 1");
  // Course 0 is pictured as Level3.png; CoursePictureName does not map course indices straight to
  // file numbers.
  EXPECT_EQ(Face(2, "RoundInfo", "LevelPicture"), "Level3.png");
  const CircuitStandings *standings = GetCircuitStandings();
  EXPECT_EQ(standings->roundCount, 8u);
  EXPECT_EQ(standings->slots[0].characterIndex, 1);
  EXPECT_EQ(GetGameSetup()->localCharacter, 1);
  EXPECT_EQ(GetGameSetup()->roundTime, 45);
  // All eight drivers are listed; the player's row has its own bar.
  int mine = 0;
  for (int k = 1; k <= 8; ++k) {
    const std::string row = "Driver" + std::to_string(k);
    EXPECT_NE(Label(2, "Status", row.c_str()), " ") << row;
    if (Face(2, "Status", row.c_str()) == "BK.png") ++mine;
  }
  // Exactly one of the eight rows carries the player's BK.png bar.
  EXPECT_EQ(mine, 1);

  for (u32 race = 1; race <= 8; ++race) {
    SCOPED_TRACE("race " + std::to_string(race));
    Click(1, "RoundPause", "Enter");
    EXPECT_FALSE(Shown(1, "RoundPause"));
    EXPECT_FALSE(Shown(1, "Mask5"));
    // Enter starts the race: the state moves to ClientConnect and the menus leave the in-race
    // flags set.
    EXPECT_EQ(game->GetStateFunction(), &ClientConnect);
    EXPECT_EQ(data->inGame, 1);
    EXPECT_EQ(data->notRacing, 0);
    EXPECT_EQ(standings->currentRound, race);
    // Race r runs course (r - 1) % 4, so races 5 to 8 repeat courses 0 to 3.
    EXPECT_STREQ(GetGameSetup()->levelName, levels->levels[(race - 1) % 4].name);
    // The server world is expected to hold seven players for each race.
    EXPECT_EQ(GetServerWorld().GetPlayerCount(), 7u);
    FinishRace();
    EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
    // After the eighth race there is no next round to check, so the loop stops before the
    // round-pause checks.
    if (race == 8) break;
    EXPECT_TRUE(Shown(1, "RoundPause"));
    EXPECT_EQ(Label(2, "RoundInfo", "RoundNum"), " " + std::to_string(race + 1));
    // After race r the course index is r % 4, so after race 4 it wraps back to 0.
    EXPECT_EQ(data->courseIndex, static_cast<i32>(race % 4));
    EXPECT_EQ(Face(2, "RoundInfo", "LevelPicture"), CoursePictureName(data->courseIndex));
  }

  // The final screen: standings, no round pause, Escape ignored.
  EXPECT_FALSE(Shown(1, "RoundPause"));
  EXPECT_TRUE(Shown(1, "FinalRoundPause"));
  for (const char *menu : {"FinalRoundInfo", "Status"}) EXPECT_TRUE(Shown(2, menu)) << menu;
  // Escape is switched off on the final screen and back on once the player quits to the main menu.
  EXPECT_EQ(data->escapeEnabled, 0);
  EXPECT_EQ(data->finalRound, 1);
  Click(1, "FinalRoundPause", "Quit");
  EXPECT_TRUE(Shown(1, "MainMenu"));
  for (const char *menu : {"FinalRoundInfo", "Status"}) EXPECT_FALSE(Shown(2, menu)) << menu;
  EXPECT_FALSE(Shown(1, "Mask5"));
  EXPECT_EQ(data->escapeEnabled, 1);
  EXPECT_EQ(data->inGame, 0);
  EXPECT_EQ(data->gameMode, 0);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// However the player came to the host options, the course they name is the
// one they picture and the one the hosted game is set up on.
TEST_F(CircuitTest, TheHostOptionsNameAndPictureTheCourseTheHostedGamePlays) {
  ASSERT_EQ(levels->levels.size(), 4u);
  const auto wholeCircuit = [this] {
    Click(1, "MainMenu", "Circuit");
    Click(1, "Character", "SelectChar");
    for (u32 race = 1; race <= 8; ++race) {
      Click(1, "RoundPause", "Enter");
      FinishRace();
    }
    Click(1, "FinalRoundPause", "Quit");
  };
  // The last course of the course selection, then a circuit left at once.
  const auto lastCourseThenCircuit = [this] {
    Click(1, "MainMenu", "Instant");
    Click(1, "Character", "SelectChar");
    // Three NextCourse clicks from course 0 reach course 3, the last of the four.
    for (int step = 0; step < 3; ++step) Click(2, "CourseSelectTop", "NextCourse");
    Click(1, "CourseSelect", "BackToCharSelect");
    Click(1, "Character", "BackToMain");
    Click(1, "MainMenu", "Circuit");
    Click(1, "Character", "SelectChar");
    Click(1, "RoundPause", "Quit");
  };
  const struct {
    const char *route;
    std::function<void()> play;
  } routes[] = {{"a whole circuit", wholeCircuit}, {"the last course, then a circuit left", lastCourseThenCircuit}};
  // Each route ends on the main menu and then opens the deathmatch host options, so a course index
  // left behind by the route shows up there.
  for (const auto &r : routes) {
    SCOPED_TRACE(r.route);
    r.play();
    ASSERT_TRUE(Shown(1, "MainMenu"));
    Click(1, "MainMenu", "DeathMatch");
    Click(1, "Character", "SelectChar");
    Click(1, "DeathMatchHostJoin", "HostOpt");
    ASSERT_TRUE(Shown(2, "CourseSelectTop"));
    i32 named = -1;
    for (u32 k = 0; k < levels->levels.size(); ++k)
      if (Label(2, "CourseSelectTop", "LevelName") == std::string(" ") + levels->levels[k].name) named = static_cast<i32>(k);
    ASSERT_GE(named, 0) << Label(2, "CourseSelectTop", "LevelName");
    // The picture has to belong to the named course, not to a course index left over from an
    // earlier screen.
    EXPECT_EQ(Face(2, "CourseSelectTop", "Level"), CoursePictureName(named));
    Click(1, "DeathMatchHostOpt", "StartHostGame");
    EXPECT_EQ(game->GetStateFunction(), &StartHostGame);
    EXPECT_STREQ(GetGameSetup()->levelName, levels->levels[static_cast<u32>(named)].name);
    // Back to the menus without starting the match.
    game->SetStateFunction(MenuFrame);
    ResetMenuData();
    data->inGame = 0;
    data->notRacing = 1;
    ShowMainMenu();
  }
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

TEST_F(CircuitTest, StandingsListTheHighestCashFirstAndEqualCashInSlotOrder) {
  // The player drives character 5, which sits in slot 2, so only that row gets the player's bar.
  data->character = 5;
  CircuitStandings *standings = GetCircuitStandings();
  const u32 scores[8] = {500, 2500, 500, 0, 1000, 500, 0, 3000};
  const i32 who[8] = {2, 0, 5, 7, 1, 3, 6, 4};
  // Slot i holds character who[i] with scores[i] as its cash.
  for (u32 i = 0; i < 8; ++i) standings->slots[i] = CircuitSlot{who[i], scores[i]};
  ShowStandings();
  // Slots by cash: 7, 1, 4, then the three 500s in slot order, then the 0s.
  const u32 order[8] = {7, 1, 4, 0, 2, 5, 3, 6};
  for (u32 k = 0; k < 8; ++k) {
    const std::string name = "Driver" + std::to_string(k + 1), cash = name + "Cash";
    const CircuitSlot &slot = standings->slots[order[k]];
    const CharacterInfo &c = characters->characters[static_cast<u32>(slot.characterIndex)];
    SCOPED_TRACE(name);
    EXPECT_EQ(Label(2, "Status", name.c_str()), std::string(" ") + c.name);
    EXPECT_EQ(Label(2, "Status", cash.c_str()), " " + std::to_string(slot.score));
    // Both the name and the cash row of the player take BK.png, and every other row takes
    // GrayBar2.png.
    const char *bar = slot.characterIndex == 5 ? "BK.png" : "GrayBar2.png";
    EXPECT_EQ(Face(2, "Status", name.c_str()), bar);
    EXPECT_EQ(Face(2, "Status", cash.c_str()), bar);
    u8 rgba[4];
    // The cash text is drawn in the character's own red, green and blue.
    static_cast<Cbutton *>(GetMenu2Item("Status", cash.c_str()))->GetText()->GetColor(rgba);
    EXPECT_EQ(rgba[0], c.red);
    EXPECT_EQ(rgba[1], c.green);
    EXPECT_EQ(rgba[2], c.blue);
  }
}

// The cases expect the unused slot with the highest score at or below the bound, ties going to the
// lowest slot: bound 35 gives slot 1 (30) ahead of 2 and 6, bound 30 with slot 1 used gives 2, and
// bound 4 gives slot 4 (0) because slot 7's 5 is above it.
TEST(PickNextStanding, TakesTheHighestScoreUnderTheBoundOnce) {
  CircuitStandings standings{};
  const u32 scores[8] = {10, 30, 30, 20, 0, 40, 30, 5};
  for (u32 i = 0; i < 8; ++i) standings.slots[i] = CircuitSlot{static_cast<i32>(i), scores[i]};
  struct Case {
    u32 bound;
    std::vector<u32> alreadyUsed;
    i32 expected;
  } cases[] = {
      {0xFFFFFFFFu, {}, 5},
      {35, {}, 1},
      {30, {1}, 2},
      {30, {1, 2, 6}, 3},
      {4, {}, 4},
      {4, {4}, -1},
  };
  for (const Case &c : cases) {
    // Marks start fresh for each case; only the listed slots count as already used.
    u8 used[8] = {};
    for (u32 u : c.alreadyUsed) used[u] = 1;
    EXPECT_EQ(PickNextStanding(standings, c.bound, used), c.expected) << c.bound;
    if (c.expected >= 0) {
      // The picked slot is marked, so the same call cannot pick it twice.
      EXPECT_EQ(used[c.expected], 1);
    }
  }
}

TEST_F(CircuitTest, ACustomCharacterIsPaidWhatItsStandingsGainedAndNoMore) {
  PlayCustom(100);
  data->gameMode = kModeCircuit;
  // The standings still hold an earlier game: nothing is paid before the
  // circuit begins.
  GetCircuitStandings()->slots[0] = CircuitSlot{8, 900};
  ShowRoundPause();
  // Showing the round pause before the circuit starts pays nothing and resets the player's
  // standing to 0.
  EXPECT_EQ(GetSavedCash(0), 100u);
  EXPECT_TRUE(Shown(2, "RoundInfoCustom"));
  EXPECT_EQ(Label(2, "RoundInfoCustom", "MaxCash"), " $100");
  EXPECT_EQ(GetCircuitStandings()->slots[0].score, 0u);
  // The garage is on offer to a custom character.
  CmenuItem *garage = GetMenuButton("RoundPause", "Garage");
  // An alpha of 255 means the garage text is shown to a custom character.
  EXPECT_EQ(static_cast<Cbutton *>(garage)->GetText()->GetAlpha(), 255);

  data->notRacing = 0;
  data->bestCash = 0;
  struct Step {
    u32 standingsCash;
    u32 bank;
  } steps[] = {{500, 600}, {2500, 2600}, {2500, 2600}};
  for (const Step &s : steps) {
    GetCircuitStandings()->slots[0].score = s.standingsCash;
    CreditCircuitWinnings();
    EXPECT_EQ(GetSavedCash(0), s.bank) << s.standingsCash;
    EXPECT_EQ(data->bestCash, static_cast<i32>(s.standingsCash));
    EXPECT_EQ(Label(2, "RoundInfoCustom", "MaxCash"), " $" + std::to_string(s.bank));
  }
  // What was paid is in the file, not only in memory.
  SavedGame reread;
  std::string file;
  // The custom is the only saved game in the folder, so the last entry the loop sees is its file.
  for (const auto &entry : fs::directory_iterator(dir.root / "Saved Games")) file = entry.path().string();
  // ReadFile returns 1 when the file reads back.
  ASSERT_EQ(saved->ReadFile(file.c_str(), reread), 1);
  EXPECT_EQ(reread.cash, 2600u);

  // Without a saved game to pay into, nothing is paid and nothing breaks.
  data->customRow = -1;
  GetCircuitStandings()->slots[0].score = 4000;
  CreditCircuitWinnings();
  // With customRow -1 the 4000 goes nowhere: the saved cash stays at 2600 and the label shows "
  // $0".
  EXPECT_EQ(saved->games[0].cash, 2600u);
  EXPECT_EQ(Label(2, "RoundInfoCustom", "MaxCash"), " $0");
}

TEST_F(CircuitTest, WinningsWhoseSaveFailsArePaidExactlyOnceByALaterSave) {
  PlayCustom(100);
  data->gameMode = kModeCircuit;
  data->notRacing = 0;
  data->bestCash = 0;
  // "Homebrew" in hexadecimal; a folder in its place makes every write fail.
  const fs::path file = dir.root / "Saved Games" / "486f6d6562726577.bmor";
  // The saved file is replaced by a folder of the same name, so each write of this game fails.
  ASSERT_TRUE(fs::remove(file));
  fs::create_directory(file);

  GetCircuitStandings()->slots[0] = CircuitSlot{8, 500};
  // Each failed attempt raises its own box, and neither pays or moves bestCash, so the 500 is
  // still owed.
  for (int attempt = 0; attempt < 2; ++attempt) CreditCircuitWinnings();
  EXPECT_EQ(GetSavedCash(0), 100u);
  EXPECT_EQ(data->bestCash, 0);
  EXPECT_EQ(Label(2, "RoundInfoCustom", "MaxCash"), " $100");
  EXPECT_EQ(boxes.boxes, std::vector<std::string>(2, "ERROR: Could not save Homebrew. Its saved game is unchanged."));

  fs::remove(file);
  GetCircuitStandings()->slots[0].score = 800;
  CreditCircuitWinnings();
  // Once the folder is gone, 800 - 0 is paid once onto 100, giving 900; the earlier 500 is not
  // added on top.
  EXPECT_EQ(GetSavedCash(0), 900u);
  EXPECT_EQ(data->bestCash, 800);
  SavedGame reread;
  ASSERT_EQ(saved->ReadFile(file.c_str(), reread), 1);
  EXPECT_EQ(reread.cash, 900u);
  boxes.boxes.clear();
}

TEST_F(CircuitTest, QuittingAPausedCircuitRaceKeepsWhatTheStandingsEarned) {
  PlayCustom(100);
  data->notRacing = 0;
  data->bestCash = 0;
  data->inGame = 1;
  GetCircuitStandings()->slots[0] = CircuitSlot{8, 700};
  // An Instant Action race pays nothing on leaving.
  data->gameMode = kModeInstantAction;
  // In Instant Action, quitting from the pause leaves the saved cash at 100.
  OnPauseQuitClick(nullptr, MenuEventArg{});
  EXPECT_EQ(GetSavedCash(0), 100u);

  data->gameMode = kModeCircuit;
  data->notRacing = 0;
  data->inGame = 1;
  OnPauseQuitClick(nullptr, MenuEventArg{});
  // Quitting a circuit race pays the 700 the standings hold onto the 100 and leaves the game.
  EXPECT_EQ(GetSavedCash(0), 800u);
  EXPECT_EQ(data->inGame, 0);
}

TEST_F(CircuitTest, TheGarageButtonsServeOnlyCustomCharacters) {
  data->gameMode = kModeCircuit;
  // Before PlayCustom the player drives a shipped character, so the garage text has alpha 0, its
  // graphic is hidden and a click does nothing.
  ShowRoundPause();
  Cbutton *garage = static_cast<Cbutton *>(GetMenuButton("RoundPause", "Garage"));
  EXPECT_EQ(garage->GetText()->GetAlpha(), 0);
  EXPECT_FALSE(garage->GetGraphic()->IsVisible());
  Click(1, "RoundPause", "Garage");
  EXPECT_EQ(data->garageRequested, 0);
  EXPECT_TRUE(Shown(1, "RoundPause"));

  PlayCustom(0);
  // Now the player is a custom character: the click requests the garage and takes down the round
  // pause and the standings.
  Click(1, "RoundPause", "Garage");
  EXPECT_EQ(data->garageRequested, 1);
  EXPECT_FALSE(Shown(1, "RoundPause"));
  EXPECT_FALSE(Shown(2, "Status"));

  data->garageRequested = 0;
  // The course selection in Instant Action offers the garage as well.
  data->gameMode = kModeInstantAction;
  ShowCourseSelect();
  Click(1, "CourseSelect", "Garage");
  EXPECT_EQ(data->garageRequested, 1);
  EXPECT_FALSE(Shown(1, "CourseSelect"));
}

TEST_F(CircuitTest, QuitOnTheRoundPauseLeavesTheCircuitForTheMainMenu) {
  Click(1, "MainMenu", "Circuit");
  Click(1, "Character", "SelectChar");
  // Pointing at Quit shows its help panel and the hover face ButtonH.png before any click.
  PointAt(1, "RoundPause", "Quit");
  EXPECT_TRUE(Shown(2, "QuitHelp"));
  EXPECT_EQ(Face(1, "RoundPause", "Quit"), "ButtonH.png");

  Click(1, "RoundPause", "Quit");
  EXPECT_TRUE(Shown(1, "MainMenu"));
  for (const char *menu : {"RoundPause", "Mask5"}) EXPECT_FALSE(Shown(1, menu)) << menu;
  for (const char *menu : {"RoundInfo", "Status", "QuitHelp"}) EXPECT_FALSE(Shown(2, menu)) << menu;
  EXPECT_EQ(data->gameMode, 0);
  EXPECT_EQ(data->inGame, 0);
  EXPECT_EQ(data->notRacing, 1);
}

TEST_F(CircuitTest, ARaceThatCannotLoadLeavesTheCircuitForTheMainMenu) {
  Click(1, "MainMenu", "Circuit");
  Click(1, "Character", "SelectChar");
  // With no courses left, Enter cannot load a race; the circuit must end with one box and a return
  // to the main menu.
  levels->levels.clear();
  Click(1, "RoundPause", "Enter");
  EXPECT_TRUE(boxes.Saw("ERROR: Game cannot load level.."));
  EXPECT_TRUE(Shown(1, "MainMenu"));
  EXPECT_FALSE(Shown(1, "RoundPause"));
  EXPECT_EQ(data->inGame, 0);
  EXPECT_EQ(data->notRacing, 1);
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
}

TEST_F(CircuitTest, EachCourseHasItsPictureOnTheCourseSelection) {
  struct Case {
    i32 courseIndex;
    const char *picture;
  } cases[] = {{0, "Level3.png"}, {1, "Level2.png"}, {2, "Level4.png"}, {3, "Level1.png"}, {-1, "Level1.png"}};
  for (const Case &c : cases) EXPECT_STREQ(CoursePictureName(c.courseIndex), c.picture) << c.courseIndex;

  Click(1, "MainMenu", "Instant");
  Click(1, "Character", "SelectChar");
  EXPECT_EQ(Face(2, "CourseSelectTop", "Level"), "Level3.png");
  Click(2, "CourseSelectTop", "PrevCourse");
  // PrevCourse from course 0 wraps to the last course, 3.
  EXPECT_EQ(data->courseIndex, 3);
  EXPECT_EQ(Face(2, "CourseSelectTop", "Level"), "Level1.png");
  Click(2, "CourseSelectTop", "NextCourse");
  // NextCourse from course 3 wraps back to 0 and its Level3.png picture.
  EXPECT_EQ(Face(2, "CourseSelectTop", "Level"), "Level3.png");
  // Every picture the menus name is in the menu texture list.
  for (const Case &c : cases) {
    TextureEntry *entry = nullptr;
    // FindTexture returns 1 when the name is in the texture list.
    EXPECT_EQ(graphics.GetTextures().FindTexture(c.picture, 0, &entry), 1u) << c.picture;
  }
  // A null entry pointer is accepted when only the presence of the texture is checked.
  for (const char *bar : {"BK.png", "GrayBar2.png"}) EXPECT_EQ(graphics.GetTextures().FindTexture(bar, 0, nullptr), 1u);
}

}  // namespace
