#include "FrontEnd/CustomCharacters.h"

#include <cstdio>
#include <cstring>

#include "Engine/input/Input.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/CharacterPanel.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/ScreenFlow.h"
#include "FrontEnd/Shop.h"
#include "Game/app/GameSetup.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/Game.h"
#include "Game/data/CharacterList.h"
#include "Game/data/SavedGames.h"
#include "Platform/messagebox.h"

namespace {

constexpr const char *kListMenu = "CustomChar";
constexpr const char *kNewMenu = "NewCharacter";
// The camera distance the custom character's preview is shown from.
constexpr f32 kCustomPreviewZoom = -1.0f;

// The name as typed, terminated; the text box is its only writer.
char typedName[kCustomNameLimit + 1] = {};

Cmenu *Menu2(const char *name) {
  Cgame *game = GetGame();
  return game ? game->GetMenuChain2().GetMenu(name) : nullptr;
}

void ShowInert(const char *name, u8 inert) {
  SetMenuActive(2, name, 1);
  if (Cmenu *menu = Menu2(name)) menu->SetDisabled(inert);
}

Clistbox *NameBox() { return GetMenu2Listbox(kListMenu, "NameBox"); }

const SavedGame *SavedRow(i32 row) {
  CsavedGames *saved = GetSavedGames();
  if (!saved || row < 0 || static_cast<size_t>(row) >= saved->games.size()) return nullptr;
  return &saved->games[static_cast<size_t>(row)];
}

void SetCharName(const SavedGame *game) {
  CmenuItem *item = GetMenu2Item("Character3", "CharName");
  if (!item || item->GetType() != kMenuButton) return;
  char label[sizeof(CharacterInfo::name) + 1];
  std::snprintf(label, sizeof label, " %s", game ? game->character.name : "");
  static_cast<Cbutton *>(item)->SetString(label);
}

f32 SliderValue(const char *name) {
  f32 value = 0.0f;
  if (Cslider *slider = GetMenu2Slider(kNewMenu, name)) slider->GetValue(&value);
  return value;
}

// The colour samples take the colour the sliders mix.
void ShowNeonColor() {
  const u8 r = NeonChannel(SliderValue("RedSlider"));
  const u8 g = NeonChannel(SliderValue("GreenSlider"));
  const u8 b = NeonChannel(SliderValue("BlueSlider"));
  for (const char *name : {"NeonColor", "NeonColor2"}) {
    CmenuItem *item = GetMenu2Item(kNewMenu, name);
    if (item && item->GetType() == kMenuButton)
      if (C2dText *text = static_cast<Cbutton *>(item)->GetText()) text->SetColor(r, g, b);
  }
}

enum Channel { kRed, kGreen, kBlue };

int OnSliderChange(CmenuObject *object, MenuEventArg arg, Channel channel) {
  CmenuItem *item = static_cast<CmenuItem *>(object);
  if (!item || item->GetType() != kMenuSlider || !arg.input) return 1;
  Cslider *slider = static_cast<Cslider *>(item);
  f32 value = 0.0f;
  slider->ValueFromPoint(&value, ScreenPoint{arg.input->x, arg.input->y});
  f32 values[3] = {SliderValue("RedSlider"), SliderValue("GreenSlider"), SliderValue("BlueSlider")};
  values[channel] = value;
  if (IsNeonColorBrightEnough(1.0f - values[kRed], 1.0f - values[kGreen], 1.0f - values[kBlue])) {
    slider->SetValue(value);
    ShowNeonColor();
  }
  return 1;
}

// Keeps each row's value equal to its place after rows were removed.
void RenumberRows(Clistbox *list) {
  u32 count = 0;
  list->GetItemCount(&count);
  for (u32 i = 0; i < count; ++i) list->SetItemValue(i, i);
}

}  // namespace

u8 NeonChannel(f32 sliderValue) {
  if (!(sliderValue >= 0.0f)) sliderValue = 0.0f;
  if (sliderValue > 1.0f) sliderValue = 1.0f;
  return static_cast<u8>(255.0f - sliderValue * 250.0f);
}

int IsNeonColorBrightEnough(f32 r, f32 g, f32 b) {
  if (r != 0.0f && g != 0.0f && b != 0.0f) {
    const auto counted = [](f32 v) { return v < 0.2f ? 0.0f : v; };
    return counted(r) + counted(g) + counted(b) >= 0.5f;
  }
  f32 x, y;
  if (r == 0.0f) {
    x = g;
    y = b;
  } else if (g == 0.0f) {
    x = r;
    y = b;
  } else {
    x = r;
    y = g;
  }
  if (x + y < 0.5f) return 0;
  if (x < 0.1f && y < 0.5f) return 0;
  if (y >= 0.1f) return 1;
  return x >= 0.5f;
}

const char *GetTypedCustomName() { return typedName; }

int CreateCustomCharacter(const char *name) {
  CsavedGames *saved = GetSavedGames();
  MainMenuData *data = GetMainMenuData();
  if (!saved || !name || !name[0]) return 0;
  SavedGame record;
  record.character.custom = 1;
  // Part 0 of every kind is owned and fitted.
  record.ownedChassis = record.ownedEngines = record.ownedShields = 1;
  record.ownedFluxDrives = record.ownedNeons = 1;
  record.character.red = NeonChannel(SliderValue("RedSlider"));
  record.character.green = NeonChannel(SliderValue("GreenSlider"));
  record.character.blue = NeonChannel(SliderValue("BlueSlider"));
  record.character.alpha = 255;
  std::snprintf(record.character.name, sizeof record.character.name, "%s", name);
  const int index = saved->SaveNew(record);
  if (index && data) ++data->customCount;
  return index;
}

void SelectFirstCustomChar() {
  MainMenuData *data = GetMainMenuData();
  Clistbox *list = NameBox();
  if (!data) return;
  data->customRow = -1;
  if (!list) return;
  u32 count = 0;
  list->GetItemCount(&count);
  if (count == 0) return;
  list->SetItemsSelected(0, &count, 0);
  list->SetItemSelected(0, 1);
  data->customRow = 0;
}

void ShowCustomCharModel() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  data->zoom = kCustomPreviewZoom;
  if (data->modelView) data->modelView->SetVisible(1);
  const SavedGame *game = SavedRow(data->customRow);
  // No character chosen: an empty window, not the last driver's vehicle.
  ShowChassisModel(game && game->character.chassisId >= 0 ? static_cast<u32>(game->character.chassisId)
                                                           : kNoChassisPreview);
}

void ShowCustomChar() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  ShowInert("OkBox2", 1);
  ShowInert("CustomChar2", 1);
  ShowInert("CharSelectBK2", 0);
  ShowInert("CharSelectBK1", 1);
  ShowInert("Character3", 1);
  ShowInert("CharSelectStatsFront", 1);
  SetMenuActive(2, kListMenu, 1);
  // The first row is selected before the name, panel and preview are
  // filled, so they always show the row the list marks.
  SelectFirstCustomChar();
  SetCharName(SavedRow(data->customRow));
  ShowCharacterPanel();
  ShowCustomCharModel();
  data->screenId = kScreenCustomCharacters;
}

void HideCustomChar() {
  for (const char *name : {kListMenu, "CustomChar2", "CustomCharacter", "CharSelectBK2", "Character3",
                           "CharSelectBK1", "CharSelectStatsFront", "OkBox2"})
    SetMenuActive(2, name, 0);
  // The preview window stands in front of every menu: left up, it would
  // cover the course picture, the standings or a race's timer and lights.
  if (MainMenuData *data = GetMainMenuData())
    if (data->modelView) data->modelView->SetVisible(0);
}

void ShowNewCharacter() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  if (Cinput *input = GetInput()) input->SetTextEntry(1);
  data->textEntry = 1;
  // The preview window stands in front of every menu: it would cover the
  // dialog. The custom characters' screen shows it again.
  if (data->modelView) data->modelView->SetVisible(0);
  ShowInert("OkBox2", 1);
  SetMenuActive(2, kNewMenu, 1);
  // Typed keys reach only the focused widget of the top menu.
  if (Cmenu *menu = Menu2(kNewMenu)) menu->SetFocus("Textbox");
  ShowNeonColor();
  data->screenId = kScreenNewCharacter;
}

void HideNewCharacter() {
  if (Cinput *input = GetInput()) input->SetTextEntry(0);
  if (MainMenuData *data = GetMainMenuData()) data->textEntry = 0;
  SetMenuActive(2, kNewMenu, 0);
  SetMenuActive(2, "OkBox2", 0);
}

void ShowOkBox() {
  ShowInert("OkBox2", 1);
  SetMenuActive(2, "OkBox", 1);
  if (MainMenuData *data = GetMainMenuData()) data->screenId = kScreenOkBox;
}

void ShowSaveFailedBox(const char *name) {
  char text[160];
  std::snprintf(text, sizeof text, "Could not save %.63s. Its saved game is unchanged.", name ? name : "");
  ShowMessageBox(text, "ERROR");
}

void HideOkBox() {
  SetMenuActive(2, "OkBox", 0);
  SetMenuActive(2, "OkBox2", 0);
}

int OnSelectCustomCharClick(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  const SavedGame *game = data ? SavedRow(data->customRow) : nullptr;
  if (game) {
    // The saved game knows where its character sits in the characters list.
    data->character = static_cast<u32>(game->character.id);
    InitShop();
    // The round pause and the course selection offer the garage to the
    // custom character now chosen.
    Follow(Screen::CustomChar, "SelectChar");
  }
  PlayButtonSound();
  return 1;
}

int OnBackFromCustomClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::CustomChar, "BackFromCustom");
  PlayButtonSound();
  return 1;
}

namespace {
void ScrollList(i32 down) {
  const u32 top = ScrollCustomList(down);
  Clistbox *list = NameBox();
  if (!list) return;
  u32 count = 0;
  list->GetItemCount(&count);
  // The list never scrolls its last row off the screen, and the menu data
  // keeps the top row the list really shows, so the next click moves it.
  list->SetTopItem(count ? (top < count ? top : count - 1) : 0);
  if (MainMenuData *data = GetMainMenuData()) data->customListTop = list->GetTopItem();
}
}  // namespace

int OnCustomListUpClick(CmenuObject *, MenuEventArg) {
  ScrollList(0);
  PlayButtonSound();
  return 1;
}

int OnCustomListDownClick(CmenuObject *, MenuEventArg) {
  ScrollList(1);
  PlayButtonSound();
  return 1;
}

int OnNameBoxSelect(CmenuObject *, MenuEventArg arg) {
  MainMenuData *data = GetMainMenuData();
  Clistbox *list = NameBox();
  if (!data || !list || arg.value < 0 || static_cast<u32>(arg.value) >= data->customCount) return 1;
  if (data->customRow >= 0) list->SetItemSelected(static_cast<u32>(data->customRow), 0);
  data->customRow = arg.value;
  list->SetItemSelected(static_cast<u32>(arg.value), 1);
  SetCharName(SavedRow(data->customRow));
  ShowCharacterPanel();
  return 1;
}

int OnNewCustomClick(CmenuObject *, MenuEventArg) {
  // A new character starts from nothing: the last name left in the box
  // would take up the room the player types into and be refused as taken.
  if (Ctextbox *box = GetMenu2Textbox(kNewMenu, "Textbox")) {
    u32 n = box->GetLength();
    if (n) box->DeleteString(0, &n);
    box->SetCursor(0);
  }
  typedName[0] = '\0';
  Follow(Screen::CustomChar, "New");
  PlayButtonSound();
  return 1;
}

int OnDeleteCustomCharClick(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  Clistbox *list = NameBox();
  CsavedGames *saved = GetSavedGames();
  if (data && list && saved) {
    const u32 top = list->GetTopItem();
    // From the bottom line up, so removing a row never moves one not yet seen.
    for (u32 line = kCustomListLines; line-- > 0;) {
      const u32 row = top + line;
      u32 count = 0;
      list->GetItemCount(&count);
      u8 selected = 0;
      if (row >= count || !list->IsItemSelected(row, &selected) || !selected) continue;
      char name[sizeof(CharacterInfo::name)] = {};
      list->GetItemText(row, name, sizeof name);
      // The row goes only with its saved game, so list rows and saved games
      // stay in step; a row whose saved game is already gone goes too.
      bool kept = false;
      for (size_t g = saved->games.size(); g-- > 0;) {
        if (std::strncmp(saved->games[g].character.name, name, sizeof name) != 0) continue;
        const SavedGame doomed = saved->games[g];
        if (!saved->Delete(doomed)) kept = true;
      }
      if (kept) continue;
      list->SetItemSelected(row, 0);
      list->RemoveItem(row);
      if (data->customCount) --data->customCount;
    }
    RenumberRows(list);
    if (data->customListTop > data->customCount) data->customListTop = data->customCount;
    SelectFirstCustomChar();
    Follow(Screen::CustomChar, "Delete");
  }
  PlayButtonSound();
  return 1;
}

int OnCreateCharacterClick(CmenuObject *, MenuEventArg) {
  PlayButtonSound();
  Ctextbox *box = GetMenu2Textbox(kNewMenu, "Textbox");
  MainMenuData *data = GetMainMenuData();
  if (!box || !data) return 1;
  char name[kCustomNameLimit + 1] = {};
  u32 n = kCustomNameLimit;
  box->GetString(0, name, &n);
  if (name[0] == '\0') return 1;
  if (!CreateCustomCharacter(name)) {
    Follow(Screen::NewCharacter, "Create (name refused)");
    return 0;
  }
  if (Clistbox *list = NameBox()) {
    u32 count = 0;
    list->GetItemCount(&count);
    list->AddItem(count, name, count);
  }
  Follow(Screen::NewCharacter, "Create");
  return 1;
}

int OnNewCharacterBackClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::NewCharacter, "Back");
  SelectFirstCustomChar();
  PlayButtonSound();
  return 1;
}

int OnRedSliderChange(CmenuObject *object, MenuEventArg arg) { return OnSliderChange(object, arg, kRed); }
int OnGreenSliderChange(CmenuObject *object, MenuEventArg arg) { return OnSliderChange(object, arg, kGreen); }
int OnBlueSliderChange(CmenuObject *object, MenuEventArg arg) { return OnSliderChange(object, arg, kBlue); }

int OnNameTextboxKey(CmenuObject *object, MenuEventArg arg) {
  CmenuItem *item = static_cast<CmenuItem *>(object);
  if (!item || item->GetType() != kMenuTextbox) return 1;
  Ctextbox *box = static_cast<Ctextbox *>(item);
  const u32 n = box->GetLength();
  if (arg.value == kBackspaceKeyCode) {
    if (n > 0) box->DeleteChar(n - 1);
  } else if (arg.value >= 32 && arg.value < 127 && n < kCustomNameLimit) {
    // Printable characters only: a name is shown in menus and on the
    // scoreboard, and control or stray multi-byte codes would garble it.
    box->InsertChar(n, static_cast<char>(arg.value), 1);
  }
  const u32 length = box->GetLength();
  if (length < box->GetMaxCharCount()) box->SetCursor(length);
  u32 copied = kCustomNameLimit;
  box->GetString(0, typedName, &copied);
  return 1;
}

int OnOkBoxOkClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::OkBox, "Ok");
  PlayButtonSound();
  return 1;
}

void BindCustomCharButtons() {
  const MenuBinding chain2[] = {
      {kListMenu, "SelectChar", OnSelectCustomCharClick, OnButtonMouseOver, OnButtonMouseOut},
      {kListMenu, "BackFromCustom", OnBackFromCustomClick, OnButtonMouseOver, OnButtonMouseOut},
      {kListMenu, "Up", OnCustomListUpClick, nullptr, nullptr},
      {kListMenu, "Down", OnCustomListDownClick, nullptr, nullptr},
      {kListMenu, "New", OnNewCustomClick, OnButtonMouseOver, OnButtonMouseOut},
      {kListMenu, "Delete", OnDeleteCustomCharClick, OnButtonMouseOver, OnButtonMouseOut},
      {kNewMenu, "Create", OnCreateCharacterClick, OnButtonMouseOver, OnButtonMouseOut},
      {kNewMenu, "Back", OnNewCharacterBackClick, OnButtonMouseOver, OnButtonMouseOut},
      {"OkBox", "Ok", OnOkBoxOkClick, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(2, chain2);
  BindMenuItem(1, {"Character", "SelectCustom", OnSelectCustomClick, OnButtonMouseOver, OnButtonMouseOut});
  if (Clistbox *list = NameBox()) list->SetCallback(OnNameBoxSelect);
  const struct {
    const char *name;
    MenuItemCallback change;
  } sliders[] = {{"RedSlider", OnRedSliderChange}, {"GreenSlider", OnGreenSliderChange},
                 {"BlueSlider", OnBlueSliderChange}};
  for (const auto &s : sliders) {
    if (Cslider *slider = GetMenu2Slider(kNewMenu, s.name)) {
      slider->SetCallback(s.change);
      slider->SetPressCallback(s.change);
    }
  }
  if (Ctextbox *box = GetMenu2Textbox(kNewMenu, "Textbox")) box->SetKeyCallback(OnNameTextboxKey);
}
