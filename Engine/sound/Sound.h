// The game's only door to audio.
//
// Every sound is known by its file name ("sounds\button.wav") and kept in one
// of three lists: samples (short effects, some placed in 3D), streams (music
// decoded while it plays) and songs (tracker modules). Names compare exactly;
// a lookup walks samples, then streams, then songs, in load order, and the
// first match wins. A name that was never loaded (or failed to load) finds
// nothing and the call does nothing: a missing sound file never stops the
// game.
//
// One Csound is built at start-up and published through SetSound; the rest
// of the game reaches it through GetSound.
#pragma once
#include <vector>

#include "Platform/audio/audio.h"
#include "Platform/types.h"

// Where the listener is and where it looks, in game coordinates.
struct ListenerAttributes {
  f32 position[3];
  f32 velocity[3];
  f32 forward[3];
  f32 up[3];
};

class Csound {
 public:
  // Names hold at most this many characters.
  static constexpr i32 kMaxNameLength = 259;

  Csound();
  explicit Csound(i32 mixRate);
  ~Csound();
  Csound(const Csound &) = delete;
  Csound &operator=(const Csound &) = delete;

  // Opens the output; without a sound device the game runs silent.
  void Init(i32 mixRate);

  // Each load does nothing when a sound of that kind and name is already
  // loaded, or when the file cannot be loaded. 3D samples are heard from 8
  // units on at full volume, fading to 1000.
  void LoadSample(const char *name, bool loop, bool is3D);
  // From memory: the whole file is read once and decoded from the copy (a
  // song's copy goes once the module is parsed: the player keeps its own).
  void LoadStream(const char *name, bool loop, bool fromMemory);
  void LoadSong(const char *name, bool loop, bool fromMemory);

  // Starts the first sound of that name. A sample or stream gives its channel
  // (-1 when none could be had), a song 1 when it started, 0 when not. A
  // stream or song that is playing starts over. -1 when nothing is found.
  i32 Play(const char *name);
  void Stop(const char *name);
  void StopAll();
  // A sample or stream that is not playing is left alone.
  void Pause(const char *name);
  void Resume(const char *name);
  void PauseAll();
  void ResumeAll();
  void Unload(const char *name);
  void UnloadAll();

  // Moves the first playing sample of that name; false when there is none.
  // Heard from the next Update.
  bool Set3DAttributes(const char *name, const f32 position[3], const f32 velocity[3]);
  // Heard from the next Update.
  void SetListener(const ListenerAttributes &listener);
  const ListenerAttributes &GetListener() const { return listener_; }
  // Once per frame after the 3D changes: moves them all together.
  void Update();

  // Effects 0..255 (samples and streams), music 0..256 (songs).
  void ChangeSfxVolume(i32 step);
  void ChangeMusicVolume(i32 step);
  i32 GetSfxVolume() const { return sfxVolume_; }
  i32 GetMusicVolume() const { return musicVolume_; }
  // A playing sample or stream gets the volume unless it already has it; a
  // song sets the music volume to it.
  void SetVolume(const char *name, i32 volume);
  // The volume the mixer has for that sound now: a sample's or stream's
  // channel, a song's master volume; -1 when not found or not playing.
  i32 GetVolume(const char *name) const;
  // The channel the first sample or stream of that name last started on, for
  // a look at the voice itself (Platform/audio); -1 when it has none or is
  // a song.
  i32 GetChannel(const char *name) const;
  // Tempo of a song (1 = as written).
  void SetMusicSpeed(const char *name, f32 speed);

 private:
  struct SoundSample {
    char name[kMaxNameLength + 1];
    AudioSample *sample;
    u8 is3D;
    i32 channel;
    i32 volume;
  };
  struct SoundStream {
    char name[kMaxNameLength + 1];
    u8 fromMemory;
    std::vector<u8> memory;
    i32 channel;
    AudioStream *stream;
    i32 volume;
  };
  struct SoundSong {
    char name[kMaxNameLength + 1];
    u8 fromMemory;
    std::vector<u8> memory;
    AudioSong *song;
    f32 speed;
  };

  SoundSample *FindSample(const char *name);
  SoundStream *FindStream(const char *name);
  SoundSong *FindSong(const char *name);

  std::vector<SoundSample> samples_;
  std::vector<SoundStream> streams_;
  std::vector<SoundSong> songs_;
  i32 sfxVolume_ = 255;
  i32 musicVolume_ = 255;
  ListenerAttributes listener_ = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
};

// The game's sound system, null before SetSound.
Csound *GetSound();
void SetSound(Csound *sound);
