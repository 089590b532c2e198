// Keyboard, mouse and first game controller, delivered as buffered records in
// the shape the game's input object polls.
//
// Keys are PC set-1 scan codes 0..255 (Escape 1, minus 12, equals 13, Enter 28,
// Space 57, F11 87, Up 200, Left 203, Right 205, Down 208, ...), whatever the
// keyboard layout: the game binds physical keys. A key record's data is 0x80
// when the key went down and 0 when it came up; auto-repeat makes no records.
// Mouse records carry relative motion on X, Y and the wheel (Z, 120 a notch)
// or a button going down (0x80) or up (0). A press also carries its count of
// clicks in a row: 2 for the second click of a double click, 3 for a triple
// click. A press is the next click of a run when it comes within the
// double-click time of the one before and within a few pixels of it: SDL's
// numbers, the desktop's time where the system publishes one (Windows), else
// half a second, and 32 pixels (SDL_MOUSE_DOUBLE_CLICK_TIME and
// SDL_MOUSE_DOUBLE_CLICK_RADIUS in the environment set either). SDL times a
// press when the game's step takes it in, so a slow step would split a quick
// double click in two; on X11 the presses are timed by the X server instead,
// from the window system's own report of each press (NoteWindowSystemEvent).
// The window's event pump fills the buffers (Platform/window); each holds up
// to kInputBufferSize records and drops the oldest when it overflows.
#pragma once
#include "Platform/types.h"

union SDL_Event;

constexpr u32 kInputBufferSize = 256;

struct KeyRecord {
  u32 code;  // scan code 0..255
  u32 data;  // 0x80 down, 0 up
};

enum class MouseOffset : u32 { X = 0, Y = 4, Z = 8, Button0 = 12 };  // buttons 0..7 at 12..19

struct MouseRecord {
  u32 offset;  // MouseOffset value; button b at 12 + b
  i32 data;    // motion, or 0x80 down / 0 up for a button
  u32 clicks;  // a press: its count of clicks in a row (1 a click of its own); else 0
};

// Moves up to `max` waiting records into `out` (oldest first); returns how many.
u32 ReadKeyRecords(KeyRecord *out, u32 max);
u32 ReadMouseRecords(MouseRecord *out, u32 max);
// Forgets every waiting record.
void ClearInputRecords();

// ---- Feeding (the event pump, and tests) -----------------------------------
void PushKeyRecord(u32 code, bool down);
void PushMouseMotion(MouseOffset axis, i32 delta);
// `clicks`: for a press, its count of clicks in a row (at least 1).
void PushMouseButton(u32 button, bool down, u32 clicks = 1);
// Records a release for every key and mouse button that is down.
void ReleaseAllInput();

// ---- Counting clicks (the event pump, and tests) ----------------------------
// Asks SDL for the window system's own report of each event, which the pump
// hands to NoteWindowSystemEvent before SDL's event for it.
void StartPressTiming();
// Keeps the time and place of a mouse press from the window system's report
// (X11: the server's time), for the SDL press that follows it; a wheel notch
// forgets it, any other event leaves it as it is.
void NoteWindowSystemEvent(const SDL_Event &e);
// The same from its parts: a press at `time` (milliseconds of the window
// system's clock; 0 when it has none) at x, y (pixels of the window).
void NotePressTime(u32 time, i32 x, i32 y);
// The count of clicks in a row of a press of `button` (0..7) that SDL has
// just reported with its own count `sdlClicks`: counted from the time noted
// for it when there is one, else SDL's count.
u32 CountClicks(u32 button, u32 sdlClicks);

// Set-1 scan code of an SDL scancode; 0 when the key has none.
u32 ScanCodeFromSdl(int sdlScancode);
// The key's name as the keyboard shows it (e.g. "Escape", "Left", "A"),
// copied into `buffer` and always terminated; 0 when the code names no key.
int GetScanCodeName(u32 code, char *buffer, u32 length);

// The character a key types with no modifier under the current keyboard
// layout (control characters for Backspace 8, Tab 9, Enter 13, Escape 27),
// or 0 when it types none or the layout is not known yet.
u32 GetKeyLayoutCharacter(u32 code);
// Whether Caps Lock is on.
bool IsCapsLockOn();

// Shows or hides the system's mouse pointer over the window.
void ShowSystemCursor(bool show);

// ---- First game controller ---------------------------------------------------
struct JoystickState {
  i32 x = 0, y = 0, z = 0;     // axes scaled to -1000..1000
  i32 rx = 0, ry = 0, rz = 0;  // further axes, same range
  u8 buttons[32] = {};         // 0x80 while down
};

struct JoystickInfo {
  u32 buttonCount = 0;  // at most 32
  u32 axisCount = 0;
  u32 hatCount = 0;
  char name[256] = {};
};

// Opens the first attached controller; 0 when there is none.
int OpenJoystick(JoystickInfo *info);
void CloseJoystick();
// Current state of the opened controller; 0 when there is none or it is gone.
int PollJoystick(JoystickState *out);
