/*
 * Wraps one SDL window set up for OpenGL and turns SDL events into calls on a WindowEventSink and
 * into records queued for the input module. Create starts the shared video system and opens the
 * window. Under X11 it also registers the raw X window, so that destruction by another client is
 * noticed in PumpEvents and also, without pumping, in IsDestroyed. A headless window has no
 * native_ and only keeps its size and mode. The free functions probe for a display and for the
 * OpenGL version, sharing StartVideo's one-time start.
 */
#include "Platform/window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Platform/exitwatch.h"
#include "Platform/input.h"

namespace {

SDL_Window *Sdl(void *p) { return static_cast<SDL_Window *>(p); }

#if defined(SDL_VIDEO_DRIVER_X11)
// True only for a DestroyNotify of this game's own X window; a null message or a window id of 0
// never matches.
bool IsDestroyOf(const SDL_SysWMmsg *msg, unsigned long xWindow) {
  return msg && xWindow && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify &&
         msg->msg.x11.event.xdestroywindow.window == xWindow;
}
#endif

// Must run before each window is created, because SDL reads these attributes when the window and
// its context are made.
void SetContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
}

// Every button past X2 maps to index 8.
u32 MouseButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return 8;
  }
}

// Decodes UTF-8 text into characters; those outside one byte have no
// character code the game could take and are dropped.
void DeliverText(const char *text, WindowEventSink &sink) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  while (*p) {
    u32 cp;
    int extra;
    // The lead byte gives the sequence length and its payload bits; a stray continuation byte or
    // an invalid byte is skipped on its own.
    if (*p < 0x80) { cp = *p; extra = 0; }
    else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
    else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
    else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
    else { ++p; continue; }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      // A bad continuation byte, the string's terminating zero included, ends this character
      // without being consumed. It is then read again as a lead byte, so the loop never runs past
      // the end.
      if ((*p & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (*p & 0x3F);
      ++p;
    }
    // Two-byte example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is below 256 and is
    // delivered. Valid three- and four-byte characters exceed 255 and are dropped.
    if (ok && cp < 256) sink.OnChar(cp);
  }
}

}  // namespace

int StartVideo() {
  static bool started = false;
  // A failed start leaves started false, so a later call tries again.
  if (started) return 1;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "video system: %s\n", SDL_GetError());
    return 0;
  }
  started = true;
  return 1;
}

std::unique_ptr<GameWindow> GameWindow::Create(const char *title, u32 width, u32 height, bool fullscreen) {
  if (width == 0 || height == 0) return nullptr;
  if (!StartVideo()) return nullptr;
  SetContextAttributes();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | (fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
  SDL_Window *w = SDL_CreateWindow(title ? title : "", 0, 0, static_cast<int>(width), static_cast<int>(height), flags);
  if (!w) {
    std::fprintf(stderr, "window: %s\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<GameWindow> win(new GameWindow());
  win->native_ = w;
  win->width_ = width;
  win->height_ = height;
  win->fullscreen_ = fullscreen;
#if defined(SDL_VIDEO_DRIVER_X11)
  // Another client may destroy the window: its DestroyNotify is taken from
  // the raw X events, and errors about it are known by its id.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Only an X11 window gets the raw-event path. Elsewhere xDisplay_ and xWindow_ stay null and 0,
  // and IsDestroyed relies on PendingExit alone.
  if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
    win->xDisplay_ = info.info.x11.display;
    win->xWindow_ = info.info.x11.window;
    WatchWindow(win->xWindow_);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
#endif
  // Full screen goes through SetMode, so the display mode closest to the size is chosen.
  if (fullscreen) win->SetMode(width, height, true);
  win->Raise();
  return win;
}

std::unique_ptr<GameWindow> GameWindow::CreateHeadless(const char * /*title*/, u32 width, u32 height) {
  std::unique_ptr<GameWindow> win(new GameWindow());
  win->width_ = width;
  win->height_ = height;
  return win;
}

GameWindow::~GameWindow() {
  if (!native_) return;
  // WatchWindow(0) clears the id that Create handed over, before the window goes away.
  if (xWindow_) WatchWindow(0);
  SDL_DestroyWindow(Sdl(native_));
}

bool GameWindow::IsDestroyed() {
  // Once set, destroyed_ stays true; a headless window always reports false.
  if (destroyed_ || !native_) return destroyed_;
  // Any X error ends the game; nothing more is drawn meanwhile.
  if (PendingExit() == ExitReason::DisplayLost) {
    destroyed_ = true;
    return true;
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  // The pump may not run for a while (loading): the server's word is looked
  // for here as well, without waiting for it.
  XEvent e;
  // XCheckTypedWindowEvent removes a matching event from the queue if there is one, and returns at
  // once otherwise.
  if (xDisplay_ && XCheckTypedWindowEvent(static_cast<Display *>(xDisplay_), xWindow_, DestroyNotify, &e)) {
    destroyed_ = true;
    NoteWindowDestroyed();
  }
#endif
  return destroyed_;
}

u32 GameWindow::GetClientWidth() const {
  if (!native_) return width_;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(Sdl(native_), &w, &h);
  // The drawable size is in pixels and may differ from the size last asked for; a negative result
  // is clamped to 0.
  return static_cast<u32>(w > 0 ? w : 0);
}

u32 GameWindow::GetClientHeight() const {
  if (!native_) return height_;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(Sdl(native_), &w, &h);
  return static_cast<u32>(h > 0 ? h : 0);
}

int GameWindow::SetMode(u32 width, u32 height, bool fullscreen) {
  // A zero size is rejected with nothing changed. Otherwise the size and mode are recorded first,
  // so a headless window reports them back.
  if (width == 0 || height == 0) return 0;
  width_ = width;
  height_ = height;
  fullscreen_ = fullscreen;
  if (!native_) return 1;
  SDL_Window *w = Sdl(native_);
  if (fullscreen) {
    SDL_DisplayMode mode{};
    mode.w = static_cast<int>(width);
    mode.h = static_cast<int>(height);
    SDL_DisplayMode closest{};
    // If no display mode is close enough, the window keeps its current one; the size is still
    // applied before going full screen.
    if (SDL_GetClosestDisplayMode(0, &mode, &closest)) SDL_SetWindowDisplayMode(w, &closest);
    SDL_SetWindowSize(w, static_cast<int>(width), static_cast<int>(height));
    if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) return 0;
  } else {
    // Full screen is left before the resize; if leaving fails, 0 is returned with the new size
    // already recorded.
    if (SDL_SetWindowFullscreen(w, 0) != 0) return 0;
    SDL_SetWindowSize(w, static_cast<int>(width), static_cast<int>(height));
    SDL_SetWindowPosition(w, 0, 0);
    SDL_ShowWindow(w);
  }
  return 1;
}

void GameWindow::Raise() {
  if (!native_) return;
  SDL_ShowWindow(Sdl(native_));
  SDL_RaiseWindow(Sdl(native_));
}

void GameWindow::SetKeyboardGrab(bool on) {
  if (native_) SDL_SetWindowKeyboardGrab(Sdl(native_), on ? SDL_TRUE : SDL_FALSE);
}

void GameWindow::PumpEvents(WindowEventSink &sink, bool translateText, u32 waitMs) {
  // A signal or a display error is answered as the desktop's close would be,
  // so the game leaves through its one way out.
  if (PendingExit() != ExitReason::NotAsked) sink.OnClose();
  // A caller's slip never makes the game deaf for long.
  const int waitLimit = static_cast<int>(std::min<u32>(waitMs, 1000));
  // waitMs is capped at 1000: asked for 5000, the pump waits at most one second.
  if (!native_) {
    if (waitLimit > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitLimit));
    return;
  }
  Uint32 myId = SDL_GetWindowID(Sdl(native_));
  SDL_Event e;
  // The first event may be waited for; the rest are taken as they stand.
  bool got = waitLimit > 0 ? SDL_WaitEventTimeout(&e, waitLimit) != 0 : SDL_PollEvent(&e) != 0;
  for (; got; got = SDL_PollEvent(&e) != 0) {
    // OnClose may be called more than once in one pump, from PendingExit, SDL_QUIT and the
    // window's close event, so the sink must cope with repeats.
    switch (e.type) {
      case SDL_QUIT:
        sink.OnClose();
        break;
      case SDL_SYSWMEVENT:
        // The window system's own report: the time of a mouse press, or the
        // window destroyed by another client.
        NoteWindowSystemEvent(e);
#if defined(SDL_VIDEO_DRIVER_X11)
        if (IsDestroyOf(e.syswm.msg, xWindow_)) {
          destroyed_ = true;
          NoteWindowDestroyed();
          sink.OnClose();
        }
#endif
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != myId) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) sink.OnClose();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAllInput();
        break;
      case SDL_KEYDOWN: {
        // Auto-repeat is kept out of the key records, so a held key is recorded as pressed once.
        if (!e.key.repeat) PushKeyRecord(ScanCodeFromSdl(e.key.keysym.scancode), true);
        // Keys that type a control character, as the keyboard layout would;
        // held keys repeat here like any typed character.
        if (!translateText) break;
        // Ctrl with Return or keypad Enter gives 10; without Ctrl they give 13.
        SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_BACKSPACE) sink.OnChar(8);
        else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) sink.OnChar((e.key.keysym.mod & KMOD_CTRL) ? 10 : 13);
        else if (k == SDLK_TAB) sink.OnChar(9);
        else if (k == SDLK_ESCAPE) sink.OnChar(27);
        break;
      }
      case SDL_KEYUP:
        PushKeyRecord(ScanCodeFromSdl(e.key.keysym.scancode), false);
        break;
      case SDL_TEXTINPUT:
        if (translateText) DeliverText(e.text.text, sink);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.xrel) PushMouseMotion(MouseOffset::X, e.motion.xrel);
        if (e.motion.yrel) PushMouseMotion(MouseOffset::Y, e.motion.yrel);
        break;
      case SDL_MOUSEWHEEL:
        // Each wheel step is multiplied by 120 before it is queued.
        if (e.wheel.y) PushMouseMotion(MouseOffset::Z, e.wheel.y * 120);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // The press carries what CountClicks makes of SDL's click count for the same button index.
        PushMouseButton(MouseButtonIndex(e.button.button), true,
                        CountClicks(MouseButtonIndex(e.button.button), e.button.clicks));
        break;
      case SDL_MOUSEBUTTONUP:
        PushMouseButton(MouseButtonIndex(e.button.button), false);
        break;
      default:
        break;
    }
  }
}

int HasDisplay(char *why, u32 size) {
  const char *x11 = std::getenv("DISPLAY");
  const char *wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty DISPLAY or WAYLAND_DISPLAY counts as unset.
  const bool named = (x11 && *x11) || (wayland && *wayland);
  const char *asked = std::getenv("SDL_VIDEODRIVER");
  // Nothing named at all: not even worth starting the video system, whose
  // probes would only add their own complaints to the one line below.
  const char *driver = (named || (asked && *asked)) && StartVideo() ? SDL_GetCurrentVideoDriver() : nullptr;
  // SDL's offscreen and dummy drivers show nothing, so they pass only when SDL_VIDEODRIVER names
  // them.
  const bool unseen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  // Example: SDL_VIDEODRIVER=offscreen with the offscreen driver returns 1, while that same driver
  // reached by fallback, with SDL_VIDEODRIVER unset, returns 0. strstr matches the name anywhere
  // in the variable, so a list such as x11,offscreen also counts.
  if (driver && (!unseen || (asked && std::strstr(asked, driver)))) return 1;
  if (why && size) {
    if (named) {
      // The message names whichever variables are set, joined by a slash when both are.
      std::snprintf(why, size, "Cannot open the display %s%s%s: is its server running and may this user reach it?",
                    x11 && *x11 ? x11 : "", x11 && *x11 && wayland && *wayland ? " / " : "",
                    wayland && *wayland ? wayland : "");
    } else {
      std::snprintf(why, size,
                    "No display found: set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to the screen the game should open on.");
    }
  }
  return 0;
}

u32 ProbeGraphicsRuntime() {
  if (!StartVideo()) return 0;
  SetContextAttributes();
  u32 version = 0;
  // A hidden 16 by 16 window exists only to make a context that glGetString can query; both are
  // destroyed before returning.
  SDL_Window *w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (w) {
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (ctx) {
      const char *s = reinterpret_cast<const char *>(glGetString(GL_VERSION));
      int major = 0, minor = 0;
      // glGetString needs a current context, and SDL_GL_CreateContext makes the new one current. A
      // version string starting "2.1" gives 2 << 8 | 1 = 0x201; anything unparsable or out of
      // range leaves 0.
      if (s && std::sscanf(s, "%d.%d", &major, &minor) == 2 && major > 0 && major < 256 && minor >= 0 &&
          minor < 256) {
        version = static_cast<u32>(major << 8 | minor);
      }
      SDL_GL_DeleteContext(ctx);
    } else {
      std::fprintf(stderr, "OpenGL context: %s\n", SDL_GetError());
    }
    SDL_DestroyWindow(w);
  } else {
    std::fprintf(stderr, "window: %s\n", SDL_GetError());
  }
  return version;
}

int OpenWebPage(const char *url) {
  if (!url) return 0;
  // SDL_OpenURL returns 0 once the URL is handed over; the page itself may still fail to open.
  return SDL_OpenURL(url) == 0 ? 1 : 0;
}
