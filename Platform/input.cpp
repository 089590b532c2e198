/*
 * Buffers keyboard and mouse input as records in two bounded queues that the event pump fills and
 * the game drains, and keeps which keys and buttons are down so ReleaseAllInput can emit the
 * missing releases. Click counting needs an order of calls: NoteWindowSystemEvent or NotePressTime
 * stores the next press in g_nextPress, then CountClicks consumes it for the SDL press that
 * follows and updates that button's run in g_runs. Scan codes map both ways through kScanTable by
 * linear search. The first game controller is one global handle; its SDL subsystem is started once
 * and kept.
 */
#include "Platform/input.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

std::deque<KeyRecord> g_keys;
std::deque<MouseRecord> g_mouse;
// Indexed by scan code; entry 0 stays false because PushKeyRecord drops code 0.
bool g_keyDown[256] = {};
bool g_buttonDown[8] = {};
SDL_Joystick *g_joystick = nullptr;
bool g_joystickSubsystem = false;

// The window system's time and place of the press SDL reports next.
struct PressTime {
  // false when the window system gave no time; CountClicks then uses SDL's count.
  bool known = false;
  u32 time = 0;
  i32 x = 0, y = 0;
};
// Set by NotePressTime and cleared by CountClicks, so one note serves at most one press.
PressTime g_nextPress;
// Each button's last press and how many clicks in a row it made.
struct ClickRun {
  bool known = false;
  u32 time = 0;
  i32 x = 0, y = 0;
  u32 count = 0;
};
ClickRun g_runs[8];

// Unset, empty or negative values give the fallback; strtol reads leading digits only, so a
// non-numeric value gives 0, not the fallback.
u32 HintOr(const char *name, u32 fallback) {
  const char *value = SDL_GetHint(name);
  if (!value || !*value) return fallback;
  const long n = std::strtol(value, nullptr, 10);
  return n >= 0 ? static_cast<u32>(n) : fallback;
}

template <typename T>
void PushBounded(std::deque<T> &q, const T &rec) {
  if (q.size() >= kInputBufferSize) q.pop_front();
  q.push_back(rec);
}

template <typename T>
u32 Drain(std::deque<T> &q, T *out, u32 max) {
  if (!out) return 0;
  u32 n = static_cast<u32>(std::min<size_t>(q.size(), max));
  for (u32 i = 0; i < n; ++i) {
    out[i] = q.front();
    q.pop_front();
  }
  return n;
}

struct ScanPair {
  int sdl;
  u8 set1;
};

// SDL (USB usage) scancodes to PC set-1 codes, extended keys as 128 + code.
constexpr ScanPair kScanTable[] = {
    {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5}, {SDL_SCANCODE_5, 6}, {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9}, {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11}, {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13}, {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25}, {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38}, {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41}, {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43}, {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47}, {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_CAPSLOCK, 58}, {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62}, {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66}, {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68}, {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74}, {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77}, {SDL_SCANCODE_KP_PLUS, 78}, {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88}, {SDL_SCANCODE_F13, 100}, {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102}, {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197}, {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201}, {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207}, {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210}, {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220}, {SDL_SCANCODE_APPLICATION, 221},
};

// Scales SDL's -32768..32767 range by integer division: 32767 gives 1000, 16384 gives 500, -32768
// gives -1000; the clamp keeps the result inside -1000..1000.
i32 ScaleAxis(Sint16 v) { return std::clamp(static_cast<i32>(v) * 1000 / 32767, -1000, 1000); }

}  // namespace

u32 ReadKeyRecords(KeyRecord *out, u32 max) { return Drain(g_keys, out, max); }
u32 ReadMouseRecords(MouseRecord *out, u32 max) { return Drain(g_mouse, out, max); }

void ClearInputRecords() {
  g_keys.clear();
  g_mouse.clear();
}

void PushKeyRecord(u32 code, bool down) {
  // Codes outside 1..255 are dropped without touching the down state.
  if (code == 0 || code > 255) return;
  g_keyDown[code] = down;
  PushBounded(g_keys, KeyRecord{code, down ? 0x80u : 0u});
}

void PushMouseMotion(MouseOffset axis, i32 delta) {
  // Button offsets are refused here, so buttons enter only through PushMouseButton.
  if (axis != MouseOffset::X && axis != MouseOffset::Y && axis != MouseOffset::Z) return;
  PushBounded(g_mouse, MouseRecord{static_cast<u32>(axis), delta, 0});
}

void PushMouseButton(u32 button, bool down, u32 clicks) {
  if (button >= 8) return;
  g_buttonDown[button] = down;
  // A press counts at least 1 click even if 0 is passed; a release always carries 0.
  const u32 count = down ? std::max(clicks, 1u) : 0;
  PushBounded(g_mouse, MouseRecord{static_cast<u32>(MouseOffset::Button0) + button, down ? 0x80 : 0, count});
}

void StartPressTiming() {
  // SDL delivers window-system events only when this event type is enabled, and only once video is
  // up.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void NoteWindowSystemEvent(const SDL_Event &e) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent &x = e.syswm.msg->msg.x11.event;
  if (x.type != ButtonPress) return;
  // The wheel's notches come as buttons 4 to 7 and make no SDL press; a
  // press another program sent carries no time of its own.
  const bool wheel = x.xbutton.button >= 4 && x.xbutton.button <= 7;
  // A wheel notch forgets the note so it cannot be attached to a later real press; a press sent by
  // another program passes time 0, which NotePressTime marks as unknown.
  if (wheel) g_nextPress.known = false;
  else NotePressTime(x.xbutton.send_event ? 0 : static_cast<u32>(x.xbutton.time), x.xbutton.x, x.xbutton.y);
#else
  (void)e;
#endif
}

void NotePressTime(u32 time, i32 x, i32 y) { g_nextPress = PressTime{time != 0, time, x, y}; }

// Example with the defaults: a press at 1000 ms at (10, 10) gives 1; one at 1300 ms at (12, 11) is
// within 500 ms and 32 pixels and gives 2; one at 1900 ms is 600 ms later and gives 1 again.
u32 CountClicks(u32 button, u32 sdlClicks) {
  const PressTime press = g_nextPress;
  g_nextPress.known = false;
  if (button >= 8) return std::max(sdlClicks, 1u);
  ClickRun &run = g_runs[button];
  if (!press.known) {
    // Without a time, the run is forgotten, so the next timed press starts again at 1.
    run.known = false;
    return std::max(sdlClicks, 1u);
  }
  // Hints are read on every press, so changes to them apply at once.
  const u32 interval = HintOr(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, 500);
  const i32 radius = static_cast<i32>(HintOr(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, 32));
  // The clock's difference as unsigned: it wraps after 49 days.
  const bool again = run.known && press.time - run.time <= interval && std::abs(press.x - run.x) <= radius &&
                     std::abs(press.y - run.y) <= radius;
  // The count stops at 255.
  run = ClickRun{true, press.time, press.x, press.y, again ? std::min(run.count + 1, 255u) : 1};
  return run.count;
}

// Goes through the normal push functions, so the releases reach the queues and clear the down
// flags.
void ReleaseAllInput() {
  for (u32 c = 1; c < 256; ++c) {
    if (g_keyDown[c]) PushKeyRecord(c, false);
  }
  for (u32 b = 0; b < 8; ++b) {
    if (g_buttonDown[b]) PushMouseButton(b, false);
  }
}

// First match wins; 0 when the SDL scancode is not in the table.
u32 ScanCodeFromSdl(int sdlScancode) {
  for (const ScanPair &p : kScanTable) {
    if (p.sdl == sdlScancode) return p.set1;
  }
  return 0;
}

// Two SDL scancodes share code 43, and the earlier table entry supplies the name. The buffer is
// emptied first, so a failure leaves an empty string; long names are cut to length - 1 characters.
int GetScanCodeName(u32 code, char *buffer, u32 length) {
  if (!buffer || length == 0) return 0;
  buffer[0] = '\0';
  for (const ScanPair &p : kScanTable) {
    if (p.set1 != code) continue;
    const char *name = SDL_GetScancodeName(static_cast<SDL_Scancode>(p.sdl));
    if (!name || !*name) return 0;
    std::snprintf(buffer, length, "%s", name);
    return 1;
  }
  return 0;
}

// Returns the SDL keycode when it is printable ASCII (32..126) or one of the four control keys,
// else 0.
u32 GetKeyLayoutCharacter(u32 code) {
  for (const ScanPair &p : kScanTable) {
    if (p.set1 != code) continue;
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(p.sdl));
    const bool control = key == SDLK_BACKSPACE || key == SDLK_TAB || key == SDLK_RETURN || key == SDLK_ESCAPE;
    return (key >= 32 && key <= 126) || control ? static_cast<u32>(key) : 0;
  }
  return 0;
}

bool IsCapsLockOn() { return (SDL_GetModState() & KMOD_CAPS) != 0; }

void ShowSystemCursor(bool show) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// Any controller already open is closed first. Counts are clamped so a negative SDL answer becomes
// 0, and buttons stop at 32 to match JoystickState; the name is cut to 255 characters.
int OpenJoystick(JoystickInfo *info) {
  CloseJoystick();
  if (!g_joystickSubsystem) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 0;
    g_joystickSubsystem = true;
  }
  if (SDL_NumJoysticks() < 1) return 0;
  g_joystick = SDL_JoystickOpen(0);
  if (!g_joystick) return 0;
  if (info) {
    *info = JoystickInfo{};
    info->buttonCount = static_cast<u32>(std::clamp(SDL_JoystickNumButtons(g_joystick), 0, 32));
    info->axisCount = static_cast<u32>(std::max(SDL_JoystickNumAxes(g_joystick), 0));
    info->hatCount = static_cast<u32>(std::max(SDL_JoystickNumHats(g_joystick), 0));
    const char *name = SDL_JoystickName(g_joystick);
    std::snprintf(info->name, sizeof info->name, "%s", name ? name : "");
  }
  return 1;
}

void CloseJoystick() {
  if (g_joystick) SDL_JoystickClose(g_joystick);
  g_joystick = nullptr;
}

int PollJoystick(JoystickState *out) {
  // Returns 0 when there is no controller or no output, or when the controller was unplugged.
  if (!g_joystick || !out || !SDL_JoystickGetAttached(g_joystick)) return 0;
  SDL_JoystickUpdate();
  *out = JoystickState{};
  i32 *axes[] = {&out->x, &out->y, &out->z, &out->rx, &out->ry, &out->rz};
  // Only the first six axes and 32 buttons are read; missing ones stay 0 from the reset above.
  int n = std::min(SDL_JoystickNumAxes(g_joystick), 6);
  for (int a = 0; a < n; ++a) *axes[a] = ScaleAxis(SDL_JoystickGetAxis(g_joystick, a));
  int buttons = std::min(SDL_JoystickNumButtons(g_joystick), 32);
  for (int b = 0; b < buttons; ++b) out->buttons[b] = SDL_JoystickGetButton(g_joystick, b) ? 0x80 : 0;
  return 1;
}
