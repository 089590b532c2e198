// The DeathMatch screens: everything between the character selection and a
// networked game.
//
// The player hosts ("DeathMatchHostOpt": server name, port, match time,
// computer drivers and, on chain 2's "MultiSelectPanel" and
// "CourseSelectTop", their number and the level) or joins, by address and
// port ("DeathMatchTCPOpt") or from the master server's list
// ("InternetServer", list box "NameBox"). "Connect" stands while a join
// connects; "ConnectError" comes up when a join fails or its connection ends.
// The screens are chain 1 menus over the shared backdrop "Mask2".
//
// Four dialogs of chain 2 edit the texts, each with "Textbox", "Enter" and
// "Back": "ChangeIP" (the address, 29 characters, into ipEdit), "ChangeCPort"
// (the port to join) and "ChangePort" (the port to host on), both 10 digits
// into portEdit, and "ChangeServerName" (29 characters into
// serverName). While one is up the menus take typed text. Opening a dialog
// loads its working copy from the text it shows, so the two port dialogs,
// which share one working copy, never hand each other's typing on.
//
// Click handlers play the button sound after their action and return 1.
#pragma once
#include "Engine/ui/MenuItemCallback.h"
#include "Platform/types.h"

struct MainMenuData;

// Characters a dialog's text may hold.
constexpr u32 kAddressEditLimit = 29;
constexpr u32 kPortEditLimit = 10;
constexpr u32 kServerNameEditLimit = 29;

// The match time's range and steps, in seconds.
constexpr i32 kMatchTimeMin = 15;
constexpr i32 kMatchTimeMax = 5940;
constexpr i32 kMatchTimeStep = 15;
constexpr i32 kMatchTimeMinuteStep = 60;

void ShowDeathMatchHostJoin();
void HideDeathMatchHostJoin();
void ShowDeathMatchJoinOpt();
void HideDeathMatchJoinOpt();
// With the level and computer-driver panels and the current texts on the
// server-name, port and time labels.
void ShowDeathMatchHostOpt();
void HideDeathMatchHostOpt();
// With the address and port to join on their buttons.
void ShowDeathMatchTCPOpt();
void HideDeathMatchTCPOpt();
// Fetches the list afresh.
void ShowInternetServer();
void HideInternetServer();

// A text dialog over the host or join options: its menu of chain 2 and the
// working copy of the menu data it edits, `size` bytes. The server port and
// the port to join share one copy.
struct TextDialog {
  const char *menu;
  char *MainMenuData::*work;
  u32 size;
};
extern const TextDialog kServerNameDialog;
extern const TextDialog kServerPortDialog;
extern const TextDialog kAddressDialog;
extern const TextDialog kAddressPortDialog;
// Opening puts the copy in the box and takes typed text until it closes.
void OpenTextDialog(const TextDialog &dialog);
void CloseTextDialog(const TextDialog &dialog);
// The same as screens the flow can show and hide.
template <const TextDialog &dialog>
void ShowTextDialog() {
  OpenTextDialog(dialog);
}
template <const TextDialog &dialog>
void HideTextDialog() {
  CloseTextDialog(dialog);
}

// The error box alone, over whatever the menus show.
void ShowConnectErrorBox();
void HideConnectErrorBox();

void ShowConnecting();
// Also takes the backdrop away: the game's own pictures follow.
void HideConnecting();
// A DeathMatch join failed or its connection ended: whatever is left of the
// game goes, and the menus take over with the error box up.
void ShowConnectError();

// Writes matchTime on "Time" as minutes and seconds, " MM:SS".
void ShowMatchTime();

// Each returns 1 when the game is on its way, 0 when nothing started: no
// level, no menu data, a port that is not a number from 1 to 65535, or (for
// the internet list) no server at the chosen row. A join that cannot start
// shows the error box.
int LaunchHostGame();
int JoinGameByIP();
int JoinInternetServer();

// Empties the list box and asks the master server for the list; the menus
// go on meanwhile, and UpdateWaitingScreens fills the box when the answer
// is in: the newest record on top, the first row chosen; a failed fetch
// leaves it empty. With no master server set the box says so and nothing
// is asked.
void RefreshServerList();
// Every menu step: the internet list's answer into its box once it is in,
// and the connecting screen taken down when the menus have no game on any
// more (a join given up through the pause menu before it connected).
void UpdateWaitingScreens();
// The list box's row callback: rows past the list are ignored.
int SelectServerRow(CmenuObject *list, MenuEventArg row);

int ToggleAllowAI(CmenuObject *object, MenuEventArg arg);
int OnLowerTime(CmenuObject *object, MenuEventArg arg);
int OnRaiseTime(CmenuObject *object, MenuEventArg arg);
int OnLowerTimeMin(CmenuObject *object, MenuEventArg arg);
int OnRaiseTimeMin(CmenuObject *object, MenuEventArg arg);

// "ConnectError"'s Ok: back to joining by address.
int OnConnectErrorOk(CmenuObject *object, MenuEventArg arg);
// Escape on the connection error screen: a player who lost a game (or
// could not join one) goes back to the main menu rather than out of the
// program. False, doing nothing, when that screen is not up.
bool LeaveConnectErrorForMainMenu();

// The binders of the DeathMatch screens, one per screen (the join binder
// takes the join-by-address and server-list screens); the connection-error
// binder also installs the connecting and error screens with the game client.
void BindDeathMatchHostJoinButtons();
void BindDeathMatchHostOptButtons();
void BindDeathMatchJoinButtons();
void BindConnectErrorButtons();
void BindTextDialogButtons();
