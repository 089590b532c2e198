// The process's millisecond clock, in place of the multimedia timer.
//
// Milliseconds since the process started, as an unsigned 32-bit value that
// wraps after about 49.7 days exactly like the system timer it replaces.
// Tests set the clock by hand so timing code can be driven step by step.
#pragma once
#include "Platform/types.h"

u32 GetMilliseconds();
// The same clock, never set by hand: for what must follow real time whatever
// a test does with the game's clock (how long a peer has been silent).
u32 GetWallMilliseconds();

// From now on GetMilliseconds returns `ms` until set again or released.
void SetManualClock(u32 ms);
// Back to the real clock.
void ReleaseManualClock();
