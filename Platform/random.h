// The game's random numbers.
//
// Every random range in the game divides by 32767, the largest value of the
// generator the game was tuned with. glibc's rand() goes up to 2^31-1, which
// would blow every range up, so the game draws from this generator instead:
// a linear congruential generator with 15-bit results, seedable and
// reproducible.
#pragma once
#include "Platform/types.h"

constexpr int GAME_RAND_MAX = 32767;

// 0 .. GAME_RAND_MAX.
int GameRand();
void GameSrand(u32 seed);

// a + GameRand() * (b - a) / 32767: the game's "random value in [a, b]".
float GameRandRange(float a, float b);
