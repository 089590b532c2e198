/*
 * A seedable linear congruential generator with one process-wide seed; GameRandRange scales its
 * 15-bit values into float ranges.
 */
#include "Platform/random.h"

namespace {
u32 g_seed = 1;
}

int GameRand() {
  g_seed = g_seed * 214013u + 2531011u;
  return static_cast<int>((g_seed >> 16) & 0x7fffu);
}

void GameSrand(u32 seed) { g_seed = seed; }

float GameRandRange(float a, float b) {
  return a + static_cast<float>(GameRand()) * (b - a) / static_cast<float>(GAME_RAND_MAX);
}
