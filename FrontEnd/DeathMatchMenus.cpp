/*
 * Drives the DeathMatch screens of chain 1 and the text-entry dialogs of chain 2, turning clicks
 * into screen-flow transitions through Follow and, at the end, into a host or join setup written
 * to GameSetup. Each Show function refreshes a screen's labels from the menu data and then raises
 * the screen over the shared backdrop through ShowScreen. The dialogs edit a working copy key by
 * key, and Enter commits it while Back restores it. LaunchHostGame and both joins check the port
 * and the chosen level before changing the game's state function, and RefreshServerList starts a
 * server-list fetch that UpdateWaitingScreens finishes. Two file-level flags carry the pending
 * fetch and the error box's state between calls.
 */
#include "FrontEnd/DeathMatchMenus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuScene.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/PauseMenu.h"
#include "FrontEnd/ScreenFlow.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/client/GameClient.h"
#include "Game/data/LevelList.h"
#include "Game/hud/Hud.h"
#include "Game/world/World.h"
#include "Network/MasterServer.h"

namespace {

// The menu name of the backdrop that ShowScreen raises under every screen and HideBackdrop takes
// down.
constexpr const char *kBackdrop = "Mask2";

// Gives chain 1 for which == 1 and chain 2 for any other value, or null when there is no game, so
// every caller checks the result before using it.
CmenuChain *Chain(int which) {
  Cgame *game = GetGame();
  if (!game) return nullptr;
  return which == 1 ? &game->GetMenuChain1() : &game->GetMenuChain2();
}

void SetBackdropDisabled(u8 disabled) {
  CmenuChain *chain = Chain(1);
  if (Cmenu *mask = chain ? chain->GetMenu(kBackdrop) : nullptr) mask->SetDisabled(disabled);
}

// The screens stand over the backdrop, which never takes a click away from
// them.
void ShowScreen(const char *menuName) {
  // The backdrop is activated and disabled first and the screen only after, so the SetTopMenu at
  // the end names the screen, not the backdrop, as the chain's top menu.
  SetMenuActive(1, kBackdrop, 1);
  SetBackdropDisabled(1);
  SetMenuActive(1, menuName, 1);
  if (CmenuChain *chain = Chain(1)) chain->SetTopMenu(menuName);
}

void HideBackdrop() {
  // Undoes ShowScreen's backdrop steps in reverse: it is re-enabled before it is deactivated, so
  // it is not left disabled for its next showing.
  SetBackdropDisabled(0);
  SetMenuActive(1, kBackdrop, 0);
}

// Button labels get a leading space, so the 64-byte buffer keeps at most 62 characters of `text`,
// and a null text gives a label of one space. Chain 1 looks among its buttons and any other chain
// among chain 2's items; items that are not buttons are left alone.
void SetLabel(int chain, const char *menuName, const char *itemName, const char *text) {
  CmenuItem *item = chain == 1 ? GetMenuButton(menuName, itemName) : GetMenu2Item(menuName, itemName);
  if (!item || item->GetType() != kMenuButton) return;
  char label[64];
  std::snprintf(label, sizeof label, " %s", text ? text : "");
  static_cast<Cbutton *>(item)->SetString(label);
}

// Swaps the texture of a chain 1 button; the AllowAI toggle shows its state this way.
void SetFace(const char *menuName, const char *itemName, const char *texture) {
  CmenuItem *item = GetMenuButton(menuName, itemName);
  if (item && item->GetGraphic()) item->GetGraphic()->SetTexture(texture, 0, 0);
}

Cgraphics *Graphics() { return GetGame() ? GetGame()->GetGraphics() : nullptr; }

void ShowMenuCursor(u8 on) {
  if (Cgraphics *graphics = Graphics()) graphics->ShowCursor(on);
}

// A port is a whole number from 1 to 65535 and nothing else; 0 otherwise.
i32 ParsePort(const char *text) {
  if (!text) return 0;
  char *end = nullptr;
  // errno is cleared first so that only this strtol's range error counts. Examples: "8080" gives
  // 8080; "" (end == text), "80x" (end stops at x), "0", "-5" and "70000" all give 0. strtol skips
  // leading blanks and accepts a '+', so " +80" gives 80.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < 1 || value > 65535) return 0;
  return static_cast<i32>(value);
}

// The level the menus chose, wrapped into the list; false without levels.
bool CopyChosenLevel(GameSetup *setup) {
  const ClevelList *levels = GetLevels();
  const i32 course = ChosenCourse();
  // A negative ChosenCourse means no level is chosen. The name is truncated to levelName's size,
  // and setup is written without a null check, so it must point at a real setup.
  if (!levels || course < 0) return false;
  std::snprintf(setup->levelName, sizeof setup->levelName, "%s", levels->levels[static_cast<u32>(course)].name);
  return true;
}

// The list box's rows when no master server is set.
constexpr const char *kNoMasterServerText = "No master server is set:";
constexpr const char *kNoMasterServerHelp = "see MasterServer.txt";

// A list fetch asked of the master server and not yet shown.
u8 serverListAsked = 0;

// Removes every row and resets the count, the top row and the chosen row to 0. The counters are
// reset even when the list box is missing, so SelectServerRow then rejects every row.
void EmptyServerListBox(MainMenuData *data, Clistbox *list) {
  if (list) {
    u32 n = 0;
    list->GetItemCount(&n);
    if (n) list->RemoveItems(0, &n);
    list->SetTopItem(0);
  }
  data->serverCount = 0;
  data->serverListTop = 0;
  data->serverRow = 0;
}

// The internet list's answer, once it is in, into the list box.
void FillServerListWhenAnswered() {
  // Returns while no fetch is outstanding or its answer is still pending. The flag is cleared
  // before filling, so one answer fills the box once, and an answer that arrives with no menu data
  // is dropped.
  if (!serverListAsked || IsServerListPending()) return;
  serverListAsked = 0;
  MainMenuData *data = GetMainMenuData();
  Clistbox *list = GetMenuListbox("InternetServer", "NameBox");
  if (!data) return;
  EmptyServerListBox(data, list);
  const std::vector<ServerRecord> servers = GetServerList();
  // Each record goes in at row 0, tagged with its index, so later records push earlier ones down.
  // With three records, row 0 shows servers[2], which is the mapping JoinInternetServer undoes
  // with size - row - 1. serverCount counts only the rows the box accepted.
  for (u32 i = 0; i < servers.size(); ++i) {
    const ServerRecord &s = servers[i];
    char row[600];
    // A row is the name, players/max and the map; longer text is cut at the 600-byte buffer.
    std::snprintf(row, sizeof row, "%s  %d/%d  %s ", s.serverName, s.players, s.maxPlayers, s.map);
    if (list && list->AddItem(0, row, i)) ++data->serverCount;
  }
  // Highlights row 0 to match serverRow, which EmptyServerListBox left at 0.
  if (list && data->serverCount > 0) list->SetItemSelected(0, 1);
}

// Set by ShowConnectErrorBox and cleared by HideConnectErrorBox; LeaveConnectErrorForMainMenu acts
// only while it is true.
bool connectErrorUp = false;

// Joining a server at `host`:`port` as JoinGameByIP describes.
int StartJoin(const char *host, i32 port) {
  // The shared end of both kinds of join. A port of 0, a null host or no chosen level refuses the
  // join before any setup field changes. driverCount and playerLimit both take aiCount. The state
  // function switches to JoinGame before GoRacing, and the Connect screen goes up last, staying
  // until HideConnecting or UpdateWaitingScreens takes it down.
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return 0;
  GameSetup *setup = GetGameSetup();
  if (port == 0 || !host || !CopyChosenLevel(setup)) {
    Follow(Screen::Race, "join failed");
    return 0;
  }
  ShowMenuCursor(0);
  setup->driverCount = data->aiCount;
  setup->localCharacter = static_cast<i32>(data->character);
  setup->playerLimit = data->aiCount;
  setup->roundTime = 600;
  setup->port = port;
  std::snprintf(setup->host, sizeof setup->host, "%s", host);
  data->offerTryAgain = 1;
  game->SetStateFunction(JoinGame);
  if (data->overlayBackdrop) data->overlayBackdrop->SetVisible(0);
  GoRacing(data);
  ShowConnecting();
  return 1;
}

// --- Text-entry dialogs ---------------------------------------------------

// Copies the box's text into `buffer` (`size` bytes with the terminator).
void CopyBoxText(Ctextbox *box, char *buffer, u32 size) {
  // size - 1 keeps the last byte free for the terminator. A refused GetString leaves an empty
  // string rather than stale text, and null arguments or a size of 0 do nothing.
  if (!box || !buffer || size == 0) return;
  u32 n = size - 1;
  if (!box->GetString(0, buffer, &n)) buffer[0] = '\0';
}

// Replaces the box's text and puts the cursor after it.
void SetBoxText(Ctextbox *box, const char *text) {
  // The whole old text is deleted before the new one goes in, so an empty `text` leaves the box
  // empty.
  if (!box || !text) return;
  u32 n = box->GetLength();
  if (n) box->DeleteString(0, &n);
  u32 length = 0;
  while (text[length]) ++length;
  if (length) box->InsertString(0, text, &length, 1);
  box->SetCursor(box->GetLength());
}

// One typed key in a dialog's box: backspace erases before the cursor, any
// other printable character goes in at the cursor while the cursor is below
// the limit (the boxes hold one more, so the cursor can stand after a full
// text). The dialog's working copy then follows the box.
void EditText(CmenuObject *object, i32 key, u32 limit, char *buffer, u32 size) {
  CmenuItem *item = static_cast<CmenuItem *>(object);
  if (!item || item->GetType() != kMenuTextbox) return;
  Ctextbox *box = static_cast<Ctextbox *>(item);
  // Example with a limit of 10: at cursor 10 a digit is refused, while backspace deletes character
  // 9. Keys other than backspace and ' ' to '~' change nothing, yet the buffer is still recopied.
  const u32 cursor = box->GetCursor();
  if (key == kBackspaceKeyCode) {
    if (cursor > 0) box->DeleteChar(cursor - 1);
  } else if (key >= ' ' && key <= '~' && cursor < limit) {
    if (box->InsertChar(cursor, static_cast<char>(key), 1)) box->SetCursor(cursor + 1);
  }
  CopyBoxText(box, buffer, size);
}

// Activates the dialog on chain 2 and makes it top, then sets both the menu data's and the input's
// text-entry flags so typed keys reach the box. The working copy is loaded from the box last, so
// it starts as exactly what the box shows. Without menu data nothing happens.
void OpenDialog(const char *menuName, char *work, u32 workSize) {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  SetMenuActive(2, menuName, 1);
  if (CmenuChain *chain = Chain(2)) chain->SetTopMenu(menuName);
  data->textEntry = 1;
  if (Cinput *input = GetInput()) input->SetTextEntry(1);
  HideHelpTexts();
  if (Ctextbox *box = GetMenu2Textbox(menuName, "Textbox")) {
    CopyBoxText(box, work, workSize);
    box->SetCursor(box->GetLength());
  }
}

// The input's text-entry flag is cleared even when the menu data is missing.
void CloseDialog(const char *menuName) {
  SetMenuActive(2, menuName, 0);
  if (MainMenuData *data = GetMainMenuData()) data->textEntry = 0;
  if (Cinput *input = GetInput()) input->SetTextEntry(0);
}

// A cancelled edit: the working copy and the box go back to `committed`.
void RestoreDialog(const char *menuName, const char *committed, char *work, u32 workSize) {
  // `committed` is truncated to workSize. A null `committed`, such as a missing saved server name,
  // restores nothing.
  if (!committed || !work) return;
  std::snprintf(work, workSize, "%s", committed);
  SetBoxText(GetMenu2Textbox(menuName, "Textbox"), work);
}

// The address takes any printable character, up to kAddressEditLimit of them.
int OnAddressKey(CmenuObject *object, MenuEventArg arg) {
  if (MainMenuData *data = GetMainMenuData())
    EditText(object, arg.value, kAddressEditLimit, data->ipEdit, kLongEditTextSize);
  return 1;
}

// A port is digits only: anything else would only be refused at the start.
int OnPortKey(CmenuObject *object, MenuEventArg arg) {
  const bool digit = arg.value >= '0' && arg.value <= '9';
  MainMenuData *data = GetMainMenuData();
  // Every other key is swallowed: the handler still returns 1 and the box does not change.
  if (data && (digit || arg.value == kBackspaceKeyCode))
    EditText(object, arg.value, kPortEditLimit, data->portEdit, kEditTextSize);
  return 1;
}

// Edits data->serverName in place, so the options label and a hosted game see the typing at once;
// Back undoes it from the saved name.
int OnServerNameKey(CmenuObject *object, MenuEventArg arg) {
  if (MainMenuData *data = GetMainMenuData())
    EditText(object, arg.value, kServerNameEditLimit, data->serverName, kLongEditTextSize);
  return 1;
}

int OnChangeIPEnter(CmenuObject *, MenuEventArg) {
  // Commits the working copy into ipText, which ShowDeathMatchTCPOpt puts on its button and
  // JoinGameByIP connects to; the text is truncated to kIpTextSize.
  if (MainMenuData *data = GetMainMenuData()) std::snprintf(data->ipText, kIpTextSize, "%s", data->ipEdit);
  Follow(Screen::ChangeIP, "Enter");
  PlayButtonSound();
  return 1;
}

int OnChangeIPBack(CmenuObject *, MenuEventArg) {
  if (MainMenuData *data = GetMainMenuData()) RestoreDialog("ChangeIP", data->ipText, data->ipEdit, kLongEditTextSize);
  Follow(Screen::ChangeIP, "Back");
  PlayButtonSound();
  return 1;
}

int OnChangeCPortEnter(CmenuObject *, MenuEventArg) {
  // Commits without any check: a bad port is refused only by ParsePort when JoinGameByIP runs.
  if (MainMenuData *data = GetMainMenuData()) std::snprintf(data->clientPortText, kEditTextSize, "%s", data->portEdit);
  Follow(Screen::ChangeCPort, "Enter");
  PlayButtonSound();
  return 1;
}

// The typing stays in the box and its working copy for the next visit.
int OnChangeCPortBack(CmenuObject *, MenuEventArg) {
  Follow(Screen::ChangeCPort, "Back");
  PlayButtonSound();
  return 1;
}

int OnChangePortEnter(CmenuObject *, MenuEventArg) {
  // portText is the port that LaunchHostGame parses and that ShowDeathMatchHostOpt shows on its
  // label.
  if (MainMenuData *data = GetMainMenuData()) std::snprintf(data->portText, kEditTextSize, "%s", data->portEdit);
  Follow(Screen::ChangePort, "Enter");
  PlayButtonSound();
  return 1;
}

int OnChangePortBack(CmenuObject *, MenuEventArg) {
  if (MainMenuData *data = GetMainMenuData())
    RestoreDialog("ChangePort", data->portText, data->portEdit, kEditTextSize);
  Follow(Screen::ChangePort, "Back");
  PlayButtonSound();
  return 1;
}

int OnChangeServerNameEnter(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  // The saved name is skipped when GetSavedServerName gives null; data->serverName already holds
  // the typed name either way.
  if (data && GetSavedServerName()) std::snprintf(GetSavedServerName(), kSavedServerNameSize, "%s", data->serverName);
  Follow(Screen::ChangeServerName, "Enter");
  PlayButtonSound();
  return 1;
}

int OnChangeServerNameBack(CmenuObject *, MenuEventArg) {
  if (MainMenuData *data = GetMainMenuData())
    RestoreDialog("ChangeServerName", GetSavedServerName(), data->serverName, kLongEditTextSize);
  Follow(Screen::ChangeServerName, "Back");
  PlayButtonSound();
  return 1;
}

// --- Screen buttons -------------------------------------------------------

int OnJoinOpt(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchHostJoin, "JoinOpt");
  PlayButtonSound();
  return 1;
}

int OnHostOpt(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchHostJoin, "HostOpt");
  PlayButtonSound();
  return 1;
}

int OnBackFromHostJoin(CmenuObject *, MenuEventArg) {
  // The DeathMatch screens' shared backdrop goes with the last of them.
  HideBackdrop();
  Follow(Screen::DeathMatchHostJoin, "BackFromHostJoin");
  PlayButtonSound();
  return 1;
}

int OnTCPOpt(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchJoinOpt, "TCPOpt");
  PlayButtonSound();
  return 1;
}

int OnInternetOpt(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchJoinOpt, "InternetOpt");
  PlayButtonSound();
  return 1;
}

int OnBackFromJoinOpt(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchJoinOpt, "BackFromJoinOpt");
  PlayButtonSound();
  return 1;
}

int OnStartHostGame(CmenuObject *, MenuEventArg) {
  // The transition is followed before the launch is tried, and a refused launch then follows Race
  // "host refused" itself.
  Follow(Screen::DeathMatchHostOpt, "StartHostGame");
  LaunchHostGame();
  PlayButtonSound();
  return 1;
}

int OnChangeServerName(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchHostOpt, "ChangeServerName");
  PlayButtonSound();
  return 1;
}

int OnChangePortNumber(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchHostOpt, "ChangePortNumber");
  PlayButtonSound();
  return 1;
}

int OnBackFromHostOpt(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchHostOpt, "BackFromHostOpt");
  PlayButtonSound();
  return 1;
}

int OnConnectIP(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchTCPOpt, "ConnectIP");
  // When JoinGameByIP refuses, StartJoin follows Race "join failed" itself.
  JoinGameByIP();
  PlayButtonSound();
  return 1;
}

int OnChangeIPAddress(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchTCPOpt, "ChangeIPAddress");
  PlayButtonSound();
  return 1;
}

int OnChangeCPortNumber(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchTCPOpt, "ChangeCPortNumber");
  PlayButtonSound();
  return 1;
}

int OnBackFromTCPOpt(CmenuObject *, MenuEventArg) {
  Follow(Screen::DeathMatchTCPOpt, "BackFromTCPOpt");
  PlayButtonSound();
  return 1;
}

int OnJoinInternetServer(CmenuObject *, MenuEventArg) {
  Follow(Screen::InternetServer, "SelectChar");
  // A zero covers both a row with no record and a join that StartJoin refused.
  if (!JoinInternetServer()) Follow(Screen::Race, "no server chosen");
  PlayButtonSound();
  return 1;
}

int OnBackFromInternet(CmenuObject *, MenuEventArg) {
  Follow(Screen::InternetServer, "BackFromCustom");
  PlayButtonSound();
  return 1;
}

// ScrollServerList works out the new top row (down 0 scrolls up, 1 scrolls down); the list box
// only shows it.
void ScrollServers(i32 down) {
  const u32 top = ScrollServerList(down);
  if (Clistbox *list = GetMenuListbox("InternetServer", "NameBox")) list->SetTopItem(top);
}

int OnServersUp(CmenuObject *, MenuEventArg) {
  ScrollServers(0);
  PlayButtonSound();
  return 1;
}

int OnServersDown(CmenuObject *, MenuEventArg) {
  ScrollServers(1);
  PlayButtonSound();
  return 1;
}

int OnRefresh(CmenuObject *, MenuEventArg) {
  RefreshServerList();
  PlayButtonSound();
  return 1;
}

// Match time: `delta` seconds when the result stays within the range.
void StepMatchTime(i32 delta) {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  // Out-of-range steps are refused, not clamped: from 50 seconds a minute down (-10) leaves 50.
  // From 30, a 15-second step down gives 15 and the next one is refused. The label is redrawn and
  // the sound played either way.
  const i32 next = data->matchTime + delta;
  if (next >= kMatchTimeMin && next <= kMatchTimeMax) data->matchTime = next;
  ShowMatchTime();
  PlayButtonSound();
}

}  // namespace

// The two port dialogs point at the same portEdit, which is why OpenDialog reloads it from the box
// on each opening.
const TextDialog kServerNameDialog = {"ChangeServerName", &MainMenuData::serverName, kLongEditTextSize};
const TextDialog kServerPortDialog = {"ChangePort", &MainMenuData::portEdit, kEditTextSize};
const TextDialog kAddressDialog = {"ChangeIP", &MainMenuData::ipEdit, kLongEditTextSize};
const TextDialog kAddressPortDialog = {"ChangeCPort", &MainMenuData::portEdit, kEditTextSize};

void OpenTextDialog(const TextDialog &dialog) {
  // The member pointer picks which buffer of the menu data the dialog loads; without menu data
  // nothing opens.
  if (MainMenuData *data = GetMainMenuData()) OpenDialog(dialog.menu, data->*dialog.work, dialog.size);
}

void CloseTextDialog(const TextDialog &dialog) { CloseDialog(dialog.menu); }

void ShowConnectErrorBox() {
  // ShowScreen raises the backdrop together with the box.
  ShowScreen("ConnectError");
  connectErrorUp = true;
}

void HideConnectErrorBox() {
  connectErrorUp = false;
  // The backdrop is left up here.
  SetMenuActive(1, "ConnectError", 0);
}

void ShowDeathMatchHostJoin() {
  ShowScreen("DeathMatchHostJoin");
  if (MainMenuData *data = GetMainMenuData()) data->screenId = kScreenDeathMatchHostJoin;
}

void HideDeathMatchHostJoin() { SetMenuActive(1, "DeathMatchHostJoin", 0); }

void ShowDeathMatchJoinOpt() { ShowScreen("DeathMatchJoinOpt"); }
void HideDeathMatchJoinOpt() { SetMenuActive(1, "DeathMatchJoinOpt", 0); }

void ShowDeathMatchHostOpt() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  // Labels are written before ShowScreen, so the screen comes up with current texts. The chain 2
  // level and AI panels go up before chain 1's top menu is set.
  SetLabel(1, "DeathMatchHostOpt", "ChangePortNumber", data->portText);
  SetLabel(1, "DeathMatchHostOpt", "ChangeServerName", data->serverName);
  SetFace("DeathMatchHostOpt", "AllowAI", data->allowAI ? "ButtonH.png" : "Button.png");
  ShowMatchTime();
  ShowCourse();
  SetMenuActive(2, "MultiSelectPanel", 1);
  SetMenuActive(2, "CourseSelectTop", 1);
  ShowScreen("DeathMatchHostOpt");
}

void HideDeathMatchHostOpt() {
  // Takes down the two chain 2 panels that ShowDeathMatchHostOpt raised; the backdrop stays.
  SetMenuActive(1, "DeathMatchHostOpt", 0);
  SetMenuActive(2, "MultiSelectPanel", 0);
  SetMenuActive(2, "CourseSelectTop", 0);
}

void ShowDeathMatchTCPOpt() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  SetLabel(1, "DeathMatchTCPOpt", "ChangeIPAddress", data->ipText);
  SetLabel(1, "DeathMatchTCPOpt", "ChangeCPortNumber", data->clientPortText);
  ShowScreen("DeathMatchTCPOpt");
}

void HideDeathMatchTCPOpt() { SetMenuActive(1, "DeathMatchTCPOpt", 0); }

void ShowInternetServer() {
  ShowScreen("InternetServer");
  // A fresh fetch starts each time the screen is shown.
  RefreshServerList();
  if (MainMenuData *data = GetMainMenuData()) data->screenId = kScreenInternetServers;
}

void HideInternetServer() { SetMenuActive(1, "InternetServer", 0); }

void ShowConnecting() {
  // Unlike ShowScreen, this does not touch the backdrop.
  SetMenuActive(1, "Connect", 1);
  if (CmenuChain *chain = Chain(1)) chain->SetTopMenu("Connect");
  HideHelpTexts();
}

void HideConnecting() {
  SetMenuActive(1, "Connect", 0);
  // Both the shared backdrop menu and the menu backdrop picture go.
  HideBackdrop();
  if (MainMenuData *data = GetMainMenuData())
    if (data->menuBackdrop) data->menuBackdrop->SetVisible(0);
  HideHelpTexts();
}

void ShowConnectError() {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return;
  // The game goes first. EndRound also withdraws a host's server from the
  // list and switches the network hook off.
  EndRound(&GetClientWorld(), GetHudBlock(), 0);
  // These flags mark the menus as out of a game; inGame 0 is also what lets UpdateWaitingScreens
  // take Connect down.
  data->inGame = 0;
  data->notRacing = 1;
  if (data->menuBackdrop) data->menuBackdrop->SetVisible(1);
  RestoreMenuScene();
  if (Cgraphics *graphics = game->GetGraphics()) graphics->ShowCursor(1);
  // The arena's music has no place in the menus.
  StopGameSounds();
  PlayMenuMusic();
  // The flow is followed before the state function goes back to MenuFrame.
  Follow(Screen::Race, "join failed");
  game->SetStateFunction(MenuFrame);
}

void ShowMatchTime() {
  MainMenuData *data = GetMainMenuData();
  CmenuItem *item = GetMenuButton("DeathMatchHostOpt", "Time");
  if (!data || !item || item->GetType() != kMenuButton) return;
  // Negative times show as 00:00. Example: 125 seconds gives " 02:05", and kMatchTimeMax, 5940,
  // gives " 99:00".
  const i32 seconds = data->matchTime < 0 ? 0 : data->matchTime;
  char label[16];
  std::snprintf(label, sizeof label, " %02d:%02d", seconds / 60, seconds % 60);
  static_cast<Cbutton *>(item)->SetString(label);
}

int LaunchHostGame() {
  Cgame *game = GetGame();
  MainMenuData *data = GetMainMenuData();
  if (!game || !data) return 0;
  GameSetup *setup = GetGameSetup();
  const i32 port = ParsePort(data->portText);
  // Nothing can be hosted on that: the options stay up to fix it.
  if (port == 0 || !CopyChosenLevel(setup)) {
    Follow(Screen::Race, "host refused");
    return 0;
  }
  ShowMenuCursor(0);
  // Computer drivers are added only when AllowAI is on, while the player limit is one above
  // aiCount either way; a join uses aiCount for both.
  setup->driverCount = data->allowAI ? data->aiCount : 0;
  setup->localCharacter = static_cast<i32>(data->character);
  setup->playerLimit = data->aiCount + 1;
  setup->roundTime = data->matchTime;
  setup->port = port;
  std::snprintf(setup->host, sizeof setup->host, "%s", "localhost");
  std::snprintf(setup->serverName, sizeof setup->serverName, "%s", data->serverName);
  data->offerTryAgain = 1;
  game->SetStateFunction(StartHostGame);
  // Unlike a join, no Connect screen is shown: every backdrop goes before GoRacing.
  HideBackdrop();
  if (data->menuBackdrop) data->menuBackdrop->SetVisible(0);
  if (data->overlayBackdrop) data->overlayBackdrop->SetVisible(0);
  GoRacing(data);
  return 1;
}

int JoinGameByIP() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return 0;
  // ipText is passed as it is; only the port is checked here, through ParsePort.
  return StartJoin(data->ipText, ParsePort(data->clientPortText));
}

int JoinInternetServer() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return 0;
  // The list box shows the records newest first.
  const std::vector<ServerRecord> servers = GetServerList();
  // Row r maps to record size - r - 1, so 5 records and row 1 give index 3. A negative row, or a
  // row at or past the record count, returns 0 without following any transition.
  const i64 index = static_cast<i64>(servers.size()) - data->serverRow - 1;
  if (data->serverRow < 0 || index < 0 || index >= static_cast<i64>(servers.size())) return 0;
  const ServerRecord &server = servers[static_cast<size_t>(index)];
  // An out-of-range port becomes 0, which StartJoin refuses.
  const i32 port = server.port >= 1 && server.port <= 65535 ? server.port : 0;
  return StartJoin(server.ipAddress, port);
}

void RefreshServerList() {
  MainMenuData *data = GetMainMenuData();
  Clistbox *list = GetMenuListbox("InternetServer", "NameBox");
  if (!data) return;
  EmptyServerListBox(data, list);
  // Any earlier outstanding fetch is forgotten before the new one is asked.
  serverListAsked = 0;
  if (!IsMasterServerSet()) {
    // Rows of text only: serverCount stays 0, so none can be chosen or joined.
    if (list) {
      list->AddItem(0, kNoMasterServerText, 0);
      list->AddItem(1, kNoMasterServerHelp, 0);
    }
    return;
  }
  RequestServerList();
  serverListAsked = 1;
  // Called at once in case the answer is already in.
  FillServerListWhenAnswered();
}

void UpdateWaitingScreens() {
  FillServerListWhenAnswered();
  // A join given up before it connected (the pause menu's Quit, Escape
  // twice) leaves the menus with no game on: its screen goes too.
  MainMenuData *data = GetMainMenuData();
  CmenuChain *chain = Chain(1);
  Cmenu *connect = chain ? chain->GetMenu("Connect") : nullptr;
  if (data && data->inGame == 0 && connect && connect->IsActive()) {
    connect->SetActive(0);
    HideBackdrop();
  }
}

int SelectServerRow(CmenuObject *object, MenuEventArg row) {
  MainMenuData *data = GetMainMenuData();
  CmenuItem *item = static_cast<CmenuItem *>(object);
  if (!data || !item || item->GetType() != kMenuListbox) return 1;
  // Rows at or past serverCount are ignored, so the two no-master-server rows and rows the box
  // refused cannot be chosen.
  if (row.value < 0 || static_cast<u32>(row.value) >= data->serverCount) return 1;
  Clistbox *list = static_cast<Clistbox *>(item);
  // The old row is unhighlighted before the new one is marked, so its highlight does not linger.
  if (data->serverRow >= 0) list->SetItemSelected(static_cast<u32>(data->serverRow), 0);
  data->serverRow = row.value;
  list->SetItemSelected(static_cast<u32>(row.value), 1);
  return 1;
}

int ToggleAllowAI(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  if (!data) return 1;
  // LaunchHostGame reads allowAI to decide whether computer drivers take part.
  data->allowAI = data->allowAI ? 0 : 1;
  SetFace("DeathMatchHostOpt", "AllowAI", data->allowAI ? "ButtonH.png" : "Button.png");
  PlayButtonSound();
  return 1;
}

int OnLowerTime(CmenuObject *, MenuEventArg) {
  StepMatchTime(-kMatchTimeStep);
  return 1;
}

int OnRaiseTime(CmenuObject *, MenuEventArg) {
  StepMatchTime(kMatchTimeStep);
  return 1;
}

int OnLowerTimeMin(CmenuObject *, MenuEventArg) {
  StepMatchTime(-kMatchTimeMinuteStep);
  return 1;
}

int OnRaiseTimeMin(CmenuObject *, MenuEventArg) {
  StepMatchTime(kMatchTimeMinuteStep);
  return 1;
}

int OnConnectErrorOk(CmenuObject *, MenuEventArg) {
  // Only follows the transition; unlike the other click handlers it plays no sound.
  Follow(Screen::ConnectError, "Ok");
  return 1;
}

bool LeaveConnectErrorForMainMenu() {
  // Acts only while the error box is up; the backdrop is hidden before the flow moves on.
  if (!connectErrorUp) return false;
  HideBackdrop();
  Follow(Screen::ConnectError, "escape key");
  return true;
}

void BindDeathMatchHostJoinButtons() {
  // Each binding names a menu, an item, its click handler and its hover handlers.
  const MenuBinding chain1[] = {
      {"DeathMatchHostJoin", "JoinOpt", OnJoinOpt, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchHostJoin", "HostOpt", OnHostOpt, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchHostJoin", "BackFromHostJoin", OnBackFromHostJoin, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(1, chain1);
}

void BindDeathMatchHostOptButtons() {
  const MenuBinding chain1[] = {
      {"DeathMatchHostOpt", "StartHostGame", OnStartHostGame, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchHostOpt", "ChangeServerName", OnChangeServerName, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchHostOpt", "ChangePortNumber", OnChangePortNumber, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchHostOpt", "BackFromHostOpt", OnBackFromHostOpt, OnButtonMouseOver, OnButtonMouseOut},
      // The toggle shows its state by its face; the time buttons are pressed
      // many times in a row and stay plain.
      {"DeathMatchHostOpt", "AllowAI", ToggleAllowAI, nullptr, nullptr},
      {"DeathMatchHostOpt", "LowerTime", OnLowerTime, nullptr, nullptr},
      {"DeathMatchHostOpt", "RaiseTime", OnRaiseTime, nullptr, nullptr},
      {"DeathMatchHostOpt", "LowerTimeMin", OnLowerTimeMin, nullptr, nullptr},
      {"DeathMatchHostOpt", "RaiseTimeMin", OnRaiseTimeMin, nullptr, nullptr},
  };
  BindMenuItems(1, chain1);
  // The AI-count slider sits on chain 2's MultiSelectPanel, so it is looked up there.
  if (Cslider *slider = GetMenu2Slider("MultiSelectPanel", "AISlider")) {
    slider->SetCallback(OnAISliderChange);
    slider->SetPressCallback(OnAISliderPress);
  }
}

void BindDeathMatchJoinButtons() {
  const MenuBinding chain1[] = {
      {"DeathMatchJoinOpt", "TCPOpt", OnTCPOpt, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchJoinOpt", "InternetOpt", OnInternetOpt, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchJoinOpt", "BackFromJoinOpt", OnBackFromJoinOpt, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchTCPOpt", "ConnectIP", OnConnectIP, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchTCPOpt", "ChangeIPAddress", OnChangeIPAddress, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchTCPOpt", "ChangeCPortNumber", OnChangeCPortNumber, OnButtonMouseOver, OnButtonMouseOut},
      {"DeathMatchTCPOpt", "BackFromTCPOpt", OnBackFromTCPOpt, OnButtonMouseOver, OnButtonMouseOut},
      {"InternetServer", "SelectChar", OnJoinInternetServer, OnButtonMouseOver, OnButtonMouseOut},
      {"InternetServer", "BackFromCustom", OnBackFromInternet, OnButtonMouseOver, OnButtonMouseOut},
      {"InternetServer", "Refresh", OnRefresh, OnButtonMouseOver, OnButtonMouseOut},
      {"InternetServer", "Up", OnServersUp, nullptr, nullptr},
      {"InternetServer", "Down", OnServersDown, nullptr, nullptr},
  };
  BindMenuItems(1, chain1);
  // Row clicks on the server list go to SelectServerRow.
  if (Clistbox *list = GetMenuListbox("InternetServer", "NameBox")) list->SetCallback(SelectServerRow);
}

void BindConnectErrorButtons() {
  BindMenuItem(1, {"ConnectError", "Ok", OnConnectErrorOk, OnButtonMouseOver, OnButtonMouseOut});
}

void BindTextDialogButtons() {
  const MenuBinding chain2[] = {
      {"ChangeIP", "Enter", OnChangeIPEnter, OnButtonMouseOver, OnButtonMouseOut},
      {"ChangeIP", "Back", OnChangeIPBack, OnButtonMouseOver, OnButtonMouseOut},
      {"ChangeCPort", "Enter", OnChangeCPortEnter, OnButtonMouseOver, OnButtonMouseOut},
      {"ChangeCPort", "Back", OnChangeCPortBack, OnButtonMouseOver, OnButtonMouseOut},
      {"ChangePort", "Enter", OnChangePortEnter, OnButtonMouseOver, OnButtonMouseOut},
      {"ChangePort", "Back", OnChangePortBack, OnButtonMouseOver, OnButtonMouseOut},
      {"ChangeServerName", "Enter", OnChangeServerNameEnter, OnButtonMouseOver, OnButtonMouseOut},
      {"ChangeServerName", "Back", OnChangeServerNameBack, OnButtonMouseOver, OnButtonMouseOut},
  };
  BindMenuItems(2, chain2);
  // Each dialog's textbox gets its key handler; both port dialogs share OnPortKey and so both type
  // into portEdit.
  const struct {
    const char *menu;
    MenuItemCallback key;
  } boxes[] = {
      {"ChangeIP", OnAddressKey},
      {"ChangeCPort", OnPortKey},
      {"ChangePort", OnPortKey},
      {"ChangeServerName", OnServerNameKey},
  };
  for (const auto &b : boxes)
    if (Ctextbox *box = GetMenu2Textbox(b.menu, "Textbox")) box->SetKeyCallback(b.key);
}
