// The game's sound cues: what the rest of the game calls instead of naming
// sound handles. Each cue drives the sound system (GetSound) by file name;
// with no sound system published the cues do nothing.
//
// Engine sounds: one looping 3D sample per vehicle slot ("sounds\engine1.ogg"
// to "sounds\engine8.ogg"), started together with the level music and never
// stopped during play; the world only moves them. A slot with no vehicle
// stays far away. The local driver also hears a 2D hum, "sounds\engine.wav".
#pragma once
#include "Platform/types.h"

// Vehicle slots that have an engine sound.
constexpr i32 kEngineSoundSlots = 8;

// File name of slot i's engine sound (1..8) into `out`.
void EngineSoundName(i32 slot, char (&out)[32]);

// The current level's music file name; empty at start.
void SetLevelMusic(const char *name);
const char *GetLevelMusic();
// Picks the level music by level name; a level without music of its own
// keeps what was chosen before.
void SelectLevelMusic(const char *levelName);

void SilenceEngineSounds();
void StartEngineSounds();
void PlayMenuMusic();
void StopAllSounds();
void PlayLevelMusic();
void RestartLevelMusic();
void PauseAllSounds();
void ResumeAllSounds();
void StopGameSounds();
void PauseGameSounds();
void PlayFanfare();
void PlayBoo();
void PlayButtonSound();
void PlayWarning();
void SetEngineVolumeHigh();
void SetEngineVolumeLow();
void PlayCountdownBeep();
void PlayGoBeep();
// The local player dies: everything pauses but the music; the 2D hum stops.
void PlayDeathSound();
void PlayDeathSound3D(const f32 position[3], const f32 velocity[3]);
void PlayHitSound();
void PlayHitSound3D(const f32 position[3], const f32 velocity[3]);
