// Cinput: keyboard, mouse and the first game controller under one code space,
// the software mouse cursor and the queue of typed characters.
//
// Codes: 0..255 keyboard scan codes (PC set 1: 1 Escape, 200 up, 203 left,
// 205 right, 208 down, ...), 1000 + b mouse buttons (1000 left, 1001 right,
// 1002 middle), 2000 + b controller buttons (b 0..31). Every code reads as
// 0 up, 1 held, 2 pressed in this poll, 3 released in this poll; a code that
// names nothing reads 4.
//
// One instance, built by main and reached through GetInput. Update is called
// once per game step, so "pressed" and "released" mean: in this step. A code
// changes at most once a step, so a tap is seen pressed however slow the
// steps, and a mouse button's press is held for a step before its release is
// taken, as the menus take a click from a held button; a record that has to
// wait holds back the records after it. A mouse button's change also holds
// back the mouse records behind it until the change is seen (a press: until
// it reads held), so the pointer's motion stays on its side of the click.
// A mouse press remembers its count of clicks in a row (Platform/input): the
// menus read their button through IsClickDown, which leaves out the second
// and later clicks of a double or triple click, so a double click presses a
// button once; everything else sees every click.
// Typed characters come from the window's event pump through OnChar and stay
// queued from step to step only while text entry is on.
#pragma once
#include <deque>

#include "Platform/input.h"
#include "Platform/types.h"

class GameWindow;

struct CharEvent {
  char text[32];
  i32 length;
};

class Cinput {
 public:
  static constexpr u32 kStateUp = 0, kStateHeld = 1, kStatePressed = 2, kStateReleased = 3, kStateInvalid = 4;

  Cinput();
  ~Cinput();
  Cinput(const Cinput &) = delete;
  Cinput &operator=(const Cinput &) = delete;

  // Clears every state, hides the system pointer and opens the first
  // controller; returns whether a controller was opened (start-up goes on
  // without one).
  int Init(GameWindow *window);
  // One poll of keyboard, mouse and controller, in that order.
  void Update();

  u32 CheckState(i32 code) const;
  // Whether the code is down in this step: pressed in it, or held from
  // before. A key tap within one slow step is pressed and released in
  // consecutive steps, never held, so the menus read a press this way.
  bool IsDown(i32 code) const;
  // Whether the code is down in this step as a click of its own: as IsDown,
  // except that a mouse button down for the second or a later click of a
  // double or triple click is not.
  bool IsClickDown(i32 code) const;
  // For a mouse button, how many clicks in a row its latest press makes (1
  // a click of its own, 2 the second click of a double click, ...); 0 for
  // other codes and a button not pressed since Init.
  u32 GetClickCount(i32 code) const;
  u32 CheckKeyState(i32 code) const;
  // Codes above 1015 also show a message box.
  u32 CheckMouseButtonState(i32 code) const;
  u32 CheckJoystickButtonState(i32 code) const;
  // An arrow key and the controller's direction together: held wins over
  // pressed, pressed over released.
  u32 CheckLeft() const;
  u32 CheckRight() const;
  u32 CheckUp() const;
  u32 CheckDown() const;

  // Mouse motion summed over the last poll (wheel in z, 120 a notch).
  void GetMouseDelta(i32 *dx, i32 *dy, i32 *dz) const;
  // The controller's x, y, z axes (-1000..1000) at the last poll.
  void GetJoystickAxes(i32 *x, i32 *y, i32 *z) const;

  // Moves the software cursor by the last poll's motion records one by one,
  // each stopping it at the client area's edges (both reachable), as the
  // system's pointer stops at the screen's; returns the new position.
  void UpdateCursor(i32 *x, i32 *y);
  void SetCursorPosition(i32 x, i32 y);
  void GetCursorPosition(i32 *x, i32 *y) const;

  // The name of a code, always terminated, cut to fit the buffer.
  int GetKeyName(i32 code, char *buffer, u32 length) const;
  // The first code pressed in this poll (keys, then mouse, then controller).
  int GetPressedKey(i32 *code, char *name, u32 length) const;

  // A typed character from the window (8 backspace, 10 control-return).
  void OnChar(u32 c);
  // The oldest typed character, or "EMPTY" when there is none.
  CharEvent PopCharEvent();

  // Set by text boxes and the chat line while they take typed text.
  void SetTextEntry(u8 on) { textEntry = on; }
  u8 GetTextEntry() const { return textEntry; }

  // The character the key `code` types with the held Shift and Control keys
  // and Caps Lock, under the current keyboard layout, into `out`; 1 when it
  // types one, 0 (and `out` 0) when it types none.
  int KeyToAscii(i32 code, char *out) const;

  // Exclusive: the window keeps the whole keyboard, system shortcuts
  // included, while it has the focus. Off by default.
  void SetKeyboardExclusive(int on);

  // With the mouse not exclusive the system pointer shows over the window
  // (around file dialogs).
  void SetMouseExclusive(int on);

 private:
  void PollKeyboard();
  void PollMouse();
  void PollJoystick();
  static void StepDirection(u32 *state, bool active);
  static u32 Combine(u32 a, u32 b);

  GameWindow *window;
  std::deque<CharEvent> charQueue;
  u32 joyLeft, joyRight, joyUp, joyDown;
  u32 keyStates[512];
  KeyRecord keyRecords[64];
  u32 keyRecordCount;
  // Records read from the platform and not yet taken, oldest first.
  KeyRecord keyWaiting[kInputBufferSize];
  u32 keyWaitingCount;
  u32 mouseStates[16];
  u32 mouseClicks[8];  // each button's latest press: its clicks in a row
  MouseRecord mouseRecords[64];
  u32 mouseRecordCount;
  MouseRecord mouseWaiting[kInputBufferSize];
  u32 mouseWaitingCount;
  i32 mouseDx, mouseDy, mouseDz;
  u32 joyButtonStates[32];
  JoystickState joyState;
  i32 cursorX, cursorY;
  u8 textEntry;
  bool joystickOpen;
  u32 joyButtonCount;
};

Cinput *GetInput();
void SetInput(Cinput *input);
