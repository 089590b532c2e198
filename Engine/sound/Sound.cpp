/*
 * Keeps the game's loaded sounds in three lists (samples, streams, songs) and turns each call that
 * names a sound into calls on the platform audio layer. A load checks the name, skips a duplicate
 * of the same kind, and pushes a record only once its platform handle exists, so every stored
 * record holds a handle. Play, Stop, Pause, Resume and the volume calls find the record by exact
 * name and act on the channel or song it keeps. A sample's or stream's channel is -1 until Play
 * sets it. The destructor frees every handle before closing the output.
 */
#include "Engine/sound/Sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/files.h"

namespace {

// The instance GetSound returns; it is set only through SetSound and is never deleted here.
Csound *gSound = nullptr;

// Music files are a few megabytes; refuse to copy anything absurd.
constexpr size_t kMaxMemoryCopy = size_t(64) << 20;

// Rejects null, empty and over-long names. strnlen stops counting at 260, so a 300-character name
// reads as 260, fails the 259 limit and is never scanned to its end.
bool UsableName(const char *name) {
  return name && name[0] && strnlen(name, Csound::kMaxNameLength + 1) <= Csound::kMaxNameLength;
}

// A null name matches no record.
bool SameName(const char *stored, const char *name) { return name && std::strcmp(stored, name) == 0; }

// Reads a whole file into out. Returns false when the file cannot be opened, is larger than 64
// MiB, reports a read error or is empty; out may then hold a partial copy.
bool ReadWholeFile(const char *name, std::vector<u8> &out) {
  FileHandle f = OpenFileHandle(name, "rb");
  if (!f) return false;
  out.clear();
  // Room for the file as it stands, so the copy takes no more than the file.
  if (std::fseek(f.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(f.get());
    if (size > 0 && static_cast<size_t>(size) <= kMaxMemoryCopy) out.reserve(static_cast<size_t>(size));
    std::rewind(f.get());
  }
  u8 chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
    if (out.size() + n > kMaxMemoryCopy) return false;
    out.insert(out.end(), chunk, chunk + n);
  }
  out.shrink_to_fit();
  return !std::ferror(f.get()) && !out.empty();
}

// snprintf truncates and terminates the copy. UsableName already limits names to 259 characters,
// which fit the 260-byte name fields.
template <size_t N>
void CopyName(char (&field)[N], const char *name) {
  std::snprintf(field, N, "%s", name);
}

}  // namespace

Csound *GetSound() { return gSound; }
void SetSound(Csound *sound) { gSound = sound; }

Csound::Csound() : Csound(44100) {}

Csound::Csound(i32 mixRate) { Init(mixRate); }

Csound::~Csound() {
  UnloadAll();
  AudioClose();
}

void Csound::Init(i32 mixRate) {
  sfxVolume_ = 255;
  musicVolume_ = 255;
  // Silence is an answer too: the game goes on without sound.
  AudioInit(mixRate);
  AudioSet3DSettings(4.0f, 8.0f);
}

// Linear search in load order. Within one list a name appears at most once, because the loads skip
// duplicates.
Csound::SoundSample *Csound::FindSample(const char *name) {
  for (SoundSample &s : samples_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

Csound::SoundStream *Csound::FindStream(const char *name) {
  for (SoundStream &s : streams_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

Csound::SoundSong *Csound::FindSong(const char *name) {
  for (SoundSong &s : songs_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

// The record is pushed only after the platform sample has loaded. A channel of -1 marks it as not
// yet playing.
void Csound::LoadSample(const char *name, bool loop, bool is3D) {
  if (!UsableName(name) || FindSample(name)) return;
  AudioSample *handle = AudioLoadSample(name, is3D);
  if (!handle) return;
  if (is3D) AudioSetSampleMinMaxDistance(handle, 8.0f, 1000.0f);
  if (loop) AudioSetSampleLoop(handle, true);
  SoundSample record{};
  CopyName(record.name, name);
  record.sample = handle;
  record.is3D = is3D ? 1 : 0;
  record.channel = -1;
  record.volume = 255;
  samples_.push_back(record);
}

// A failed read or open returns before the push, so the record and its memory copy are dropped
// together.
void Csound::LoadStream(const char *name, bool loop, bool fromMemory) {
  if (!UsableName(name) || FindStream(name)) return;
  SoundStream record{};
  CopyName(record.name, name);
  record.fromMemory = fromMemory ? 1 : 0;
  record.channel = -1;
  record.volume = 255;
  if (fromMemory) {
    if (!ReadWholeFile(name, record.memory)) return;
    // The decoder reads the copy's heap block, which stays put when the
    // record itself is moved around in the list.
    record.stream = AudioOpenStreamMemory(record.memory.data(), record.memory.size(), loop);
  } else {
    record.stream = AudioOpenStream(name, loop);
  }
  if (!record.stream) return;
  streams_.push_back(std::move(record));
}

// A song starts at tempo 1 and takes the current music volume, so a song loaded after a volume
// change plays at that volume.
void Csound::LoadSong(const char *name, bool loop, bool fromMemory) {
  if (!UsableName(name) || FindSong(name)) return;
  SoundSong record{};
  CopyName(record.name, name);
  record.fromMemory = fromMemory ? 1 : 0;
  record.speed = 1.0f;
  if (fromMemory) {
    if (!ReadWholeFile(name, record.memory)) return;
    record.song = AudioLoadSongMemory(record.memory.data(), record.memory.size());
    // The player holds the module it parsed; the file's bytes are done with.
    std::vector<u8>().swap(record.memory);
  } else {
    record.song = AudioLoadSong(name);
  }
  if (!record.song) return;
  AudioSetSongLooping(record.song, loop);
  AudioSetSongVolume(record.song, musicVolume_);
  songs_.push_back(std::move(record));
}

// A sample passes its last channel back to AudioPlaySample and keeps the one returned. Each Play
// resets the recorded volume to 255 without telling the mixer, so the next SetVolume below 255 is
// sent. Songs keep no channel.
i32 Csound::Play(const char *name) {
  if (SoundSample *s = FindSample(name)) {
    s->channel = AudioPlaySample(s->sample, s->channel);
    s->volume = 255;
    return s->channel;
  }
  if (SoundStream *s = FindStream(name)) {
    s->channel = AudioPlayStream(s->stream);
    s->volume = 255;
    return s->channel;
  }
  if (SoundSong *s = FindSong(name)) return AudioPlaySong(s->song) ? 1 : 0;
  return -1;
}

void Csound::Stop(const char *name) {
  if (SoundSample *s = FindSample(name)) {
    if (s->channel != -1) AudioStopChannel(s->channel);
    s->channel = -1;
    return;
  }
  if (SoundStream *s = FindStream(name)) {
    // A stream is stopped through its handle, whether or not it has a channel.
    AudioStopStream(s->stream);
    s->channel = -1;
    return;
  }
  if (SoundSong *s = FindSong(name)) AudioStopSong(s->song);
}

void Csound::StopAll() {
  for (SoundSample &s : samples_) Stop(s.name);
  for (SoundStream &s : streams_) Stop(s.name);
  for (SoundSong &s : songs_) Stop(s.name);
}

void Csound::Pause(const char *name) {
  if (SoundSample *s = FindSample(name)) {
    if (s->channel != -1) AudioSetChannelPaused(s->channel, true);
    return;
  }
  if (SoundStream *s = FindStream(name)) {
    if (s->channel != -1) AudioSetChannelPaused(s->channel, true);
    return;
  }
  if (SoundSong *s = FindSong(name)) AudioSetSongPaused(s->song, true);
}

void Csound::Resume(const char *name) {
  if (SoundSample *s = FindSample(name)) {
    if (s->channel != -1) AudioSetChannelPaused(s->channel, false);
    return;
  }
  if (SoundStream *s = FindStream(name)) {
    if (s->channel != -1) AudioSetChannelPaused(s->channel, false);
    return;
  }
  if (SoundSong *s = FindSong(name)) AudioSetSongPaused(s->song, false);
}

void Csound::PauseAll() {
  for (SoundSample &s : samples_) Pause(s.name);
  for (SoundStream &s : streams_) Pause(s.name);
  for (SoundSong &s : songs_) Pause(s.name);
}

void Csound::ResumeAll() {
  for (SoundSample &s : samples_) Resume(s.name);
  for (SoundStream &s : streams_) Resume(s.name);
  for (SoundSong &s : songs_) Resume(s.name);
}

// Removes only the first record of that name. The return after each erase keeps the invalidated
// iterator from being used again.
void Csound::Unload(const char *name) {
  for (auto it = samples_.begin(); it != samples_.end(); ++it)
    if (SameName(it->name, name)) {
      AudioFreeSample(it->sample);
      samples_.erase(it);
      return;
    }
  for (auto it = streams_.begin(); it != streams_.end(); ++it)
    if (SameName(it->name, name)) {
      AudioCloseStream(it->stream);
      streams_.erase(it);
      return;
    }
  for (auto it = songs_.begin(); it != songs_.end(); ++it)
    if (SameName(it->name, name)) {
      AudioFreeSong(it->song);
      songs_.erase(it);
      return;
    }
}

void Csound::UnloadAll() {
  for (SoundSample &s : samples_) AudioFreeSample(s.sample);
  for (SoundStream &s : streams_) AudioCloseStream(s.stream);
  for (SoundSong &s : songs_) AudioFreeSong(s.song);
  samples_.clear();
  streams_.clear();
  songs_.clear();
}

// Only a sample with a channel is moved; streams and songs are never placed in 3D.
bool Csound::Set3DAttributes(const char *name, const f32 position[3], const f32 velocity[3]) {
  for (SoundSample &s : samples_)
    if (SameName(s.name, name) && s.channel != -1)
      return AudioSetChannel3D(s.channel, position, velocity);
  return false;
}

void Csound::SetListener(const ListenerAttributes &listener) {
  AudioSetListener(listener.position, listener.velocity, listener.forward, listener.up);
  listener_ = listener;
}

void Csound::Update() { AudioUpdate(); }

// The volume is clamped before it reaches the mixer: 250 with step 10 gives 255, and 5 with step
// -10 gives 0.
void Csound::ChangeSfxVolume(i32 step) {
  sfxVolume_ = std::clamp(sfxVolume_ + step, 0, 255);
  AudioSetSfxMasterVolume(sfxVolume_);
}

void Csound::ChangeMusicVolume(i32 step) {
  // Music can reach 256, one more than effects, and the new value is pushed to every loaded song.
  musicVolume_ = std::clamp(musicVolume_ + step, 0, 256);
  for (SoundSong &s : songs_) AudioSetSongVolume(s.song, musicVolume_);
}

// The equality test uses the request before clamping. With 255 stored, a request of 300 is not
// equal, so it clamps to 255 and is sent again.
void Csound::SetVolume(const char *name, i32 volume) {
  if (SoundSample *s = FindSample(name)) {
    if (s->channel == -1 || s->volume == volume) return;
    s->volume = std::clamp(volume, -255, 255);
    AudioSetChannelVolume(s->channel, s->volume);
    return;
  }
  if (SoundStream *s = FindStream(name)) {
    if (s->channel == -1 || s->volume == volume) return;
    s->volume = std::clamp(volume, -255, 255);
    AudioSetChannelVolume(s->channel, s->volume);
    return;
  }
  if (SoundSong *s = FindSong(name)) {
    // For a song this changes the shared music volume, so ChangeMusicVolume later steps from this
    // value. Only this song is told now.
    musicVolume_ = std::clamp(volume, -255, 255);
    AudioSetSongVolume(s->song, musicVolume_);
  }
}

i32 Csound::GetVolume(const char *name) const {
  for (const SoundSample &s : samples_)
    if (SameName(s.name, name)) return AudioGetChannelVolume(s.channel);
  for (const SoundStream &s : streams_)
    if (SameName(s.name, name)) return AudioGetChannelVolume(s.channel);
  for (const SoundSong &s : songs_)
    if (SameName(s.name, name)) return AudioGetSongVolume(s.song);
  return -1;
}

i32 Csound::GetChannel(const char *name) const {
  for (const SoundSample &s : samples_)
    if (SameName(s.name, name)) return s.channel;
  for (const SoundStream &s : streams_)
    if (SameName(s.name, name)) return s.channel;
  return -1;
}

// Skipped when the tempo is unchanged. A fresh song starts at 1, so asking it for 1 does nothing.
void Csound::SetMusicSpeed(const char *name, f32 speed) {
  for (SoundSong &s : songs_)
    if (SameName(s.name, name) && s.speed != speed) {
      AudioSetSongSpeed(s.song, speed);
      s.speed = speed;
    }
}
