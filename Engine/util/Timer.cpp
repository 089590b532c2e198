#include "Engine/util/Timer.h"

#include "Platform/clock.h"

namespace {
u32 g_timeSnapshot = 0;
u32 g_frameCount = 0;
}  // namespace

u32 UpdateSystemTime() {
  g_timeSnapshot = GetMilliseconds();
  return g_timeSnapshot;
}

u32 GetSystemTime() { return g_timeSnapshot; }

void ResetFrameCount() { g_frameCount = 0; }
void IncrementFrameCount() { ++g_frameCount; }
u32 GetFrameCount() { return g_frameCount; }
