// The game's one window, its event pump, the start-up probe of the graphics
// runtime and opening a web page.
//
// The event pump plays the part of the window procedure: a close request
// reaches the sink's OnClose, typed characters reach OnChar (only while the
// caller asks for text), keys, mouse and controller events are queued for
// Platform/input. When the window loses the focus every held key and mouse
// button is released, so nothing stays pressed while the player is away.
// Destroyed by another client, the window closes the game as a lost display
// (see Platform/exitwatch.h), and IsDestroyed tells the device to draw no more.
//
// A headless window has a size and a title but no display; its pump delivers
// nothing. Graphics tests and servers without a display use it.
#pragma once
#include <memory>

#include "Platform/types.h"

class WindowEventSink {
 public:
  virtual ~WindowEventSink() = default;
  // The user asked to close the window.
  virtual void OnClose() = 0;
  // One typed character, as the keyboard layout gives it (8 backspace,
  // 13 return, 10 control-return; other values as typed).
  virtual void OnChar(u32 c) = 0;
};

class GameWindow {
 public:
  // Opens a window for the OpenGL device (depth 24, stencil 8, double
  // buffered) with a client area of width x height; full screen when asked.
  // Null when no window can be opened.
  static std::unique_ptr<GameWindow> Create(const char *title, u32 width, u32 height, bool fullscreen);
  static std::unique_ptr<GameWindow> CreateHeadless(const char *title, u32 width, u32 height);
  ~GameWindow();
  GameWindow(const GameWindow &) = delete;
  GameWindow &operator=(const GameWindow &) = delete;

  bool IsHeadless() const { return native_ == nullptr; }
  // Client area in pixels.
  u32 GetClientWidth() const;
  u32 GetClientHeight() const;
  bool IsFullscreen() const { return fullscreen_; }
  // New client size and mode; the window is moved to the top-left corner and shown.
  int SetMode(u32 width, u32 height, bool fullscreen);
  // Brings the window to the front with the keyboard focus.
  void Raise();

  // With the keyboard grabbed the system's own shortcuts (the Windows or
  // Super key among them) reach the game while the window has the focus.
  void SetKeyboardGrab(bool on);

  // Takes every waiting event. With `translateText` 0, typed characters are
  // dropped instead of reaching the sink. With `waitMs`, when no event is
  // waiting it first sleeps until one comes or that many milliseconds have
  // passed, whichever is first (a headless window, which gets no events,
  // simply sleeps).
  void PumpEvents(WindowEventSink &sink, bool translateText, u32 waitMs = 0);

  // The SDL window behind it (for the OpenGL back end only).
  void *GetNativeHandle() const { return native_; }

  // Whether the window is gone (destroyed by another client) or its display
  // lost: nothing may be drawn into it any more. Asked before each frame; it
  // looks for the window's destruction without waiting.
  bool IsDestroyed();

 private:
  GameWindow() = default;
  void *native_ = nullptr;
  // The X display and window behind the SDL window (null and 0 elsewhere).
  void *xDisplay_ = nullptr;
  unsigned long xWindow_ = 0;
  bool destroyed_ = false;
  u32 width_ = 0, height_ = 0;
  bool fullscreen_ = false;
};

// Starts the video system once for the whole run (windows, the graphics
// adapter and the probe share it). It is never stopped: stopping it unloads
// the display libraries while they still hold memory for the process.
int StartVideo();

// Whether there is a screen for the game's window. With no display reachable
// SDL falls back to its off-screen driver, where the game would run unseen:
// that driver (and the dummy one) counts only when asked for by name in
// SDL_VIDEODRIVER, as the tests do. 0 with the reason, one line, in `why`.
int HasDisplay(char *why, u32 size);

// The version of the graphics runtime this machine offers, as (major << 8) |
// minor of the OpenGL context that can be created (0x201 for 2.1), or 0 when
// the video system does not start or no context can be made.
u32 ProbeGraphicsRuntime();
constexpr u32 kRequiredGraphicsRuntime = 0x201;

// Opens a web page in the user's browser; 1 when it could be handed over.
int OpenWebPage(const char *url);
