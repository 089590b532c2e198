#include "Platform/exitwatch.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<int> g_reason{static_cast<int>(ExitReason::NotAsked)};
std::atomic<int> g_signal{0};
std::atomic<int> g_xError{0};
std::atomic<bool> g_windowDestroyed{false};
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_reported{false};
void (*g_emergencyStop)() = nullptr;

void Raise(ExitReason reason) {
  // A lost display outranks a signal: it decides the exit status.
  int expected = static_cast<int>(ExitReason::NotAsked);
  if (!g_reason.compare_exchange_strong(expected, static_cast<int>(reason)) && reason == ExitReason::DisplayLost)
    g_reason.store(static_cast<int>(reason));
}

void OnSignal(int number) {
  g_signal.store(number);
  Raise(ExitReason::Signal);
}

// Leaves at once with the lost display's line (unless it was written
// already) and status 1, once the game's own threads are stopped.
[[noreturn]] void EndNow(const char *line, size_t length) {
  if (!g_reported.exchange(true)) {
    // Several threads' stops may wait on the network: say why first.
    ssize_t ignored = write(STDERR_FILENO, line, length);
    (void)ignored;
  }
  if (g_emergencyStop) g_emergencyStop();
  _exit(1);
}

int OnXError(Display *, XErrorEvent *error) {
  const unsigned long window = g_window.load();
  const bool aboutWindow = error && window != 0 && error->resourceid == window;
  if (aboutWindow) g_windowDestroyed.store(true);
  int expected = 0;
  g_xError.compare_exchange_strong(expected, error ? error->error_code : -1);
  Raise(ExitReason::DisplayLost);
  // The software GL driver asks for the window's size before the first draw
  // of a frame and uses the answer without looking whether it came: with the
  // window gone it would size its framebuffer from whatever its stack held
  // and draw into it on its own threads. No frame may follow this one.
  if (aboutWindow && error->request_code == X_GetGeometry) {
    static const char kLine[] = "Brindlemoor: the display was lost (its window was destroyed)\n";
    EndNow(kLine, sizeof kLine - 1);
  }
  return 0;
}

// Xlib ends the process itself if this returns, so it never does.
int OnXConnectionLost(Display *) {
  static const char kLine[] = "Brindlemoor: the display was lost (X connection closed)\n";
  EndNow(kLine, sizeof kLine - 1);
}

const char *SignalName(int number) {
  switch (number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

}  // namespace

void WatchForExit(void (*emergencyStop)()) {
  g_emergencyStop = emergencyStop;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXConnectionLost);
}

void WatchWindow(unsigned long xWindow) { g_window.store(xWindow); }

void NoteWindowDestroyed() {
  g_windowDestroyed.store(true);
  Raise(ExitReason::DisplayLost);
}

ExitReason PendingExit() { return static_cast<ExitReason>(g_reason.load()); }

int ReportExit() {
  const ExitReason reason = PendingExit();
  if (reason == ExitReason::NotAsked || g_reported.exchange(true)) return reason == ExitReason::DisplayLost ? 1 : 0;
  switch (reason) {
    case ExitReason::NotAsked:
      return 0;
    case ExitReason::Signal:
      std::fprintf(stderr, "Brindlemoor: stopped by %s\n", SignalName(g_signal.load()));
      return 0;
    case ExitReason::DisplayLost:
      if (g_windowDestroyed.load())
        std::fprintf(stderr, "Brindlemoor: the display was lost (its window was destroyed)\n");
      else
        std::fprintf(stderr, "Brindlemoor: the display was lost (X error %d)\n", g_xError.load());
      return 1;
  }
  return 0;
}
