/*
 * Runs the pauses around circuit races: the round pause before each race, the final results after
 * the last race, and starting and returning from each race. Shared state lives in the menu data
 * (notRacing while no circuit race is under way, inGame, finalRound, bestCash) and in the circuit
 * standings. InitCircuitField resets the standings and StartNextCircuitRound advances them. Enter
 * on the round pause starts the first race through StartCircuitRound, or a later one through
 * StartNextRace. ReturnFromCircuitRace follows "circuit round over" until the current round
 * reaches the round count, then "circuit over". Only custom characters are paid winnings into
 * their saved game.
 */
#include "FrontEnd/CircuitScreens.h"

#include <cstdio>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/CustomCharacters.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuScene.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/PauseMenu.h"
#include "FrontEnd/ScreenFlow.h"
#include "Game/app/Game.h"
#include "Game/app/GameStart.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/SavedGames.h"

namespace {

// A custom character stands at this index of the characters list and beyond.
constexpr u32 kFirstCustomCharacter = 8;
// The round time and player limit of every circuit race.
constexpr i32 kCircuitRoundTime = 45;
// StartCircuitRound sets this driver count for the first race regardless of the slider; later
// races take aiCount through FillCircuitSetup.
constexpr i32 kFirstRaceDrivers = 7;
// The "Garage" button's label while a built-in character cannot use it:
// fully clear, as even a faint label reads as a button to try.
constexpr u8 kUnavailableAlpha = 0;

// The test uses the index alone: index 7 counts as built-in, index 8 as custom.
bool IsCustom(const MainMenuData *data) { return data->character >= kFirstCustomCharacter; }

void ShowCursor(u8 on) {
  if (Cgame *game = GetGame())
    if (Cgraphics *graphics = game->GetGraphics()) graphics->ShowCursor(on);
}

void ShowGraphic(C2dGraphic *graphic, u8 on) {
  if (graphic) graphic->SetVisible(on);
}

void SetPicture(CmenuItem *item, const char *texture) {
  if (item && item->GetGraphic()) item->GetGraphic()->SetTexture(texture, 0, 0);
}

Cbutton *Label(CmenuItem *item) { return item && item->GetType() == kMenuButton ? static_cast<Cbutton *>(item) : nullptr; }

void SetLabel(CmenuItem *item, const char *text) {
  if (Cbutton *button = Label(item)) button->SetString(text);
}

void SetLabelColor(CmenuItem *item, u8 r, u8 g, u8 b) {
  if (Cbutton *button = Label(item))
    if (button->GetText()) button->GetText()->SetColor(r, g, b);
}

void HideShopModels(MainMenuData *data) {
  for (C3dObject *model : data->fluxModels)
    if (model) model->SetVisible(0);
  for (C3dObject *model : data->neonModelsA)
    if (model) model->SetVisible(0);
  for (C3dObject *model : data->neonModelsB)
    if (model) model->SetVisible(0);
  for (C3dObject *model : data->engineModels)
    if (model) model->SetVisible(0);
}

// Driver count and character come from the menu data; the race is single-player with a round time
// of 45.
void FillCircuitSetup(const MainMenuData *data) {
  GameSetup *setup = GetGameSetup();
  setup->driverCount = data->aiCount;
  setup->localCharacter = static_cast<i32>(data->character);
  setup->playerLimit = 1;
  setup->roundTime = kCircuitRoundTime;
}

void HideBackdrops(MainMenuData *data) {
  ShowGraphic(data->menuBackdrop, 0);
  ShowGraphic(data->overlayBackdrop, 0);
}

// A race that could not be loaded (its box was shown): the circuit is over
// and the player is back at the main menu rather than on an empty screen.
void AbandonCircuit(MainMenuData *data) {
  // Flags are set after ResetMenuData so the reset cannot overwrite them, and the state function
  // is switched last so the next frame runs the menu.
  ResetMenuData();
  data->inGame = 0;
  data->notRacing = 1;
  ShowCursor(1);
  Follow(Screen::Race, "race over");
  if (Cgame *game = GetGame()) game->SetStateFunction(MenuFrame);
}

// The help text goes with the pointer.
int OnRoundQuitMouseOut(CmenuObject *object, MenuEventArg arg) {
  OnButtonMouseOut(object, arg);
  SetMenuActive(2, "QuitHelp", 0);
  return 1;
}

}  // namespace

// Course indexes 0, 1 and 2 map to Level3, Level2 and Level4; every other index, negative
// included, shows Level1.png.
const char *CoursePictureName(i32 courseIndex) {
  switch (courseIndex) {
    case 0: return "Level3.png";
    case 1: return "Level2.png";
    case 2: return "Level4.png";
    default: return "Level1.png";
  }
}

void ShowCoursePicture() { SetPicture(GetMenu2Item("CourseSelectTop", "Level"), CoursePictureName(ChosenCourse())); }

void ShowLevelPicture() { SetPicture(GetMenu2Item("RoundInfo", "LevelPicture"), CoursePictureName(ChosenCourse())); }

void ShowRoundPause() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  SetMenuActive(1, "Mask5", 1);
  if (IsCustom(data)) {
    // Before the first race the standings still hold an earlier game's
    // cash: only a circuit under way has winnings to pay.
    if (!data->notRacing) CreditCircuitWinnings();
    else ShowMaxCash(data->customRow);
    SetMenuActive(2, "RoundInfoCustom", 1);
  }
  SetMenuActive(1, "RoundPause", 1);
  SetMenuActive(2, "RoundInfo", 1);
  // A fresh circuit's standings are built here, before ShowRoundInfo reads them for the round
  // number and the rows.
  if (data->notRacing) InitCircuitField();
  SetMenuActive(2, "Status", 1);
  data->roundPauseShown = 1;
  ShowGraphic(data->overlayBackdrop, 1);
  data->screenId = kScreenRoundInfo;
  ShowRoundInfo();
  SetMenuActive(2, "RoundInfo", 1);
  // Setting the top menus after activation puts the round info and the pause buttons in front of
  // the other menus of their chains.
  if (Cgame *game = GetGame()) {
    game->GetMenuChain2().SetTopMenu("RoundInfo");
    game->GetMenuChain1().SetTopMenu("RoundPause");
  }
  OfferGarageToCustomOnly("RoundPause");
  ShowCursor(1);
}

void HideRoundPause() {
  SetMenuActive(1, "Mask5", 0);
  SetMenuActive(1, "RoundPause", 0);
  SetMenuActive(2, "RoundInfo", 0);
  SetMenuActive(2, "RoundInfoCustom", 0);
  SetMenuActive(2, "Status", 0);
  SetMenuActive(2, "QuitHelp", 0);
}

// Custom characters are paid unconditionally here, for the last race's winnings. ShowRoundInfo
// runs before notRacing is set, so the round label still counts from the standings.
void ShowFinalRoundInfo() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  SetMenuActive(1, "Mask5", 1);
  if (IsCustom(data)) {
    CreditCircuitWinnings();
    SetMenuActive(2, "RoundInfoCustom", 1);
  }
  SetMenuActive(2, "Status", 1);
  SetMenuActive(2, "FinalRoundInfo", 1);
  SetMenuActive(1, "FinalRoundPause", 1);
  if (Cgame *game = GetGame()) game->GetMenuChain1().SetTopMenu("FinalRoundPause");
  ShowGraphic(data->overlayBackdrop, 1);
  ShowRoundInfo();
  data->finalRound = 1;
  // With notRacing set, the next round pause builds a new field, and its Enter starts a first
  // race.
  data->notRacing = 1;
  data->screenId = kScreenRoundInfo;
  ShowCursor(1);
}

void HideFinalRoundInfo() {
  SetMenuActive(1, "Mask5", 0);
  SetMenuActive(2, "RoundInfoCustom", 0);
  SetMenuActive(2, "Status", 0);
  SetMenuActive(2, "FinalRoundInfo", 0);
  SetMenuActive(1, "FinalRoundPause", 0);
  HideHelpTexts();
}

// For built-in characters the label turns fully clear and the button graphic is hidden. The button
// stays bound, and OnGarageClick refuses those characters itself.
void OfferGarageToCustomOnly(const char *menuName) {
  const MainMenuData *data = GetMainMenuData();
  Cbutton *garage = Label(GetMenuButton(menuName, "Garage"));
  if (!data || !garage) return;
  const u8 on = IsCustom(data) ? 1 : 0;
  if (garage->GetText()) garage->GetText()->SetAlpha(on ? 255 : kUnavailableAlpha);
  if (garage->GetGraphic()) garage->GetGraphic()->SetVisible(on);
}

void ShowRoundInfo() {
  const MainMenuData *data = GetMainMenuData();
  if (!data) return;
  char number[16];
  // Before a circuit starts, the round is shown as 1; otherwise it is currentRound + 1, so a
  // currentRound of 2 reads " 3".
  std::snprintf(number, sizeof number, " %u", data->notRacing ? 1u : GetCircuitStandings()->currentRound + 1);
  SetLabel(GetMenu2Item("RoundInfo", "RoundNum"), number);
  ShowLevelPicture();
  ShowStandings();
}

// Each row passes its score on as the bound for the next row, so rows come out in descending
// order, and used keeps tied scores from repeating. Slot scores 80, 50, 80 fill the rows as 80
// (slot 0), 80 (slot 2), 50, then blanks.
void ShowStandings() {
  u8 used[kStandingRows] = {};
  // Scores are unsigned: the first bound takes every one of them.
  u32 bound = 0xFFFFFFFFu;
  for (u32 k = 1; k <= kStandingRows; ++k) {
    char name[16], cash[16];
    std::snprintf(name, sizeof name, "Driver%u", k);
    std::snprintf(cash, sizeof cash, "Driver%uCash", k);
    bound = ShowStandingRow(name, cash, bound, used);
  }
}

// Returns the highest unused score at or below bound, or -1 once none is left. The lowest slot
// wins ties, since only a strictly higher score replaces best. The chosen slot is marked used.
i32 PickNextStanding(const CircuitStandings &standings, u32 bound, u8 used[kStandingRows]) {
  i32 best = -1;
  for (u32 i = 0; i < kStandingRows; ++i) {
    if (used[i] || standings.slots[i].score > bound) continue;
    if (best < 0 || standings.slots[i].score > standings.slots[best].score) best = static_cast<i32>(i);
  }
  if (best >= 0) used[best] = 1;
  return best;
}

// Returns the score shown, which is the bound for the next row; a blank row returns its bound
// unchanged.
u32 ShowStandingRow(const char *nameItem, const char *cashItem, u32 bound, u8 used[kStandingRows]) {
  const CircuitStandings *standings = GetCircuitStandings();
  const MainMenuData *data = GetMainMenuData();
  CmenuItem *nameLabel = GetMenu2Item("Status", nameItem);
  CmenuItem *cashLabel = GetMenu2Item("Status", cashItem);
  const i32 slot = PickNextStanding(*standings, bound, used);
  if (slot < 0) {
    SetLabel(nameLabel, " ");
    SetLabel(cashLabel, " ");
    return bound;
  }
  const CircuitSlot &s = standings->slots[slot];
  const CcharacterList *characters = GetCharacters();
  const CharacterInfo *who = characters && s.characterIndex >= 0 &&
                                     static_cast<u32>(s.characterIndex) < characters->characters.size()
                                 ? &characters->characters[static_cast<u32>(s.characterIndex)]
                                 : nullptr;
  char name[sizeof(CharacterInfo::name) + 1], cash[16];
  std::snprintf(name, sizeof name, " %s", who ? who->name : "");
  std::snprintf(cash, sizeof cash, " %u", s.score);
  SetLabel(nameLabel, name);
  SetLabel(cashLabel, cash);
  // An empty slot (too few characters to fill the field) is plain white.
  const u8 r = who ? who->red : 255, g = who ? who->green : 255, b = who ? who->blue : 255;
  SetLabelColor(nameLabel, r, g, b);
  SetLabelColor(cashLabel, r, g, b);
  const bool mine = data && s.characterIndex >= 0 && static_cast<u32>(s.characterIndex) == data->character;
  // The player's own row gets the BK.png backing, every other row GrayBar2.png.
  SetPicture(nameLabel, mine ? "BK.png" : "GrayBar2.png");
  SetPicture(cashLabel, mine ? "BK.png" : "GrayBar2.png");
  return s.score;
}

u32 GetSavedCash(i32 row) {
  const CsavedGames *saved = GetSavedGames();
  if (!saved || row < 0 || static_cast<u32>(row) >= saved->games.size()) return 0;
  return saved->games[static_cast<u32>(row)].cash;
}

void ShowMaxCash(i32 row) {
  char text[16];
  std::snprintf(text, sizeof text, " $%u", GetSavedCash(row));
  SetLabel(GetMenu2Item("RoundInfoCustom", "MaxCash"), text);
}

void CreditWinningsOnLeaving() {
  const MainMenuData *data = GetMainMenuData();
  if (data && data->gameMode == kModeCircuit && IsCustom(data)) CreditCircuitWinnings();
}

// bestCash is the score already paid this circuit, so only the rise since the last credit is
// added. Example: saved cash 1000, bestCash 100, score 250. The copy is saved with 1150 and
// bestCash becomes 250, so a second call at 250 adds nothing.
void CreditCircuitWinnings() {
  MainMenuData *data = GetMainMenuData();
  CsavedGames *saved = GetSavedGames();
  if (!data) return;
  const CircuitStandings *standings = GetCircuitStandings();
  if (saved && data->customRow >= 0 && static_cast<u32>(data->customRow) < saved->games.size()) {
    for (const CircuitSlot &slot : standings->slots) {
      if (slot.characterIndex < 0 || static_cast<u32>(slot.characterIndex) != data->character) continue;
      const i64 best = data->bestCash < 0 ? 0 : data->bestCash;
      if (static_cast<i64>(slot.score) <= best) continue;
      SavedGame copy = saved->games[static_cast<u32>(data->customRow)];
      // The sum is done in 64 bits and clamped to the largest u32, so a huge bank stops at
      // 4294967295 instead of wrapping.
      const u64 raised = static_cast<u64>(copy.cash) + static_cast<u64>(static_cast<i64>(slot.score) - best);
      copy.cash = raised > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(raised);
      // What could not be stored stays owed: the next credit pays it, and
      // since the bank in memory did not move either it is paid only once.
      if (!saved->Save(copy)) {
        ShowSaveFailedBox(copy.character.name);
        continue;
      }
      data->bestCash = slot.score > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<i32>(slot.score);
    }
  }
  ShowMaxCash(data->customRow);
}

void InitCircuitField() {
  const MainMenuData *data = GetMainMenuData();
  if (!data) return;
  FillCircuitSetup(data);
  // Fills the game setup from the menu data, then resets the standings for kCircuitRaceCount
  // races.
  InitCircuit(GetCircuitStandings(), kCircuitRaceCount);
}

// First race of a circuit: bestCash is reset to 0 only once the round has loaded, and a failed
// load abandons the circuit back to the main menu.
void StartCircuitRound() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  HideAllMenus();
  HideBackdrops(data);
  GetGameSetup()->driverCount = kFirstRaceDrivers;
  if (!StartNextCircuitRound(GetCircuitStandings())) {
    AbandonCircuit(data);
    return;
  }
  data->bestCash = 0;
  ShowCursor(0);
  data->raceStarted = 1;
  GoRacing(data);
}

void StartNextRace() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  HideAllMenus();
  HideBackdrops(data);
  if (!StartNextCircuitRound(GetCircuitStandings())) {
    AbandonCircuit(data);
    return;
  }
  // The setup is refilled after the round advances, replacing the first race's fixed driver count
  // with the slider's aiCount.
  FillCircuitSetup(data);
  data->inGame = 1;
  data->notRacing = 0;
  data->offerTryAgain = 0;
  StopAllSounds();
}

void ReturnFromCircuitRace() {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return;
  const CircuitStandings *standings = GetCircuitStandings();
  RestoreMenuScene();
  game->SetStateFunction(MenuFrame);
  StopGameSounds();
  if (standings->currentRound < standings->roundCount) {
    ShowGraphic(data->menuBackdrop, 1);
    PlayMenuMusic();
    const ClevelList *levels = GetLevels();
    const i32 count = levels ? static_cast<i32>(levels->levels.size()) : 0;
    // The next course follows, wrapping to 0 at the list's end or when no levels exist; with 4
    // levels, index 3 goes to 0.
    data->courseIndex = count > 0 && data->courseIndex + 1 < count ? data->courseIndex + 1 : 0;
    if (!data->notRacing) {
      Follow(Screen::Race, "circuit round over");
    } else {
      // No circuit race was under way: nothing to pause between.
      ResetMenuData();
      data->inGame = 0;
      Follow(Screen::Race, "race over");
    }
    return;
  }
  // The final results pay what the last race earned.
  Follow(Screen::Race, "circuit over");
  // Escape stays off until the final results' Quit turns it on again.
  data->escapeEnabled = 0;
  PlayMenuMusic();
}


// Built-in characters get 0 and nothing happens. In circuit mode the flow follows from the round
// pause, otherwise from the course selection; the part models are then hidden and garageRequested
// is set.
int OnGarageClick(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  if (!data || !IsCustom(data)) return 0;
  Follow(data->gameMode == kModeCircuit ? Screen::RoundPause : Screen::CourseSelect, "Garage");
  HideShopModels(data);
  data->garageRequested = 1;
  PlayButtonSound();
  return 1;
}

int OnRoundEnterClick(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  if (!data) return 1;
  Follow(Screen::RoundPause, "Enter");
  PlayButtonSound();
  // notRacing picks between the circuit's first race and the next one. The cursor is hidden only
  // if the start left inGame set, so an abandoned circuit keeps its cursor.
  if (data->notRacing) StartCircuitRound();
  else StartNextRace();
  if (data->inGame) ShowCursor(0);
  data->finalRound = 0;
  return 1;
}

int OnRoundQuitClick(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  if (!data) return 1;
  // The menu data is reset and the circuit marked not racing before Follow, so the next screen
  // sees no race under way.
  ResetMenuData();
  data->inGame = 0;
  data->notRacing = 1;
  Follow(Screen::RoundPause, "Quit");
  PlayButtonSound();
  return 1;
}

int OnRoundQuitMouseOver(CmenuObject *object, MenuEventArg arg) {
  OnButtonMouseOver(object, arg);
  SetMenuActive(2, "QuitHelp", 1);
  return 1;
}

int OnFinalRoundQuitClick(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  Follow(Screen::FinalRoundInfo, "Quit");
  if (data) {
    // The circuit is over: Escape quits from the main menu again, and no
    // race is left to leave.
    ResetMenuData();
    data->inGame = 0;
    data->escapeEnabled = 1;
  }
  PlayButtonSound();
  return 1;
}

void BindRoundPauseButtons() {
  // Garage is bound on both the round pause and the course selection; OnGarageClick uses the game
  // mode to decide which screen to follow from.
  const MenuBinding chain1[] = {
      {"RoundPause", "Enter", OnRoundEnterClick, OnButtonMouseOver, OnButtonMouseOut},
      {"RoundPause", "Garage", OnGarageClick, OnButtonMouseOver, OnButtonMouseOut},
      {"RoundPause", "Quit", OnRoundQuitClick, OnRoundQuitMouseOver, OnRoundQuitMouseOut},
      {"FinalRoundPause", "Quit", OnFinalRoundQuitClick, OnButtonMouseOver, OnButtonMouseOut},
      {"CourseSelect", "Garage", OnGarageClick, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(1, chain1);
}
