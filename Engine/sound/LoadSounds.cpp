/*
 * Loads the game's sounds into the published Csound in one fixed order: the eight looping 3D
 * engine samples first, then the streams and songs read into memory, then the effects with their
 * own loop and 3D flags. It ends with one Update so the mixer takes the new state. Without a sound
 * system it returns at once, and a file that fails to load is skipped inside Csound.
 */
#include "Engine/sound/LoadSounds.h"

#include "Engine/sound/Sound.h"
#include "Engine/sound/SoundCues.h"

void LoadSounds() {
  Csound *sound = GetSound();
  if (!sound) return;
  // One engine per vehicle slot, all eight: the world gives slot i the sound
  // of index i + 1.
  for (i32 i = 1; i <= kEngineSoundSlots; ++i) {
    char name[32];
    // For i = 3 this writes "sounds\engine3.ogg".
    EngineSoundName(i, name);
    sound->LoadSample(name, true, true);
  }
  sound->LoadStream("sounds\\beat_pimping.ogg", true, true);
  sound->LoadSong("sounds\\groove.it", true, true);
  sound->LoadSong("sounds\\ung.it", true, true);
  sound->LoadStream("sounds\\brindlemoor.ogg", true, true);
  sound->LoadSong("sounds\\laser_an.it", true, true);
  sound->LoadSong("sounds\\focus4.it", true, true);
  sound->LoadSample("sounds\\fanfare.wav", false, false);
  sound->LoadSample("sounds\\boo.wav", false, false);
  sound->LoadSample("sounds\\playerhit2d.ogg", false, false);
  sound->LoadSample("sounds\\playerhit3d.ogg", false, true);
  sound->LoadSample("sounds\\button.wav", false, false);
  sound->LoadSample("sounds\\warning.ogg", false, false);
  sound->LoadSample("sounds\\lightbeep1.wav", false, false);
  sound->LoadSample("sounds\\lightbeep2.wav", false, false);
  sound->LoadSample("sounds\\death2d.ogg", false, false);
  sound->LoadSample("sounds\\death3d.ogg", false, true);
  sound->LoadSample("sounds\\engine.wav", true, false);
  sound->Update();
}
