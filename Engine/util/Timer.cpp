/*
 * Runs two file-wide clocks, a millisecond snapshot refreshed by UpdateSystemTime and a step
 * counter driven by IncrementFrameCount, and a Ctimer that reads them. Start, Advance, IsDue and
 * MsUntilDue schedule periods on the snapshot only, so UpdateSystemTime must run before they mean
 * anything. Reset, GetProgress, Pause and Resume measure on the step counter.
 */
#include "Engine/util/Timer.h"

#include "Platform/clock.h"

namespace {
u32 g_timeSnapshot = 0;
u32 g_frameCount = 0;

constexpr u32 kPaused = 1;
// One step counts as 1/60 s: a 2 s duration is half done after 60 steps.
constexpr f64 kStepSeconds = 1.0 / 60.0;

// True when time a lies before time b on the wrapping 32-bit clock.
bool IsBefore(u32 a, u32 b) { return static_cast<i32>(a - b) < 0; }
}  // namespace

u32 UpdateSystemTime() {
  g_timeSnapshot = GetMilliseconds();
  return g_timeSnapshot;
}

u32 GetSystemTime() { return g_timeSnapshot; }

void ResetFrameCount() { g_frameCount = 0; }
void IncrementFrameCount() { ++g_frameCount; }
u32 GetFrameCount() { return g_frameCount; }

Ctimer::Ctimer()
    : msPerSecond(1000.0),
      nextDue(0),
      now(0),
      periodWholeMs(0),
      periodMs(0.0),
      fractionCarried(0.0),
      fractionStep(0.0),
      autoAdvance(0),
      startStep(0),
      currentStep(0),
      stepsAtPause(0),
      frozenProgress(0.0),
      duration(0.0),
      flags(0) {}

int Ctimer::Start(f64 seconds, u32 autoAdvanceOn) {
  periodMs = seconds * msPerSecond;
  // A period must fit the 32-bit clock; anything else would make the
  // conversion below undefined.
  if (!(periodMs >= 0.0)) periodMs = 0.0;
  // A larger period would also put nextDue more than 2^31 ms ahead, which IsBefore would read as
  // the past.
  if (periodMs > 2147483647.0) periodMs = 2147483647.0;
  nextDue = now = GetSystemTime();
  periodWholeMs = static_cast<u32>(periodMs);
  fractionStep = periodMs - periodWholeMs;
  autoAdvance = autoAdvanceOn;
  // Puts the first due time one period after the snapshot.
  Advance(0);
  return 1;
}

int Ctimer::Advance(u8 catchUp) {
  // For 1/60 s (16.67 ms: 16 whole, 0.67 step), f runs 0.67, 1.33, 1.0, giving 16, 17, 17 ms.
  f64 f = fractionCarried + fractionStep;
  nextDue += periodWholeMs;
  if (f >= 1.0) {
    u32 k = static_cast<u32>(f);
    nextDue += k;
    f -= k;
  }
  fractionCarried = f;
  // now + period, truncated, is now + the whole milliseconds: now is whole.
  if (catchUp && IsBefore(nextDue, now)) nextDue = now + periodWholeMs;
  return 1;
}

int Ctimer::IsDue(u32 catchUp, u8 peek) {
  now = GetSystemTime();
  // Due only once the snapshot is strictly past nextDue.
  if (!IsBefore(nextDue, now)) return 0;
  if (autoAdvance && !peek) Advance(catchUp ? 1 : 0);
  return 1;
}

u32 Ctimer::MsUntilDue(u32 nowMs) const {
  // Due at the first millisecond after nextDue.
  const i32 left = static_cast<i32>(nextDue + 1 - nowMs);
  return left > 0 ? static_cast<u32>(left) : 0;
}

int Ctimer::SetDuration(f64 seconds) {
  duration = seconds;
  return 1;
}

int Ctimer::Reset() {
  startStep = currentStep = GetFrameCount();
  return 1;
}

f64 Ctimer::ProgressOf(u32 steps) const {
  if (!(duration > 0.0)) return 1.0;
  return static_cast<f64>(steps) * kStepSeconds / duration;
}

f64 Ctimer::GetProgress() {
  if (flags & kPaused) return frozenProgress;
  currentStep = GetFrameCount();
  // Unsigned subtraction keeps the step count right across the counter's wrap.
  return ProgressOf(currentStep - startStep);
}

void Ctimer::Pause() {
  currentStep = GetFrameCount();
  stepsAtPause = currentStep - startStep;
  frozenProgress = ProgressOf(stepsAtPause);
  flags |= kPaused;
}

int Ctimer::Resume() {
  if (flags & kPaused) {
    currentStep = GetFrameCount();
    // Moves the start forward by the paused steps; calling Resume without a Pause changes nothing.
    startStep = currentStep - stepsAtPause;
    flags &= ~kPaused;
  }
  return 1;
}
