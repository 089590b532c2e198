// Cgarage: the screen on which a custom character's vehicle is fitted.
//
// Four panels in three menu chains: "MAIN" (a tab per kind of part, the cash,
// buy and exit) and "STATS" (the selected part's statistics) in mainChain,
// "SELECTION" (three catalogue entries of the open tab with their prices) in
// selectionChain and "INVENTORY" (the five equipped parts) in inventoryChain.
// Everything comes from "Garage.txt", read once at start-up by Load: the price
// of every part, the icon texture names and the three chains.
//
// Kinds of part are numbered 0 chassis, 1 shield, 2 engine, 3 flux drive,
// 4 neon (the order of the tabs, the price lists and the texture tables). A
// part id is the part's position in its catalogue; 1337 is no part.
//
// Garage.txt is a series of tags: "<GARAGE>" (the five price blocks, chassis,
// shields, engines, flux drives, neons), "<INTERFACE>" (the three chains in
// the text menu format: MAIN/STATS, then INVENTORY, then SELECTION) and
// "<END>". GARAGE and INTERFACE come once each, in either order, before END.
// A chassis block reads
//   numChassis=N texNameB=word
//   texNames=n0, n1, ..., n9, n10   (and the same for texNamesB, texNamesH)
//   price=P   (N times)
// and each other block
//   numShields=N baseTex=word texNames=a, b, c texNamesB=a, b, c price=P ...
// with numEngines, numFluxDrives and numNeons. A comma-ended name keeps its
// inner blanks; names hold at most 259 characters.
//
// A load that fails leaves the garage as it was constructed (no prices, no
// names, empty chains) and not loaded; the menu loader has already told the
// user what was wrong with a chain.
//
// At work (GaragePanels.cpp) the garage fits the custom character of one row
// of the saved games: Enter opens it over whatever the menus show and makes
// Update the game's state function, Leave stores the record and goes back to
// the menu frame. The SELECTION panel shows three consecutive catalogue
// entries of the open tab; dragging a choice's icon onto INVENTORY equips it,
// dragging an INVENTORY icon off the panel unequips it. Equipping changes the
// record in memory only; buying stores it at once and leaving stores it
// again. Exit works only with a chassis, engine, flux drive and neon fitted
// (the shield is optional), so the garage is never left with a vehicle that
// cannot race.
#pragma once
#include <string>
#include <vector>

#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItemCallback.h"
#include "Game/data/SavedGames.h"
#include "Platform/types.h"

class C2dGraphic;
class C2dLayers;
class C3dObject;
class CpartsData;
struct SavedGame;

// No part fitted in a slot.
constexpr u32 kNoGaragePart = 1337;

enum GaragePartType : u32 {
  kGarageChassis = 0,
  kGarageShield = 1,
  kGarageEngine = 2,
  kGarageFluxDrive = 3,
  kGarageNeon = 4,
  kGaragePartTypes = 5
};

class Cgarage {
 public:
  static constexpr u32 kChassisIcons = 11;  // chassis ids 0 to 10
  static constexpr u32 kClassIcons = 3;     // by slot-class index
  static constexpr u32 kNameMax = 259;      // longest texture name in the file
  static constexpr u32 kFlagLoaded = 1;
  static constexpr u32 kFlagOpen = 2;
  static constexpr u32 kStatMaxCount = 10;
  static constexpr u32 kStatLayoutCount = 9;

  // Icons of one kind of part other than chassis, by slot-class index.
  struct PartIcons {
    std::string texNames[kClassIcons];   // owned
    std::string texNamesB[kClassIcons];  // not owned
  };

  explicit Cgarage(C2dLayers *layers);
  ~Cgarage();
  Cgarage(const Cgarage &) = delete;
  Cgarage &operator=(const Cgarage &) = delete;

  // Reads the open "Garage.txt" (isText) and binds the panels; sets the
  // loaded flag and returns 1, or 0 with nothing kept. Without the text flag
  // nothing is read and the binding alone decides.
  int Load(FILE *file, u8 isText);
  int LoadText(FILE *file);
  int LoadBinary(FILE *file);
  // Finds every element the panels need by name and checks its kind; 0 as
  // soon as one is missing or of another kind.
  int InitInterface();

  // Section readers of the GARAGE block; 0 when an item does not scan.
  int LoadChassis(FILE *file);
  int LoadShields(FILE *file);
  int LoadEngines(FILE *file);
  int LoadFluxDrives(FILE *file);
  int LoadNeons(FILE *file);
  int LoadChassisTextures(FILE *file);
  int LoadPartTextures(FILE *file, u32 type, std::string names[kClassIcons], std::string namesB[kClassIcons]);

  // Statistics page (STATS of mainChain).
  // Maxima to 0 and the layout constants back to their values.
  void ResetStats();
  // Each maximum := the largest value of its statistic in the catalogues.
  void ComputeStatMaxima(const CpartsData &parts);
  // Draws the page of one part; 0 (nothing drawn) for an unknown type, an id
  // outside the catalogue, no catalogue or no STATS menu.
  int ShowStats(u32 type, u32 partId);
  int ShowChassisStats(u32 partId);
  int ShowShieldStats(u32 partId);
  int ShowEngineStats(u32 partId);
  int ShowFluxDriveStats(u32 partId);
  int ShowNeonStats(u32 partId);

  // ---- The panels at work ----------------------------------------------------
  // Opens the garage for the saved game at row `row` (mode 1 Circuit, any
  // other value not): only a loaded, closed garage with that row; 0 and
  // nothing done otherwise.
  int Enter(u32 row, u32 gameMode);
  // Stores the record, hides the panels, gives Escape back to the menus and
  // hands the screen back to the round pause (Circuit) or the course selection.
  int Leave();
  // The state function while the garage is open: pointer, preview, panels.
  static int Update();

  // Owned, and for anything but a chassis within the equipped chassis' slot
  // class for its kind. Never an id outside the catalogue or 1337.
  int IsPartAllowed(u32 type, u32 id) const;
  // Chassis, engine, flux drive and neon fitted.
  int IsVehicleComplete() const;
  // A new chassis drops whatever no longer fits it.
  int EquipSelected();
  // Unequipping the chassis empties every slot.
  int Unequip(u32 type);
  // 1 when the selected part was bought: owned, paid and the record stored.
  // 0 with nothing changed when it is owned, too dear, has no price, or the
  // record could not be stored.
  int BuySelected();

  // Lists the type's catalogue from `first` (kept within the catalogue) with
  // `selected` highlighted.
  int ShowSelection(u32 type, i32 first, u32 selected);
  int SelectChoice(u32 i);
  // The tab's equipped part (part 0 when none), listed from itself.
  int SelectEquipped(u32 type);
  int ScrollUp();
  int ScrollDown();
  int SetTab(u32 type);
  int ResetTabColours();
  int UpdateCash();
  int RefreshInventory();
  // Replaces the turning preview; show 0 only removes it.
  int SetPreviewModel(u8 show, const char *model);
  int RotatePreview();

  // Icon names; the empty name for an id or class the tables lack.
  const std::string &GetChassisTexture(u32 id) const;
  const std::string &GetChassisTextureB(u32 id) const;
  const std::string &GetChassisTextureH(u32 id) const;
  // Shield, engine, flux drive or neon by the part's slot class.
  const std::string &GetPartTexture(u32 type, u32 id) const;
  const std::string &GetPartTextureB(u32 type, u32 id) const;

  // The saved game being fitted; null when the row is not (or no longer) in
  // the saved games.
  SavedGame *GetRecord() const;

  // Slot class 2 -> 1, 3 -> 2, anything else -> 0.
  static u32 SlotClassIndex(i32 slots);

  // 0 when the type has no price for that id.
  int GetPrice(u32 type, u32 partId, u32 *price) const;
  u32 GetPriceCount(u32 type) const { return type < kGaragePartTypes ? static_cast<u32>(prices[type].size()) : 0; }
  const PartIcons &GetPartIcons(u32 type) const;
  u32 GetFlags() const { return flags; }
  f32 GetStatMax(u32 i) const { return i < kStatMaxCount ? statMax[i] : 0.0f; }

  CmenuChain mainChain;
  CmenuChain selectionChain;
  CmenuChain inventoryChain;
  C2dGraphic *dragIcon = nullptr;  // owned by the 2D layer
  std::string texNames[kChassisIcons];
  std::string texNamesB[kChassisIcons];
  std::string texNamesH[kChassisIcons];
  std::string baseTex[kGaragePartTypes];
  PartIcons shieldIcons;
  PartIcons engineIcons;
  PartIcons fluxDriveIcons;
  PartIcons neonIcons;
  C3dObject *preview = nullptr;  // owned by the graphics system's lists
  u32 flags = 0;
  u32 character = 0;
  u32 mode = 0;
  f32 previewYaw = 0;
  u32 partType = 0;
  i32 firstChoice = 0;
  u32 selectedPart = 0;
  // The record as its file last held it: fitting happens on the list entry
  // itself, so a save that fails on the way out puts this back.
  SavedGame stored;
  std::vector<u32> prices[kGaragePartTypes];
  f32 statMax[kStatMaxCount] = {};
  f32 statLayout[kStatLayoutCount] = {};

 private:
  // Back to the constructed state (a failed load keeps nothing).
  void Clear();
  PartIcons *IconsOf(u32 type);
  int LoadPrices(FILE *file, u32 type, u32 count);
  int LoadPartBlock(FILE *file, u32 type, const char *countKey);
  int FillChoices(u32 type, i32 first, u32 selected);
};

// The garage the front end installed in the game object; null without one.
Cgarage *GetGarage();

// Element callbacks of the panels, bound by InitInterface. Press, drag and
// release get the pointer in screen fractions; each returns 1.
int OnInventoryPress(CmenuObject *object, MenuEventArg arg);
int OnInventoryRelease(CmenuObject *object, MenuEventArg arg);
int OnChoicePress(CmenuObject *object, MenuEventArg arg);
int OnChoiceRelease(CmenuObject *object, MenuEventArg arg);
int OnPartIconDrag(CmenuObject *object, MenuEventArg arg);
int OnChoice1Press(CmenuObject *object, MenuEventArg arg);
int OnChoice2Press(CmenuObject *object, MenuEventArg arg);
int OnChoice3Press(CmenuObject *object, MenuEventArg arg);
int OnUpButtonClick(CmenuObject *object, MenuEventArg arg);
int OnDownButtonClick(CmenuObject *object, MenuEventArg arg);
int OnChassisTabClick(CmenuObject *object, MenuEventArg arg);
int OnShieldTabClick(CmenuObject *object, MenuEventArg arg);
int OnEngineTabClick(CmenuObject *object, MenuEventArg arg);
int OnFluxTabClick(CmenuObject *object, MenuEventArg arg);
int OnNeonTabClick(CmenuObject *object, MenuEventArg arg);
int OnExitClick(CmenuObject *object, MenuEventArg arg);
int OnBuyButtonClick(CmenuObject *object, MenuEventArg arg);
