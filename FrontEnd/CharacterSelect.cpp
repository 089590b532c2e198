/*
 * Runs the character selection screen, whose state is the menu data's character index into the
 * characters list. Opening the screen raises its chain 1 and chain 2 menus and resets the choice
 * to index 0. Each change then refreshes the name label, bio rows, parts panel and chassis preview
 * from that index, and restarts the preview spin. WrapDescription cuts the bio into 33-character
 * lines, each call returning where the next line begins. The course screen's driver slider is
 * snapped here into seven stops that set aiCount.
 */
#include "FrontEnd/CharacterSelect.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Slider.h"
#include "FrontEnd/CharacterPanel.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/PauseMenu.h"
#include "FrontEnd/ScreenFlow.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Engine/graphics/3dObject.h"
#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"

namespace {

constexpr u32 kDescriptionSize = sizeof(CharacterInfo::description);

// Null when the menu data or list is missing, or when the index is past the list's end; callers
// then show empty text.
const CharacterInfo *CurrentCharacter() {
  MainMenuData *data = GetMainMenuData();
  CcharacterList *list = GetCharacters();
  if (!data || !list || data->character >= list->characters.size()) return nullptr;
  return &list->characters[data->character];
}

// Chain 1 items are found through GetMenuButton, others through GetMenu2Item; an item that is not
// a button keeps its text.
void SetLabel(int chain, const char *menu, const char *item, const char *text) {
  CmenuItem *found = chain == 1 ? GetMenuButton(menu, item) : GetMenu2Item(menu, item);
  if (found && found->GetType() == kMenuButton) static_cast<Cbutton *>(found)->SetString(text);
}

void ShowCharacterName() {
  const CharacterInfo *character = CurrentCharacter();
  char label[sizeof(CharacterInfo::name) + 1];
  std::snprintf(label, sizeof label, " %s", character ? character->name : "");
  SetLabel(2, "Character3", "CharName", label);
}

void ShowBioRows(u8 on) {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  for (C2dText *row : data->bioRows)
    if (row) row->SetVisible(on);
}

void ResetPreviewSpin(MainMenuData *data) {
  data->yaw = 15.0f;
  data->pitch = 0.5f;
  data->yawSpeed = 1.0f;
  data->pitchSpeed = 0.0f;
}

// Steps through the list in `direction`, wrapping at both ends, past every
// custom character. A list without a built-in character leaves it alone.
void StepCharacter(i32 direction) {
  MainMenuData *data = GetMainMenuData();
  CcharacterList *list = GetCharacters();
  if (!data || !list || list->characters.empty()) return;
  const i32 count = static_cast<i32>(list->characters.size());
  i32 index = static_cast<i32>(data->character < list->characters.size() ? data->character : 0);
  // At most count tries, so a list of only custom characters leaves the choice unchanged. Adding
  // count keeps the modulo positive: going back from 0 in a list of 10 gives (0 - 1 + 10) % 10 =
  // 9.
  for (i32 tries = 0; tries < count; ++tries) {
    index = (index + direction + count) % count;
    if (!list->characters[static_cast<u32>(index)].custom) {
      data->character = static_cast<u32>(index);
      break;
    }
  }
  ShowCharacterName();
  ShowCharacterBio();
  ShowCharacterParts();
  ShowCharacterChassisModel();
  ResetPreviewSpin(data);
  PlayButtonSound();
}

// The chain-2 menus of the screen, from the back to the front.
constexpr const char *kPreviewMenus[] = {"ZoomButtons",          "CharSelectBK2",      "CharSelectBK1", "Character3",
                                         "CharSelectStatsFront", "CharSelectBIOFront", "Character2"};

// Each call puts the menu on top of its chain, so the calling order sets the stacking; the last
// one raised ends in front.
void Raise(int chain, const char *menuName) {
  SetMenuActive(chain, menuName, 1);
  if (Cgame *game = GetGame()) (chain == 1 ? game->GetMenuChain1() : game->GetMenuChain2()).SetTopMenu(menuName);
}

}  // namespace

void ShowCharacterSelect() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  ShowBioRows(1);
  Raise(1, "Mask2");
  if (Cgame *game = GetGame())
    if (Cmenu *mask = game->GetMenuChain1().GetMenu("Mask2")) mask->SetDisabled(1);
  Raise(1, "Character");
  // Raised in this order, so the rotate buttons end in front.
  for (const char *menu : kPreviewMenus) Raise(2, menu);
  data->character = 0;
  ShowCharacterName();
  if (data->modelView) data->modelView->SetVisible(1);
  ShowCharacterChassisModel();
  ShowCharacterBio();
  ShowCharacterParts();
  ResetPreviewSpin(data);
  data->screenId = kScreenCharacterSelect;
}

void HideCharacterSelect() {
  ShowBioRows(0);
  // "Mask2" stays deaf to the pointer: it is the try-again screen's backdrop
  // too, and a click on it would raise it over that screen's buttons.
  SetMenuActive(1, "Mask2", 0);
  SetMenuActive(1, "Character", 0);
  for (const char *menu : kPreviewMenus) SetMenuActive(2, menu, 0);
  ShowCharacterName();
  // The screens that follow show this character's vehicle.
  ShowCharacterChassisModel();
  HideHelpTexts();
  if (MainMenuData *data = GetMainMenuData())
    if (data->modelView) data->modelView->SetVisible(0);
}

// A null text, a start below 0 or beyond 250, or an empty window yields a single space and -1.
// Example: 40 letters with one space at index 30, start 0, end 33. The scan leaves brk at 30,
// bytes 0..29 are copied, 30..32 become spaces, and 31 is returned.
i32 WrapDescription(const char *text, i32 start, i32 end, char *line) {
  if (!text || start < 0 || start > kWrapLastStart || end <= start) {
    line[0] = ' ';
    line[1] = '\0';
    return -1;
  }
  // The window never reaches past the description's own bytes.
  if (end > static_cast<i32>(kDescriptionSize)) end = static_cast<i32>(kDescriptionSize);
  // Ends as the terminator's index if the window holds one, otherwise the index of the last space,
  // otherwise -1.
  i32 brk = -1;
  for (i32 i = start; i < end; ++i) {
    if (text[i] == '\0') {
      brk = i;
      break;
    }
    if (text[i] == ' ') brk = i;
  }
  // No space and no end in the window: cut the word at the window's end.
  const bool wordCut = brk < 0;
  if (wordCut) brk = end;
  i32 n = 0;
  bool ended = false;
  for (i32 i = start; i < end; ++i, ++n) {
    if (text[i] == '\0') {
      ended = true;
      break;
    }
    // Bytes from brk onward print as spaces, so a line that does not end the text is always the
    // full window wide.
    line[n] = i < brk ? text[i] : ' ';
  }
  line[n] = '\0';
  if (ended) return -1;
  if (end >= static_cast<i32>(kDescriptionSize)) return -1;
  // After a cut word, the next line resumes at the cut character itself; after a space, it starts
  // one past the space.
  return wordCut ? brk : brk + 1;
}

i32 WrapText(i32 start, i32 end, char *line) {
  const CharacterInfo *character = CurrentCharacter();
  return WrapDescription(character ? character->description : nullptr, start, end, line);
}

void ShowCharacterBio() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  i32 start = 0;
  // Rows after the text has ended get an empty string, which clears what a longer earlier
  // description left there.
  for (C2dText *row : data->bioRows) {
    char line[kWrapWidth + 1] = "";
    if (start >= 0) start = WrapText(start, start + kWrapWidth, line);
    else line[0] = '\0';
    if (row) row->SetText(line);
  }
}

// Stops are checked in ascending order, and the first bound above value wins. Example: 0.3 is
// below 0.357145, so it becomes 0.167 with 6 drivers; anything from 0.928577 up becomes 1.0 with
// one driver.
void QuantizeAILevel(f32 &value) {
  struct Stop {
    f32 below, snapped;
    i32 drivers;
  };
  static constexpr Stop kStops[] = {
      {0.214287f, 0.0f, 7}, {0.357145f, 0.167f, 6}, {0.4642885f, 0.333f, 5},
      {0.6071465f, 0.5f, 4}, {0.7500045f, 0.667f, 3}, {0.928577f, 0.833f, 2},
  };
  MainMenuData *data = GetMainMenuData();
  for (const Stop &stop : kStops) {
    if (value < stop.below) {
      value = stop.snapped;
      if (data) data->aiCount = stop.drivers;
      return;
    }
  }
  value = 1.0f;
  if (data) data->aiCount = 1;
}

int OnAISliderChange(CmenuObject *object, MenuEventArg arg) {
  CmenuItem *item = static_cast<CmenuItem *>(object);
  // Items that are not sliders, and events without pointer input, are ignored; 1 is returned in
  // every case.
  if (!item || item->GetType() != kMenuSlider || !arg.input) return 1;
  Cslider *slider = static_cast<Cslider *>(item);
  f32 value = 0.0f;
  slider->ValueFromPoint(&value, ScreenPoint{arg.input->x, arg.input->y});
  QuantizeAILevel(value);
  slider->SetValue(value);
  return 1;
}

// Pressing runs the same code, so a click jumps the knob to a snapped stop at once.
int OnAISliderPress(CmenuObject *object, MenuEventArg arg) { return OnAISliderChange(object, arg); }

int OnPrevChar(CmenuObject *, MenuEventArg) {
  StepCharacter(-1);
  return 1;
}

int OnNextChar(CmenuObject *, MenuEventArg) {
  StepCharacter(1);
  return 1;
}

int OnSelectChar(CmenuObject *, MenuEventArg) {
  Follow(Screen::CharacterSelect, "SelectChar");
  PlayButtonSound();
  return 1;
}

int OnSelectCustomClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::CharacterSelect, "SelectCustom");
  PlayButtonSound();
  return 1;
}

int OnBackToMain(CmenuObject *, MenuEventArg) {
  Follow(Screen::CharacterSelect, "BackToMain");
  PlayButtonSound();
  return 1;
}

// Only the first min(catalogue size, preview array size) slots are hidden. An index at or beyond
// that count, such as kNoChassisPreview, shows nothing.
void ShowChassisModel(u32 chassisIndex) {
  MainMenuData *data = GetMainMenuData();
  CpartsData *parts = GetPartsData();
  if (!data || !parts) return;
  const u32 count = static_cast<u32>(std::min<size_t>(parts->chassis.size(), std::size(data->chassisModels)));
  for (u32 i = 0; i < count; ++i)
    if (data->chassisModels[i]) data->chassisModels[i]->SetVisible(0);
  if (chassisIndex < count && data->chassisModels[chassisIndex]) data->chassisModels[chassisIndex]->SetVisible(1);
}

void ShowCharacterChassisModel() {
  const CharacterInfo *character = CurrentCharacter();
  if (character && character->chassisId >= 0) ShowChassisModel(static_cast<u32>(character->chassisId));
}
