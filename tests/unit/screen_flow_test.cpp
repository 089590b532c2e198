// The screen table as a graph: every row sits at its own index and can show
// and hide itself, every exit leads to a screen of the table, each button it
// names is in the menu files, every screen is reached from the
// main menu and leads back to it, and FrontEnd/README.md draws the same
// graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FrontEnd/ScreenFlow.h"
#include "Game/app/GameSetup.h"

namespace {

bool IsScreen(Screen s) { return s != Screen::None && static_cast<u32>(s) < kScreenCount; }

// The race and the garage are not menus of their own.
bool IsMenuScreen(Screen s) { return s != Screen::Race && s != Screen::Garage; }

std::vector<ScreenExit> Exits(Screen s) {
  std::vector<ScreenExit> exits;
  if (const ScreenRow *row = GetScreenRow(s))
    for (const ScreenExit &exit : row->exits) {
      if (!exit.button) break;
      exits.push_back(exit);
    }
  return exits;
}

// The character selection's branch stands for every screen a mode can pick.
std::vector<Screen> Targets(const ScreenExit &exit) {
  if (exit.next != Screen::ByGameMode) return {exit.next};
  std::vector<Screen> targets;
  for (i32 mode = 0; mode <= 4; ++mode) targets.push_back(ScreenAfterCharacter(mode));
  return targets;
}

// Screens reached from `start`, following exits forwards or backwards.
std::set<Screen> Reach(Screen start, bool forwards) {
  std::set<Screen> seen{start};
  std::vector<Screen> todo{start};
  while (!todo.empty()) {
    const Screen at = todo.back();
    todo.pop_back();
    for (u32 i = 1; i < kScreenCount; ++i) {
      const Screen from = static_cast<Screen>(i);
      for (const ScreenExit &exit : Exits(from))
        for (Screen to : Targets(exit)) {
          const Screen next = forwards ? to : from;
          if ((forwards ? from : to) == at && seen.insert(next).second) todo.push_back(next);
        }
    }
  }
  return seen;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Some item of the menu files is called `name`.
bool HasItem(const std::string &menus, const std::string &name) {
  const std::string key = "name=" + name;
  for (size_t at = menus.find(key); at != std::string::npos; at = menus.find(key, at + 1)) {
    const size_t end = at + key.size();
    if (end == menus.size() || std::isspace(static_cast<unsigned char>(menus[end]))) return true;
  }
  return false;
}

}  // namespace

TEST(ScreenFlow, RowsAreWholeAndExitsLeadToScreens) {
  const ScreenRow *rows = GetScreenRows();
  const std::string menus = ReadFile(std::string(BRIND_RUN_DIR) + "/menu.txt") +
                            ReadFile(std::string(BRIND_RUN_DIR) + "/menu2.txt");
  ASSERT_FALSE(menus.empty());
  for (u32 i = 1; i < kScreenCount; ++i) {
    const Screen s = static_cast<Screen>(i);
    SCOPED_TRACE(rows[i].name ? rows[i].name : "(no name)");
    EXPECT_EQ(rows[i].id, s);
    EXPECT_EQ(GetScreenRow(s), &rows[i]);
    ASSERT_NE(rows[i].name, nullptr);
    EXPECT_EQ(rows[i].show != nullptr, IsMenuScreen(s));
    EXPECT_EQ(rows[i].hide != nullptr, IsMenuScreen(s));
    for (const ScreenExit &exit : Exits(s)) {
      SCOPED_TRACE(exit.button);
      EXPECT_TRUE(exit.next == Screen::ByGameMode || IsScreen(exit.next));
      // Keys and the ends of races are written in lower case.
      if (!IsMenuScreen(s) || std::islower(static_cast<unsigned char>(exit.button[0]))) continue;
      // An outcome in brackets follows the button's own name.
      const std::string label = exit.button;
      const std::string button = label.substr(0, label.find(" ("));
      EXPECT_TRUE(HasItem(menus, button)) << "no such button in the menu files";
    }
  }
  EXPECT_EQ(GetScreenRow(Screen::None), nullptr);
  EXPECT_EQ(GetScreenRow(Screen::Count), nullptr);
}

TEST(ScreenFlow, EveryScreenIsReachedFromTheMainMenuAndLeadsBack) {
  const std::set<Screen> reached = Reach(Screen::MainMenu, true);
  const std::set<Screen> back = Reach(Screen::MainMenu, false);
  for (u32 i = 1; i < kScreenCount; ++i) {
    const Screen s = static_cast<Screen>(i);
    SCOPED_TRACE(GetScreenRow(s)->name);
    EXPECT_TRUE(reached.count(s)) << "not reached from the main menu";
    EXPECT_TRUE(back.count(s)) << "no way back to the main menu";
  }
}

TEST(ScreenFlow, ButtonsLeadWhereTheTableSays) {
  const struct {
    Screen from;
    const char *button;
    Screen next;
  } cases[] = {
      {Screen::MainMenu, "Options", Screen::Options},
      {Screen::NewCharacter, "Create (name refused)", Screen::OkBox},
      {Screen::Race, "try again offered", Screen::TryAgain},
      {Screen::MainMenu, "Nothing", Screen::None},
      {Screen::None, "Options", Screen::None},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(NextScreen(c.from, c.button), c.next);
  }
}

TEST(ScreenFlow, TheGameModePicksTheScreenAfterTheCharacter) {
  const struct {
    i32 mode;
    Screen next;
  } cases[] = {
      {0, Screen::CourseSelect},
      {kModeCircuit, Screen::RoundPause},
      {kModeInstantAction, Screen::CourseSelect},
      {kModeDeathMatch, Screen::DeathMatchHostJoin},
      {4, Screen::DeathMatchHostJoin},
  };
  for (const auto &c : cases) EXPECT_EQ(ScreenAfterCharacter(c.mode), c.next) << "mode " << c.mode;
}

// A move the table does not know does nothing, silently: every Follow in the
// front end's sources must name an exit of its screen. A call that picks its
// screen or button by a condition must work with each of them.
TEST(ScreenFlow, EveryFollowInTheSourcesNamesAnExit) {
  // The enumerators in the order of Screen.
  const char *const kIds[] = {"None", "MainMenu", "Credits", "Options", "GraphicConfig", "ApplyGraphics", "Audio",
                              "CharacterSelect", "CustomChar", "NewCharacter", "OkBox", "CourseSelect",
                              "RoundPause", "FinalRoundInfo", "Garage", "Race", "Pause", "TryAgain",
                              "DeathMatchHostJoin", "DeathMatchHostOpt", "ChangeServerName", "ChangePort",
                              "DeathMatchJoinOpt", "DeathMatchTCPOpt", "ChangeIP", "ChangeCPort", "InternetServer",
                              "ConnectError"};
  ASSERT_EQ(std::size(kIds), kScreenCount);
  u32 calls = 0;
  for (const auto &entry : std::filesystem::directory_iterator(std::string(BRIND_SOURCE_DIR) + "/FrontEnd")) {
    if (entry.path().extension() != ".cpp" || entry.path().filename() == "ScreenFlow.cpp") continue;
    const std::string text = ReadFile(entry.path().string());
    for (size_t at = text.find("Follow("); at != std::string::npos; at = text.find("Follow(", at + 1)) {
      const size_t open = at + 7;
      const std::string args = text.substr(open, text.find(");", open) - open);
      SCOPED_TRACE(entry.path().filename().string() + ": Follow(" + args + ")");
      std::vector<Screen> froms;
      for (size_t m = args.find("Screen::"); m != std::string::npos; m = args.find("Screen::", m + 1)) {
        size_t end = m + 8;
        while (end < args.size() && std::isalnum(static_cast<unsigned char>(args[end]))) ++end;
        const std::string name = args.substr(m + 8, end - m - 8);
        const auto *id = std::find(std::begin(kIds), std::end(kIds), name);
        ASSERT_NE(id, std::end(kIds)) << name;
        froms.push_back(static_cast<Screen>(id - std::begin(kIds)));
      }
      std::vector<std::string> buttons;
      for (size_t q = args.find('"'); q != std::string::npos; q = args.find('"', args.find('"', q + 1) + 1))
        buttons.push_back(args.substr(q + 1, args.find('"', q + 1) - q - 1));
      ASSERT_FALSE(froms.empty());
      ASSERT_FALSE(buttons.empty());
      for (Screen from : froms)
        for (const std::string &button : buttons) EXPECT_NE(NextScreen(from, button.c_str()), Screen::None) << button;
      ++calls;
    }
  }
  // The walk found the handlers at all.
  EXPECT_GT(calls, 40u);
}

// The README's graph is the table written out: one line a screen, its exits
// as "button -> screen".
TEST(ScreenFlow, TheReadmeDrawsTheTable) {
  std::string drawn = "```\n";
  for (u32 i = 1; i < kScreenCount; ++i) {
    const ScreenRow &row = GetScreenRows()[i];
    drawn += row.name;
    drawn += ":";
    const char *separator = " ";
    for (const ScreenExit &exit : Exits(row.id)) {
      drawn += separator;
      drawn += exit.button;
      drawn += " -> ";
      drawn += exit.next == Screen::ByGameMode ? "(by game mode)" : GetScreenRow(exit.next)->name;
      separator = ", ";
    }
    drawn += "\n";
  }
  drawn += "```\n";
  const std::string readme = ReadFile(std::string(BRIND_SOURCE_DIR) + "/FrontEnd/README.md");
  EXPECT_NE(readme.find(drawn), std::string::npos) << "FrontEnd/README.md should hold:\n" << drawn;
}
