/*
 * Runs the parts shop on top of MainMenuData. InitShop marks which items of each tab are for sale,
 * using the custom character's saved game. ListShopTab, StepItem and ShowShopItem turn
 * data->shopTab and data->shopItem into labels, indicator graphics, one visible preview model and
 * a price. The click handlers that BindShopButtons installs change that state and redraw through
 * the same functions. A purchase saves a changed copy of the saved game first, and updates the
 * in-memory bought and available flags only when Save succeeds.
 */
#include "FrontEnd/Shop.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Engine/graphics/3dObject.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CustomCharacters.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"

namespace {

// Null until SetShopGarageOpener installs one; OnExitShopClick then closes the shop without
// opening the garage.
ShopGarageOpener garageOpener = nullptr;

// Indexed by a part's level through PriceStep: a level-2 chassis costs 30000, and a level-9 one
// costs the last step, 100000. InitShop also copies both tables into MainMenuData.
constexpr u32 kChassisPriceSteps[kShopPriceStepsChassis] = {0, 10000, 30000, 60000, 100000};
constexpr u32 kEnginePriceSteps[kShopPriceStepsEngine] = {0, 6000, 18000, 30000};

// In ShopTab order, so kTabButtons[tab] is the button for that tab.
constexpr const char *kTabButtons[kShopTabCount] = {"Chassis", "Engine", "Shield", "Flux", "Neon"};
// Labels of indicator rows 0..3 in "ItemStats"; ShowShopItem hides a row whose kRowTitles entry is
// null.
constexpr const char *kRowNames[kShopIndicatorRows] = {"T2", "T3", "T4", "T5"};
constexpr const char *kSlotLabels[4] = {"S1", "S2", "S3", "S4"};
// Rows of statistics each tab shows, and the height of the panel behind them.
constexpr const char *kRowTitles[kShopTabCount][kShopIndicatorRows] = {
    {"Armor", "Turn Angle", nullptr, nullptr},
    {"Top Speed", "Slots Required", nullptr, nullptr},
    {"Max Charge", "Charge Rate", "Slots Required", nullptr},
    {"Max Speed", "Max Charge", "Charge Rate", "Slots Required"},
    {"Max Damage", "Max Duration", "Slots Required", nullptr},
};
constexpr f32 kStatsPanelWidth = 0.3f;
// Heights grow with the rows used: 0.12 for two rows, 0.16 for three and 0.2 for four.
constexpr f32 kStatsPanelHeight[kShopTabCount] = {0.12f, 0.12f, 0.16f, 0.2f, 0.16f};

// The shop's menus, shown and hidden together.
struct ShopMenu {
  // The chain number SetMenuActive takes: 1 for the main chain, 2 for the second.
  int chain;
  const char *name;
};
// ShowShop activates every entry and HideShop deactivates every entry.
constexpr ShopMenu kShopMenus[] = {
    {2, "ItemStatsBK"},      {2, "ItemStats"},   {2, "ShopTabBar"}, {2, "ChassisSlot"},
    {2, "ChassisDescription"}, {2, "ShopPlayerInfo"}, {2, "CostOfItem"}, {2, "Character2"},
    {2, "ZoomButtons"},      {1, "Shop"},
};

// One tab's share of the menu data: its flags and its preview models.
struct TabState {
  // Pointers into MainMenuData's arrays for one tab; size is their length, which the
  // static_asserts at the end tie to the kShop*Count constants.
  u32 *bought;
  u32 *available;
  C3dObject **models;
  u32 size;
};

// An unknown tab yields null pointers and size 0, so loops over size do nothing and StepItem stops
// on the null available pointer.
TabState Tab(MainMenuData *data, u32 tab) {
  switch (tab) {
    case kShopChassis:
      return {data->boughtChassis, data->availableChassis, data->chassisModels, kShopChassisCount};
    case kShopEngine:
      return {data->boughtEngines, data->availableEngines, data->engineModels, kShopEngineCount};
    case kShopShield:
      return {data->boughtShields, data->availableShields, data->neonModelsA, kShopShieldCount};
    case kShopFluxDrive:
      return {data->boughtFluxDrives, data->availableFluxDrives, data->fluxModels, kShopFluxDriveCount};
    case kShopNeon:
      return {data->boughtNeons, data->availableNeons, data->neonModelsB, kShopNeonCount};
    default:
      return {nullptr, nullptr, nullptr, 0};
  }
}

// Bit i of the returned mask is set when item i is owned; an unknown tab gives null, so callers
// pass only tabs below kShopTabCount.
u32 *OwnedMask(SavedGame &record, u32 tab) {
  switch (tab) {
    case kShopChassis: return &record.ownedChassis;
    case kShopEngine: return &record.ownedEngines;
    case kShopShield: return &record.ownedShields;
    case kShopFluxDrive: return &record.ownedFluxDrives;
    case kShopNeon: return &record.ownedNeons;
    default: return nullptr;
  }
}

// The saved game of the custom character being played, or null.
SavedGame *CurrentRecord(const MainMenuData *data) {
  CsavedGames *games = GetSavedGames();
  // A negative customRow or a row past the list means no character is being played, and every
  // caller then treats cash as 0 and nothing as for sale.
  if (!games || !data || data->customRow < 0) return nullptr;
  const size_t row = static_cast<size_t>(data->customRow);
  return row < games->games.size() ? &games->games[row] : nullptr;
}

size_t CatalogueSize(const CpartsData &parts, u32 tab) {
  switch (tab) {
    case kShopChassis: return parts.chassis.size();
    case kShopEngine: return parts.engines.size();
    case kShopShield: return parts.shields.size();
    case kShopFluxDrive: return parts.fluxDrives.size();
    case kShopNeon: return parts.neons.size();
    default: return 0;
  }
}

// Indexes the catalogue without a bounds check; callers pass an item below ShopItemCount(tab).
const char *ItemName(const CpartsData &parts, u32 tab, u32 item) {
  switch (tab) {
    case kShopChassis: return parts.chassis[item].name;
    case kShopEngine: return parts.engines[item].name;
    case kShopShield: return parts.shields[item].name;
    case kShopFluxDrive: return parts.fluxDrives[item].name;
    case kShopNeon: return parts.neons[item].name;
    default: return "";
  }
}

// A price step by level; a level beyond the steps costs the dearest step, so
// no catalogue entry is ever given away by reading past the table.
u32 PriceStep(const u32 *steps, u32 count, i32 level) {
  // A negative level costs the first step: engine level -3 reads steps[0] = 0, and engine level 7
  // reads steps[min(7, 3)] = 30000.
  if (level < 0) level = 0;
  return steps[std::min<u32>(static_cast<u32>(level), count - 1)];
}

// Looks in chain 1 through GetMenuButton and otherwise in chain 2, and returns the item only when
// it is a button, so the setters below do nothing for a missing or non-button item.
Cbutton *Label(int chain, const char *menu, const char *item) {
  CmenuItem *found = chain == 1 ? GetMenuButton(menu, item) : GetMenu2Item(menu, item);
  return found && found->GetType() == kMenuButton ? static_cast<Cbutton *>(found) : nullptr;
}

void SetLabel(const char *menu, const char *item, const char *text) {
  if (Cbutton *label = Label(2, menu, item)) label->SetString(text);
}

void ShowLabel(const char *menu, const char *item, u8 on) {
  if (Cbutton *label = Label(2, menu, item)) label->SetVisible(on);
}

void ShowItemGraphic(const char *menu, const char *item, u8 on) {
  CmenuItem *found = GetMenu2Item(menu, item);
  if (found && found->GetGraphic()) found->GetGraphic()->SetVisible(on);
}

// ShowShop and TabClick lower the chosen tab with TabDown.png and label alpha 128; SelectShopTab
// raises the others with TabUp.png and alpha 255.
void SetTabFace(u32 tab, const char *texture, u8 labelAlpha) {
  Cbutton *button = Label(2, "ShopTabBar", kTabButtons[tab]);
  if (!button) return;
  if (button->GetGraphic()) button->GetGraphic()->SetTexture(texture, 0, 0);
  if (button->GetText()) button->GetText()->SetAlpha(labelAlpha);
}

void SizeStatsPanel(u32 tab) {
  // Without a game or the "ItemStatsBK" menu, the panel keeps its size.
  CmenuChain *chain = GetGame() ? &GetGame()->GetMenuChain2() : nullptr;
  Cmenu *menu = chain ? chain->GetMenu("ItemStatsBK") : nullptr;
  if (menu && menu->GetGraphic() && tab < kShopTabCount) menu->GetGraphic()->SetSize(kStatsPanelWidth, kStatsPanelHeight[tab]);
}

// Only the chassis tab shows these rows; ListShopTab switches them with the tab.
void ShowDescriptionRows(MainMenuData *data, u8 on) {
  for (C2dText *row : data->descriptionRows)
    if (row) row->SetVisible(on);
}

// Indicators by thresholds: the first always, the others above each limit.
void Row(u32 row, bool second, bool third) {
  // Four bytes hold "Q", two digits and the terminator: row 2 names Q31, Q32 and Q33.
  char q[3][4];
  for (u32 k = 0; k < 3; ++k) std::snprintf(q[k], sizeof q[k], "Q%u%u", row + 1, k + 1);
  SetShopIndicatorRow("ItemStats", q[0], q[1], q[2], 1, second, third);
}

// Hides all three indicators of a row, including the first one that Row always lights.
void RowOff(u32 row) {
  char q[3][4];
  for (u32 k = 0; k < 3; ++k) std::snprintf(q[k], sizeof q[k], "Q%u%u", row + 1, k + 1);
  SetShopIndicatorRow("ItemStats", q[0], q[1], q[2], 0, 0, 0);
}

// Slot class 1 lights one indicator, 2 two, anything else three.
void SlotRow(u32 row, i32 slots) { Row(row, slots != 1, slots != 1 && slots != 2); }

// Steps from the shown item, `forward` or back, to the next one for sale.
void StepItem(int forward) {
  MainMenuData *data = GetMainMenuData();
  if (!data || data->shopItem < 0) return;
  const TabState tab = Tab(data, data->shopTab);
  const u32 count = ShopItemCount(data->shopTab);
  if (!tab.available || count == 0) return;
  // Reducing modulo count keeps an index left over from another tab within range before stepping.
  u32 item = static_cast<u32>(data->shopItem) % count;
  // At most count steps visit every item once and end back at the start. With count 3, item 1
  // shown and only item 1 for sale, forward tries 2, then 0, then 1, and re-shows it. With nothing
  // for sale, shopItem stays as it was.
  for (u32 step = 0; step < count; ++step) {
    item = forward ? (item + 1) % count : (item + count - 1) % count;
    if (tab.available[item]) {
      data->shopItem = static_cast<i32>(item);
      ShowShopItem(data->shopTab, data->shopItem);
      return;
    }
  }
}

// Clicking the tab that is already open does nothing. Otherwise the chassis slot and description
// menus are shown only for the chassis tab, this button is lowered and the others raised, and the
// tab's first item for sale is listed. Every path returns 1.
int TabClick(u32 tab) {
  MainMenuData *data = GetMainMenuData();
  if (!data || data->shopTab == tab) return 1;
  data->shopTab = tab;
  SetMenuActive(2, "ChassisSlot", tab == kShopChassis);
  SetMenuActive(2, "ChassisDescription", tab == kShopChassis);
  SelectShopTab(tab);
  SetTabFace(tab, "TabDown.png", 128);
  ListShopTab(tab);
  SizeStatsPanel(tab);
  PlayButtonSound();
  return 1;
}

}  // namespace

void SetShopGarageOpener(ShopGarageOpener opener) { garageOpener = opener; }

void InitShop() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  std::copy(std::begin(kChassisPriceSteps), std::end(kChassisPriceSteps), data->chassisPriceSteps);
  std::copy(std::begin(kEnginePriceSteps), std::end(kEnginePriceSteps), data->enginePriceSteps);
  SavedGame *record = CurrentRecord(data);
  // Each item i is for sale only when a record exists, i is below ShopItemCount, and bit i of the
  // owned mask is clear. An owned mask of 0b101 leaves only item 1 of the first three for sale,
  // and entries past the catalogue are cleared.
  for (u32 t = 0; t < kShopTabCount; ++t) {
    const TabState tab = Tab(data, t);
    const u32 count = ShopItemCount(t);
    const u32 owned = record ? *OwnedMask(*record, t) : 0;
    for (u32 i = 0; i < tab.size; ++i) tab.available[i] = record && i < count && !(owned >> i & 1u);
  }
  // ListShopChassis in ShowShop replaces this with the first chassis actually for sale.
  data->shopItem = 1;
  data->shopTab = kShopChassis;
}

// The smaller of the menu arrays' length and the catalogue's length: 11 chassis entries with a
// 7-chassis catalogue offer 7.
u32 ShopItemCount(u32 tab) {
  MainMenuData *data = GetMainMenuData();
  CpartsData *parts = GetPartsData();
  if (!data || !parts) return 0;
  return static_cast<u32>(std::min<size_t>(Tab(data, tab).size, CatalogueSize(*parts, tab)));
}

u32 ShopItemCost(u32 tab, u32 item) {
  CpartsData *parts = GetPartsData();
  if (!parts || item >= CatalogueSize(*parts, tab)) return 0;
  switch (tab) {
    case kShopChassis: return PriceStep(kChassisPriceSteps, kShopPriceStepsChassis, parts->chassis[item].level);
    case kShopEngine: return PriceStep(kEnginePriceSteps, kShopPriceStepsEngine, parts->engines[item].level);
    // Other kinds cost LEVEL x kShopPricePerLevel: a level-3 shield costs 15000, and a negative
    // level costs 0.
    case kShopShield: return static_cast<u32>(std::max(parts->shields[item].level, 0)) * kShopPricePerLevel;
    case kShopFluxDrive: return static_cast<u32>(std::max(parts->fluxDrives[item].level, 0)) * kShopPricePerLevel;
    case kShopNeon: return static_cast<u32>(std::max(parts->neons[item].level, 0)) * kShopPricePerLevel;
    default: return 0;
  }
}

void ShowShop() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  for (const ShopMenu &menu : kShopMenus) SetMenuActive(menu.chain, menu.name, 1);
  // The part previews turn in the menu scene, which this quad shows.
  if (data->modelView) data->modelView->SetVisible(1);
  ShowCharCash();
  data->shopTab = kShopChassis;
  ListShopChassis();
  SelectShopTab(kShopChassis);
  SetTabFace(kShopChassis, "TabDown.png", 128);
  SizeStatsPanel(kShopChassis);
}

// Leaves the preview models visible; OnExitShopClick hides them separately with HideShopModels.
void HideShop() {
  for (const ShopMenu &menu : kShopMenus) SetMenuActive(menu.chain, menu.name, 0);
  for (u32 row = 0; row < kShopIndicatorRows; ++row) RowOff(row);
  if (MainMenuData *data = GetMainMenuData()) ShowDescriptionRows(data, 0);
}

void HideShopModels() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  for (u32 t = 0; t < kShopTabCount; ++t) {
    const TabState tab = Tab(data, t);
    // Hides every preview of every tab, skipping null entries.
    for (u32 i = 0; i < tab.size; ++i)
      if (tab.models[i]) tab.models[i]->SetVisible(0);
  }
}

void ShowCharCash() {
  const SavedGame *record = CurrentRecord(GetMainMenuData());
  char text[16];
  // 16 bytes fit "$" and up to ten digits of a u32; without a record the label reads "$0".
  std::snprintf(text, sizeof text, "$%u", record ? record->cash : 0u);
  SetLabel("ShopPlayerInfo", "CharCash", text);
}

void SelectShopTab(u32 tab) {
  for (u32 t = 0; t < kShopTabCount; ++t)
    if (t != tab) SetTabFace(t, "TabUp.png", 255);
}

void ListShopChassis() { ListShopTab(kShopChassis); }
void ListShopEngines() { ListShopTab(kShopEngine); }
void ListShopShields() { ListShopTab(kShopShield); }
void ListShopFluxDrives() { ListShopTab(kShopFluxDrive); }
void ListShopNeons() { ListShopTab(kShopNeon); }

// Stores the first item for sale in shopItem, or -1 when there is none, and sets shopCost before
// drawing it. On a sold-out tab the Name label is set to "Sold Out", and ShowShopItem hides the
// rows, the models and the slot counts.
void ListShopTab(u32 tab) {
  MainMenuData *data = GetMainMenuData();
  if (!data || tab >= kShopTabCount) return;
  data->shopTab = tab;
  const TabState state = Tab(data, tab);
  const u32 count = ShopItemCount(tab);
  i32 item = -1;
  for (u32 i = 0; i < count; ++i)
    if (state.available[i]) {
      item = static_cast<i32>(i);
      break;
    }
  data->shopItem = item;
  if (item < 0) {
    data->shopCost = 0;
    SetLabel("ItemStats", "Name", "Sold Out");
    ShowShopIndicators();
  } else {
    data->shopCost = ShopItemCost(tab, static_cast<u32>(item));
  }
  ShowShopItem(tab, item);
  ShowDescriptionRows(data, tab == kShopChassis);
  // The description is refilled only on the chassis tab, whose rows were just made visible.
  if (tab == kShopChassis) ShowItemDescription();
}

void ShowShopItem(u32 tab, i32 item) {
  MainMenuData *data = GetMainMenuData();
  CpartsData *parts = GetPartsData();
  if (!data || tab >= kShopTabCount) return;
  // The preview's angles and speeds go back to the same starting values each time an item is
  // shown.
  data->yaw = 15.0f;
  data->pitch = 0.5f;
  data->yawSpeed = 1.0f;
  data->pitchSpeed = 0.0f;
  // An item is drawn only when it is non-negative, the catalogue is loaded and the item is below
  // ShopItemCount(tab).
  const bool shown = item >= 0 && parts && static_cast<u32>(item) < ShopItemCount(tab);
  if (!shown) {
    // The Name label is left alone, so the "Sold Out" that ListShopTab wrote stays visible.
    for (const char *row : kRowNames) ShowLabel("ItemStats", row, 0);
    data->shopCost = 0;
    for (const char *slot : kSlotLabels) SetLabel("ChassisSlot", slot, "0");
    HideShopModels();
  } else {
    const u32 index = static_cast<u32>(item);
    SetLabel("ItemStats", "Name", ItemName(*parts, tab, index));
    data->shopCost = ShopItemCost(tab, index);
    for (u32 r = 0; r < kShopIndicatorRows; ++r) {
      const char *title = kRowTitles[tab][r];
      ShowLabel("ItemStats", kRowNames[r], title != nullptr);
      if (title) SetLabel("ItemStats", kRowNames[r], title);
    }
    if (tab == kShopChassis) {
      const ChassisInfo &chassis = parts->chassis[index];
      // S1..S4 show the chassis' shield, engine, flux drive and neon slot counts, in that order.
      const i32 slots[4] = {chassis.shieldSlots, chassis.engineSlots, chassis.fluxDriveSlots, chassis.neonSlots};
      for (u32 s = 0; s < 4; ++s) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", slots[s]);
        SetLabel("ChassisSlot", kSlotLabels[s], text);
      }
    }
    // Every tab's previews are hidden first, so only this item's model stays visible.
    HideShopModels();
    if (C3dObject *model = Tab(data, tab).models[index]) model->SetVisible(1);
  }
  // ShowShopIndicators reads data->shopTab and data->shopItem rather than tab and item, so callers
  // store those first.
  ShowShopIndicators();
  char cost[16];
  std::snprintf(cost, sizeof cost, "$%u", data->shopCost);
  if (Cbutton *label = Label(2, "CostOfItem", "Cost")) {
    label->SetString(cost);
    const SavedGame *record = CurrentRecord(data);
    // The price turns red (255, 0, 0) when it exceeds the cash: 15000 against 12000 is red, and a
    // cost of 0 is never red. With no record, cash counts as 0.
    const bool tooDear = data->shopCost > (record ? record->cash : 0u);
    if (label->GetText()) label->GetText()->SetColor(255, tooDear ? 0 : 255, tooDear ? 0 : 255);
  }
}

void ShowShopIndicators() {
  MainMenuData *data = GetMainMenuData();
  CpartsData *parts = GetPartsData();
  const u32 tab = data ? data->shopTab : kShopTabCount;
  // A missing catalogue, a sold-out tab or an item out of range turns every row off.
  if (!data || !parts || data->shopItem < 0 || static_cast<u32>(data->shopItem) >= ShopItemCount(tab)) {
    for (u32 row = 0; row < kShopIndicatorRows; ++row) RowOff(row);
    return;
  }
  const u32 i = static_cast<u32>(data->shopItem);
  u32 used = 0;
  switch (tab) {
    case kShopChassis: {
      const ChassisInfo &c = parts->chassis[i];
      // An armor of 12 lights the first two indicators but not the third (12 > 7, but not 12 >
      // 15).
      Row(0, c.armor > 7, c.armor > 15);
      Row(1, c.turnAngle > 50, c.turnAngle > 80);
      used = 2;
      break;
    }
    case kShopEngine: {
      // A slower engine than the catalogue's slowest rates one indicator,
      // never the top rating.
      const i32 speed = parts->engines[i].speed;
      // These tests use >= where the other tabs use >, so a speed of exactly 85 lights all three
      // indicators.
      Row(0, speed >= 70, speed >= 85);
      SlotRow(1, parts->engines[i].slots);
      used = 2;
      break;
    }
    case kShopShield: {
      const ShieldInfo &s = parts->shields[i];
      Row(0, s.maxCharge > 15, s.maxCharge > 25);
      Row(1, s.chargeRate > 2.0f, s.chargeRate > 3.0f);
      SlotRow(2, s.slots);
      used = 3;
      break;
    }
    case kShopFluxDrive: {
      const FluxDriveInfo &f = parts->fluxDrives[i];
      Row(0, f.speedBoost > 50, f.speedBoost > 60);
      Row(1, f.maxCharge > 10, f.maxCharge > 15);
      Row(2, f.chargeRate > 1.0f, f.chargeRate > 2.5f);
      SlotRow(3, f.slots);
      used = 4;
      break;
    }
    case kShopNeon: {
      const NeonInfo &n = parts->neons[i];
      Row(0, n.damage > 10, n.damage > 20);
      Row(1, n.duration > 4, n.duration > 7);
      SlotRow(2, n.slots);
      used = 3;
      break;
    }
    default:
      break;
  }
  // Turns off the rows this tab does not use, so a shorter tab never shows the previous tab's
  // indicators.
  for (u32 row = used; row < kShopIndicatorRows; ++row) RowOff(row);
}

void SetShopIndicatorRow(const char *menuName, const char *item1, const char *item2, const char *item3, u8 on1,
                         u8 on2, u8 on3) {
  ShowItemGraphic(menuName, item1, on1);
  ShowItemGraphic(menuName, item2, on2);
  ShowItemGraphic(menuName, item3, on3);
}

void ShopNextItem() { StepItem(1); }
void ShopPreviousItem() { StepItem(0); }

i32 WrapChassisDescription(i32 start, i32 end, char *line) {
  MainMenuData *data = GetMainMenuData();
  CpartsData *parts = GetPartsData();
  const char *text = nullptr;
  // Any other tab, or no chassis shown, passes a null text to WrapDescription.
  if (data && parts && data->shopTab == kShopChassis && data->shopItem >= 0 &&
      static_cast<size_t>(data->shopItem) < parts->chassis.size())
    text = parts->chassis[static_cast<size_t>(data->shopItem)].description;
  // ShowItemDescription takes the result as the next start, and a negative result blanks the rows
  // that remain.
  return WrapDescription(text, start, end, line);
}

void ShowItemDescription() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  i32 start = 0;
  // Each row takes the next slice of up to kWrapWidth characters, starting where the previous
  // slice ended.
  for (C2dText *row : data->descriptionRows) {
    char line[kWrapWidth + 1] = "";
    // A null row still consumes its slice, so the rows after it keep their place in the text.
    if (start >= 0) start = WrapChassisDescription(start, start + kWrapWidth, line);
    else line[0] = '\0';
    if (row) row->SetText(line);
  }
}

int OnShopChassisTabClick(CmenuObject *, MenuEventArg) { return TabClick(kShopChassis); }
int OnShopEngineTabClick(CmenuObject *, MenuEventArg) { return TabClick(kShopEngine); }
int OnShopShieldTabClick(CmenuObject *, MenuEventArg) { return TabClick(kShopShield); }
int OnShopFluxTabClick(CmenuObject *, MenuEventArg) { return TabClick(kShopFluxDrive); }
int OnShopNeonTabClick(CmenuObject *, MenuEventArg) { return TabClick(kShopNeon); }

// Works on a copy. Only when the cash covers shopCost and an in-range item is shown does the copy
// get the owned bit and lose the price. The copy is saved either way, and the in-memory flags and
// the list change only when Save returns true.
int OnPurchaseClick(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  CsavedGames *games = GetSavedGames();
  SavedGame *listed = CurrentRecord(data);
  if (!data || !games || !listed) return 1;
  const SavedGame before = *listed;
  SavedGame record = before;
  const u32 tab = data->shopTab;
  const bool buying = record.cash >= data->shopCost && data->shopItem >= 0 && tab < kShopTabCount &&
                      static_cast<u32>(data->shopItem) < ShopItemCount(tab);
  if (buying) {
    const u32 item = static_cast<u32>(data->shopItem);
    *OwnedMask(record, tab) |= 1u << item;
    record.cash -= data->shopCost;
  }
  if (games->Save(record)) {
    if (buying) {
      const TabState state = Tab(data, tab);
      const u32 item = static_cast<u32>(data->shopItem);
      state.bought[item] = 1;
      state.available[item] = 0;
      // Re-listing shows the tab's next item for sale, or "Sold Out".
      ListShopTab(tab);
    }
  } else {
    // The file kept the old record and so did the list: the item stays for
    // sale rather than being paid for in memory only.
    ShowSaveFailedBox(before.character.name);
  }
  // Cash is read back through CurrentRecord, from the saved-game list, not from the local copy.
  ShowCharCash();
  PlayButtonSound();
  return 1;
}

int OnPrevItemClick(CmenuObject *, MenuEventArg) {
  ShopPreviousItem();
  // The description rows are refilled after stepping so they match the newly shown chassis.
  ShowItemDescription();
  PlayButtonSound();
  return 1;
}

int OnNextItemClick(CmenuObject *, MenuEventArg) {
  ShopNextItem();
  ShowItemDescription();
  PlayButtonSound();
  return 1;
}

int OnExitShopClick(CmenuObject *, MenuEventArg) {
  HideShop();
  HideShopModels();
  PlayButtonSound();
  MainMenuData *data = GetMainMenuData();
  // Mode -1 is passed with the character's row; without an installed opener, leaving only hides
  // the shop.
  if (garageOpener && data) garageOpener(data->customRow, -1);
  return 1;
}

// Chain-1 buttons get the common mouse-over and mouse-out handlers; the tab buttons get none.
void BindShopButtons() {
  const MenuBinding chain1[] = {
      {"Shop", "PrevItem", OnPrevItemClick, OnButtonMouseOver, OnButtonMouseOut},
      {"Shop", "NextItem", OnNextItemClick, OnButtonMouseOver, OnButtonMouseOut},
      {"Shop", "Purchase", OnPurchaseClick, OnButtonMouseOver, OnButtonMouseOut},
      {"Shop", "ExitShop", OnExitShopClick, OnButtonMouseOver, OnButtonMouseOut},
  };
  const MenuBinding chain2[] = {
      {"ShopTabBar", "Chassis", OnShopChassisTabClick, nullptr, nullptr},
      {"ShopTabBar", "Engine", OnShopEngineTabClick, nullptr, nullptr},
      {"ShopTabBar", "Shield", OnShopShieldTabClick, nullptr, nullptr},
      {"ShopTabBar", "Flux", OnShopFluxTabClick, nullptr, nullptr},
      {"ShopTabBar", "Neon", OnShopNeonTabClick, nullptr, nullptr},
  };
  BindMenuItems(1, chain1);
  BindMenuItems(2, chain2);
  // The shop starts with every indicator hidden until an item is shown.
  for (u32 row = 0; row < kShopIndicatorRows; ++row) RowOff(row);
}

// The element count of a u32 array member of MainMenuData.
#define SHOP_COUNT(field) (sizeof(MainMenuData::field) / sizeof(u32))
// Compilation fails if a kShop*Count constant and its flag array differ in length, which keeps
// Tab's size field valid for the flag arrays.
static_assert(SHOP_COUNT(availableChassis) == kShopChassisCount && SHOP_COUNT(availableEngines) == kShopEngineCount &&
                  SHOP_COUNT(availableShields) == kShopShieldCount &&
                  SHOP_COUNT(availableFluxDrives) == kShopFluxDriveCount &&
                  SHOP_COUNT(availableNeons) == kShopNeonCount,
              "the shop's flags hold one entry per item it offers");
// The same check for the model arrays that Tab returns, which ShowShopItem indexes by item.
static_assert(sizeof(MainMenuData::chassisModels) / sizeof(C3dObject *) == kShopChassisCount &&
                  sizeof(MainMenuData::engineModels) / sizeof(C3dObject *) == kShopEngineCount &&
                  sizeof(MainMenuData::neonModelsA) / sizeof(C3dObject *) == kShopShieldCount &&
                  sizeof(MainMenuData::fluxModels) / sizeof(C3dObject *) == kShopFluxDriveCount &&
                  sizeof(MainMenuData::neonModelsB) / sizeof(C3dObject *) == kShopNeonCount,
              "the menu scene holds one preview per item the shop offers");
#undef SHOP_COUNT
