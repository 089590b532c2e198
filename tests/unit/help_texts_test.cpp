// Every help text of the shipped menus, laid out with the game's own font at
// every window size the graphics options offer: each line ends inside its
// box, and each box lies inside its panel. A line that runs past its box is
// drawn cut at the box's edge, which a player reads as a word torn off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Font.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/PauseMenu.h"
#include "unit/support/frontend_fixture.h"
#include "unit/support/text_fit.h"

namespace {

class HelpTextsTest : public fixture::FrontEndFixture {
 protected:
  HelpTextsTest() : FrontEndFixture("help_texts_test", {}) {}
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
  const struct {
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
      {2, "CustomChar", "New", "NewCustomHelp"},
      {2, "CustomChar", "Delete", "DeleteCustomHelp"},
      {2, "NewCharacter", "Create", "CreateCustomHelp"},
  };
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

}  // namespace
