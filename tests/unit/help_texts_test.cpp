// Every help text of the shipped menus, laid out with the game's own font at
// every window size the graphics options offer: each line ends inside its
// box, and each box lies inside its panel. A line that runs past its box is
// drawn cut at the box's edge, which a player reads as a word torn off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Font.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/PauseMenu.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/world/World.h"
#include "unit/support/frontend_fixture.h"
#include "unit/support/game_fixture.h"
#include "unit/support/text_fit.h"

namespace {

class HelpTextsTest : public fixture::FrontEndFixture {
 protected:
  HelpTextsTest() : FrontEndFixture("help_texts_test", {}) {}
};

// Which button brings up which help text.
const struct HelpButton {
  int chain;
  const char *menu, *item, *help;
} kButtons[] = {
    {1, "MainMenu", "Instant", "InstantActionHelp"},
    {1, "MainMenu", "Circuit", "CircuitModeHelp"},
    {1, "MainMenu", "DeathMatch", "DeathMatchHelp"},
    {1, "MainMenu", "Options", "ConfigHelp"},
    {1, "MainMenu", "Exit", "ExitHelp"},
    {1, "Character", "PrevChar", "PrevCharHelp"},
    {1, "Character", "NextChar", "NextCharHelp"},
    {1, "Character", "SelectChar", "SelectCharHelp"},
    {1, "Character", "BackToMain", "BackHelp"},
    {1, "Character", "SelectCustom", "CustomCharHelp"},
    {1, "CourseSelect", "SelectCourse", "EnterGameHelp"},
    {1, "CourseSelect", "Garage", "GarageHelp"},
    {1, "CourseSelect", "BackToCharSelect", "BackHelp"},
    {1, "RoundPause", "Enter", "EnterGameHelp"},
    {1, "RoundPause", "Garage", "GarageHelp"},
    {1, "RoundPause", "Quit", "QuitHelp"},
    {1, "Options", "BackFromOptions", "BackHelp"},
    {1, "Audio", "Ok", "BackHelp"},
    {2, "CustomChar", "New", "NewCustomHelp"},
    {2, "CustomChar", "Delete", "DeleteCustomHelp"},
    {2, "NewCharacter", "Create", "CreateCustomHelp"},
};

bool IsHelpMenu(const Cmenu &menu) {
  char name[CmenuObject::kNameSize] = {};
  menu.GetName(name, sizeof name);
  const std::string s = name;
  return s.size() > 4 && s.compare(s.size() - 4, 4, "Help") == 0;
}

TEST_F(HelpTextsTest, EveryLineOfEveryHelpTextFitsItsPanelAtEveryOfferedWindowSize) {
  const std::vector<DisplayModeRow> sizes = fixture::OfferedWindowSizes("GraphicsData/graphics.cfg");
  ASSERT_FALSE(sizes.empty());
  ASSERT_NE(graphics.GetFont(), nullptr);
  const GlyphTable table = graphics.GetFont()->GetGlyphTable();
  ASSERT_GT(table.glyphHeight, 0u);

  u32 helps = 0;
  for (int chain : {1, 2}) {
    CmenuChain &menus = Chain(chain);
    for (u32 i = 0; i < menus.GetInactiveCount(); ++i) {
      const Cmenu *menu = menus.GetInactiveAt(i);
      if (!menu || !IsHelpMenu(*menu)) continue;
      ++helps;
      char name[CmenuObject::kNameSize] = {};
      menu->GetName(name, sizeof name);
      ASSERT_NE(menu->GetGraphic(), nullptr) << name;
      const ScreenRect panel = menu->GetGraphic()->GetRect();
      u32 lines = 0;
      for (u32 k = 0; k < menu->GetItemCount(); ++k) {
        const CmenuItem *item = menu->GetItemAt(k);
        if (!item || item->GetType() != kMenuButton) continue;
        const C2dText *text = static_cast<const Cbutton *>(item)->GetText();
        if (!text || std::string(text->GetText()).find_first_not_of(' ') == std::string::npos) continue;
        ++lines;
        const ScreenRect box = text->GetRect();
        SCOPED_TRACE(std::string(name) + ": \"" + text->GetText() + "\"");
        EXPECT_GE(box.left, panel.left);
        EXPECT_LE(box.right, panel.right);
        EXPECT_GE(box.top, panel.top);
        EXPECT_LE(box.bottom, panel.bottom);
        for (const DisplayModeRow &mode : sizes) {
          const f32 end = fixture::TextEnd(table, mode.width, mode.height, *text);
          EXPECT_LE(end, box.right) << mode.width << " x " << mode.height << ": "
                                    << (end - box.right) * static_cast<f32>(mode.width) << " pixels too long";
        }
      }
      EXPECT_GT(lines, 0u) << name << " has no words";
    }
  }
  // The front end hides 23 help texts; every one of them was looked at.
  EXPECT_EQ(helps, 23u);
}

// Every button that has a help text brings it up under the pointer, on the
// menus as the game starts them (every binder run, in the game's order).
TEST_F(HelpTextsTest, EveryButtonWithAHelpTextBringsItUp) {
  const auto shown = [this](const char *help) { return Shown(1, help) || Shown(2, help); };
  for (const auto &b : kButtons) {
    SCOPED_TRACE(std::string(b.menu) + "/" + b.item);
    const bool wasShown = Shown(b.chain, b.menu);
    SetMenuActive(b.chain, b.menu, 1);
    ASSERT_FALSE(shown(b.help));
    PointAt(b.chain, b.menu, b.item);
    EXPECT_TRUE(shown(b.help));
    HideHelpTexts();
    if (!wasShown) SetMenuActive(b.chain, b.menu, 0);
  }
}

// The player's screens with a saved character of their own, so that every
// button with a help text is there to point at (the garage is offered to
// such a character only) and the custom characters' list has a row.
class HelpTextsOnTheirScreens : public fixture::FrontEndFixture {
 protected:
  HelpTextsOnTheirScreens()
      : FrontEndFixture("help_texts_screens_test", {.partsData = true, .savedGames = true, .sound = true}) {}

  void BeforeMenus() override {
    *GetCircuitStandings() = CircuitStandings{};
    // A character made in an earlier session, read from its saved game.
    SavedGame record;
    record.character = characters->characters[0];
    std::snprintf(record.character.name, sizeof record.character.name, "%s", "Homebrew");
    record.cash = 1200;
    record.ownedChassis = record.ownedEngines = record.ownedShields = record.ownedFluxDrives = record.ownedNeons =
        0xFFFFFFFFu;
    ASSERT_EQ(saved->SaveNew(record), 8);
  }
  void AfterMenus() override {
    sizes = fixture::OfferedWindowSizes("GraphicsData/graphics.cfg");
    ASSERT_FALSE(sizes.empty());
    ASSERT_NE(graphics.GetFont(), nullptr);
  }
  void TearDown() override {
    fixture::ClearRaces();
    *GetCircuitStandings() = CircuitStandings{};
    FrontEndFixture::TearDown();
  }

  // Every menu of both chains that is up, by the element it draws with.
  std::map<const C2dObject *, std::string> NameElements() {
    std::map<const C2dObject *, std::string> names;
    for (int chain : {1, 2}) {
      CmenuChain &menus = Chain(chain);
      for (u32 i = 0; i < menus.GetActiveCount(); ++i) {
        const Cmenu *menu = menus.GetActiveAt(i);
        char menuName[CmenuObject::kNameSize] = {};
        menu->GetName(menuName, sizeof menuName);
        names[menu->GetGraphic()] = std::string(menuName) + " (its panel)";
        for (u32 k = 0; k < menu->GetItemCount(); ++k) {
          const CmenuItem *item = menu->GetItemAt(k);
          char itemName[CmenuObject::kNameSize] = {};
          item->GetName(itemName, sizeof itemName);
          const std::string name = std::string(menuName) + "/" + itemName;
          if (item->GetGraphic()) names[item->GetGraphic()] = name;
          switch (item->GetType()) {
            case kMenuButton:
              names[static_cast<const Cbutton *>(item)->GetText()] = name + " (its text)";
              break;
            case kMenuTextbox:
              names[static_cast<const Ctextbox *>(item)->GetText()] = name + " (its text)";
              break;
            case kMenuSlider:
              names[static_cast<const Cslider *>(item)->GetThumb()] = name + " (its thumb)";
              break;
            case kMenuListbox:
              for (u32 line = 0; static_cast<const Clistbox *>(item)->GetLineText(line); ++line) {
                const Clistbox *list = static_cast<const Clistbox *>(item);
                names[list->GetLineGraphic(line)] = name + " (a row)";
                names[list->GetLineText(line)] = name + " (a row's text)";
              }
              break;
          }
        }
      }
    }
    return names;
  }

  // The one help text up, or null (a failure when more than one is).
  const Cmenu *HelpShown() {
    const Cmenu *shown = nullptr;
    for (int chain : {1, 2}) {
      CmenuChain &menus = Chain(chain);
      for (u32 i = 0; i < menus.GetActiveCount(); ++i) {
        const Cmenu *menu = menus.GetActiveAt(i);
        if (!IsHelpMenu(*menu)) continue;
        EXPECT_EQ(shown, nullptr) << "two help texts at once";
        shown = menu;
      }
    }
    return shown;
  }

  // Everything the screen shows that the help text lies over: every word
  // as far as its letters run at any offered window size, every panel and
  // every picture, wherever the code or the menu files put them. A picture
  // that runs across the whole screen is its backing, which everything
  // stands on.
  std::vector<std::string> Covered(const Cmenu &help) {
    std::vector<const C2dObject *> skip{help.GetGraphic()};
    for (u32 k = 0; k < help.GetItemCount(); ++k) {
      const CmenuItem *item = help.GetItemAt(k);
      skip.push_back(item->GetGraphic());
      if (item->GetType() == kMenuButton) skip.push_back(static_cast<const Cbutton *>(item)->GetText());
    }
    const ScreenRect box = help.GetGraphic()->GetRect();
    const std::map<const C2dObject *, std::string> names = NameElements();
    const GlyphTable glyphs = graphics.GetFont()->GetGlyphTable();
    std::vector<std::string> covered;
    C2dLayers &layers = graphics.Get2dLayers();
    for (int layer = 0; layer < C2dLayers::kLayerCount; ++layer) {
      for (u32 i = 0; i < layers.Count(layer); ++i) {
        const C2dObject *element = layers.At(layer, i);
        if (!element || !element->IsVisible() || std::find(skip.begin(), skip.end(), element) != skip.end()) continue;
        ScreenRect r = element->GetRect();
        std::string what;
        if (const C2dText *text = dynamic_cast<const C2dText *>(element)) {
          if (text->GetAlpha() == 0 || std::string(text->GetText()).find_first_not_of(' ') == std::string::npos)
            continue;
          // Letters past the rectangle are cut at its edge.
          f32 end = r.left;
          for (const DisplayModeRow &mode : sizes)
            end = std::max(end, fixture::TextEnd(glyphs, mode.width, mode.height, *text));
          r.right = std::min(r.right, end);
          what = "\"" + std::string(text->GetText()) + "\"";
        } else if (const C2dGraphic *picture = dynamic_cast<const C2dGraphic *>(element)) {
          char texture[64] = {};
          picture->GetTextureName(0, texture, sizeof texture);
          if (std::string(texture) == "Clear.png" || r.right - r.left >= kBackingWidth) continue;
          what = texture;
        }
        const f32 across = std::min(r.right, box.right) - std::max(r.left, box.left);
        const f32 down = std::min(r.bottom, box.bottom) - std::max(r.top, box.top);
        if (across <= kTouch || down <= kTouch) continue;
        const auto named = names.find(element);
        covered.push_back((named != names.end() ? named->second : "placed by the code") + ": " + what);
      }
    }
    return covered;
  }

  // The pointer on a button: its help text comes up, and covers nothing of
  // the screen.
  void Check(const char *menu, const char *item) {
    SCOPED_TRACE(std::string(menu) + "/" + item);
    const HelpButton *button = nullptr;
    for (const HelpButton &b : kButtons)
      if (std::string(b.menu) == menu && std::string(b.item) == item) button = &b;
    ASSERT_NE(button, nullptr);
    const int chain = button->chain;
    const char *help = button->help;
    ASSERT_TRUE(Shown(chain, menu));
    PointAt(chain, menu, item);
    const Cmenu *shown = HelpShown();
    ASSERT_NE(shown, nullptr);
    char name[CmenuObject::kNameSize] = {};
    shown->GetName(name, sizeof name);
    EXPECT_STREQ(name, help);
    for (const std::string &covered : Covered(*shown)) ADD_FAILURE() << help << " covers " << covered;
    // The pointer off every button again.
    MenuInput away;
    away.x = away.y = 0.005f;
    Chain(chain).ProcessInput(&away, 0, nullptr);
    EXPECT_EQ(HelpShown(), nullptr);
  }

  // The race is over as EndRound ends it, and the menus take over.
  void FinishRace() {
    EndRound(&GetClientWorld(), nullptr, 0);
    ASSERT_EQ(game->GetStateFunction(), &ReturnToMenus);
    game->GetStateFunction()();
  }

  // Two rectangles that only touch, or overlap by a rounding, leave each
  // other in sight.
  static constexpr f32 kTouch = 1e-4f;
  // A picture at least this wide stands behind a whole screen.
  static constexpr f32 kBackingWidth = 0.9f;
  std::vector<DisplayModeRow> sizes;
};

// Every screen with a help text, reached as the player reaches it, from
// the main menu to the round pause after a Circuit race.
TEST_F(HelpTextsOnTheirScreens, NoHelpTextCoversAnythingItsScreenShows) {
  for (const char *button : {"Instant", "Circuit", "DeathMatch", "Options", "Exit"}) Check("MainMenu", button);

  Click(1, "MainMenu", "Options");
  Check("Options", "BackFromOptions");
  Click(1, "Options", "Audio");
  Check("Audio", "Ok");
  Click(1, "Audio", "Ok");
  Click(1, "Options", "BackFromOptions");

  Click(1, "MainMenu", "Instant");
  for (const char *button : {"PrevChar", "NextChar", "SelectChar", "BackToMain", "SelectCustom"})
    Check("Character", button);
  Click(1, "Character", "SelectCustom");
  Check("CustomChar", "New");
  Check("CustomChar", "Delete");
  Click(2, "CustomChar", "New");
  Check("NewCharacter", "Create");
  Click(2, "NewCharacter", "Back");
  Click(2, "CustomChar", "SelectChar");
  for (const char *button : {"SelectCourse", "Garage", "BackToCharSelect"}) Check("CourseSelect", button);
  Click(1, "CourseSelect", "BackToCharSelect");
  Click(1, "Character", "BackToMain");

  // The circuit: the round pause before the first race, and after it, when
  // the pointer still rests on Race and the standings list the race's field.
  Click(1, "MainMenu", "Circuit");
  Click(1, "Character", "SelectCustom");
  Click(2, "CustomChar", "SelectChar");
  for (const char *button : {"Enter", "Garage", "Quit"}) Check("RoundPause", button);
  Click(1, "RoundPause", "Enter");
  ASSERT_EQ(data->inGame, 1);
  FinishRace();
  ASSERT_TRUE(Shown(1, "RoundPause"));
  for (const char *button : {"Enter", "Garage", "Quit"}) Check("RoundPause", button);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

}  // namespace
