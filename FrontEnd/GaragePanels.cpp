// What the garage's panels do: opening and closing, the per-step frame, the
// selection list, equipping, buying, dragging icons, tabs and the preview.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CustomCharacters.h"
#include "FrontEnd/Garage.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuScene.h"
#include "FrontEnd/ScreenFlow.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"

namespace {

constexpr i32 kFirstMouseButton = 1000;
constexpr i32 kFirstControllerButton = 2000;
constexpr f32 kPreviewTurn = 0.05235988f;  // 3 degrees a step
// From 2.2 away a model fitted to reach 1 fills the window's height.
constexpr f32 kPreviewFov = 0.8f;
constexpr u32 kChoices = 3;
constexpr const char *kEmptySlot = "trans.png";

struct Rgb {
  u8 r, g, b;
};
constexpr Rgb kEquippedColour{255, 255, 125};
constexpr Rgb kOwnedColour{255, 255, 255};
constexpr Rgb kNotAllowedColour{145, 165, 165};
constexpr Rgb kAffordableColour{245, 170, 170};
constexpr Rgb kTooDearColour{230, 95, 95};

const char *const kTabNames[kGaragePartTypes] = {"ChassisTab", "ShieldTab", "EngineTab", "FluxTab", "NeonTab"};
const char *const kInventoryNames[kGaragePartTypes] = {"Chassis", "Shield", "Engine", "FluxDrive", "Neon"};
// What the preview shows for each kind of part; a chassis shows its own hull.
const char *const kPartModels[kGaragePartTypes] = {nullptr, "shield.x", "engine.x", "flux.x", "neon.x"};

// One catalogue record as the garage sees it, whatever its kind.
struct PartView {
  const char *name = nullptr;
  const char *model = nullptr;
  i32 slots = 0;
};

u32 CatalogueCount(u32 type) {
  const CpartsData *parts = GetPartsData();
  if (!parts) return 0;
  switch (type) {
    case kGarageChassis: return static_cast<u32>(parts->chassis.size());
    case kGarageShield: return static_cast<u32>(parts->shields.size());
    case kGarageEngine: return static_cast<u32>(parts->engines.size());
    case kGarageFluxDrive: return static_cast<u32>(parts->fluxDrives.size());
    case kGarageNeon: return static_cast<u32>(parts->neons.size());
    default: return 0;
  }
}

// 0 for an id outside the catalogue.
int ViewPart(u32 type, u32 id, PartView *out) {
  if (id >= CatalogueCount(type)) return 0;
  const CpartsData &parts = *GetPartsData();
  switch (type) {
    case kGarageChassis: *out = {parts.chassis[id].name, parts.chassis[id].model, 0}; break;
    case kGarageShield: *out = {parts.shields[id].name, kPartModels[type], parts.shields[id].slots}; break;
    case kGarageEngine: *out = {parts.engines[id].name, kPartModels[type], parts.engines[id].slots}; break;
    case kGarageFluxDrive: *out = {parts.fluxDrives[id].name, kPartModels[type], parts.fluxDrives[id].slots}; break;
    default: *out = {parts.neons[id].name, kPartModels[type], parts.neons[id].slots}; break;
  }
  return 1;
}

// The record's fitted part of a kind (the character's part ids).
template <typename Record>
auto EquippedSlot(Record &record, u32 type) -> decltype(&record.character.chassisId) {
  switch (type) {
    case kGarageChassis: return &record.character.chassisId;
    case kGarageShield: return &record.character.shieldId;
    case kGarageEngine: return &record.character.engineId;
    case kGarageFluxDrive: return &record.character.fluxDriveId;
    case kGarageNeon: return &record.character.neonId;
    default: return nullptr;
  }
}

// The owned-part mask of a kind; the record keeps them in its own order.
template <typename Record>
auto OwnedMask(Record &record, u32 type) -> decltype(&record.ownedChassis) {
  switch (type) {
    case kGarageChassis: return &record.ownedChassis;
    case kGarageShield: return &record.ownedShields;
    case kGarageEngine: return &record.ownedEngines;
    case kGarageFluxDrive: return &record.ownedFluxDrives;
    case kGarageNeon: return &record.ownedNeons;
    default: return nullptr;
  }
}

u32 Equipped(const SavedGame &record, u32 type) {
  const i32 *slot = EquippedSlot(record, type);
  return slot ? static_cast<u32>(*slot) : kNoGaragePart;
}

int Owns(const SavedGame &record, u32 type, u32 id) {
  const u32 *mask = OwnedMask(record, type);
  return mask && id != kNoGaragePart && (*mask >> (id % 32) & 1u);
}

// The slot class a chassis offers to a kind of part.
i32 ChassisSlots(const ChassisInfo &chassis, u32 type) {
  switch (type) {
    case kGarageShield: return chassis.shieldSlots;
    case kGarageEngine: return chassis.engineSlots;
    case kGarageFluxDrive: return chassis.fluxDriveSlots;
    case kGarageNeon: return chassis.neonSlots;
    default: return 0;
  }
}

CmenuItem *Item(CmenuChain &chain, const char *menuName, const char *itemName, int type) {
  Cmenu *menu = chain.GetMenu(menuName);
  CmenuItem *item = menu ? menu->GetItem(itemName) : nullptr;
  return item && item->GetType() == type ? item : nullptr;
}

void SetLabelColour(Cgarage &garage, const char *itemName, u8 r, u8 g, u8 b, u8 a) {
  auto *button = static_cast<Cbutton *>(Item(garage.mainChain, "MAIN", itemName, kMenuButton));
  if (!button || !button->GetText()) return;
  button->GetText()->SetColor(r, g, b);
  button->GetText()->SetAlpha(a);
}

// An empty name would only raise a "not in the texture list" box.
void SetFace(CmenuItem *item, const std::string &texture) {
  if (item && item->GetGraphic() && !texture.empty()) item->GetGraphic()->SetTexture(texture.c_str(), 0, 0);
}

void SetBoxText(Ctextbox *box, const char *text, Rgb colour) {
  if (!box) return;
  u32 n = Ctextbox::kMaxCharCount;
  box->DeleteString(0, &n);
  n = static_cast<u32>(std::strlen(text));
  box->InsertString(0, text, &n, 1);
  if (box->GetText()) box->GetText()->SetColor(colour.r, colour.g, colour.b);
}

Ctextbox *ChoiceBox(Cgarage &garage, u32 i, const char *suffix) {
  char name[32];
  std::snprintf(name, sizeof name, "Choice%u%s", i + 1, suffix);
  return static_cast<Ctextbox *>(Item(garage.selectionChain, "SELECTION", name, kMenuTextbox));
}

CmenuItem *ChoiceButton(Cgarage &garage, u32 i) {
  char name[16];
  std::snprintf(name, sizeof name, "Choice%u", i + 1);
  return Item(garage.selectionChain, "SELECTION", name, kMenuButton);
}

Cgraphics *Graphics() {
  Cgame *game = GetGame();
  return game ? game->GetGraphics() : nullptr;
}

ScreenPoint PointOf(MenuEventArg arg) { return arg.input ? ScreenPoint{arg.input->x, arg.input->y} : ScreenPoint{}; }

// Release callbacks of buttons act only when the button came up over them.
bool ReleasedInside(CmenuObject *object, MenuEventArg arg) {
  return object && arg.input && object->ContainsPoint(PointOf(arg));
}

// Brings "SELECTION" to the front of the chain the item belongs to, where it
// is there at all.
void RaiseSelection(CmenuObject *object) {
  auto *item = static_cast<CmenuItem *>(object);
  Cmenu *menu = item ? item->GetMenu() : nullptr;
  if (menu && menu->GetChain()) menu->GetChain()->SetTopMenu("SELECTION");
}

// The four panels, in the order they come up.
void ShowPanels(Cgarage &garage, u8 on) {
  const std::pair<CmenuChain *, const char *> panels[] = {{&garage.inventoryChain, "INVENTORY"},
                                                          {&garage.selectionChain, "SELECTION"},
                                                          {&garage.mainChain, "STATS"},
                                                          {&garage.mainChain, "MAIN"}};
  for (const auto &[chain, name] : panels)
    if (Cmenu *menu = chain->GetMenu(name)) menu->SetActive(on);
}

// The round pause of a circuit, or the course selection of everything else.
void ShowScreenAfterGarage(u32 mode) {
  Follow(Screen::Garage, mode == static_cast<u32>(kModeCircuit) ? "Exit (circuit)" : "Exit");
}

}  // namespace

Cgarage *GetGarage() {
  Cgame *game = GetGame();
  return game ? game->GetGarage() : nullptr;
}

SavedGame *Cgarage::GetRecord() const {
  CsavedGames *saved = GetSavedGames();
  if (!saved || character >= saved->games.size()) return nullptr;
  return &saved->games[character];
}

// ---- Opening and closing -----------------------------------------------------

int Cgarage::Enter(u32 row, u32 gameMode) {
  if (!(flags & kFlagLoaded) || (flags & kFlagOpen)) return 0;
  // A row the saved games do not hold has nothing to fit.
  CsavedGames *saved = GetSavedGames();
  const CpartsData *parts = GetPartsData();
  if (!saved || row >= saved->games.size() || !parts || parts->chassis.empty()) return 0;
  Cgame *game = GetGame();
  if (!game) return 0;

  mainChain.ResetInput();
  inventoryChain.ResetInput();
  selectionChain.ResetInput();
  character = row;
  mode = gameMode;
  stored = saved->games[row];
  partType = kGarageChassis;
  previewYaw = 0;
  firstChoice = 0;
  selectedPart = 0;
  // The garage's preview turns in the same scene as the menus' vehicle
  // previews: with those hidden it shows one vehicle, the garage's own.
  ShowChassisModel(kNoChassisPreview);
  SetPreviewModel(1, parts->chassis[0].model);
  ShowPanels(*this, 1);

  // The chassis tab is pressed where its face is, so the press always lands.
  if (CmenuItem *tab = Item(mainChain, "MAIN", "ChassisTab", kMenuButton)) {
    MenuInput at;
    if (tab->GetGraphic()) tab->GetGraphic()->GetPosition(at.x, at.y);
    OnChassisTabClick(tab, MenuInputArg(&at));
  }
  ShowSelection(partType, firstChoice, selectedPart);
  UpdateCash();
  ResetStats();
  ComputeStatMaxima(*parts);
  ShowStats(partType, static_cast<u32>(firstChoice));
  RefreshInventory();

  if (Cgraphics *graphics = game->GetGraphics()) {
    if (Ccamera *camera = graphics->GetCamera(3)) {
      camera->Enable(1);
      // A little from above and at an angle, so a flat hull shows its deck
      // and a long part its length, not a sliver or an end; close enough
      // that the model fills the window.
      camera->SetPosition(Vec3{1.4f, 0.9f, 1.4f}, 1);
      camera->SetDirection(Vec3{-1.4f, -0.9f, -1.4f}, 1);
      camera->SetFov(kPreviewFov);
    }
  }
  flags |= kFlagOpen;
  game->SetStateFunction(Update);
  return 1;
}

int Cgarage::Leave() {
  Cgraphics *graphics = Graphics();
  if (graphics) {
    if (Ccamera *camera = graphics->GetCamera(3)) camera->Enable(0);
    // An icon still in flight goes with the screen.
    if (dragIcon) graphics->Remove2dGraphic(dragIcon, 0);
    graphics->ShowCursor(1);
  }
  dragIcon = nullptr;
  SetPreviewModel(0, nullptr);
  // The equipping done here reaches the saved game now. When the file
  // cannot take it the fitting is undone, so the game goes on with the
  // vehicle the file holds and the player is told.
  if (SavedGame *record = GetRecord()) {
    CsavedGames *saved = GetSavedGames();
    if (saved && !saved->Save(*record)) {
      *record = stored;
      ShowSaveFailedBox(record->character.name);
    }
    // The menus' preview shows the vehicle as it was just fitted.
    if (record->character.chassisId >= 0) ShowChassisModel(static_cast<u32>(record->character.chassisId));
  }
  ShowPanels(*this, 0);
  // Escape was off only because the garage was open, and nothing is up over
  // the menus now: the next race's Escape must open its pause menu.
  if (MainMenuData *data = GetMainMenuData()) {
    data->escapeEnabled = 1;
    data->overlayShown = 0;
  }
  ShowScreenAfterGarage(mode);
  if (Cgame *game = GetGame()) game->SetStateFunction(MenuFrame);
  flags &= ~kFlagOpen;
  return 1;
}

int Cgarage::Update() {
  Cgarage *garage = GetGarage();
  Cgame *game = GetGame();
  if (!garage || !game) return 1;
  Cgraphics *graphics = game->GetGraphics();
  Cinput *input = GetInput();

  MenuInput pointer;
  if (input) {
    ReadMenuPointer(input, graphics, &pointer);
    // A double click acts once here too (see MenuFrame).
    pointer.button = input->IsClickDown(kFirstMouseButton) || input->IsClickDown(kFirstControllerButton);
  }

  garage->RotatePreview();
  garage->mainChain.ProcessInput(&pointer, 0, nullptr);
  garage->inventoryChain.ProcessInput(&pointer, 0, nullptr);
  garage->selectionChain.ProcessInput(&pointer, 0, nullptr);
  if (graphics) graphics->GetObjects().Update3dObjects();
  return 1;
}

// ---- Fitting -------------------------------------------------------------------

int Cgarage::IsPartAllowed(u32 type, u32 id) const {
  const SavedGame *record = GetRecord();
  if (!record || id == kNoGaragePart || id >= CatalogueCount(type) || !Owns(*record, type, id)) return 0;
  if (type == kGarageChassis) return 1;
  // No chassis offers slot class 0 to everything.
  const u32 chassisId = Equipped(*record, kGarageChassis);
  if (chassisId >= CatalogueCount(kGarageChassis)) return 0;
  PartView part;
  if (!ViewPart(type, id, &part)) return 0;
  return ChassisSlots(GetPartsData()->chassis[chassisId], type) >= part.slots;
}

int Cgarage::IsVehicleComplete() const {
  const SavedGame *record = GetRecord();
  if (!record) return 0;
  for (u32 type : {kGarageChassis, kGarageEngine, kGarageFluxDrive, kGarageNeon})
    if (Equipped(*record, type) == kNoGaragePart) return 0;
  return 1;
}

int Cgarage::EquipSelected() {
  SavedGame *record = GetRecord();
  i32 *slot = record ? EquippedSlot(*record, partType) : nullptr;
  if (!slot) return 0;
  *slot = static_cast<i32>(selectedPart);
  if (partType == kGarageChassis) {
    for (u32 type = kGarageShield; type < kGaragePartTypes; ++type)
      if (!IsPartAllowed(type, Equipped(*record, type))) *EquippedSlot(*record, type) = static_cast<i32>(kNoGaragePart);
  }
  // A new chassis can drop parts it has no room for, so Exit may dim here too.
  if (IsVehicleComplete()) SetLabelColour(*this, "Exit", 255, 255, 255, 255);
  else SetLabelColour(*this, "Exit", 171, 216, 252, 128);
  RefreshInventory();
  ShowSelection(partType, firstChoice, selectedPart);
  return 1;
}

int Cgarage::Unequip(u32 type) {
  SavedGame *record = GetRecord();
  i32 *slot = record ? EquippedSlot(*record, type) : nullptr;
  if (!slot) return 0;
  if (type == kGarageChassis) {
    for (u32 other : {kGarageShield, kGarageEngine, kGarageFluxDrive}) Unequip(other);
    *EquippedSlot(*record, kGarageNeon) = static_cast<i32>(kNoGaragePart);
  }
  *slot = static_cast<i32>(kNoGaragePart);
  if (!IsVehicleComplete()) SetLabelColour(*this, "Exit", 171, 216, 252, 128);
  RefreshInventory();
  ShowSelection(partType, firstChoice, selectedPart);
  return 1;
}

int Cgarage::BuySelected() {
  SavedGame *record = GetRecord();
  CsavedGames *saved = GetSavedGames();
  if (partType >= kGaragePartTypes || !record || !saved) return 0;
  if (selectedPart >= CatalogueCount(partType) || Owns(*record, partType, selectedPart)) return 0;
  u32 price = 0;
  if (!GetPrice(partType, selectedPart, &price) || price > record->cash) return 0;
  // Paid only once the record is safely stored: a failed write puts the
  // record back as it was, so the player loses neither cash nor the file.
  const SavedGame before = *record;
  *OwnedMask(*record, partType) |= 1u << (selectedPart % 32);
  record->cash -= price;
  if (!saved->Save(*record)) {
    *record = before;
    ShowSaveFailedBox(record->character.name);
    return 0;
  }
  // The fitting so far went into the file with the purchase.
  stored = *record;
  ShowSelection(partType, firstChoice, selectedPart);
  UpdateCash();
  return 1;
}

// ---- The selection list ----------------------------------------------------------

int Cgarage::ShowSelection(u32 type, i32 first, u32 selected) {
  partType = type;
  firstChoice = first;
  selectedPart = selected;
  if (type >= kGaragePartTypes) return 1;
  FillChoices(type, firstChoice, selectedPart);
  for (u32 i = 0; i < kChoices; ++i) {
    const bool isSelected = static_cast<i64>(selectedPart) == static_cast<i64>(firstChoice) + i;
    for (const char *suffix : {"Text", "Money"}) {
      Ctextbox *box = ChoiceBox(*this, i, suffix);
      if (!box) continue;
      if (isSelected) {
        u32 n = box->GetLength();
        box->Select(0, &n);
      } else {
        box->ClearSelection();
      }
      if (box->GetGraphic()) box->GetGraphic()->SetVisible(isSelected ? 0 : 1);
    }
  }
  return 1;
}

int Cgarage::FillChoices(u32 type, i32 first, u32 selected) {
  const SavedGame *record = GetRecord();
  if (type >= kGaragePartTypes || !record) return 0;
  const i32 count = static_cast<i32>(CatalogueCount(type));
  // The last three entries at most; a catalogue of fewer than three lists
  // from its first entry and leaves the rest of the choices empty.
  firstChoice = std::max(0, std::min(first, count - static_cast<i32>(kChoices)));
  for (u32 i = 0; i < kChoices; ++i) {
    const u32 id = static_cast<u32>(firstChoice) + i;
    Ctextbox *money = ChoiceBox(*this, i, "Money");
    Ctextbox *name = ChoiceBox(*this, i, "Text");
    CmenuItem *button = ChoiceButton(*this, i);
    PartView part;
    if (!ViewPart(type, id, &part)) {
      SetBoxText(money, "", kOwnedColour);
      SetBoxText(name, "", kOwnedColour);
      SetFace(button, kEmptySlot);
      continue;
    }
    u32 price = 0;
    const int priced = GetPrice(type, id, &price);
    const int owned = Owns(*record, type, id);
    Rgb colour = kTooDearColour;
    if (owned && Equipped(*record, type) == id) colour = kEquippedColour;
    else if (owned) colour = IsPartAllowed(type, id) ? kOwnedColour : kNotAllowedColour;
    else if (priced && record->cash >= price) colour = kAffordableColour;

    char text[Ctextbox::kMaxCharCount + 1];
    if (priced) std::snprintf(text, sizeof text, "$%i%33s", static_cast<i32>(price), "");
    else text[0] = '\0';
    SetBoxText(money, text, colour);
    std::snprintf(text, sizeof text, "%s%38s", part.name, "");
    SetBoxText(name, text, colour);

    if (type == kGarageChassis) SetFace(button, owned ? GetChassisTexture(id) : GetChassisTextureB(id));
    else SetFace(button, owned ? GetPartTexture(type, id) : GetPartTextureB(type, id));
    if (id == selected) {
      SetPreviewModel(1, part.model);
      if (type == kGarageChassis) SetFace(button, GetChassisTextureH(id));
    }
  }
  return 1;
}

int Cgarage::SelectChoice(u32 i) {
  ShowSelection(partType, firstChoice, static_cast<u32>(firstChoice) + i);
  ShowStats(partType, selectedPart);
  return 1;
}

int Cgarage::SelectEquipped(u32 type) {
  const SavedGame *record = GetRecord();
  u32 id = record ? Equipped(*record, type) : kNoGaragePart;
  if (id == kNoGaragePart) id = 0;
  ShowSelection(type, static_cast<i32>(id), id);
  ShowStats(type, id);
  return 1;
}

int Cgarage::ScrollUp() {
  if (firstChoice >= 1) ShowSelection(partType, firstChoice - 1, selectedPart);
  return 1;
}

int Cgarage::ScrollDown() { return ShowSelection(partType, firstChoice + 1, selectedPart); }

int Cgarage::SetTab(u32 type) {
  ResetTabColours();
  if (type < kGaragePartTypes) SetLabelColour(*this, kTabNames[type], 255, 255, 255, 255);
  return 1;
}

int Cgarage::ResetTabColours() {
  for (const char *tab : kTabNames) SetLabelColour(*this, tab, 171, 216, 252, 128);
  return 1;
}

int Cgarage::UpdateCash() {
  const SavedGame *record = GetRecord();
  auto *cash = static_cast<Cbutton *>(Item(mainChain, "MAIN", "Cash", kMenuButton));
  if (!record || !cash) return 1;
  char text[16];
  std::snprintf(text, sizeof text, "$%u", record->cash);
  cash->SetString(text);
  return 1;
}

int Cgarage::RefreshInventory() {
  const SavedGame *record = GetRecord();
  if (!record) return 1;
  for (u32 type = 0; type < kGaragePartTypes; ++type) {
    CmenuItem *slot = Item(inventoryChain, "INVENTORY", kInventoryNames[type], kMenuButton);
    const u32 id = Equipped(*record, type);
    if (id == kNoGaragePart) {
      SetFace(slot, kEmptySlot);
      continue;
    }
    SetFace(slot, type == kGarageChassis ? GetChassisTexture(id) : GetPartTexture(type, id));
  }
  return 1;
}

// ---- Icons -----------------------------------------------------------------------

namespace {
const std::string kNoName;

const std::string &ChassisEntry(const std::string (&table)[Cgarage::kChassisIcons], u32 id) {
  return id < Cgarage::kChassisIcons ? table[id] : kNoName;
}
}  // namespace

const std::string &Cgarage::GetChassisTexture(u32 id) const { return ChassisEntry(texNames, id); }
const std::string &Cgarage::GetChassisTextureB(u32 id) const { return ChassisEntry(texNamesB, id); }
const std::string &Cgarage::GetChassisTextureH(u32 id) const { return ChassisEntry(texNamesH, id); }

const std::string &Cgarage::GetPartTexture(u32 type, u32 id) const {
  PartView part;
  if (type == kGarageChassis || !ViewPart(type, id, &part)) return kNoName;
  return GetPartIcons(type).texNames[SlotClassIndex(part.slots)];
}

const std::string &Cgarage::GetPartTextureB(u32 type, u32 id) const {
  PartView part;
  if (type == kGarageChassis || !ViewPart(type, id, &part)) return kNoName;
  return GetPartIcons(type).texNamesB[SlotClassIndex(part.slots)];
}

// ---- The preview -----------------------------------------------------------------

int Cgarage::SetPreviewModel(u8 show, const char *model) {
  Cgraphics *graphics = Graphics();
  if (!graphics) return 1;
  if (preview) graphics->GetObjects().Destroy3dObject(preview, 2);
  preview = nullptr;
  if (show && model) {
    preview = graphics->GetObjects().Create3dObject(2, model, Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 1, 1});
    // A part is far smaller than a hull: each fills the window alike, so
    // what is fitted can be seen.
    FitPreviewModel(preview, 1);
    if (preview) preview->SetAngleB(previewYaw);
  }
  return 1;
}

int Cgarage::RotatePreview() {
  previewYaw += kPreviewTurn;
  if (preview) preview->SetAngleB(previewYaw);
  return 1;
}

// ---- Element callbacks -------------------------------------------------------------

namespace {

// The pressed icon follows the pointer from where it was grabbed.
void StartDrag(Cgarage &garage, CmenuItem *item, MenuEventArg arg) {
  Cgraphics *graphics = Graphics();
  C2dGraphic *face = item ? item->GetGraphic() : nullptr;
  if (!graphics || !face) return;
  // A drag whose release never came is not left on the screen.
  if (garage.dragIcon) graphics->Remove2dGraphic(garage.dragIcon, 0);
  f32 x = 0, y = 0, w = 0, h = 0;
  face->GetPosition(x, y);
  face->GetSize(w, h);
  garage.dragIcon = graphics->Create2dGraphic(0, w, h, x, y);
  if (!garage.dragIcon) return;
  char texture[Cgarage::kNameMax + 1] = {};
  if (face->GetTextureName(0, texture, sizeof texture) && texture[0])
    garage.dragIcon->SetTexture(texture, 0, face->GetTextureList() < 0 ? 0 : face->GetTextureList());
  garage.dragIcon->SetVisible(1);
  garage.dragIcon->SetDepth(std::numeric_limits<f32>::lowest(), 1);
  const ScreenPoint p = PointOf(arg);
  const f32 grab[2] = {p.x - x, p.y - y};
  u32 n = sizeof grab;
  item->WriteData(grab, 0, &n);
}

void DropIcon(Cgarage &garage) {
  if (Cgraphics *graphics = Graphics()) {
    if (garage.dragIcon) graphics->Remove2dGraphic(garage.dragIcon, 0);
    graphics->ShowCursor(1);
  }
  garage.dragIcon = nullptr;
}

int IsInsideInventory(Cgarage &garage, const ScreenPoint &p) {
  Cmenu *inventory = garage.inventoryChain.GetMenu("INVENTORY");
  return inventory && inventory->ContainsPoint(p);
}

u32 IndexFromName(CmenuObject *object, const char *const *names, u32 count) {
  char name[CmenuObject::kNameSize] = {};
  if (object) object->GetName(name, sizeof name);
  for (u32 i = 0; i + 1 < count; ++i)
    if (std::strcmp(name, names[i]) == 0) return i;
  return count - 1;
}

int TabClick(CmenuObject *object, MenuEventArg arg, u32 type) {
  Cgarage *garage = GetGarage();
  if (!garage || !ReleasedInside(object, arg)) return 1;
  garage->SetTab(type);
  garage->ShowSelection(type, 0, 0);
  garage->ShowStats(type, 0);
  RaiseSelection(object);
  return 1;
}

int ChoiceTextPress(u32 i) {
  if (Cgarage *garage = GetGarage()) garage->SelectChoice(i);
  return 1;
}

}  // namespace

int OnChoicePress(CmenuObject *object, MenuEventArg arg) {
  Cgarage *garage = GetGarage();
  if (!garage) return 1;
  static const char *const kChoiceNames[kChoices] = {"Choice1", "Choice2", "Choice3"};
  garage->SelectChoice(IndexFromName(object, kChoiceNames, kChoices));
  if (garage->IsPartAllowed(garage->partType, garage->selectedPart))
    StartDrag(*garage, static_cast<CmenuItem *>(object), arg);
  return 1;
}

int OnInventoryPress(CmenuObject *object, MenuEventArg arg) {
  if (Cgarage *garage = GetGarage()) StartDrag(*garage, static_cast<CmenuItem *>(object), arg);
  return 1;
}

int OnPartIconDrag(CmenuObject *object, MenuEventArg arg) {
  Cgarage *garage = GetGarage();
  if (!garage || !garage->dragIcon || !object) return 1;
  if (!garage->IsPartAllowed(garage->partType, garage->selectedPart)) return 1;
  f32 grab[2] = {};
  u32 n = sizeof grab;
  object->ReadData(grab, 0, &n);
  const ScreenPoint p = PointOf(arg);
  garage->dragIcon->SetPosition(p.x - grab[0], p.y - grab[1]);
  if (Cgraphics *graphics = Graphics()) graphics->ShowCursor(0);
  return 1;
}

int OnChoiceRelease(CmenuObject *, MenuEventArg arg) {
  Cgarage *garage = GetGarage();
  if (!garage) return 1;
  if (garage->IsPartAllowed(garage->partType, garage->selectedPart)) {
    DropIcon(*garage);
    if (IsInsideInventory(*garage, PointOf(arg))) garage->EquipSelected();
  }
  if (Cgraphics *graphics = Graphics()) graphics->ShowCursor(1);
  return 1;
}

int OnInventoryRelease(CmenuObject *object, MenuEventArg arg) {
  Cgarage *garage = GetGarage();
  if (!garage) return 1;
  DropIcon(*garage);
  const u32 type = IndexFromName(object, kInventoryNames, kGaragePartTypes);
  const ScreenPoint p = PointOf(arg);
  if (!IsInsideInventory(*garage, p)) {
    garage->Unequip(type);
  } else if (object && object->ContainsPoint(p)) {
    garage->SetTab(type);
    garage->SelectEquipped(type);
    RaiseSelection(object);
  }
  return 1;
}

int OnChoice1Press(CmenuObject *, MenuEventArg) { return ChoiceTextPress(0); }
int OnChoice2Press(CmenuObject *, MenuEventArg) { return ChoiceTextPress(1); }
int OnChoice3Press(CmenuObject *, MenuEventArg) { return ChoiceTextPress(2); }

int OnUpButtonClick(CmenuObject *object, MenuEventArg arg) {
  Cgarage *garage = GetGarage();
  if (garage && ReleasedInside(object, arg)) garage->ScrollUp();
  return 1;
}

int OnDownButtonClick(CmenuObject *object, MenuEventArg arg) {
  Cgarage *garage = GetGarage();
  if (garage && ReleasedInside(object, arg)) garage->ScrollDown();
  return 1;
}

int OnChassisTabClick(CmenuObject *object, MenuEventArg arg) { return TabClick(object, arg, kGarageChassis); }
int OnShieldTabClick(CmenuObject *object, MenuEventArg arg) { return TabClick(object, arg, kGarageShield); }
int OnEngineTabClick(CmenuObject *object, MenuEventArg arg) { return TabClick(object, arg, kGarageEngine); }
int OnFluxTabClick(CmenuObject *object, MenuEventArg arg) { return TabClick(object, arg, kGarageFluxDrive); }
int OnNeonTabClick(CmenuObject *object, MenuEventArg arg) { return TabClick(object, arg, kGarageNeon); }

int OnExitClick(CmenuObject *object, MenuEventArg arg) {
  Cgarage *garage = GetGarage();
  if (garage && ReleasedInside(object, arg) && garage->IsVehicleComplete()) garage->Leave();
  return 1;
}

int OnBuyButtonClick(CmenuObject *object, MenuEventArg arg) {
  Cgarage *garage = GetGarage();
  if (!garage || !ReleasedInside(object, arg)) return 1;
  garage->BuySelected();
  RaiseSelection(object);
  return 1;
}
