// The vehicle panel and the player's own characters, headless on the shipped
// menu files and catalogues, with a scratch saved-games folder: the panel's
// labels and growing level bars, the neon colour rule, the name box, and
// creating, listing, playing and deleting characters through the screens'
// handlers, with the files on disk checked after each step.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/CharacterPanel.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CircuitScreens.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/CustomCharacters.h"
#include "FrontEnd/HelpTexts.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/Game.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "Platform/input.h"
#include "Platform/window.h"
#include "support/content_fixture.h"
#include "unit/support/frontend_fixture.h"

namespace fs = std::filesystem;

namespace {

class CustomCharactersTest : public fixture::FrontEndFixture {
 protected:
  CustomCharactersTest()
      : FrontEndFixture("custom_characters_test",
                        {.partsData = true, .savedGames = true, .sound = true, .input = true}) {}

  void AfterMenus() override { ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front(); }

  // The program as it starts again: the saved games read back from disk
  // into a fresh characters list, and the menus built anew.
  void Restart() {
    UnwireGame();
    game.reset();
    saved.reset();
    characters = std::make_unique<CcharacterList>();
    saved = std::make_unique<CsavedGames>();
    game = std::make_unique<Cgame>(&graphics, NotTheMenus);
    WireGame(*game, graphics, nullptr, FrontEndHooks());
    ASSERT_EQ(InitMenus(), 1);
    data = GetMainMenuData();
  }

  using FrontEndFixture::Label;
  std::string Label(const char *menuName, const char *itemName) { return Label(2, menuName, itemName); }

  // Which of the kind's three bars show ("" none, else "1", "2" or "3").
  std::string ShownBars(char kind) {
    std::string shown;
    for (char level : {'1', '2', '3'}) {
      const std::string name{kind, level};
      CmenuItem *item = GetMenu2Item("Character3", name.c_str());
      if (item && item->GetGraphic()->IsVisible()) shown += level;
    }
    return shown;
  }

  f32 BarWidth(char kind, int level) {
    const std::string name{kind, static_cast<char>('0' + level)};
    f32 w = -1, h = -1;
    GetMenu2Item("Character3", name.c_str())->GetGraphic()->GetSize(w, h);
    return w;
  }

  void Type(const std::string &text) {
    Ctextbox *box = GetMenu2Textbox("NewCharacter", "Textbox");
    for (char c : text) OnNameTextboxKey(box, MenuValueArg(c));
  }

  Clistbox *List() { return GetMenu2Listbox("CustomChar", "NameBox"); }
  u32 Rows() {
    u32 n = 0;
    List()->GetItemCount(&n);
    return n;
  }
  std::string Row(u32 i) {
    char text[64] = {};
    List()->GetItemText(i, text, sizeof text);
    return text;
  }

  // Makes a character through the new-character screen; whether it was made.
  bool Create(const std::string &name) {
    OnNewCustomClick(nullptr, {});
    Ctextbox *box = GetMenu2Textbox("NewCharacter", "Textbox");
    u32 n = box->GetLength();
    box->DeleteString(0, &n);
    Type(name);
    return OnCreateCharacterClick(nullptr, {}) == 1;
  }

  static fs::path SaveFile(const std::string &name) {
    std::string hex;
    for (unsigned char c : name) {
      char digits[2];
      HexNibbles(c, digits);
      hex.append(digits, 2);
    }
    return fs::path("Saved Games") / (hex + ".bmor");
  }
};

TEST_F(CustomCharactersTest, ThePanelNamesTheCharactersPartsAndGrowsOneBarPerKind) {
  ShowCharacterSelect();
  const CharacterInfo &c = characters->characters[0];
  EXPECT_EQ(Label("Character3", "Chassis"), parts->chassis[c.chassisId].name);
  EXPECT_EQ(Label("Character3", "Engine"), parts->engines[c.engineId].name);
  EXPECT_EQ(Label("Character3", "Shield"), parts->shields[c.shieldId].name);
  EXPECT_EQ(Label("Character3", "Flux"), parts->fluxDrives[c.fluxDriveId].name);
  EXPECT_EQ(Label("Character3", "Neon"), parts->neons[c.neonId].name);

  const struct {
    char kind;
    i32 level;
    u8 field;
  } kinds[] = {{'E', parts->engines[c.engineId].level, data->engineLevel},
               {'S', parts->shields[c.shieldId].level, data->shieldLevel},
               {'F', parts->fluxDrives[c.fluxDriveId].level, data->fluxLevel},
               {'N', parts->neons[c.neonId].level, data->neonLevel}};
  for (const auto &k : kinds) {
    ASSERT_GE(k.level, 1);
    ASSERT_LE(k.level, 3);
    EXPECT_EQ(ShownBars(k.kind), std::to_string(k.level)) << k.kind;
    EXPECT_EQ(k.field, k.level) << k.kind;
    EXPECT_NEAR(BarWidth(k.kind, k.level), kLevelBarStartWidth, 1e-5f) << k.kind;
  }

  // Every level fills in the same number of steps, ending on or just past
  // its full width, and then stays.
  for (int step = 0; step < 40; ++step) AnimateCharacterPanel();
  for (const auto &k : kinds) {
    const f32 full = kLevelBarFullWidth[k.level - 1];
    EXPECT_GE(BarWidth(k.kind, k.level), full - 1e-6f) << k.kind;
    EXPECT_LT(BarWidth(k.kind, k.level), full + kLevelBarStep[k.level - 1]) << k.kind;
  }

  // Next character mid-growth: every bar starts narrow again.
  AnimateCharacterPanel();
  OnNextChar(nullptr, {});
  const CharacterInfo &next = characters->characters[1];
  EXPECT_EQ(Label("Character3", "Chassis"), parts->chassis[next.chassisId].name);
  EXPECT_NEAR(BarWidth('E', parts->engines[next.engineId].level), kLevelBarStartWidth, 1e-5f);
  EXPECT_NEAR(BarWidth('N', parts->neons[next.neonId].level), kLevelBarStartWidth, 1e-5f);
}

TEST_F(CustomCharactersTest, NoShieldAndLevelsOutsideOneToThreeShowNoBar) {
  characters->characters[0].shieldId = NO_PART;
  parts->engines[static_cast<size_t>(characters->characters[0].engineId)].level = 5;
  data->shieldLevel = data->engineLevel = 2;
  ShowCharacterSelect();
  EXPECT_EQ(Label("Character3", "Shield"), "");
  EXPECT_EQ(ShownBars('S'), "");
  EXPECT_EQ(data->shieldLevel, 0);
  EXPECT_EQ(ShownBars('E'), "");
  EXPECT_EQ(data->engineLevel, 0);
  // Nothing grows where nothing shows.
  const f32 before = BarWidth('S', 2);
  AnimateCharacterPanel();
  EXPECT_FLOAT_EQ(BarWidth('S', 2), before);
}

TEST(NeonColorRule, RefusesColoursTooDarkToSee) {
  const struct {
    f32 r, g, b;
    int accepted;
  } cases[] = {
      {0.0f, 0.0f, 0.0f, 0},     // every channel dark
      {1.0f, 1.0f, 1.0f, 1},     // white
      {0.3f, 0.15f, 0.1f, 0},    // the two low ones count as nothing: 0.3
      {0.3f, 0.25f, 0.1f, 1},    // 0.55
      {0.0f, 0.2f, 0.2f, 0},     // two left, together below 0.5
      {0.0f, 0.05f, 0.45f, 0},   // one nearly off and the other not bright
      {0.0f, 0.3f, 0.3f, 1},     // two fair channels
      {0.6f, 0.0f, 0.05f, 1},    // one strong channel carries it
      {0.45f, 0.05f, 0.0f, 0},   // one channel, not strong enough
      {0.0f, 0.0f, 1.0f, 1},     // pure blue, full
      {0.0f, 0.0f, 0.4f, 0},     // dim blue alone
      {0.0f, 0.5f, 0.0f, 1},     // green alone at half
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsNeonColorBrightEnough(c.r, c.g, c.b), c.accepted) << c.r << " " << c.g << " " << c.b;
  EXPECT_EQ(NeonChannel(0.0f), 255);
  EXPECT_EQ(NeonChannel(1.0f), 5);
  EXPECT_EQ(NeonChannel(0.5f), 130);
}

TEST_F(CustomCharactersTest, SlidersRefuseADarkMixAndTheSamplesShowTheColour) {
  OnNewCustomClick(nullptr, {});
  Cslider *red = GetMenu2Slider("NewCharacter", "RedSlider");
  Cslider *green = GetMenu2Slider("NewCharacter", "GreenSlider");
  Cslider *blue = GetMenu2Slider("NewCharacter", "BlueSlider");
  ASSERT_TRUE(red && green && blue);
  // The pointer at each end of the red slider's track.
  f32 mx, mw, my, mh, x, w, y, h;
  game->GetMenuChain2().GetMenu("NewCharacter")->GetRect(&mx, &mw, &my, &mh);
  red->GetRect(&x, &w, &y, &h);
  MenuInput rightEnd, leftEnd;
  rightEnd.x = mx + mw * (x + w) + 0.05f;
  leftEnd.x = mx + mw * x - 0.05f;
  rightEnd.y = leftEnd.y = my + mh * (y + h / 2);

  green->SetValue(1.0f);
  blue->SetValue(1.0f);
  OnRedSliderChange(red, MenuInputArg(&rightEnd));
  f32 value = -1;
  red->GetValue(&value);
  EXPECT_FLOAT_EQ(value, 0.0f);

  green->SetValue(0.0f);
  blue->SetValue(0.0f);
  OnRedSliderChange(red, MenuInputArg(&rightEnd));
  red->GetValue(&value);
  EXPECT_FLOAT_EQ(value, 1.0f);
  u8 rgba[4];
  static_cast<Cbutton *>(GetMenu2Item("NewCharacter", "NeonColor"))->GetText()->GetColor(rgba);
  EXPECT_EQ(rgba[0], 5);
  EXPECT_EQ(rgba[1], 255);
  EXPECT_EQ(rgba[2], 255);
  static_cast<Cbutton *>(GetMenu2Item("NewCharacter", "NeonColor2"))->GetText()->GetColor(rgba);
  EXPECT_EQ(rgba[0], 5);

  // Blue cannot go dark too while red is off and green is dim.
  green->SetValue(0.6f);
  OnBlueSliderChange(blue, MenuInputArg(&rightEnd));
  blue->GetValue(&value);
  EXPECT_FLOAT_EQ(value, 0.0f);
  OnRedSliderChange(red, MenuInputArg(&leftEnd));
  red->GetValue(&value);
  EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(CustomCharactersTest, TheNameHoldsSeventeenPrintableCharacters) {
  OnNewCustomClick(nullptr, {});
  EXPECT_EQ(data->textEntry, 1);
  EXPECT_EQ(input.GetTextEntry(), 1);
  EXPECT_EQ(data->screenId, kScreenNewCharacter);
  Ctextbox *box = GetMenu2Textbox("NewCharacter", "Textbox");
  Type("Seventeen_letters");
  ASSERT_EQ(box->GetLength(), 17u);
  // The caret waits past the last letter, not on it.
  EXPECT_EQ(box->GetCursor(), 17u);
  Type("X");
  EXPECT_STREQ(GetTypedCustomName(), "Seventeen_letters");
  OnNameTextboxKey(box, MenuValueArg(kBackspaceKeyCode));
  EXPECT_STREQ(GetTypedCustomName(), "Seventeen_letter");
  // A control code or a stray byte of a multi-byte character is not a letter.
  OnNameTextboxKey(box, MenuValueArg('\t'));
  OnNameTextboxKey(box, MenuValueArg(-61));
  OnNameTextboxKey(box, MenuValueArg(0));
  EXPECT_STREQ(GetTypedCustomName(), "Seventeen_letter");
  // Typed keys reach the box through the menu frame.
  input.OnChar('s');
  MenuFrame();
  EXPECT_STREQ(GetTypedCustomName(), "Seventeen_letters");
  for (int i = 0; i < 20; ++i) OnNameTextboxKey(box, MenuValueArg(kBackspaceKeyCode));
  EXPECT_STREQ(GetTypedCustomName(), "");
}

TEST_F(CustomCharactersTest, NewAfterCreateStartsWithAnEmptyBox) {
  ASSERT_TRUE(Create("First Pilot"));
  // What the player types next must be the whole name, not the end of the
  // last one: a box left full ignores the keys and Create refuses a taken name.
  OnNewCustomClick(nullptr, {});
  Ctextbox *box = GetMenu2Textbox("NewCharacter", "Textbox");
  EXPECT_EQ(box->GetLength(), 0u);
  EXPECT_STREQ(GetTypedCustomName(), "");
  Type("Second");
  EXPECT_STREQ(GetTypedCustomName(), "Second");
  ASSERT_EQ(OnCreateCharacterClick(nullptr, {}), 1);
  EXPECT_TRUE(fs::exists(SaveFile("Second")));
  ASSERT_EQ(Rows(), 2u);
  EXPECT_EQ(Row(1), "Second");
}

TEST_F(CustomCharactersTest, ACreatedCharacterIsSavedListedPlayableAndSurvivesARestart) {
  ShowCharacterSelect();
  OnSelectCustomClick(nullptr, {});
  EXPECT_EQ(data->screenId, kScreenCustomCharacters);
  EXPECT_FALSE(Shown(1, "Character"));
  for (const char *menu : {"CustomChar", "CustomChar2", "Character3", "CharSelectBK1", "CharSelectBK2",
                           "CharSelectStatsFront", "OkBox2"})
    EXPECT_TRUE(Shown(2, menu)) << menu;
  EXPECT_EQ(game->GetMenuChain2().GetTopMenu(), game->GetMenuChain2().GetMenu("CustomChar"));
  EXPECT_EQ(data->customRow, -1);
  // Nothing to play yet: the screen stays.
  data->gameMode = 2;
  OnSelectCustomCharClick(nullptr, {});
  EXPECT_TRUE(Shown(2, "CustomChar"));

  // An empty name creates nothing.
  ASSERT_TRUE(Create(""));
  EXPECT_TRUE(Shown(2, "NewCharacter"));
  EXPECT_FALSE(fs::exists("Saved Games") && !fs::is_empty("Saved Games"));

  GetMenu2Slider("NewCharacter", "GreenSlider")->SetValue(1.0f);
  ASSERT_TRUE(Create("Night Owl"));
  EXPECT_FALSE(Shown(2, "NewCharacter"));
  EXPECT_EQ(data->textEntry, 0);
  EXPECT_TRUE(Shown(2, "CustomChar"));
  EXPECT_TRUE(fs::exists(SaveFile("Night Owl")));
  EXPECT_EQ(fs::file_size(SaveFile("Night Owl")), 488u);
  ASSERT_EQ(Rows(), 1u);
  EXPECT_EQ(Row(0), "Night Owl");
  EXPECT_EQ(data->customCount, 1u);
  EXPECT_EQ(data->customRow, 0);
  EXPECT_EQ(Label("Character3", "CharName"), " Night Owl");
  EXPECT_EQ(Label("Character3", "Chassis"), parts->chassis[0].name);
  ASSERT_EQ(characters->characters.size(), 9u);
  const CharacterInfo &made = characters->characters[8];
  EXPECT_EQ(made.custom, 1);
  EXPECT_EQ(made.red, 255);
  EXPECT_EQ(made.green, 5);
  EXPECT_EQ(made.blue, 255);
  EXPECT_EQ(made.alpha, 255);
  EXPECT_EQ(std::memcmp(&made.driver, &characters->characters[0].driver, sizeof made.driver), 0);

  OnSelectCustomCharClick(nullptr, {});
  EXPECT_EQ(data->character, 8u);
  EXPECT_FALSE(Shown(2, "CustomChar"));
  EXPECT_TRUE(Shown(1, "CourseSelect"));

  Restart();
  ASSERT_EQ(characters->characters.size(), 9u);
  EXPECT_STREQ(characters->characters[8].name, "Night Owl");
  EXPECT_EQ(characters->characters[8].green, 5);
  ShowCustomChar();
  ASSERT_EQ(Rows(), 1u);
  EXPECT_EQ(Row(0), "Night Owl");
  EXPECT_EQ(data->customRow, 0);
  EXPECT_EQ(Label("Character3", "CharName"), " Night Owl");
}

TEST_F(CustomCharactersTest, ATakenNameShowsTheBoxAndWritesNothing) {
  ShowCustomChar();
  ASSERT_TRUE(Create("Rook"));
  const auto written = fs::last_write_time(SaveFile("Rook"));
  for (std::string name : {std::string("Rook"), std::string(characters->characters[0].name)}) {
    EXPECT_FALSE(Create(name)) << name;
    EXPECT_TRUE(Shown(2, "OkBox")) << name;
    EXPECT_TRUE(Shown(2, "OkBox2")) << name;
    EXPECT_FALSE(Shown(2, "NewCharacter")) << name;
    EXPECT_EQ(data->screenId, kScreenOkBox);
    EXPECT_EQ(Rows(), 1u);
    EXPECT_EQ(data->customCount, 1u);
    OnOkBoxOkClick(nullptr, {});
    EXPECT_FALSE(Shown(2, "OkBox"));
    EXPECT_TRUE(Shown(2, "NewCharacter"));
    EXPECT_EQ(data->textEntry, 1);
    OnNewCharacterBackClick(nullptr, {});
  }
  EXPECT_EQ(characters->characters.size(), 9u);
  EXPECT_EQ(fs::last_write_time(SaveFile("Rook")), written);
  EXPECT_FALSE(fs::exists(SaveFile(characters->characters[0].name)));
}

TEST_F(CustomCharactersTest, DeletingTheSelectedRowRemovesItsFileAndCharacterOnly) {
  ShowCustomChar();
  for (const char *name : {"Alpha", "Bravo", "Charlie"}) ASSERT_TRUE(Create(name)) << name;
  ASSERT_EQ(Rows(), 3u);
  // Pick "Bravo" in the list and delete it.
  OnNameBoxSelect(List(), MenuValueArg(1));
  EXPECT_EQ(data->customRow, 1);
  EXPECT_EQ(Label("Character3", "CharName"), " Bravo");
  u8 selected = 1;
  List()->IsItemSelected(0, &selected);
  EXPECT_EQ(selected, 0);
  // A row past the list is ignored.
  OnNameBoxSelect(List(), MenuValueArg(7));
  EXPECT_EQ(data->customRow, 1);

  OnDeleteCustomCharClick(nullptr, {});
  EXPECT_FALSE(fs::exists(SaveFile("Bravo")));
  EXPECT_TRUE(fs::exists(SaveFile("Alpha")));
  EXPECT_TRUE(fs::exists(SaveFile("Charlie")));
  ASSERT_EQ(Rows(), 2u);
  EXPECT_EQ(Row(0), "Alpha");
  EXPECT_EQ(Row(1), "Charlie");
  EXPECT_EQ(data->customCount, 2u);
  EXPECT_EQ(data->customRow, 0);
  List()->IsItemSelected(0, &selected);
  EXPECT_EQ(selected, 1);
  ASSERT_EQ(characters->characters.size(), 10u);
  EXPECT_STREQ(characters->characters[9].name, "Charlie");
  ASSERT_EQ(saved->games.size(), 2u);
  EXPECT_STREQ(saved->games[1].character.name, "Charlie");

  // The list and the saved games stay in step: row 1 plays Charlie.
  OnNameBoxSelect(List(), MenuValueArg(1));
  OnSelectCustomCharClick(nullptr, {});
  EXPECT_EQ(data->character, 9u);
}

TEST_F(CustomCharactersTest, TheListScrollsAndDeleteTakesOnlyAShownSelectedRow) {
  ShowCustomChar();
  for (const char *name : {"One", "Two", "Three", "Four", "Five"}) ASSERT_TRUE(Create(name)) << name;
  ASSERT_EQ(data->customRow, 0);
  OnCustomListDownClick(nullptr, {});
  EXPECT_EQ(List()->GetTopItem(), 1u);
  EXPECT_EQ(data->customListTop, 1u);
  // Row 0 is selected but scrolled out of sight: nothing is deleted.
  OnDeleteCustomCharClick(nullptr, {});
  EXPECT_EQ(Rows(), 5u);
  EXPECT_TRUE(fs::exists(SaveFile("One")));
  // At the last row the list stops, and one click brings it back up.
  for (int i = 0; i < 6; ++i) OnCustomListDownClick(nullptr, {});
  EXPECT_EQ(List()->GetTopItem(), 4u);
  OnCustomListUpClick(nullptr, {});
  EXPECT_EQ(List()->GetTopItem(), 3u);
  for (int i = 0; i < 4; ++i) OnCustomListUpClick(nullptr, {});
  EXPECT_EQ(List()->GetTopItem(), 0u);
  OnDeleteCustomCharClick(nullptr, {});
  EXPECT_FALSE(fs::exists(SaveFile("One")));
  ASSERT_EQ(Rows(), 4u);
  EXPECT_EQ(Row(0), "Two");
  EXPECT_EQ(Label("Character3", "CharName"), " Two");
}

TEST_F(CustomCharactersTest, ASpaceTypedIntoTheNameIsALetterNotAClick) {
  std::unique_ptr<GameWindow> window = GameWindow::CreateHeadless("custom", 800, 600);
  ClearInputRecords();
  input.Init(window.get());
  OnNewCustomClick(nullptr, {});
  // The pointer rests on "Back" while the player types.
  DisplayModeRow mode;
  graphics.GetDisplayMode(&mode);
  const MenuInput back = At(2, "NewCharacter", "Back");
  input.SetCursorPosition(static_cast<i32>(back.x * static_cast<f32>(mode.width)),
                          static_cast<i32>(back.y * static_cast<f32>(mode.height)));
  const int kSpace = 57;
  // A few passes of the input poll and the menu frame.
  auto pollAndStep = [&] {
    for (int step = 0; step < 3; ++step) {
      input.Update();
      MenuFrame();
    }
  };
  PushKeyRecord(kSpace, true);
  input.OnChar(' ');
  pollAndStep();
  PushKeyRecord(kSpace, false);
  pollAndStep();
  EXPECT_TRUE(Shown(2, "NewCharacter"));
  EXPECT_EQ(data->screenId, kScreenNewCharacter);
  EXPECT_STREQ(GetTypedCustomName(), " ");
  // Held like a button over "Back" with no text entry, the space key clicks.
  HideNewCharacter();
  SetMenuActive(2, "NewCharacter", 1);
  PushKeyRecord(kSpace, true);
  pollAndStep();
  PushKeyRecord(kSpace, false);
  pollAndStep();
  EXPECT_TRUE(Shown(2, "CustomChar"));
}

}  // namespace

TEST_F(CustomCharactersTest, WithNoCharacterSavedThePreviewWindowIsEmpty) {
  ShowCharacterSelect();
  ShowCustomChar();
  ASSERT_EQ(data->customRow, -1);
  for (C3dObject *preview : data->chassisModels) {
    if (preview) {
      EXPECT_FALSE(preview->IsVisible());
    }
  }
  // The window stands in front of every menu, so the new-character dialog
  // puts it away and the list brings it back.
  ASSERT_NE(data->modelView, nullptr);
  EXPECT_TRUE(data->modelView->IsVisible());
  OnNewCustomClick(nullptr, {});
  EXPECT_FALSE(data->modelView->IsVisible());
  OnNewCharacterBackClick(nullptr, {});
  EXPECT_TRUE(data->modelView->IsVisible());
  ASSERT_TRUE(Create("Solo"));
  ASSERT_EQ(data->customRow, 0);
  const u32 shown = static_cast<u32>(saved->games[0].character.chassisId);
  ASSERT_NE(data->chassisModels[shown], nullptr);
  EXPECT_TRUE(data->chassisModels[shown]->IsVisible());
}

TEST_F(CustomCharactersTest, HelpTextsStandInFrontAndThePreviewGoesWithTheScreen) {
  ASSERT_TRUE(Create("Racer"));
  ASSERT_TRUE(Shown(2, "CustomChar"));
  // Chain 2 lays a full-screen backing over all of chain 1, where the help of
  // New, Delete and Create is kept: each must still be drawn over every panel.
  const struct {
    const char *menu, *button, *help;
    MenuItemCallback over;
  } helps[] = {{"CustomChar", "New", "NewCustomHelp", OnNewCustomMouseOver},
               {"CustomChar", "Delete", "DeleteCustomHelp", OnDeleteCustomMouseOver},
               {"NewCharacter", "Create", "CreateCustomHelp", OnCreateCustomMouseOver}};
  for (const auto &h : helps) {
    SCOPED_TRACE(h.help);
    if (std::strcmp(h.menu, "NewCharacter") == 0) OnNewCustomClick(nullptr, {});
    h.over(GetMenu2Item(h.menu, h.button), {});
    Cmenu *help = game->GetMenuChain1().GetMenu(h.help);
    ASSERT_TRUE(help && help->IsActive());
    const f32 depth = help->GetGraphic()->GetDepth();
    for (CmenuChain *chain : {&game->GetMenuChain1(), &game->GetMenuChain2()}) {
      for (u32 i = 0; i < chain->GetActiveCount(); ++i) {
        Cmenu *panel = chain->GetActiveAt(i);
        char name[64] = {};
        panel->GetName(name, sizeof name);
        if (panel != help) {
          EXPECT_LT(depth, panel->GetGraphic()->GetDepth()) << name;
        }
      }
    }
    OnButtonMouseOut(GetMenu2Item(h.menu, h.button), {});
    EXPECT_FALSE(help->IsActive());
  }
  OnNewCharacterBackClick(nullptr, {});

  // Select: the course selection, its picture not covered by the preview.
  ASSERT_TRUE(data->modelView && data->modelView->IsVisible());
  data->gameMode = kModeInstantAction;
  OnSelectCustomCharClick(nullptr, {});
  ASSERT_TRUE(Shown(1, "CourseSelect"));
  EXPECT_FALSE(data->modelView->IsVisible());
}

TEST_F(CustomCharactersTest, TheGarageButtonIsGreyedForABuiltInCharacter) {
  auto garage = [] { return static_cast<Cbutton *>(GetMenuButton("CourseSelect", "Garage")); };
  // A built-in driver: label faded, face hidden, and a click does nothing.
  OnInstantActionClick(nullptr, {});
  OnSelectChar(nullptr, {});
  ASSERT_TRUE(Shown(1, "CourseSelect"));
  EXPECT_EQ(garage()->GetText()->GetAlpha(), 0);
  EXPECT_FALSE(garage()->GetGraphic()->IsVisible());
  EXPECT_EQ(OnGarageClick(garage(), {}), 0);
  EXPECT_EQ(data->garageRequested, 0);
  EXPECT_TRUE(Shown(1, "CourseSelect"));
  // A custom character: the button is the player's to use.
  OnBackToCharSelectClick(nullptr, {});
  ASSERT_TRUE(Create("Fitter"));
  OnSelectCustomCharClick(nullptr, {});
  ASSERT_TRUE(Shown(1, "CourseSelect"));
  EXPECT_EQ(garage()->GetText()->GetAlpha(), 255);
  EXPECT_TRUE(garage()->GetGraphic()->IsVisible());
}

TEST_F(CustomCharactersTest, LevelBarsShowOnlyWithTheirPanel) {
  const char *bars[] = {"E1", "E2", "E3", "S1", "S2", "S3", "F1", "F2", "F3", "N1", "N2", "N3"};
  auto shownBars = [&] {
    u32 n = 0;
    for (const char *bar : bars) {
      CmenuItem *item = GetMenu2Item("Character3", bar);
      if (item && item->GetGraphic() && item->GetGraphic()->IsVisible()) ++n;
    }
    return n;
  };
  // Start-up fills the panel while the main menu is up, as here.
  ShowCharacterParts();
  EXPECT_EQ(shownBars(), 0u);
  ShowCharacterSelect();
  EXPECT_GT(shownBars(), 0u);
  HideCharacterSelect();
  EXPECT_EQ(shownBars(), 0u);
}
