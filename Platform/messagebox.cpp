/*
 * Routes each box to one of three outlets, tried in order: a handler installed with
 * SetMessageBoxHandler, an SDL box when a display seems reachable, or a line on stderr. The
 * handler is shared state behind g_lock. ShowMessageBox copies it under the lock and calls the
 * copy after releasing it, so a handler that blocks or installs another handler holds no lock
 * meanwhile.
 */
#include "Platform/messagebox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Platform/exitwatch.h"

namespace {

std::mutex g_lock;
MessageBoxHandler g_handler;

bool HaveDisplay() {
  if (std::getenv("BRIND_NO_MSGBOX")) return false;
  // A box on a display the game has lost would wait for an answer nobody gives.
  if (PendingExit() == ExitReason::DisplayLost) return false;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

MessageBoxAnswer ShowWithSdl(const char *text, const char *caption, MessageBoxKind kind) {
  if (kind == MessageBoxKind::Ok) {
    // When SDL cannot show the box, the message still reaches stderr; Ok is returned either way.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) != 0) {
      std::fprintf(stderr, "%s: %s\n", caption, text);
    }
    return MessageBoxAnswer::Ok;
  }
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(MessageBoxAnswer::No), "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(MessageBoxAnswer::Yes), "Yes"},
  };
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_WARNING;
  data.title = caption;
  data.message = text;
  data.numbuttons = 2;
  data.buttons = buttons;
  int pressed = static_cast<int>(MessageBoxAnswer::No);
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return MessageBoxAnswer::No;
  }
  // Any button id other than the Yes button's counts as No.
  return pressed == static_cast<int>(MessageBoxAnswer::Yes) ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
}

}  // namespace

MessageBoxAnswer ShowMessageBox(const char *text, const char *caption, MessageBoxKind kind) {
  if (!text) text = "";
  if (!caption) caption = "";
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    handler = g_handler;
  }
  // The handler takes the caption first, the reverse of this function's argument order.
  if (handler) return handler(caption, text, kind);
  if (HaveDisplay()) return ShowWithSdl(text, caption, kind);
  std::fprintf(stderr, "%s: %s\n", caption, text);
  return kind == MessageBoxKind::Ok ? MessageBoxAnswer::Ok : MessageBoxAnswer::No;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_handler = std::move(handler);
}
