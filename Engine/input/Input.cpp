/*
 * Turns keyboard, mouse and joystick input into one state per code, moved once per Update among
 * up, pressed, held and released. Codes 0..255 are keys, codes from 1000 are mouse buttons, and
 * codes from 2000 are joystick buttons. Keyboard and mouse records read from the platform wait in
 * a buffer. Each poll takes only a prefix of them as its records and keeps the rest for later
 * polls, so a burst is spread over several frames. Init must run first: it gives the window that
 * clamps the cursor and opens the joystick. Typed characters reach the queue through OnChar and
 * leave through PopCharEvent.
 */
#include "Engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "Platform/messagebox.h"
#include "Platform/window.h"

namespace {
// Set through SetInput and returned by GetInput; nothing here creates or deletes what it points
// to.
Cinput *g_input = nullptr;

constexpr i32 kMouseBase = 1000;
constexpr i32 kJoyBase = 2000;
// An axis value beyond ±150 counts as that direction held.
constexpr i32 kDirectionThreshold = 150;

CharEvent MakeEvent(const char *text, i32 length) {
  CharEvent e{};
  // Text longer than the event's buffer is cut.
  std::snprintf(e.text, sizeof e.text, "%s", text);
  e.length = length;
  return e;
}

// Copies a name whole when it fits, else cut to the buffer; always terminated.
void CopyName(const char *name, char *buffer, u32 length) {
  if (!buffer || length == 0) return;
  std::snprintf(buffer, length, "%s", name);
}

}  // namespace

Cinput *GetInput() { return g_input; }
void SetInput(Cinput *input) { g_input = input; }

Cinput::Cinput() : window(nullptr) {
  joyLeft = joyRight = joyUp = joyDown = 0;
  std::fill(std::begin(keyStates), std::end(keyStates), 0u);
  keyRecordCount = keyWaitingCount = 0;
  std::fill(std::begin(mouseStates), std::end(mouseStates), 0u);
  std::fill(std::begin(mouseClicks), std::end(mouseClicks), 0u);
  mouseRecordCount = mouseWaitingCount = 0;
  mouseDx = mouseDy = mouseDz = 0;
  std::fill(std::begin(joyButtonStates), std::end(joyButtonStates), 0u);
  cursorX = cursorY = 0;
  textEntry = 0;
  joystickOpen = false;
  joyButtonCount = 0;
}

Cinput::~Cinput() {
  if (joystickOpen) CloseJoystick();
}

// Clears every state, record and queued character. Returns 1 only when a joystick opened; keyboard
// and mouse work either way.
int Cinput::Init(GameWindow *gameWindow) {
  window = gameWindow;
  joyLeft = joyRight = joyUp = joyDown = 0;
  std::fill(std::begin(keyStates), std::end(keyStates), 0u);
  keyRecordCount = keyWaitingCount = 0;
  std::fill(std::begin(mouseStates), std::end(mouseStates), 0u);
  std::fill(std::begin(mouseClicks), std::end(mouseClicks), 0u);
  mouseRecordCount = mouseWaitingCount = 0;
  mouseDx = mouseDy = mouseDz = 0;
  std::fill(std::begin(joyButtonStates), std::end(joyButtonStates), 0u);
  joyState = JoystickState{};
  textEntry = 0;
  charQueue.clear();
  ClearInputRecords();
  StartPressTiming();
  ShowSystemCursor(false);
  JoystickInfo info;
  joystickOpen = OpenJoystick(&info) != 0;
  // The cap of 32 matches joystick codes 2000..2031.
  joyButtonCount = joystickOpen ? std::min(info.buttonCount, 32u) : 0;
  return joystickOpen ? 1 : 0;
}

void Cinput::Update() {
  PollKeyboard();
  PollMouse();
  PollJoystick();
}

void Cinput::PollKeyboard() {
  // Codes named by the last poll's records settle: pressed becomes held,
  // released becomes up.
  for (u32 i = 0; i < keyRecordCount; ++i) {
    // Masking with 0xFF keeps every index inside the 256 key states.
    u32 &s = keyStates[keyRecords[i].code & 0xFF];
    if (s == kStatePressed) s = kStateHeld;
    else if (s == kStateReleased) s = kStateUp;
  }
  // Reads only as many records as the waiting buffer still has room for.
  keyWaitingCount += ReadKeyRecords(keyWaiting + keyWaitingCount, kInputBufferSize - keyWaitingCount);
  keyRecordCount = 0;
  // A code changes once a poll: a second record of it, and all behind it,
  // wait for the next.
  while (keyRecordCount < keyWaitingCount && keyRecordCount < 64) {
    const KeyRecord &r = keyWaiting[keyRecordCount];
    u32 &s = keyStates[r.code & 0xFF];
    if (s == kStatePressed || s == kStateReleased) break;
    // 0x80 means down; any other data is a release.
    s = r.data == 0x80 ? kStatePressed : kStateReleased;
    keyRecords[keyRecordCount++] = r;
  }
  // The records left over move to the front of the buffer for the next poll.
  std::copy(keyWaiting + keyRecordCount, keyWaiting + keyWaitingCount, keyWaiting);
  keyWaitingCount -= keyRecordCount;
  // Typed characters are thrown away unless text entry is on.
  if (!textEntry) charQueue.clear();
}

void Cinput::PollMouse() {
  mouseDx = mouseDy = mouseDz = 0;
  constexpr u32 kFirstButton = static_cast<u32>(MouseOffset::Button0);
  // Marks the buttons that moved from pressed to held in this poll; any of them stops all reading
  // below.
  bool fresh[8] = {};
  for (u32 i = 0; i < mouseRecordCount; ++i) {
    const u32 off = mouseRecords[i].offset;
    if (off < kFirstButton || off >= kFirstButton + 8) continue;
    u32 &s = mouseStates[off - kFirstButton];
    if (s == kStatePressed) {
      s = kStateHeld;
      fresh[off - kFirstButton] = true;
    } else if (s == kStateReleased) {
      s = kStateUp;
    }
  }
  mouseWaitingCount += ReadMouseRecords(mouseWaiting + mouseWaitingCount, kInputBufferSize - mouseWaitingCount);
  mouseRecordCount = 0;
  // A button's change is seen on its own: nothing is taken behind it in its
  // poll, nor in the poll that first sees a press held, so a click lands and
  // a drag starts where the pointer stood, and a drop where it went.
  const bool pressSettling = std::find(std::begin(fresh), std::end(fresh), true) != std::end(fresh);
  // While a press settles, nothing is taken, so the deltas stay 0 and the records keep waiting.
  while (!pressSettling && mouseRecordCount < mouseWaitingCount && mouseRecordCount < 64) {
    const MouseRecord &r = mouseWaiting[mouseRecordCount];
    mouseRecords[mouseRecordCount++] = r;
    // Each record is the motion since the one before it: they add up.
    if (r.offset == static_cast<u32>(MouseOffset::X)) {
      mouseDx += r.data;
    } else if (r.offset == static_cast<u32>(MouseOffset::Y)) {
      mouseDy += r.data;
    } else if (r.offset == static_cast<u32>(MouseOffset::Z)) {
      mouseDz += r.data;
    } else if (r.offset >= kFirstButton && r.offset < kFirstButton + 8) {
      const u32 b = r.offset - kFirstButton;
      mouseStates[b] = r.data == 0x80 ? kStatePressed : kStateReleased;
      // A press records its click count, at least 1; a release leaves the last count in place.
      if (r.data == 0x80) mouseClicks[b] = std::max(r.clicks, 1u);
      break;
    }
  }
  std::copy(mouseWaiting + mouseRecordCount, mouseWaiting + mouseWaitingCount, mouseWaiting);
  mouseWaitingCount -= mouseRecordCount;
}

// Pressed lasts exactly one poll. Active for two polls gives pressed, then held; inactive
// afterwards gives released, then up. Released goes straight back to pressed when active again.
void Cinput::StepDirection(u32 *state, bool active) {
  if (active) {
    if (*state == kStateUp || *state == kStateReleased) *state = kStatePressed;
    else if (*state == kStatePressed) *state = kStateHeld;
  } else {
    if (*state == kStateHeld || *state == kStatePressed) *state = kStateReleased;
    else if (*state == kStateReleased) *state = kStateUp;
  }
}

void Cinput::PollJoystick() {
  if (!joystickOpen) return;
  for (u32 b = 0; b < joyButtonCount; ++b) {
    if (joyButtonStates[b] == kStatePressed) joyButtonStates[b] = kStateHeld;
    else if (joyButtonStates[b] == kStateReleased) joyButtonStates[b] = kStateUp;
  }
  JoystickState s;
  // When polling fails, the buttons have still settled, but the axes and directions keep their
  // last values.
  if (!::PollJoystick(&s)) return;
  joyState = s;
  StepDirection(&joyLeft, s.x < -kDirectionThreshold);
  StepDirection(&joyRight, s.x > kDirectionThreshold);
  StepDirection(&joyUp, s.y < -kDirectionThreshold);
  StepDirection(&joyDown, s.y > kDirectionThreshold);
  for (u32 b = 0; b < joyButtonCount; ++b) {
    if (s.buttons[b] == 0x80) {
      // A press starts only from up, and a release only from held, so a button shows held for at
      // least one poll before it is released.
      if (joyButtonStates[b] == kStateUp) joyButtonStates[b] = kStatePressed;
    } else if (joyButtonStates[b] == kStateHeld) {
      joyButtonStates[b] = kStateReleased;
    }
  }
}

u32 Cinput::CheckState(i32 code) const {
  // Negative codes fall to the key check and come back invalid.
  if (code < kMouseBase) return CheckKeyState(code);
  if (code < kJoyBase) return CheckMouseButtonState(code);
  return CheckJoystickButtonState(code);
}

bool Cinput::IsDown(i32 code) const {
  const u32 state = CheckState(code);
  return state == kStatePressed || state == kStateHeld;
}

// For a code that is not a mouse button the click count is 0, so this equals IsDown.
bool Cinput::IsClickDown(i32 code) const { return IsDown(code) && GetClickCount(code) < 2; }

u32 Cinput::GetClickCount(i32 code) const {
  // Only codes 1000..1007 have a click count.
  if (code < kMouseBase || code >= kMouseBase + 8) return 0;
  return mouseClicks[code - kMouseBase];
}

u32 Cinput::CheckKeyState(i32 code) const {
  if (code < 0 || code > 255) return kStateInvalid;
  return keyStates[code];
}

u32 Cinput::CheckMouseButtonState(i32 code) const {
  if (code > kMouseBase + 15) {
    ShowMessageBox("Mouse button is greater than mouse button array in Cinput::CheckMouseButtonState", "Error");
    return kStateInvalid;
  }
  if (code < kMouseBase) return kStateInvalid;
  return mouseStates[code - kMouseBase];
}

u32 Cinput::CheckJoystickButtonState(i32 code) const {
  if (code < kJoyBase || code > kJoyBase + 31) return kStateInvalid;
  return joyButtonStates[code - kJoyBase];
}

u32 Cinput::Combine(u32 a, u32 b) {
  // The strongest state wins, in the order held, pressed, released, up. A key that is up and a
  // joystick direction that is pressed give pressed.
  if (a == kStateHeld || b == kStateHeld) return kStateHeld;
  if (a == kStatePressed || b == kStatePressed) return kStatePressed;
  if (a == kStateReleased || b == kStateReleased) return kStateReleased;
  return kStateUp;
}

u32 Cinput::CheckLeft() const { return Combine(keyStates[203], joyLeft); }
u32 Cinput::CheckRight() const { return Combine(keyStates[205], joyRight); }
u32 Cinput::CheckUp() const { return Combine(keyStates[200], joyUp); }
u32 Cinput::CheckDown() const { return Combine(keyStates[208], joyDown); }

void Cinput::GetMouseDelta(i32 *dx, i32 *dy, i32 *dz) const {
  if (dx) *dx = mouseDx;
  if (dy) *dy = mouseDy;
  if (dz) *dz = mouseDz;
}

void Cinput::GetJoystickAxes(i32 *x, i32 *y, i32 *z) const {
  if (x) *x = joyState.x;
  if (y) *y = joyState.y;
  if (z) *z = joyState.z;
}

void Cinput::SetCursorPosition(i32 x, i32 y) {
  i32 w = window ? static_cast<i32>(window->GetClientWidth()) : 0;
  i32 h = window ? static_cast<i32>(window->GetClientHeight()) : 0;
  // The cursor is kept within 0..width and 0..height, both ends included; with no window it stays
  // at 0,0.
  cursorX = std::clamp(x, 0, w);
  cursorY = std::clamp(y, 0, h);
}

// Applies the records of the last PollMouse each time it is called, so it should run once per
// Update or the motion counts twice.
void Cinput::UpdateCursor(i32 *x, i32 *y) {
  // Record by record: a step that takes in a move to the edge and back (a
  // slow step takes in many) leaves the cursor where the pointer stands.
  for (u32 i = 0; i < mouseRecordCount; ++i) {
    const MouseRecord &r = mouseRecords[i];
    if (r.offset == static_cast<u32>(MouseOffset::X)) SetCursorPosition(cursorX + r.data, cursorY);
    else if (r.offset == static_cast<u32>(MouseOffset::Y)) SetCursorPosition(cursorX, cursorY + r.data);
  }
  GetCursorPosition(x, y);
}

void Cinput::GetCursorPosition(i32 *x, i32 *y) const {
  if (x) *x = cursorX;
  if (y) *y = cursorY;
}

int Cinput::GetKeyName(i32 code, char *buffer, u32 length) const {
  if (!buffer || length == 0) return 0;
  // The buffer is emptied first, so on a 0 return it holds an empty string.
  buffer[0] = '\0';
  char name[64];
  if (code < 0) {
    CopyName("ERROR!", buffer, length);
    return 1;
  }
  if (code <= 255) return GetScanCodeName(static_cast<u32>(code), buffer, length);
  if (code == kMouseBase) std::snprintf(name, sizeof name, "Left Mouse Button");
  else if (code == kMouseBase + 1) std::snprintf(name, sizeof name, "Right Mouse Button");
  else if (code == kMouseBase + 2) std::snprintf(name, sizeof name, "Middle Mouse Button");
  else if (code >= kMouseBase + 3 && code <= kMouseBase + 8) std::snprintf(name, sizeof name, "Mouse Button %d", code - 999);
  else if (code >= kJoyBase && code <= kJoyBase + 31) std::snprintf(name, sizeof name, "Joystick Button %d", code - 1999);
  else return 0;
  CopyName(name, buffer, length);
  return 1;
}

int Cinput::GetPressedKey(i32 *code, char *name, u32 length) const {
  i32 found = -1;
  // Keys are checked first, then mouse, then joystick. Only a press seen in this very poll counts,
  // not one already held.
  for (i32 c = 0; c <= 255 && found < 0; ++c) {
    if (keyStates[c] == kStatePressed) found = c;
  }
  for (i32 c = kMouseBase; c <= kMouseBase + 8 && found < 0; ++c) {
    if (mouseStates[c - kMouseBase] == kStatePressed) found = c;
  }
  for (i32 c = kJoyBase; c <= kJoyBase + 31 && found < 0; ++c) {
    if (joyButtonStates[c - kJoyBase] == kStatePressed) found = c;
  }
  if (found < 0) return 0;
  if (code) *code = found;
  GetKeyName(found, name, length);
  return 1;
}

void Cinput::OnChar(u32 c) {
  if (c > 255) return;
  CharEvent e;
  // Enter, with Ctrl (10) or without (13), stands in the queue where it was
  // typed: a slow step takes several keys at once, and a line ends there.
  if (c == 8) e = MakeEvent("BACK", 1);
  else if (c == 10 || c == 13) e = MakeEvent("ENTER", 1);
  else {
    char s[2] = {static_cast<char>(c), '\0'};
    e = MakeEvent(s, 1);
  }
  // "BACK" and "ENTER" pass because their first letter is printable; other control characters,
  // such as tab, are dropped.
  if (!std::isprint(static_cast<unsigned char>(e.text[0]))) return;
  charQueue.push_back(e);
}

CharEvent Cinput::PopCharEvent() {
  // Real events have length 1, even "BACK" and "ENTER", so a length of 5 tells that the queue was
  // empty.
  if (charQueue.empty()) return MakeEvent("EMPTY", 5);
  CharEvent e = charQueue.front();
  charQueue.pop_front();
  return e;
}

int Cinput::KeyToAscii(i32 code, char *out) const {
  if (!out) return 0;
  *out = 0;
  if (code < 0 || code > 255) return 0;
  u32 c = GetKeyLayoutCharacter(static_cast<u32>(code));
  if (c == 0) return 0;
  auto held = [this](u32 key) { return keyStates[key] == kStateHeld || keyStates[key] == kStatePressed; };
  const bool shift = held(42) || held(54);
  const bool control = held(29) || held(157);
  // With Control, letters become 1..26: 'c' gives 3. Otherwise Shift and Caps Lock cancel each
  // other, so both together give a lower-case letter.
  if (c >= 'a' && c <= 'z') {
    if (control) {
      c = c - 'a' + 1;
    } else if (shift != IsCapsLockOn()) {
      c = c - 'a' + 'A';
    }
  } else if (shift && c >= 32 && c < 127) {
    // The shifted row of the common layout; keys it does not list keep their character.
    static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
    static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    // The two strings pair by position: '1' becomes '!' and '/' becomes '?'.
    for (u32 i = 0; kPlain[i]; ++i) {
      if (static_cast<u32>(kPlain[i]) == c) {
        c = static_cast<u8>(kShifted[i]);
        break;
      }
    }
  }
  *out = static_cast<char>(c);
  return 1;
}

void Cinput::SetKeyboardExclusive(int on) {
  // With no window nothing happens.
  if (window) window->SetKeyboardGrab(on != 0);
}

// Taking the mouse exclusively hides the system cursor; letting it go shows it again.
void Cinput::SetMouseExclusive(int on) { ShowSystemCursor(!on); }
