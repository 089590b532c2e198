// The ways a running game is told to stop other than its own Quit: a close
// request from the desktop, a signal (SIGTERM, SIGINT, SIGHUP) and the
// display going away under it (its window destroyed by another client, an X
// protocol error, or the X connection itself lost).
//
// Signals, protocol errors and the window's destruction only raise a request
// that the event pump turns into a close, so the game leaves through its
// normal way out; from then on nothing more is drawn (the OpenGL device
// reports itself lost). Two cases cannot be returned from: a lost X
// connection, and the window found gone by the software GL driver's own size
// query at the start of a frame, which then goes on with a size it never
// received and draws into a framebuffer of that size. There the emergency
// stop given to WatchForExit runs (it must stop every thread the game
// started), the reason is reported and the process leaves at once with
// status 1, never through exit(), whose static destructors would meet
// running threads.
#pragma once

enum class ExitReason { NotAsked, Signal, DisplayLost };

// Installs the signal and X error handlers. Call it once the video system is
// started (starting it installs handlers of its own) and before the game's
// window opens, so the window going away at any moment is seen.
void WatchForExit(void (*emergencyStop)());

// The X window the game draws into (0: none), so that errors about it are
// known for what they are.
void WatchWindow(unsigned long xWindow);

// The game's window was destroyed from outside: the display is lost.
void NoteWindowDestroyed();

// What asked the game to stop from outside, if anything.
ExitReason PendingExit();

// Writes the one line that tells why the game stopped (nothing when the
// player quit) and returns the exit status: 1 for a lost display, else 0.
// The line is written once, however the game then ends.
int ReportExit();
