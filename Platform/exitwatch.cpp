#include "Platform/exitwatch.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<int> g_reason{static_cast<int>(ExitReason::NotAsked)};
std::atomic<int> g_signal{0};
std::atomic<int> g_xError{0};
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

int OnXError(Display *, XErrorEvent *error) {
  int expected = 0;
  g_xError.compare_exchange_strong(expected, error ? error->error_code : -1);
  Raise(ExitReason::DisplayLost);
  return 0;
}

// Xlib ends the process itself if this returns, so it never does.
int OnXConnectionLost(Display *) {
  static const char kLine[] = "Brindlemoor: the display was lost (X connection closed)\n";
  // Several threads' stops may wait on the network: say why first.
  ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  (void)ignored;
  if (g_emergencyStop) g_emergencyStop();
  _exit(1);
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

ExitReason PendingExit() { return static_cast<ExitReason>(g_reason.load()); }

int ReportExit() {
  switch (PendingExit()) {
    case ExitReason::NotAsked:
      return 0;
    case ExitReason::Signal:
      std::fprintf(stderr, "Brindlemoor: stopped by %s\n", SignalName(g_signal.load()));
      return 0;
    case ExitReason::DisplayLost:
      std::fprintf(stderr, "Brindlemoor: the display was lost (X error %d)\n", g_xError.load());
      return 1;
  }
  return 0;
}
