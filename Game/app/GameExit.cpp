/*
 * Hands the platform's exit watch the game's thread shutdown, and passes on its exit status.
 */
#include "Game/app/GameExit.h"

#include "Network/Network.h"
#include "Platform/audio/audio.h"
#include "Platform/exitwatch.h"

void WatchForGameExit() { WatchForExit(StopGameThreads); }

void StopGameThreads() {
  ShutdownNetwork();
  AudioClose();
}

int GameExitStatus() { return ReportExit(); }
