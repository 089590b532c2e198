// The shop: a custom character buys parts one at a time.
//
// Five tabs (0 chassis, 1 engine, 2 shield, 3 flux drive, 4 neon) each step
// through the parts of their catalogue that the character does not own yet;
// one item is shown with its name, its statistics as rows of one to three
// indicators, its turning model in the menu scene and its price. A tab with
// nothing left for sale shows "Sold Out". Prices are fixed by the part's
// LEVEL: chassis and engines by their price steps, the other kinds at
// LEVEL x 5000.
//
// Its state lives in MainMenuData: InitShop fills it from the saved game of
// the custom character being played (customRow) whenever one is chosen.
// Purchases go to that saved game at once. No screen opens the shop; leaving
// it opens the garage, through the opener the program installs.
//
// Menus: chain 1 "Shop" (PrevItem, NextItem, Purchase, ExitShop); chain 2
// "ShopTabBar" (Chassis, Engine, Shield, Flux, Neon), "ItemStats" (Name, row
// names T2..T5, indicators Q11..Q43), "ItemStatsBK", "ChassisSlot" (S1..S4),
// "ChassisDescription", "ShopPlayerInfo" (CharCash), "CostOfItem" (Cost),
// and the menu scene's "Character2" and "ZoomButtons".
#pragma once
#include "Engine/ui/MenuItemCallback.h"
#include "Platform/types.h"

enum ShopTab : u32 {
  kShopChassis = 0,
  kShopEngine = 1,
  kShopShield = 2,
  kShopFluxDrive = 3,
  kShopNeon = 4,
  kShopTabCount = 5
};

// How many items of each tab the shop offers at most (the menu scene holds
// one model per item); a shorter catalogue offers only what it has.
constexpr u32 kShopChassisCount = 11;
constexpr u32 kShopEngineCount = 3;
constexpr u32 kShopShieldCount = 9;
constexpr u32 kShopFluxDriveCount = 9;
constexpr u32 kShopNeonCount = 9;
constexpr u32 kShopPriceStepsChassis = 5;
constexpr u32 kShopPriceStepsEngine = 4;
constexpr u32 kShopPricePerLevel = 5000;
constexpr u32 kShopIndicatorRows = 4;

// Opens the garage for a custom character (saved-game row) with a mode; the
// shop hands it mode -1 so that leaving the garage goes to course selection.
using ShopGarageOpener = int (*)(i32 customRow, i32 mode);
void SetShopGarageOpener(ShopGarageOpener opener);

// The shop's state for the custom character customRow: prices, and every part
// the saved game does not own up for sale. Without a valid row nothing is
// for sale.
void InitShop();

void ShowShop();
void HideShop();
void HideShopModels();
// "CharCash" := "$" and the character's cash.
void ShowCharCash();
// Every tab button but `tab` looks raised; the caller lowers `tab`.
void SelectShopTab(u32 tab);

// The items a tab offers (its size, cut to the catalogue).
u32 ShopItemCount(u32 tab);
// The price of an item by its LEVEL; 0 for an item the catalogue lacks.
u32 ShopItemCost(u32 tab, u32 item);

// Open a tab: show its first item for sale, or "Sold Out".
void ListShopChassis();
void ListShopEngines();
void ListShopShields();
void ListShopFluxDrives();
void ListShopNeons();
void ListShopTab(u32 tab);

// Name, rows, model, indicators and price of one item; -1 for a sold-out tab.
void ShowShopItem(u32 tab, i32 item);
void ShowShopIndicators();
// Shows or hides the graphic of three items of a chain-2 menu.
void SetShopIndicatorRow(const char *menuName, const char *item1, const char *item2, const char *item3, u8 on1,
                         u8 on2, u8 on3);
// Step to the next (previous) item for sale, wrapping; nothing on a sold-out tab.
void ShopNextItem();
void ShopPreviousItem();

// The shown chassis' description, wrapped into the description rows.
i32 WrapChassisDescription(i32 start, i32 end, char *line);
void ShowItemDescription();

int OnShopChassisTabClick(CmenuObject *object, MenuEventArg arg);
int OnShopEngineTabClick(CmenuObject *object, MenuEventArg arg);
int OnShopShieldTabClick(CmenuObject *object, MenuEventArg arg);
int OnShopFluxTabClick(CmenuObject *object, MenuEventArg arg);
int OnShopNeonTabClick(CmenuObject *object, MenuEventArg arg);
int OnPurchaseClick(CmenuObject *object, MenuEventArg arg);
int OnPrevItemClick(CmenuObject *object, MenuEventArg arg);
int OnNextItemClick(CmenuObject *object, MenuEventArg arg);
int OnExitShopClick(CmenuObject *object, MenuEventArg arg);

// Binds the shop's buttons and turns every indicator row off.
void BindShopButtons();
