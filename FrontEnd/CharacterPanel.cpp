#include "FrontEnd/CharacterPanel.h"

#include <vector>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/MenuFrame.h"
#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"

namespace {

constexpr const char *kPanelMenu = "Character3";

// The four kinds with a level bar, in the order the panel treats them.
enum BarKind { kEngineBar, kShieldBar, kFluxBar, kNeonBar, kBarKinds };
constexpr const char *kBarNames[kBarKinds][3] = {
    {"E1", "E2", "E3"}, {"S1", "S2", "S3"}, {"F1", "F2", "F3"}, {"N1", "N2", "N3"}};

u8 *LevelField(MainMenuData *data, int kind) {
  switch (kind) {
    case kEngineBar: return &data->engineLevel;
    case kShieldBar: return &data->shieldLevel;
    case kFluxBar: return &data->fluxLevel;
    default: return &data->neonLevel;
  }
}

C2dGraphic *Bar(int kind, int level) {
  CmenuItem *item = GetMenu2Item(kPanelMenu, kBarNames[kind][level - 1]);
  return item ? item->GetGraphic() : nullptr;
}

void ShowBar(int kind, int level, u8 on) {
  // The panel is filled at start-up too, while it is hidden: a bar only shows
  // with its panel, or it would stand over whatever screen is up.
  if (CmenuItem *item = GetMenu2Item(kPanelMenu, kBarNames[kind][level - 1]))
    item->SetVisible(on && item->MenuIsActive());
}

// The record an index selects; null for 1337 or any index the list lacks.
template <typename Record>
const Record *Part(const std::vector<Record> &table, i32 id) {
  return id >= 0 && static_cast<size_t>(id) < table.size() ? &table[static_cast<size_t>(id)] : nullptr;
}

template <typename Record>
const char *NameOf(const Record *part) {
  return part ? part->name : "";
}

void SetLabel(const char *item, const char *text) {
  CmenuItem *found = GetMenu2Item(kPanelMenu, item);
  if (found && found->GetType() == kMenuButton) static_cast<Cbutton *>(found)->SetString(text);
}

// Shows the bar of `level` a hair wide and hides the others; a level that
// is not 1..3 (or a missing part, level 0) shows none.
void StartBar(MainMenuData *data, int kind, i32 level) {
  const bool valid = level >= 1 && level <= 3;
  for (int l = 1; l <= 3; ++l) ShowBar(kind, l, valid && l == level);
  *LevelField(data, kind) = valid ? static_cast<u8>(level) : 0;
  if (!valid) return;
  if (C2dGraphic *bar = Bar(kind, level)) {
    f32 w = 0, h = 0;
    bar->GetSize(w, h);
    bar->SetSize(kLevelBarStartWidth, h);
  }
}

void ShowBars(const CharacterInfo *character) {
  MainMenuData *data = GetMainMenuData();
  CpartsData *parts = GetPartsData();
  if (!data) return;
  const EngineInfo *engine = character && parts ? Part(parts->engines, character->engineId) : nullptr;
  const ShieldInfo *shield = character && parts ? Part(parts->shields, character->shieldId) : nullptr;
  const FluxDriveInfo *flux = character && parts ? Part(parts->fluxDrives, character->fluxDriveId) : nullptr;
  const NeonInfo *neon = character && parts ? Part(parts->neons, character->neonId) : nullptr;
  StartBar(data, kEngineBar, engine ? engine->level : 0);
  StartBar(data, kShieldBar, shield ? shield->level : 0);
  StartBar(data, kFluxBar, flux ? flux->level : 0);
  StartBar(data, kNeonBar, neon ? neon->level : 0);
}

void ShowLabels(const CharacterInfo *character) {
  CpartsData *parts = GetPartsData();
  const bool known = character && parts;
  SetLabel("Chassis", known ? NameOf(Part(parts->chassis, character->chassisId)) : "");
  SetLabel("Engine", known ? NameOf(Part(parts->engines, character->engineId)) : "");
  SetLabel("Shield", known ? NameOf(Part(parts->shields, character->shieldId)) : "");
  SetLabel("Flux", known ? NameOf(Part(parts->fluxDrives, character->fluxDriveId)) : "");
  SetLabel("Neon", known ? NameOf(Part(parts->neons, character->neonId)) : "");
}

const CharacterInfo *BuiltInCharacter() {
  MainMenuData *data = GetMainMenuData();
  CcharacterList *list = GetCharacters();
  if (!data || !list || data->character >= list->characters.size()) return nullptr;
  return &list->characters[data->character];
}

const SavedGame *CustomCharacter() {
  MainMenuData *data = GetMainMenuData();
  CsavedGames *saved = GetSavedGames();
  if (!data || !saved || data->customRow < 0 || static_cast<size_t>(data->customRow) >= saved->games.size())
    return nullptr;
  return &saved->games[static_cast<size_t>(data->customRow)];
}

// Labels and bars for any character record (null empties the panel).
void ShowPanelFor(const CharacterInfo *character) {
  ShowLabels(character);
  ShowBars(character);
}

}  // namespace

void ShowCharacterParts() {
  ShowLabels(BuiltInCharacter());
  ShowPartLevelBars();
}

void ShowPartLevelBars() { ShowBars(BuiltInCharacter()); }

void ShowCharacterPanel() {
  const SavedGame *game = CustomCharacter();
  // No character chosen: an empty window, not the last driver's vehicle.
  ShowChassisModel(game && game->character.chassisId >= 0 ? static_cast<u32>(game->character.chassisId)
                                                           : kNoChassisPreview);
  ShowPanelFor(game ? &game->character : nullptr);
}

void AnimateCharacterPanel() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  for (int kind = 0; kind < kBarKinds; ++kind) {
    const u8 level = *LevelField(data, kind);
    if (level < 1 || level > 3) continue;
    C2dGraphic *bar = Bar(kind, level);
    if (!bar) continue;
    f32 w = 0, h = 0;
    bar->GetSize(w, h);
    if (w < kLevelBarFullWidth[level - 1]) bar->SetSize(w + kLevelBarStep[level - 1], h);
  }
}
