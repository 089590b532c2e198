// The garage at work on the shipped menus, "Garage.txt" and catalogues, for a
// custom character saved in a scratch folder: the menu frame opens it on
// request, the choices are coloured by what the character owns, fits and can
// pay, icons dragged onto and off the inventory equip and unequip within the
// chassis' slot classes, buying pays and stores the record, and Exit leaves
// only with a complete vehicle, storing what was fitted.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/Garage.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "support/content_fixture.h"
#include "unit/support/frontend_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Rgb {
  u8 r, g, b;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream &operator<<(std::ostream &os, const Rgb &c) {
  return os << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

// Catalogue ids used below (assets/Data): chassis 0 Scrapper (every slot
// class 1), 2 Hornet (engine class 2), 3 Bulwark (shield and neon class 2,
// engine class 1); engines 0 class 1, 1 class 2, 2 class 3; shields 0-2
// class 1, 3-5 class 2.
class GaragePanelsTest : public fixture::FrontEndFixture {
 protected:
  GaragePanelsTest()
      : FrontEndFixture("garage_panels_test", {.partsData = true, .savedGames = true, .cursor = true}) {}

  void AfterMenus() override {
    garage = GetGarage();
    ASSERT_NE(garage, nullptr);

    SavedGame record;
    std::strcpy(record.character.name, "Tester");
    record.character.chassisId = 2;
    record.character.shieldId = 0;
    record.character.engineId = 1;
    record.character.fluxDriveId = 0;
    record.character.neonId = 0;
    record.cash = 700;
    record.ownedChassis = 1u << 0 | 1u << 2 | 1u << 3;
    record.ownedShields = 1u << 0 | 1u << 3;
    record.ownedEngines = 1u << 0 | 1u << 1;
    record.ownedFluxDrives = 1u << 0;
    record.ownedNeons = 1u << 0;
    ASSERT_NE(saved->SaveNew(record), 0);
    ASSERT_EQ(saved->games.size(), 1u);
  }

  // What a Garage button does, then one step of the menu frame.
  void OpenGarage(i32 mode = kModeInstantAction) {
    MainMenuData *data = GetMainMenuData();
    ASSERT_NE(data, nullptr);
    data->customRow = 0;
    data->gameMode = mode;
    data->garageRequested = 1;
    MenuFrame();
    ASSERT_EQ(game->GetStateFunction(), &Cgarage::Update);
  }

  SavedGame &Record() { return saved->games[0]; }

  // The path of the character's file.
  fs::path SavedFile() {
    char path[256] = "Saved Games/";
    EXPECT_EQ(AppendHexName(path, "Tester", sizeof path), 1);
    return dir.root / (std::string(path) + ".bmor");
  }

  // One step of the garage's pointer, handed to its chains as its frame does.
  void Pointer(f32 x, f32 y, u8 button) {
    MenuInput input;
    input.x = x;
    input.y = y;
    input.button = button;
    for (CmenuChain *c : {&garage->mainChain, &garage->inventoryChain, &garage->selectionChain})
      c->ProcessInput(&input, 0, nullptr);
  }

  CmenuChain &ChainOf(const char *menuName) {
    if (garage->inventoryChain.GetMenu(menuName)) return garage->inventoryChain;
    if (garage->selectionChain.GetMenu(menuName)) return garage->selectionChain;
    return garage->mainChain;
  }

  CmenuItem *ItemOf(const char *menuName, const char *itemName) {
    Cmenu *menu = ChainOf(menuName).GetMenu(menuName);
    return menu ? menu->GetItem(itemName) : nullptr;
  }

  // The middle of a widget on the screen.
  ScreenPoint Centre(const char *menuName, const char *itemName) {
    Cmenu *menu = ChainOf(menuName).GetMenu(menuName);
    CmenuItem *item = menu ? menu->GetItem(itemName) : nullptr;
    EXPECT_NE(item, nullptr) << menuName << "/" << itemName;
    if (!item) return {};
    f32 mx, mw, my, mh, x, w, y, h;
    menu->GetRect(&mx, &mw, &my, &mh);
    item->GetRect(&x, &w, &y, &h);
    return {mx + mw * (x + w / 2), my + mh * (y + h / 2)};
  }

  void Click(const char *menuName, const char *itemName) {
    const ScreenPoint p = Centre(menuName, itemName);
    Pointer(p.x, p.y, 0);
    Pointer(p.x, p.y, 1);
    Pointer(p.x, p.y, 0);
  }

  // Press on one place, move with the button held, let go at another.
  void Drag(const ScreenPoint &from, const ScreenPoint &to) {
    Pointer(from.x, from.y, 0);
    Pointer(from.x, from.y, 1);
    Pointer((from.x + to.x) / 2, (from.y + to.y) / 2, 1);
    Pointer(to.x, to.y, 1);
    Pointer(to.x, to.y, 0);
  }

  std::string Text(const char *itemName) {
    auto *box = static_cast<Ctextbox *>(ItemOf("SELECTION", itemName));
    std::string s = box->GetBuffer();
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  Rgb TextColour(const char *itemName) {
    auto *box = static_cast<Ctextbox *>(ItemOf("SELECTION", itemName));
    u8 c[4];
    box->GetText()->GetColor(c);
    return {c[0], c[1], c[2]};
  }
  std::string Face(const char *menuName, const char *itemName) { return FaceOf(ItemOf(menuName, itemName)); }
  std::string Label(const char *itemName) { return LabelOf(ItemOf("MAIN", itemName)); }
  u8 LabelAlpha(const char *itemName) {
    return static_cast<Cbutton *>(ItemOf("MAIN", itemName))->GetText()->GetAlpha();
  }
  Cgarage *garage = nullptr;
};

TEST_F(GaragePanelsTest, TheMenuFrameOpensTheGarageOnRequestWithInventorySelectionAndPreview) {
  OpenGarage();
  MainMenuData *data = GetMainMenuData();
  EXPECT_EQ(data->garageRequested, 0);
  EXPECT_EQ(data->escapeEnabled, 0);
  EXPECT_EQ(data->overlayShown, 1);
  EXPECT_TRUE(garage->GetFlags() & Cgarage::kFlagOpen);
  for (const char *menu : {"MAIN", "STATS", "INVENTORY", "SELECTION"})
    EXPECT_TRUE(ChainOf(menu).GetMenu(menu)->IsActive()) << menu;

  // The equipped parts, by their icons.
  EXPECT_EQ(Face("INVENTORY", "Chassis"), "garage_chassis2.png");
  EXPECT_EQ(Face("INVENTORY", "Shield"), "garage_shield1.png");
  EXPECT_EQ(Face("INVENTORY", "Engine"), "garage_engine2.png");
  // The chassis tab lit, listing from the first chassis, which is selected.
  EXPECT_EQ(LabelAlpha("ChassisTab"), 255);
  EXPECT_EQ(LabelAlpha("ShieldTab"), 128);
  EXPECT_EQ(Text("Choice1Text"), "Scrapper");
  EXPECT_EQ(Text("Choice2Money"), "$700");
  EXPECT_EQ(Face("SELECTION", "Choice1"), "garage_chassis0h.png");
  EXPECT_EQ(Face("SELECTION", "Choice2"), "garage_chassis1b.png");
  EXPECT_EQ(Label("Cash"), "$700");

  // The preview turns a little every step.
  ASSERT_NE(garage->preview, nullptr);
  Cgarage::Update();
  Cgarage::Update();
  EXPECT_NEAR(garage->previewYaw, 2 * 0.05235988f, 1e-6);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();

  // Already open: a second entry does nothing.
  EXPECT_EQ(garage->Enter(0, kModeInstantAction), 0);
}

TEST_F(GaragePanelsTest, ARequestWithoutACustomCharacterLeavesTheMenusInCharge) {
  MainMenuData *data = GetMainMenuData();
  data->customRow = -1;
  data->garageRequested = 1;
  MenuFrame();
  EXPECT_EQ(data->garageRequested, 0);
  EXPECT_EQ(data->escapeEnabled, 1);
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_EQ(garage->Enter(5, kModeInstantAction), 0);  // no such saved game
  EXPECT_FALSE(garage->GetFlags() & Cgarage::kFlagOpen);
}

TEST_F(GaragePanelsTest, ChoicesAreColouredByOwnedEquippedFittingAndAffordable) {
  OpenGarage();
  const struct {
    u32 type;
    i32 first;
    const char *box;
    Rgb colour;
  } cases[] = {
      {kGarageChassis, 0, "Choice1Text", {255, 255, 255}},   // owned, fits
      {kGarageChassis, 0, "Choice3Money", {255, 255, 125}},  // equipped
      {kGarageChassis, 0, "Choice2Text", {245, 170, 170}},   // $700 with $700
      {kGarageChassis, 3, "Choice2Text", {230, 95, 95}},     // $2400 with $700
      {kGarageShield, 3, "Choice1Text", {145, 165, 165}},    // owned, class 2 on a class 1 hull
      {kGarageEngine, 0, "Choice2Money", {255, 255, 125}},
      {kGarageEngine, 0, "Choice1Text", {255, 255, 255}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.box) + " of type " + std::to_string(c.type));
    garage->ShowSelection(c.type, c.first, 0);
    EXPECT_EQ(TextColour(c.box), c.colour);
  }
}

TEST_F(GaragePanelsTest, PartsAreAllowedWhenOwnedAndWithinTheChassisSlotClass) {
  OpenGarage();
  const struct {
    u32 type, id;
    int allowed;
  } cases[] = {
      {kGarageChassis, 3, 1},   {kGarageChassis, 1, 0},  // not owned
      {kGarageShield, 3, 0},                              // class 2 on Hornet's class 1
      {kGarageEngine, 1, 1},    {kGarageEngine, 2, 0},   // not owned
      {kGarageNeon, kNoGaragePart, 0}, {kGarageEngine, 31, 0},  // beyond the catalogue
      {kGaragePartTypes, 0, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(garage->IsPartAllowed(c.type, c.id), c.allowed) << c.type << "/" << c.id;

  EXPECT_EQ(garage->IsVehicleComplete(), 1);
  garage->Unequip(kGarageShield);
  EXPECT_EQ(garage->IsVehicleComplete(), 1);  // the shield is optional
  garage->Unequip(kGarageEngine);
  EXPECT_EQ(garage->IsVehicleComplete(), 0);
  garage->Unequip(kGarageChassis);
  EXPECT_EQ(garage->IsPartAllowed(kGarageEngine, 0), 0);  // owned, but nothing to fit it to
}

TEST_F(GaragePanelsTest, BuyingPaysStoresAndSurvivesReloading) {
  OpenGarage();
  const std::string before = ReadAll(SavedFile());

  // Too dear, then already owned: nothing changes, nothing is written.
  garage->ShowSelection(kGarageChassis, 3, 4);  // $2400
  Click("MAIN", "BuyButton");
  garage->ShowSelection(kGarageChassis, 0, 0);  // owned
  EXPECT_EQ(garage->BuySelected(), 0);
  EXPECT_EQ(Record().cash, 700u);
  EXPECT_EQ(Record().ownedChassis, 0b1101u);
  EXPECT_EQ(ReadAll(SavedFile()), before);

  // Exactly the cash: bought, not equipped, stored at once.
  Click("SELECTION", "Choice2Text");
  ASSERT_EQ(garage->selectedPart, 1u);
  Click("MAIN", "BuyButton");
  EXPECT_EQ(Record().cash, 0u);
  EXPECT_EQ(Record().ownedChassis, 0b1111u);
  EXPECT_EQ(Record().character.chassisId, 2);
  EXPECT_EQ(Label("Cash"), "$0");
  EXPECT_EQ(TextColour("Choice2Text"), (Rgb{255, 255, 255}));

  SavedGame reloaded;
  ASSERT_EQ(saved->ReadFile(SavedFile().c_str(), reloaded), 1);
  EXPECT_EQ(reloaded.cash, 0u);
  EXPECT_EQ(reloaded.ownedChassis, 0b1111u);
  EXPECT_STREQ(reloaded.character.name, "Tester");
}

TEST_F(GaragePanelsTest, ASaveThatFailsUndoesThePurchaseAndTheFittingAndSaysSo) {
  OpenGarage();
  // The file cannot be replaced while a folder stands in its place.
  fs::remove(SavedFile());
  fs::create_directory(SavedFile());
  const std::string box = "ERROR: Could not save Tester. Its saved game is unchanged.";

  Click("SELECTION", "Choice2Text");
  ASSERT_EQ(garage->selectedPart, 1u);
  Click("MAIN", "BuyButton");
  EXPECT_EQ(Record().cash, 700u);
  EXPECT_EQ(Record().ownedChassis, 0b1101u);
  EXPECT_EQ(Label("Cash"), "$700");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0], box);

  // Fitting that cannot be stored on the way out is undone, not kept in
  // memory the file never saw.
  garage->Unequip(kGarageShield);
  ASSERT_EQ(Record().character.shieldId, static_cast<i32>(kNoGaragePart));
  Click("MAIN", "Exit");
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_EQ(Record().character.shieldId, 0);
  EXPECT_EQ(characters->characters[static_cast<size_t>(Record().character.id)].shieldId, 0);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1], box);
  boxes.boxes.clear();
}

TEST_F(GaragePanelsTest, DraggingEquipsWithinSlotClassesAndExitNeedsACompleteVehicle) {
  // The custom characters' screen left the character's hull in the menu
  // scene; the garage's preview turns in that scene too and shows only its own.
  MainMenuData *data = GetMainMenuData();
  ShowChassisModel(2);
  ASSERT_TRUE(data->chassisModels[2] && data->chassisModels[2]->IsVisible());
  OpenGarage();
  for (const C3dObject *model : data->chassisModels) {
    if (model) {
      EXPECT_FALSE(model->IsVisible()) << model->GetModel()->name;
    }
  }
  ASSERT_NE(garage->preview, nullptr);
  EXPECT_TRUE(garage->preview->IsVisible());
  const ScreenPoint inventory = Centre("INVENTORY", "Shield");

  // Bulwark (engine class 1) drops the class 2 engine and dims Exit; the
  // shield still fits and stays.
  garage->ShowSelection(kGarageChassis, 2, 2);
  Drag(Centre("SELECTION", "Choice2"), inventory);
  EXPECT_EQ(garage->dragIcon, nullptr);
  EXPECT_EQ(Record().character.chassisId, 3);
  EXPECT_EQ(Record().character.engineId, static_cast<i32>(kNoGaragePart));
  EXPECT_EQ(Record().character.shieldId, 0);
  EXPECT_EQ(Face("INVENTORY", "Engine"), "trans.png");
  EXPECT_EQ(LabelAlpha("Exit"), 128);

  // Exit does nothing with no engine.
  Click("MAIN", "Exit");
  EXPECT_EQ(game->GetStateFunction(), &Cgarage::Update);

  // The class 2 engine cannot be dragged onto this hull; the class 1 can.
  Click("MAIN", "EngineTab");
  EXPECT_EQ(garage->partType, kGarageEngine);
  EXPECT_EQ(LabelAlpha("EngineTab"), 255);
  EXPECT_EQ(Text("Choice1Text"), "Ion-Thruster");
  Drag(Centre("SELECTION", "Choice2"), inventory);
  EXPECT_EQ(Record().character.engineId, static_cast<i32>(kNoGaragePart));
  Drag(Centre("SELECTION", "Choice1"), inventory);
  EXPECT_EQ(Record().character.engineId, 0);
  EXPECT_EQ(LabelAlpha("Exit"), 255);

  // Equipping lives in memory until Exit stores it and hands back the menus.
  Click("MAIN", "Exit");
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_FALSE(garage->GetFlags() & Cgarage::kFlagOpen);
  EXPECT_FALSE(garage->mainChain.GetMenu("MAIN")->IsActive());
  EXPECT_TRUE(game->GetMenuChain1().GetMenu("CourseSelect")->IsActive());
  EXPECT_EQ(GetMainMenuData()->escapeEnabled, 1);
  // Nothing is up over the menus any more, so a race's Escape pauses it.
  EXPECT_EQ(GetMainMenuData()->overlayShown, 0);
  SavedGame reloaded;
  ASSERT_EQ(saved->ReadFile(SavedFile().c_str(), reloaded), 1);
  EXPECT_EQ(reloaded.character.chassisId, 3);
  EXPECT_EQ(reloaded.character.engineId, 0);
  EXPECT_EQ(characters->characters[static_cast<size_t>(Record().character.id)].chassisId, 3);
  // Back in the menus, the scene shows the hull just fitted.
  for (u32 i = 0; i < std::size(data->chassisModels); ++i) {
    if (data->chassisModels[i]) {
      EXPECT_EQ(data->chassisModels[i]->IsVisible(), i == 3 ? 1u : 0u) << i;
    }
  }
}

// A vehicle stored without one of these could not race, and the next load
// would take it for a broken record and reset its parts and cash.
TEST_F(GaragePanelsTest, ExitStaysWithoutAnEngineFluxDriveNeonOrChassis) {
  OpenGarage();
  const std::string stored = ReadAll(SavedFile());
  const ScreenPoint inventory = Centre("INVENTORY", "Shield");
  CharacterInfo &fitted = Record().character;
  const struct {
    const char *icon;
    u32 type;
    i32 *slot;
  } parts[] = {
      {"Engine", kGarageEngine, &fitted.engineId},
      {"FluxDrive", kGarageFluxDrive, &fitted.fluxDriveId},
      {"Neon", kGarageNeon, &fitted.neonId},
      {"Chassis", kGarageChassis, &fitted.chassisId},  // takes every part with it
  };
  for (const auto &part : parts) {
    SCOPED_TRACE(part.icon);
    const i32 id = *part.slot;
    Drag(Centre("INVENTORY", part.icon), {0.1f, 0.1f});
    ASSERT_EQ(*part.slot, static_cast<i32>(kNoGaragePart));
    EXPECT_EQ(LabelAlpha("Exit"), 128);
    Click("MAIN", "Exit");
    ASSERT_EQ(game->GetStateFunction(), &Cgarage::Update);
    EXPECT_EQ(ReadAll(SavedFile()), stored);
    if (part.type == kGarageChassis) break;
    // Fitted again, the vehicle is whole.
    garage->ShowSelection(part.type, id, static_cast<u32>(id));
    const std::string choice = "Choice" + std::to_string(id - garage->firstChoice + 1);
    Drag(Centre("SELECTION", choice.c_str()), inventory);
    ASSERT_EQ(*part.slot, id);
    EXPECT_EQ(LabelAlpha("Exit"), 255);
  }
}

TEST_F(GaragePanelsTest, DroppingTheChassisOffTheInventoryEmptiesEverySlot) {
  OpenGarage();
  const u32 elements = graphics.Get2dLayers().Count(0);
  Drag(Centre("INVENTORY", "Chassis"), {0.1f, 0.1f});
  for (i32 id : {Record().character.chassisId, Record().character.shieldId, Record().character.engineId,
                 Record().character.fluxDriveId, Record().character.neonId})
    EXPECT_EQ(id, static_cast<i32>(kNoGaragePart));
  for (const char *slot : {"Chassis", "Shield", "Engine", "FluxDrive", "Neon"})
    EXPECT_EQ(Face("INVENTORY", slot), "trans.png") << slot;
  EXPECT_EQ(garage->dragIcon, nullptr);
  EXPECT_EQ(graphics.Get2dLayers().Count(0), elements);  // the dragged icon is gone

  // A click on an inventory icon opens its tab at the equipped part.
  garage->ShowSelection(kGarageChassis, 0, 0);
  Drag(Centre("SELECTION", "Choice1"), Centre("INVENTORY", "Neon"));
  ASSERT_EQ(Record().character.chassisId, 0);
  Click("INVENTORY", "Chassis");
  EXPECT_EQ(garage->partType, kGarageChassis);
  EXPECT_EQ(LabelAlpha("ChassisTab"), 255);
  EXPECT_EQ(garage->selectedPart, 0u);
  Click("INVENTORY", "Engine");  // none fitted: part 0
  EXPECT_EQ(garage->partType, kGarageEngine);
  EXPECT_EQ(garage->firstChoice, 0);
}

TEST_F(GaragePanelsTest, ScrollingStopsAtTheLastThreeAndAtTheFirst) {
  OpenGarage();
  Click("MAIN", "ShieldTab");
  for (int i = 0; i < 10; ++i) Click("SELECTION", "DownButton");
  EXPECT_EQ(garage->firstChoice, static_cast<i32>(parts->shields.size()) - 3);
  EXPECT_EQ(Text("Choice3Text"), parts->shields.back().name);
  for (int i = 0; i < 10; ++i) Click("SELECTION", "UpButton");
  EXPECT_EQ(garage->firstChoice, 0);
  EXPECT_EQ(Text("Choice1Text"), parts->shields.front().name);
}

// The garage's own frame takes a double click as one click too.
TEST_F(GaragePanelsTest, ADoubleClickOnDownScrollsOnce) {
  OpenGarage();
  const ScreenPoint down = Centre("SELECTION", "DownButton");
  struct Case {
    const char *what;
    std::initializer_list<u32> clicks;  // each press's count of clicks in a row
    i32 rows;
  } cases[] = {
      {"a double click", {1, 2}, 1},
      {"a triple click", {1, 2, 3}, 1},
      {"a double click, then a click of its own", {1, 2, 1}, 2},
  };
  ASSERT_GE(parts->shields.size(), 5u);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Click("MAIN", "ShieldTab");
    for (int i = 0; i < 10; ++i) Click("SELECTION", "UpButton");
    ASSERT_EQ(garage->firstChoice, 0);
    ClicksAt(down.x, down.y, c.clicks, Cgarage::Update);
    EXPECT_EQ(garage->firstChoice, c.rows);
  }
}

}  // namespace
