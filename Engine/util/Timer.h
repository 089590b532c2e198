// The game's two clocks and the timer built on them.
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

// Ctimer is two tools in one object; each instance is used as one of them.
//
// Scheduler, on the millisecond snapshot: Start gives it a period, IsDue
// answers 1 once the snapshot has passed the end of the current period. A
// period that is not a whole number of milliseconds carries its fraction from
// one period to the next, so a 1/60 s scheduler runs 16, 17, 17 ms and keeps
// exactly 60 periods a second. Due times are compared with a signed
// difference, so the scheduler keeps working across the 49.7-day wrap of the
// 32-bit clock.
//
// A scheduler that has fallen behind either stays behind (it answers "due" at
// every check until it has advanced past the clock: the game step catches up
// every missed step this way) or, with catch-up, drops the missed periods and
// waits one full period from now (rendering never tries to make up frames).
//
// Stopwatch, on the game-step counter: Reset marks the start, GetProgress is
// the fraction of the duration elapsed (0 at the reset, 1 when the duration
// has passed, growing on past 1). It counts steps, not milliseconds, so it
// stands still whenever the game steps do. A duration of zero or less counts
// as already elapsed.
class Ctimer {
 public:
  Ctimer();

  // Period in seconds. autoAdvance non-zero: a due answer also moves the
  // scheduler on to the next period. The first period ends one period after
  // the current snapshot. Returns 1.
  int Start(f64 seconds, u32 autoAdvance);
  // Moves on to the next period. With catchUp, a next due time that lies
  // behind the last seen snapshot becomes one period after it. Returns 1.
  int Advance(u8 catchUp);
  // 1 when the snapshot has passed the end of the period, else 0. Unless peek
  // is set or auto-advance is off, a due answer also advances (with catchUp).
  int IsDue(u32 catchUp, u8 peek);
  // Milliseconds from `nowMs` until a due-check would answer 1 (the period
  // ends once the clock has passed its due time); 0 when it is due already.
  // Changes nothing, so a caller may sleep exactly until then.
  u32 MsUntilDue(u32 nowMs) const;

  int SetDuration(f64 seconds);
  int Reset();
  f64 GetProgress();
  // Freezes the progress; the steps that pass until Resume are not counted.
  void Pause();
  int Resume();

 private:
  f64 ProgressOf(u32 steps) const;

  f64 msPerSecond;
  u32 nextDue;
  u32 now;
  u32 periodWholeMs;
  f64 periodMs;
  f64 fractionCarried;
  f64 fractionStep;
  u32 autoAdvance;
  u32 startStep;
  u32 currentStep;
  u32 stepsAtPause;
  f64 frozenProgress;
  f64 duration;
  u32 flags;
};
