// The ways a running game is told to stop other than its own Quit: a close
// request from the desktop, a signal (SIGTERM, SIGINT, SIGHUP) and the
// display going away under it (an X protocol error, such as the window being
// destroyed by another client, or the X connection itself lost).
//
// Signals and protocol errors only raise a request that the event pump turns
// into a close, so the game leaves through its normal way out. A lost X
// connection cannot be returned from: the emergency stop given to
// WatchForExit runs there (it must stop every thread the game started), the
// reason is reported and the process leaves at once with status 1, never
// through exit(), whose static destructors would meet running threads.
#pragma once

enum class ExitReason { NotAsked, Signal, DisplayLost };

// Installs the signal and X error handlers. Call it once the window is open:
// opening the video system installs handlers of its own.
void WatchForExit(void (*emergencyStop)());

// What asked the game to stop from outside, if anything.
ExitReason PendingExit();

// Writes the one line that tells why the game stopped (nothing when the
// player quit) and returns the exit status: 1 for a lost display, else 0.
int ReportExit();
