// The game's two clocks.
//
// The time snapshot is the millisecond clock as seen at the start of the
// current main-loop pass; every scheduler reads the snapshot, never the clock
// itself, so all timers of one pass agree. The game-step counter counts the
// fixed 60 Hz simulation steps: trails, effects and the world read it as their
// time, so they stand still whenever the simulation does.
#pragma once
#include "Platform/types.h"

// Takes a new snapshot of the millisecond clock and returns it.
u32 UpdateSystemTime();
// The snapshot taken by the last UpdateSystemTime.
u32 GetSystemTime();

void ResetFrameCount();
void IncrementFrameCount();
u32 GetFrameCount();
