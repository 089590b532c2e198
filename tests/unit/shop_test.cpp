// The shop, headless, on the shipped menu files and catalogues with a custom
// character saved in a scratch folder: prices by part level, the tabs, the
// stepping over owned parts, "Sold Out", purchases that reach the saved game
// (and a failed save that changes nothing), and leaving for the garage.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>
#include <string>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/Shop.h"
#include "Game/app/Game.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "support/content_fixture.h"
#include "unit/support/frontend_fixture.h"

namespace fs = std::filesystem;

namespace {

// Shared record of every call the shop makes to its garage opener. AfterMenus resets it to zero
// calls for each test, and the leaving test reads the row and mode that were handed over.
struct GarageCall {
  int calls = 0;
  i32 row = 0, mode = 0;
} garageCall;

// Installed through SetShopGarageOpener. It counts the call, keeps only the last row and mode, and
// reports success with 1.
int RecordGarage(i32 row, i32 mode) {
  ++garageCall.calls;
  garageCall.row = row;
  garageCall.mode = mode;
  return 1;
}

// Loads parts data and saved games into the front-end fixture. The opener is hooked in AfterMenus
// and unhooked in TearDown, so no test leaves the global hook pointing at RecordGarage.
class ShopTest : public fixture::FrontEndFixture {
 protected:
  ShopTest() : FrontEndFixture("shop_test", {.partsData = true, .savedGames = true}) {}

  void AfterMenus() override {
    garageCall = {};
    SetShopGarageOpener(RecordGarage);
  }
  // Clears the hook first, then lets the base fixture tear down.
  void TearDown() override {
    SetShopGarageOpener(nullptr);
    FrontEndFixture::TearDown();
  }

  // A custom character owning the first part of each kind (and no shield),
  // with `cash`, chosen and with the shop set up for it.
  SavedGame &Customer(u32 cash) {
    // Saves a fresh record, picks row 0 as the custom character, then runs InitShop before
    // ShowShop. The returned reference is saved->games[0] itself. Tests edit its ownership masks
    // in memory without saving and re-run InitShop and ShowShop to rebuild what is for sale.
    SavedGame record;
    std::strcpy(record.character.name, "Shopper");
    record.character.shieldId = NO_PART;
    record.cash = cash;
    record.ownedChassis = record.ownedEngines = record.ownedFluxDrives = record.ownedNeons = 1;
    EXPECT_GT(saved->SaveNew(record), 0);
    data->customRow = 0;
    InitShop();
    ShowShop();
    return saved->games[0];
  }

  // What the character's file holds now, byte for byte (no repair).
  SavedGame OnDisk() {
    // Reads a u32 size header, then the raw struct. It expects the header to be 484, the struct to
    // be read in full and nothing to follow. A change in the record's layout fails these checks
    // instead of being papered over.
    SavedGame read;
    std::ifstream in("Saved Games/53686f70706572.bmor", std::ios::binary);
    u32 size = 0;
    in.read(reinterpret_cast<char *>(&size), sizeof size);
    in.read(reinterpret_cast<char *>(&read), sizeof read);
    EXPECT_EQ(size, 484u);
    EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(sizeof read));
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    return read;
  }

  using FrontEndFixture::Label;
  // Fixes the chain argument at 2, the chain whose panels (ItemStats, CostOfItem, ShopPlayerInfo,
  // ChassisSlot) these tests read. The Shop menu itself is on chain 1.
  std::string Label(const char *menuName, const char *itemName) { return Label(2, menuName, itemName); }
  // A missing item, or one without a graphic, counts as unlit rather than crashing the test.
  bool Lit(const char *itemName) {
    CmenuItem *item = GetMenu2Item("ItemStats", itemName);
    return item && item->GetGraphic() && item->GetGraphic()->IsVisible();
  }
  // How many indicators of a row are lit.
  int RowLit(int row) {
    int n = 0;
    // Reads items Q<row>1 to Q<row>3, so row 2 checks Q21, Q22 and Q23. The result is 0 to 3.
    for (int k = 1; k <= 3; ++k) n += Lit(("Q" + std::to_string(row) + std::to_string(k)).c_str());
    return n;
  }
  // The ItemStats name, which reads "Sold Out" when nothing is for sale.
  std::string Name() { return Label("ItemStats", "Name"); }
};

// Each case gives a tab, a part level and the price the shop must ask for the first catalogue
// entry of that level.
TEST_F(ShopTest, PricesFollowThePartLevel) {
  struct Case {
    u32 tab, level, cost;
  } cases[] = {
      {kShopChassis, 1, 10000}, {kShopChassis, 4, 100000}, {kShopEngine, 1, 6000}, {kShopEngine, 3, 30000},
      {kShopShield, 3, 15000},  {kShopFluxDrive, 2, 10000}, {kShopNeon, 1, 5000},
  };
  for (const Case &c : cases) {
    // The first catalogue entry of that kind with that level.
    bool found = false;
    // ShopItemCount bounds the search, and the loop stops at the first match.
    for (u32 i = 0; i < ShopItemCount(c.tab) && !found; ++i) {
      // Picks the level field for the tab. Any tab not named earlier falls through to neons.
      i32 level = c.tab == kShopChassis    ? parts->chassis[i].level
                  : c.tab == kShopEngine   ? parts->engines[i].level
                  : c.tab == kShopShield   ? parts->shields[i].level
                  : c.tab == kShopFluxDrive ? parts->fluxDrives[i].level
                                            : parts->neons[i].level;
      // A negative level turns into a huge unsigned value and so never matches a case.
      if (static_cast<u32>(level) != c.level) continue;
      found = true;
      EXPECT_EQ(ShopItemCost(c.tab, i), c.cost) << "tab " << c.tab << " level " << c.level;
    }
    EXPECT_TRUE(found) << "tab " << c.tab << " level " << c.level;
  }
  // Past the catalogue nothing is read and nothing costs.
  EXPECT_EQ(ShopItemCost(kShopEngine, 3), 0u);
}

TEST_F(ShopTest, TheShopOpensOnTheFirstChassisNotOwned) {
  Customer(50000);
  for (const char *menu : {"ItemStats", "ItemStatsBK", "ShopTabBar", "ChassisSlot", "ChassisDescription",
                           "ShopPlayerInfo", "CostOfItem"})
    EXPECT_TRUE(Shown(2, menu)) << menu;
  EXPECT_TRUE(Shown(1, "Shop"));
  EXPECT_EQ(data->shopTab, 0u);
  ASSERT_EQ(data->shopItem, 1);  // chassis 0 is owned
  EXPECT_EQ(Name(), parts->chassis[1].name);
  EXPECT_EQ(Label("ShopPlayerInfo", "CharCash"), "$50000");
  EXPECT_EQ(Label("CostOfItem", "Cost"), "$" + std::to_string(ShopItemCost(kShopChassis, 1)));
  EXPECT_EQ(Label("ItemStats", "T2"), "Armor");
  EXPECT_EQ(Label("ItemStats", "T3"), "Turn Angle");
  EXPECT_EQ(Label("ChassisSlot", "S2"), std::to_string(parts->chassis[1].engineSlots));
  // Armour and turning rate their rows; rows 3 and 4 are off.
  const ChassisInfo &c = parts->chassis[1];
  // Armour bands: up to 7 lights one, 8 to 15 lights two, above 15 lights three. For example,
  // armour 10 gives 1 + 1 + 0 = 2.
  EXPECT_EQ(RowLit(1), 1 + (c.armor > 7) + (c.armor > 15));
  // Turn-angle bands work the same way at 50 and 80. An angle of 60 lights two.
  EXPECT_EQ(RowLit(2), 1 + (c.turnAngle > 50) + (c.turnAngle > 80));
  EXPECT_EQ(RowLit(3) + RowLit(4), 0);
  char face[32] = {};
  // The selected tab's button shows the pressed face.
  GetMenu2Item("ShopTabBar", "Chassis")->GetGraphic()->GetTextureName(0, face, sizeof face);
  EXPECT_STREQ(face, "TabDown.png");
}

TEST_F(ShopTest, TabsShowTheirOwnRowsAndHideTheChassisPanels) {
  Customer(50000);
  // The Flux tab is index 3. Its item 0 is owned, so the shop lands on item 1.
  Click(2, "ShopTabBar", "Flux");
  EXPECT_EQ(data->shopTab, 3u);
  EXPECT_EQ(data->shopItem, 1);
  EXPECT_FALSE(Shown(2, "ChassisSlot"));
  EXPECT_FALSE(Shown(2, "ChassisDescription"));
  EXPECT_EQ(Label("ItemStats", "T5"), "Slots Required");
  const FluxDriveInfo &f = parts->fluxDrives[1];
  EXPECT_EQ(RowLit(1), 1 + (f.speedBoost > 50) + (f.speedBoost > 60));
  // One slot lights one indicator, two slots light two, and any other count lights three.
  EXPECT_EQ(RowLit(4), f.slots == 1 ? 1 : f.slots == 2 ? 2 : 3);
  f32 w = 0, h = 0;
  game->GetMenuChain2().GetMenu("ItemStatsBK")->GetGraphic()->GetSize(w, h);
  // On this tab the stats background is 0.2 high.
  EXPECT_FLOAT_EQ(h, 0.2f);
  char face[32] = {};
  GetMenu2Item("ShopTabBar", "Chassis")->GetGraphic()->GetTextureName(0, face, sizeof face);
  // Once another tab is chosen, the Chassis button goes back to its raised face.
  EXPECT_STREQ(face, "TabUp.png");

  // Engines: speed bands, and a row 3 that is off.
  Click(2, "ShopTabBar", "Engine");
  EXPECT_EQ(Label("ItemStats", "T2"), "Top Speed");
  const i32 speed = parts->engines[1].speed;
  // Speed bands are inclusive here: 85 and up lights three, 70 to 84 lights two. A speed of 75
  // gives 2.
  EXPECT_EQ(RowLit(1), speed >= 85 ? 3 : speed >= 70 ? 2 : 1);
  EXPECT_EQ(RowLit(3), 0);
  Click(2, "ShopTabBar", "Chassis");
  EXPECT_TRUE(Shown(2, "ChassisSlot"));
}

TEST_F(ShopTest, NextAndPreviousSkipOwnedItemsAndWrap) {
  // With no cash at all, stepping still works: next and previous ignore what the character can
  // afford.
  SavedGame &record = Customer(0);
  // Own every shield but 2 and 6: the two for sale alternate.
  record.ownedShields = 0x1FF & ~((1u << 2) | (1u << 6));
  // The new mask only takes effect after the shop is set up and shown again. Opening the Shield
  // tab then lands on 2, the lowest unowned index.
  InitShop();
  ShowShop();
  Click(2, "ShopTabBar", "Shield");
  ASSERT_EQ(data->shopItem, 2);
  Click(1, "Shop", "NextItem");
  EXPECT_EQ(data->shopItem, 6);
  EXPECT_EQ(Name(), parts->shields[6].name);
  EXPECT_EQ(data->shopCost, ShopItemCost(kShopShield, 6));
  // Next from 6 wraps round to 2, and previous from 2 wraps back to 6.
  Click(1, "Shop", "NextItem");
  EXPECT_EQ(data->shopItem, 2);
  Click(1, "Shop", "PrevItem");
  EXPECT_EQ(data->shopItem, 6);

  // With one shield left both keep it.
  record.ownedShields = 0x1FF & ~(1u << 4);
  InitShop();
  ShowShop();
  Click(2, "ShopTabBar", "Shield");
  for (const char *button : {"NextItem", "PrevItem"}) {
    Click(1, "Shop", button);
    EXPECT_EQ(data->shopItem, 4) << button;
  }
}

TEST_F(ShopTest, BuyingReachesTheSavedGameAndTheLastOneSellsOut) {
  Customer(100000);
  Click(2, "ShopTabBar", "Engine");
  // The first engine is owned, so 1 and then 2 are bought in turn. Each purchase must lower the
  // cash by the shown cost, set the ownership bit, flip the bought and available flags, and reach
  // the file.
  for (i32 expected : {1, 2}) {
    ASSERT_EQ(data->shopItem, expected);
    const u32 cost = data->shopCost;
    const u32 cashBefore = saved->games[0].cash;
    Click(1, "Shop", "Purchase");
    EXPECT_EQ(saved->games[0].cash, cashBefore - cost);
    // Shift binds tighter than &, so this tests bit `expected` of the mask.
    EXPECT_TRUE(saved->games[0].ownedEngines >> expected & 1u);
    EXPECT_EQ(data->boughtEngines[expected], 1u);
    EXPECT_EQ(data->availableEngines[expected], 0u);
    const SavedGame disk = OnDisk();
    EXPECT_EQ(disk.cash, saved->games[0].cash);
    EXPECT_EQ(disk.ownedEngines, saved->games[0].ownedEngines);
    EXPECT_STREQ(disk.character.name, "Shopper");
  }
  // Once both are bought nothing is left on this tab, and the shop shows -1.
  EXPECT_EQ(data->shopItem, -1);
  EXPECT_EQ(Name(), "Sold Out");
  EXPECT_EQ(Label("CostOfItem", "Cost"), "$0");
  EXPECT_EQ(RowLit(1) + RowLit(2), 0);
  EXPECT_EQ(Label("ShopPlayerInfo", "CharCash"), "$" + std::to_string(saved->games[0].cash));

  // A sold-out tab: purchase only stores the record, next and previous stay put.
  const SavedGame before = saved->games[0];
  for (const char *button : {"Purchase", "NextItem", "PrevItem"}) Click(1, "Shop", button);
  EXPECT_EQ(data->shopItem, -1);
  // memcmp compares the whole struct, padding included, so the record must stay byte for byte the
  // same.
  EXPECT_EQ(std::memcmp(&saved->games[0], &before, sizeof before), 0);
}

TEST_F(ShopTest, TooLittleCashShowsTheCostInRedAndBuysNothing) {
  // One below the 6000 asked for a level-1 engine.
  SavedGame &record = Customer(5999);
  // The level-1 engine is for sale: the character owns another one.
  ASSERT_EQ(parts->engines[0].level, 1);
  // Only bit 1 is set, so engine 0 is unowned and is the first offered.
  record.ownedEngines = 2;
  InitShop();
  ShowShop();
  Click(2, "ShopTabBar", "Engine");
  ASSERT_EQ(data->shopItem, 0);
  ASSERT_EQ(data->shopCost, 6000u);
  const std::string cost = "$" + std::to_string(data->shopCost);
  EXPECT_EQ(Label("CostOfItem", "Cost"), cost);
  u8 rgba[4] = {};
  static_cast<Cbutton *>(GetMenu2Item("CostOfItem", "Cost"))->GetText()->GetColor(rgba);
  // The cost text turns pure red when the cash falls short.
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[1], 0);
  EXPECT_EQ(rgba[2], 0);
  Click(1, "Shop", "Purchase");
  EXPECT_EQ(saved->games[0].cash, 5999u);
  EXPECT_EQ(saved->games[0].ownedEngines, 2u);
  // The file still holds the original cash, so the refused purchase wrote no spent money.
  EXPECT_EQ(OnDisk().cash, 5999u);
  EXPECT_EQ(data->shopItem, 0);
}

TEST_F(ShopTest, AFailedSaveLeavesTheCharacterAndTheShopAsTheyWere) {
  Customer(100000);
  // The file cannot be replaced while a folder stands in its place.
  fs::remove("Saved Games/53686f70706572.bmor");
  // A directory at the file's path makes the save fail.
  fs::create_directory("Saved Games/53686f70706572.bmor");
  Click(1, "Shop", "Purchase");
  EXPECT_EQ(saved->games[0].cash, 100000u);
  EXPECT_EQ(saved->games[0].ownedChassis, 1u);
  // The character list entry is found through the saved record's id. Its chassis must still be 0,
  // the one owned before.
  EXPECT_EQ(characters->characters[static_cast<size_t>(saved->games[0].character.id)].chassisId, 0);
  EXPECT_EQ(data->shopItem, 1);
  EXPECT_EQ(data->availableChassis[1], 1u);
  EXPECT_EQ(Label("ShopPlayerInfo", "CharCash"), "$100000");
  EXPECT_TRUE(boxes.Saw("ERROR: Could not save Shopper. Its saved game is unchanged."));
}

TEST_F(ShopTest, OwningEveryChassisSellsOutAndNoCharacterSellsNothing) {
  SavedGame &record = Customer(100000);
  // Sets the low eleven bits of the chassis mask, so the shop opens sold out with an empty slot
  // count.
  record.ownedChassis = 0x7FF;
  InitShop();
  ShowShop();
  EXPECT_EQ(Name(), "Sold Out");
  EXPECT_EQ(Label("CostOfItem", "Cost"), "$0");
  EXPECT_EQ(Label("ChassisSlot", "S1"), "0");

  // With no custom row chosen, the shop shows "Sold Out" and a purchase spends nothing.
  data->customRow = -1;
  InitShop();
  ShowShop();
  EXPECT_EQ(Name(), "Sold Out");
  Click(1, "Shop", "Purchase");
  EXPECT_EQ(saved->games[0].cash, 100000u);
}

TEST_F(ShopTest, TheChassisDescriptionFollowsTheShownChassis) {
  // Ten text rows as the menu scene makes them.
  C2dText *rows[10];
  for (u32 i = 0; i < 10; ++i) {
    ScreenRect rect;
    rect.left = 0.695f;
    rect.right = 0.965f;
    // Rows are 0.031 apart and 0.03 high. Row 2, for example, spans 0.322 to 0.352.
    rect.top = 0.26f + 0.031f * static_cast<f32>(i);
    rect.bottom = rect.top + 0.03f;
    // The shop fills these rows through data->descriptionRows.
    rows[i] = data->descriptionRows[i] = graphics.Create2dText(0, rect, 0.09f, "", C2dText::kDrawNow);
    ASSERT_NE(rows[i], nullptr);
  }
  // The rows read back as the description's words, in order.
  auto words = [](const std::string &text) {
    // Splits on whitespace, so the way words break across rows doesn't affect the comparison.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  };
  auto shown = [&] {
    std::string all;
    for (C2dText *row : rows) all += std::string(row->GetText()) + " ";
    return words(all);
  };
  Customer(100000);
  ASSERT_EQ(data->shopItem, 1);
  EXPECT_EQ(shown(), words(parts->chassis[1].description));
  EXPECT_TRUE(rows[0]->IsVisible());
  // Buying chassis 1 moves the shop on to 2, and its description replaces the old one.
  Click(1, "Shop", "Purchase");
  ASSERT_EQ(data->shopItem, 2);
  EXPECT_EQ(shown(), words(parts->chassis[2].description));
  Click(1, "Shop", "NextItem");
  EXPECT_EQ(shown(), words(parts->chassis[3].description));
  Click(2, "ShopTabBar", "Engine");
  // The description rows hide on the Engine tab, and all of them hide with HideShop.
  EXPECT_FALSE(rows[0]->IsVisible());
  HideShop();
  for (C2dText *row : rows) EXPECT_FALSE(row->IsVisible());
}

TEST_F(ShopTest, LeavingOpensTheGarageForTheCharacter) {
  Customer(100);
  // Leaving hides the shop menus and calls the opener once. It passes the custom row (0) and mode
  // -1.
  Click(1, "Shop", "ExitShop");
  EXPECT_FALSE(Shown(1, "Shop"));
  EXPECT_FALSE(Shown(2, "ItemStats"));
  EXPECT_EQ(garageCall.calls, 1);
  EXPECT_EQ(garageCall.row, 0);
  EXPECT_EQ(garageCall.mode, -1);
  // Nothing of the shop is lit once it is gone.
  EXPECT_EQ(RowLit(1) + RowLit(2) + RowLit(3) + RowLit(4), 0);
}

}  // namespace
