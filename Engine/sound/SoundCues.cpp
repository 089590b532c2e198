/*
 * Turns game events into calls on the published Csound, naming each sound by its file name. The
 * level music's name lives in one buffer: SelectLevelMusic or SetLevelMusic sets it, and the calls
 * that start, stop or keep the level music read it. Engine slots are played, moved far off, and
 * paused or resumed as a group after the listener is parked at a fixed point. The 2D hum starts
 * after them at volume 70. Every cue returns at once when no sound system is published.
 */
#include "Engine/sound/SoundCues.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Engine/sound/Sound.h"

namespace {

char gLevelMusic[256] = "";

const char kEngineHum[] = "sounds\\engine.wav";

// Far enough that a parked engine is not heard over the race.
constexpr f32 kEngineParked = 99999.0f;
constexpr f32 kListenerParked = -99999.9f;

// Puts the listener at (at, at, at), facing +z with +y up. This does not check GetSound; its
// callers check it first.
void ParkListener(f32 at) {
  ListenerAttributes listener = {{at, at, at}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  GetSound()->SetListener(listener);
}

}  // namespace

void EngineSoundName(i32 slot, char (&out)[32]) { std::snprintf(out, sizeof out, "sounds\\engine%d.ogg", slot); }

void SetLevelMusic(const char *name) {
  if (name) std::snprintf(gLevelMusic, sizeof gLevelMusic, "%s", name);
}

const char *GetLevelMusic() { return gLevelMusic; }

void SelectLevelMusic(const char *levelName) {
  if (!levelName) return;
  struct LevelTune {
    const char *level;
    const char *music;
  };
  static const LevelTune kTunes[] = {
      {"World Space", "sounds\\brindlemoor.ogg"},
      {"Euclidean Space", "sounds\\focus4.it"},
      {"Affine Space", "sounds\\laser_an.it"},
      {"Brindlemoor", "sounds\\ung.it"},
  };
  // Level names compare without regard to case everywhere else in the game.
  for (const LevelTune &tune : kTunes)
    if (strcasecmp(tune.level, levelName) == 0) {
      SetLevelMusic(tune.music);
      // This module is mastered louder than the rest.
      if (std::strcmp(tune.music, "sounds\\focus4.it") == 0 && GetSound())
        GetSound()->SetVolume(tune.music, 100);
      return;
    }
}

void SilenceEngineSounds() {
  Csound *sound = GetSound();
  if (!sound) return;
  ParkListener(0.0f);
  const f32 far[3] = {-kEngineParked, -kEngineParked, -kEngineParked};
  const f32 still[3] = {0, 0, 0};
  for (i32 i = 1; i <= kEngineSoundSlots; ++i) {
    char name[32];
    EngineSoundName(i, name);
    // Play gives each engine a channel, which Set3DAttributes and Pause need before they can act
    // on it.
    sound->Play(name);
    sound->Set3DAttributes(name, far, still);
    sound->Pause(name);
  }
  sound->Update();
}

void StartEngineSounds() {
  Csound *sound = GetSound();
  if (!sound) return;
  ParkListener(kListenerParked);
  const f32 far[3] = {kEngineParked, kEngineParked, kEngineParked};
  const f32 still[3] = {0, 0, 0};
  for (i32 i = 1; i <= kEngineSoundSlots; ++i) {
    char name[32];
    EngineSoundName(i, name);
    sound->Play(name);
    sound->Pause(name);
    sound->SetVolume(name, 255);
    sound->Set3DAttributes(name, far, still);
  }
  // All eight together, so no engine starts a beat after the others.
  for (i32 i = 1; i <= kEngineSoundSlots; ++i) {
    char name[32];
    EngineSoundName(i, name);
    sound->Resume(name);
  }
  sound->Update();
  // The hum starts paused, is set to 70 and only then resumes, so it is never heard at its play
  // volume.
  sound->Play(kEngineHum);
  sound->Pause(kEngineHum);
  sound->SetVolume(kEngineHum, 70);
  sound->Resume(kEngineHum);
}

void StopGameSounds() {
  Csound *sound = GetSound();
  if (!sound) return;
  SilenceEngineSounds();
  // Only the level music is stopped here. The engines stay paused, and the hum and other sounds
  // are left as they are.
  sound->Stop(gLevelMusic);
}

void PlayMenuMusic() {
  Csound *sound = GetSound();
  if (!sound) return;
  StopGameSounds();
  // StopGameSounds first parks and pauses the engines; StopAll then stops every sound before the
  // menu stream starts.
  sound->StopAll();
  sound->Play("sounds\\beat_pimping.ogg");
}

void StopAllSounds() {
  Csound *sound = GetSound();
  if (!sound) return;
  StopGameSounds();
  sound->StopAll();
}

void RestartLevelMusic() {
  if (Csound *sound = GetSound()) sound->Play(gLevelMusic);
}

void PlayLevelMusic() {
  Csound *sound = GetSound();
  if (!sound) return;
  sound->StopAll();
  RestartLevelMusic();
  StartEngineSounds();
  RestartLevelMusic();
  // Resets the level song's tempo to 1. A stream of that name has no tempo and is not affected.
  sound->SetMusicSpeed(gLevelMusic, 1.0f);
}

void PauseAllSounds() {
  if (Csound *sound = GetSound()) sound->PauseAll();
}

void ResumeAllSounds() {
  if (Csound *sound = GetSound()) sound->ResumeAll();
}

void PauseGameSounds() {
  Csound *sound = GetSound();
  if (!sound) return;
  sound->PauseAll();
  // Everything pauses, then the level music alone resumes, so it keeps playing under the pause.
  sound->Resume(gLevelMusic);
}

void PlayFanfare() {
  Csound *sound = GetSound();
  if (!sound) return;
  sound->StopAll();
  sound->Play("sounds\\fanfare.wav");
}

void PlayBoo() {
  if (Csound *sound = GetSound()) sound->Play("sounds\\boo.wav");
}

void PlayButtonSound() {
  if (Csound *sound = GetSound()) sound->Play("sounds\\button.wav");
}

void PlayWarning() {
  if (Csound *sound = GetSound()) sound->Play("sounds\\warning.ogg");
}

void SetEngineVolumeHigh() {
  // 120 raises the hum above the 70 that StartEngineSounds and SetEngineVolumeLow give it.
  if (Csound *sound = GetSound()) sound->SetVolume(kEngineHum, 120);
}

void SetEngineVolumeLow() {
  if (Csound *sound = GetSound()) sound->SetVolume(kEngineHum, 70);
}

void PlayCountdownBeep() {
  if (Csound *sound = GetSound()) sound->Play("sounds\\lightbeep1.wav");
}

void PlayGoBeep() {
  if (Csound *sound = GetSound()) sound->Play("sounds\\lightbeep2.wav");
}

void PlayDeathSound() {
  Csound *sound = GetSound();
  if (!sound) return;
  sound->PauseAll();
  sound->Resume(gLevelMusic);
  sound->Stop(kEngineHum);
  sound->Play("sounds\\death2d.ogg");
}

void PlayDeathSound3D(const f32 position[3], const f32 velocity[3]) {
  Csound *sound = GetSound();
  if (!sound) return;
  const char *name = "sounds\\death3d.ogg";
  sound->Play(name);
  sound->Pause(name);
  // The volume is set while the sample is paused. This works only because Play has just given the
  // sample a channel.
  sound->SetVolume(name, 150);
  sound->Set3DAttributes(name, position, velocity);
  // Placed before it is heard, so it never starts where the last one was.
  sound->Update();
  sound->Resume(name);
}

void PlayHitSound() {
  if (Csound *sound = GetSound()) sound->Play("sounds\\playerhit2d.ogg");
}

void PlayHitSound3D(const f32 position[3], const f32 velocity[3]) {
  Csound *sound = GetSound();
  if (!sound) return;
  const char *name = "sounds\\playerhit3d.ogg";
  sound->Play(name);
  // Unlike the death sound, it starts unpaused and is moved afterwards; the Update makes the new
  // place heard.
  sound->Set3DAttributes(name, position, velocity);
  sound->Update();
}
