/*
 * Counts milliseconds from this file's static initialisation, or returns a value set by hand.
 * g_manual is stored with release after g_manualMs, so a reader that sees it true also sees that
 * value.
 */
#include "Platform/clock.h"

#include <atomic>
#include <chrono>

namespace {

const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();
std::atomic<bool> g_manual{false};
std::atomic<u32> g_manualMs{0};

}  // namespace

u32 GetMilliseconds() {
  if (g_manual.load(std::memory_order_acquire)) return g_manualMs.load(std::memory_order_relaxed);
  return GetWallMilliseconds();
}

u32 GetWallMilliseconds() {
  auto elapsed = std::chrono::steady_clock::now() - g_start;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // Keeps only the low 32 bits, so the count wraps.
  return static_cast<u32>(static_cast<u64>(ms));
}

void SetManualClock(u32 ms) {
  g_manualMs.store(ms, std::memory_order_relaxed);
  g_manual.store(true, std::memory_order_release);
}

void ReleaseManualClock() { g_manual.store(false, std::memory_order_release); }
