// The map of the front end: every screen, how it comes up and goes away, and
// where each of its buttons leads.
//
// A handler does its own work (copying a typed name, setting the game mode)
// and then calls Follow with its screen and its button; the move itself is
// the table's. So the whole flow can be read from the table in
// ScreenFlow.cpp instead of from Show/Hide pairs spread over the screens'
// files, and FrontEnd/README.md draws it.
//
// Two rows are not menus: the race (and the overlays that live on it, the
// connecting notice) and the garage, which takes over the screen on its own.
// Neither has anything to show or hide, so a move out of them only shows the
// next screen; the race's exits are the ways a race ends or a start fails. A
// button whose move depends on how the handler's work went has one exit per
// outcome, named after the button with the outcome in brackets.
#pragma once
#include "Platform/types.h"

enum class Screen : u8 {
  None,  // nothing of the flow is up yet
  MainMenu,
  Credits,
  Options,
  GraphicConfig,
  ApplyGraphics,
  Audio,
  CharacterSelect,
  CustomChar,
  NewCharacter,
  OkBox,
  CourseSelect,
  RoundPause,
  FinalRoundInfo,
  Garage,
  Race,
  Pause,
  TryAgain,
  DeathMatchHostJoin,
  DeathMatchHostOpt,
  ChangeServerName,
  ChangePort,
  DeathMatchJoinOpt,
  DeathMatchTCPOpt,
  ChangeIP,
  ChangeCPort,
  InternetServer,
  ConnectError,
  Count,
  // Only as an exit's target: the screen the game mode picks after a
  // character was chosen (ScreenAfterCharacter).
  ByGameMode,
};

constexpr u32 kScreenCount = static_cast<u32>(Screen::Count);
constexpr u32 kMaxScreenExits = 8;

struct ScreenExit {
  const char *button;  // null ends the row's exits
  Screen next;
};

struct ScreenRow {
  Screen id;
  const char *name;
  void (*show)();  // null: nothing to show
  void (*hide)();  // null: nothing to hide
  ScreenExit exits[kMaxScreenExits];
};

// The table, indexed by Screen (row 0 is None and has no exits).
const ScreenRow *GetScreenRows();
// Null for None and anything past the last screen.
const ScreenRow *GetScreenRow(Screen screen);

// The character selection's SelectChar (and the custom characters' one):
// the round pause for a circuit, the DeathMatch host-or-join screen for a
// DeathMatch, the course selection for anything else.
Screen ScreenAfterCharacter(i32 gameMode);

// Where `button` of `from` leads, ByGameMode resolved with the current game
// mode; None when `from` has no such exit.
Screen NextScreen(Screen from, const char *button);

// Hides the screen that is up, shows `next` and records it.
void GoTo(Screen next);
// The move of `button` on `from`, which is taken to be the screen that is
// up (it is the one whose button was pressed). A button the table does not
// know moves nothing.
void Follow(Screen from, const char *button);
// The front end's first screen, with nothing before it to hide (menus that
// were just built have nothing up).
void EnterScreenFlow(Screen first);
