// How the running game leaves when something other than its Quit ends it:
// a signal, the window destroyed from outside, the display gone.
#pragma once

// Watches for those ends (once the video system is started, before the
// window opens). A signal, a display error or the window destroyed closes the
// game as the desktop would; a lost X connection, or the window found gone in
// the middle of a frame, stops the game's threads (StopGameThreads) and
// leaves with status 1 at once.
void WatchForGameExit();

// Stops every thread the game runs beside the main loop: the network's (a
// DeathMatch host still on the master server's list withdraws first) and
// the sound feeder.
void StopGameThreads();

// The exit status of a game whose main loop has ended, with the line that
// says why when it was not the player's own Quit.
int GameExitStatus();
