/*
 * Plays the game's sound through OpenAL with a fixed pool of 32 voices (sources), each carrying a
 * one-shot or looping sample, a decoded stream or a libxmp module song, addressed by the game
 * through a channel handle that packs the voice index with its generation. Music keeps a few
 * buffers queued, which a feeder thread refills. When no output device opens, that thread also
 * pulls the mix of a silent loopback device. AudioInit must run first: until then loaders return
 * null and players -1 or false. AudioUpdate pushes listener and 3D moves in one batch, and
 * AudioClose joins the feeder before freeing every source.
 */
#include "Platform/audio/audio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/audio/decoder.h"
#include "Platform/files.h"

namespace {

// kVoiceBits must stay log2 of kVoiceCount, since Resolve picks the voice by masking with
// kVoiceCount - 1 and finds the generation by shifting by kVoiceBits.
constexpr i32 kVoiceCount = 32;
constexpr i32 kVoiceBits = 5;
// A handle keeps 24 bits of generation above the 5 index bits, 29 bits in all, so it stays a
// positive i32 and -1 can mean no channel.
constexpr u32 kGenerationMask = 0xFFFFFF;
// Each stream or song keeps this many buffers of kChunkFrames queued: about
// 0.75 s of music, far more than a late game step or a slow frame.
constexpr i32 kMusicBuffers = 4;
// A song's buffer is always stereo: 8192 frames × 2 channels × 2 bytes = 32768 bytes.
constexpr i32 kChunkFrames = 8192;
// How often the feeder refills music and, for the silent output, pulls the mix.
constexpr auto kFeederPeriod = std::chrono::milliseconds(5);
// Limits for what a file may ask us to hold in memory (about 25 minutes of
// stereo at 44.1 kHz).
constexpr i64 kMaxSampleValues = i64(1) << 27;
constexpr size_t kMaxSongBytes = size_t(64) << 20;

enum class VoiceKind : u8 { Free, Sample, Stream, Song };

}  // namespace

// minDistance and maxDistance become the reference and maximum distance of a 3D voice when it
// starts.
struct AudioSample {
  ALuint buffer = 0;
  bool loop = false;
  bool is3D = false;
  f32 minDistance = 1.0f;
  f32 maxDistance = 1000000.0f;
};

// voice is the pool index playing this stream, or -1 when none is.
struct AudioStream {
  std::unique_ptr<SoundDecoder> decoder;
  bool loop = false;
  ALenum format = AL_FORMAT_STEREO16;
  ALuint buffers[kMusicBuffers] = {};
  i32 voice = -1;
};

struct AudioSong {
  xmp_context context = nullptr;
  bool loop = true;
  bool playerStarted = false;
  i32 volume = 256;
  f32 speed = 1.0f;
  ALuint buffers[kMusicBuffers] = {};
  i32 voice = -1;
};

namespace {

// One OpenAL source and what it plays: a non-Free kind has exactly the matching one of sample,
// stream or song set, and the others null.
struct Voice {
  ALuint source = 0;
  u32 generation = 0;
  VoiceKind kind = VoiceKind::Free;
  AudioSample *sample = nullptr;
  AudioStream *stream = nullptr;
  AudioSong *song = nullptr;
  bool paused = false;
  // Music only: the decoder has nothing more to queue.
  bool drained = false;
  // Taken from startCounter on each start or restart; the smallest marks the oldest voice when one
  // must be taken.
  u64 startOrder = 0;
  i32 volume = 255;
  // Game-space place of a 3D sample, sent to OpenAL only by AudioUpdate while moved is set.
  f32 position[3] = {};
  f32 velocity[3] = {};
  bool moved = false;
};

// Two locks. `lock` guards the voices and every OpenAL call made for them;
// the game thread takes it for each sound it plays or moves, so it is only
// ever held briefly. `decodeLock` guards the music decoders (and `scratch`):
// the feeder decodes under it alone, never under `lock`, so a long decode
// (or the feeder losing its processor while decoding) never holds up the
// game. The game thread takes `decodeLock` inside `lock` when it starts,
// stops or frees music; the feeder never holds both at once.
struct AudioState {
  std::mutex lock;
  std::mutex decodeLock;
  // Moves on whenever a music voice is released, started or freed, so a
  // decode the feeder began before can tell it must be dropped.
  std::atomic<u64> musicEpoch{0};
  AudioOutput output = AudioOutput::None;
  i32 mixRate = 44100;
  ALCdevice *device = nullptr;
  ALCcontext *context = nullptr;
  // Set only by OpenSilent; the feeder calls it to pull the loopback mix.
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  Voice voices[kVoiceCount];
  u64 startCounter = 0;
  i32 sfxMaster = 255;
  // Four triples: position, velocity, forward (0,0,1) and up (0,1,0).
  f32 listener[12] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
  bool listenerMoved = true;
  // One decode buffer shared by every music decode, which is why it lives under decodeLock.
  std::vector<i16> scratch;
  std::thread feeder;
  std::condition_variable wake;
  bool quit = false;

  // A process that leaves through exit() without closing the sound must
  // not meet a running feeder here: that would abort it.
  ~AudioState() {
    if (!feeder.joinable()) return;
    {
      std::lock_guard<std::mutex> hold(lock);
      quit = true;
    }
    wake.notify_all();
    feeder.join();
  }
};

AudioState g;

bool IsMusic(const Voice &v) { return v.kind == VoiceKind::Stream || v.kind == VoiceKind::Song; }

ALint SourceState(const Voice &v) {
  ALint state = AL_STOPPED;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  return state;
}

// A paused voice is never ended. Music that has not drained is not ended even if its source
// stopped from running dry, since the feeder starts it again.
bool Ended(const Voice &v) {
  if (v.kind == VoiceKind::Free) return true;
  if (v.paused) return false;
  if (IsMusic(v) && !v.drained) return false;
  return SourceState(v) == AL_STOPPED;
}

// Example: voice 3 at generation 2 gives (2 << 5) | 3 = 67.
i32 HandleOf(i32 index) {
  return static_cast<i32>(((g.voices[index].generation & kGenerationMask) << kVoiceBits) |
                          static_cast<u32>(index));
}

// Undoes HandleOf: 67 & 31 = 3 picks the voice and 67 >> 5 = 2 must equal its generation, so a
// handle to a voice reused since then gives null.
Voice *Resolve(i32 channel) {
  if (channel < 0 || !g.context) return nullptr;
  Voice &v = g.voices[channel & (kVoiceCount - 1)];
  if (v.kind == VoiceKind::Free) return nullptr;
  if ((v.generation & kGenerationMask) != (static_cast<u32>(channel) >> kVoiceBits)) return nullptr;
  return &v;
}

// Songs use their own 0-256 volume and ignore the effects master; other voices multiply volume and
// master, so 128 and 255 give about 0.5.
void ApplyGain(Voice &v) {
  f32 gain;
  if (v.kind == VoiceKind::Song)
    gain = static_cast<f32>(v.song->volume) / 256.0f;
  else
    gain = static_cast<f32>(v.volume) / 255.0f * static_cast<f32>(g.sfxMaster) / 255.0f;
  alSourcef(v.source, AL_GAIN, gain);
}

// OpenAL looks down -z with x to the right; the game looks down +z.
void ToOpenAl(const f32 in[3], ALfloat out[3]) {
  out[0] = in[0];
  out[1] = in[1];
  out[2] = -in[2];
}

// Relative at the origin with no rolloff: heard centred and at full level wherever the listener
// is.
void Place2D(ALuint source) {
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0, 0, 0);
  alSource3f(source, AL_VELOCITY, 0, 0, 0);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcef(source, AL_PITCH, 1.0f);
}

// The epoch moves so a decode the feeder began earlier drops its result. Stopping before setting
// AL_BUFFER to 0 detaches every queued buffer, so music buffers can be refilled and sample buffers
// deleted. The generation stays; AllocateVoice moves it on.
void Release(i32 index) {
  Voice &v = g.voices[index];
  if (v.kind == VoiceKind::Free) return;
  if (IsMusic(v)) ++g.musicEpoch;
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  if (v.stream) v.stream->voice = -1;
  if (v.song) v.song->voice = -1;
  v.kind = VoiceKind::Free;
  v.sample = nullptr;
  v.stream = nullptr;
  v.song = nullptr;
  v.paused = false;
  v.drained = false;
  v.moved = false;
}

// A voice for a new sound: a free one, else one whose sound has ended, else
// the oldest paused effect, else the oldest playing one-shot sample.
i32 AllocateVoice() {
  if (!g.context) return -1;
  i32 pick = -1;
  for (i32 i = 0; i < kVoiceCount && pick < 0; ++i)
    if (g.voices[i].kind == VoiceKind::Free) pick = i;
  for (i32 i = 0; i < kVoiceCount && pick < 0; ++i)
    if (Ended(g.voices[i])) pick = i;
  auto oldest = [](auto eligible) {
    i32 found = -1;
    for (i32 i = 0; i < kVoiceCount; ++i) {
      const Voice &v = g.voices[i];
      if (eligible(v) && (found < 0 || v.startOrder < g.voices[found].startOrder)) found = i;
    }
    return found;
  };
  // Playing music and unpaused looping samples are never taken; with every voice held that way the
  // result is -1.
  if (pick < 0) pick = oldest([](const Voice &v) { return v.kind == VoiceKind::Sample && v.paused; });
  if (pick < 0)
    pick = oldest([](const Voice &v) { return v.kind == VoiceKind::Sample && !v.sample->loop; });
  if (pick < 0) return -1;
  Release(pick);
  Voice &v = g.voices[pick];
  // The new generation makes every handle to the voice's previous sound resolve to null.
  v.generation = (v.generation + 1) & kGenerationMask;
  v.startOrder = ++g.startCounter;
  v.volume = 255;
  std::fill(v.position, v.position + 3, 0.0f);
  std::fill(v.velocity, v.velocity + 3, 0.0f);
  return pick;
}

// Decodes the next piece of a stream or song into `buffer` (under
// decodeLock); false when there is nothing more to play. `drained` is set
// when this was the last piece.
bool Decode(VoiceKind kind, AudioStream *s, AudioSong *song, ALuint buffer, bool *drained) {
  if (kind == VoiceKind::Stream) {
    i32 channels = s->decoder->Channels();
    g.scratch.resize(static_cast<size_t>(kChunkFrames * channels));
    i64 got = 0;
    bool rewound = false;
    // Fills kChunkFrames frames; with 3000 frames left before the end, a looping stream reads
    // those 3000, rewinds and reads the other 5192 from the start.
    while (got < kChunkFrames) {
      i64 n = s->decoder->Read(g.scratch.data() + got * channels, kChunkFrames - got);
      got += n;
      if (got == kChunkFrames) break;
      // Frames read since the last rewind allow another rewind.
      if (n > 0) rewound = false;
      // A stream that loops goes on from its start; one that yields nothing
      // even right after a rewind is broken, and ends.
      if (!s->loop || rewound || !s->decoder->Rewind()) break;
      rewound = true;
    }
    if (got == 0) {
      *drained = true;
      return false;
    }
    alBufferData(buffer, s->format, g.scratch.data(),
                 static_cast<ALsizei>(got * channels * static_cast<i64>(sizeof(i16))),
                 s->decoder->Rate());
    // A short piece is the last: it is still queued, and the voice is marked drained.
    if (got < kChunkFrames) *drained = true;
    return true;
  }
  g.scratch.resize(static_cast<size_t>(kChunkFrames * 2));
  int bytes = kChunkFrames * 2 * static_cast<int>(sizeof(i16));
  // libxmp's last argument is the loop count with 0 meaning forever, so a non-looping song plays
  // once and then reports its end.
  int result = xmp_play_buffer(song->context, g.scratch.data(), bytes, song->loop ? 0 : 1);
  if (result < 0) *drained = true;  // the last piece is padded with silence
  alBufferData(buffer, AL_FORMAT_STEREO16, g.scratch.data(), bytes, g.mixRate);
  return true;
}

// Under lock and decodeLock (a music start on the game thread).
bool FillBuffer(Voice &v, ALuint buffer) {
  // A drained voice has nothing more to queue.
  if (v.drained) return false;
  bool drained = false;
  const bool filled = Decode(v.kind, v.stream, v.song, buffer, &drained);
  if (drained) v.drained = true;
  return filled;
}

// Refills what the voice has played. Called and returning with `hold` (on
// g.lock) held; the decoding itself runs with only decodeLock held.
void FeedVoice(i32 index, std::unique_lock<std::mutex> &hold) {
  Voice &v = g.voices[index];
  ALint processed = 0;
  alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
  // Each buffer already played is unqueued, refilled and queued again while the voice stays
  // undrained music.
  while (processed-- > 0 && IsMusic(v) && !v.drained) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(v.source, 1, &buffer);
    // The voice's fields are copied before unlocking, since the voice may change while the lock is
    // free.
    const u64 epoch = g.musicEpoch;
    const VoiceKind kind = v.kind;
    AudioStream *stream = v.stream;
    AudioSong *song = v.song;
    hold.unlock();
    bool filled = false, drained = false;
    {
      std::lock_guard<std::mutex> decoding(g.decodeLock);
      // Music started, stopped or freed meanwhile: this piece is not wanted
      // (and the decoder may be gone).
      if (g.musicEpoch == epoch) filled = Decode(kind, stream, song, buffer, &drained);
    }
    hold.lock();
    // The voice may have been released or restarted meanwhile, so it is left as it stands and this
    // buffer is not queued again.
    if (g.musicEpoch != epoch) return;
    if (drained) v.drained = true;
    if (filled) alSourceQueueBuffers(v.source, 1, &buffer);
  }
  if (!IsMusic(v)) return;
  ALint queued = 0;
  alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
  // Ran dry before we came round: go on with what is queued now.
  if (queued > 0 && !v.paused && SourceState(v) == AL_STOPPED) alSourcePlay(v.source);
}

void FeederLoop() {
  auto last = std::chrono::steady_clock::now();
  std::vector<i16> silentMix;
  // The feeder holds the voices' lock except while decoding, rendering or waiting.
  std::unique_lock<std::mutex> hold(g.lock);
  while (!g.quit) {
    for (i32 i = 0; i < kVoiceCount; ++i)
      if (IsMusic(g.voices[i]) && !g.voices[i].drained) FeedVoice(i, hold);
    if (g.output == AudioOutput::Silent) {
      // Without a device nothing pulls the mix: pull it at the device's pace
      // so sounds progress and end as they would be heard. The mixer has its
      // own lock; the voices' is not needed for it.
      auto now = std::chrono::steady_clock::now();
      // Frames owed since the last pull: 5 ms at 44100 Hz gives 220, capped at half a second's
      // worth.
      i64 due = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count() *
                g.mixRate / 1000000;
      due = std::min<i64>(due, g.mixRate / 2);
      if (due > 0) {
        // Two shorts per frame, matching the stereo 16-bit format OpenSilent asks for.
        silentMix.resize(static_cast<size_t>(due * 2));
        ALCdevice *device = g.device;
        const LPALCRENDERSAMPLESSOFT render = g.renderSamples;
        hold.unlock();
        render(device, silentMix.data(), static_cast<ALCsizei>(due));
        hold.lock();
        // Only the time those frames cover is taken off (220 frames is 4988 µs), so the remainder
        // carries into the next pull.
        last += std::chrono::microseconds(due * 1000000 / g.mixRate);
      }
      // A lag of more than a second is forgiven rather than caught up.
      if (now - last > std::chrono::seconds(1)) last = now;
    }
    if (g.quit) break;
    // Woken early only by a close.
    g.wake.wait_for(hold, kFeederPeriod);
  }
}

// The game sends nothing to effect slots; without sends each of the mixer's
// voices is smaller.
bool OpenDevice(i32 mixRate) {
  // The trailing zero ends the attribute list.
  ALCint attributes[] = {ALC_FREQUENCY, mixRate, ALC_MAX_AUXILIARY_SENDS, 0, 0};
  g.device = alcOpenDevice(nullptr);
  if (g.device) {
    g.context = alcCreateContext(g.device, attributes);
    // A context that cannot be made current is torn down with its device, leaving both null for
    // OpenSilent.
    if (g.context && alcMakeContextCurrent(g.context)) {
      g.output = AudioOutput::Device;
      return true;
    }
    if (g.context) alcDestroyContext(g.context);
    alcCloseDevice(g.device);
    g.context = nullptr;
    g.device = nullptr;
  }
  return false;
}

// A loopback device renders into memory instead of to a speaker, so the voices keep working when
// no output device opens.
bool OpenSilent(i32 mixRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  g.renderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoopback || !g.renderSamples) return false;
  g.device = openLoopback(nullptr);
  if (!g.device) return false;
  ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                         ALC_FREQUENCY,            mixRate,         ALC_MAX_AUXILIARY_SENDS, 0,
                         0};
  g.context = alcCreateContext(g.device, attributes);
  if (g.context && alcMakeContextCurrent(g.context)) {
    g.output = AudioOutput::Silent;
    return true;
  }
  if (g.context) alcDestroyContext(g.context);
  alcCloseDevice(g.device);
  g.context = nullptr;
  g.device = nullptr;
  return false;
}

void ApplyListener() {
  ALfloat position[3], velocity[3], orientation[6];
  ToOpenAl(g.listener, position);
  ToOpenAl(g.listener + 3, velocity);
  ToOpenAl(g.listener + 6, orientation);
  ToOpenAl(g.listener + 9, orientation + 3);
  alListenerfv(AL_POSITION, position);
  alListenerfv(AL_VELOCITY, velocity);
  alListenerfv(AL_ORIENTATION, orientation);
  g.listenerMoved = false;
}

void ApplyVoicePlace(Voice &v) {
  ALfloat position[3], velocity[3];
  ToOpenAl(v.position, position);
  ToOpenAl(v.velocity, velocity);
  alSourcefv(v.source, AL_POSITION, position);
  alSourcefv(v.source, AL_VELOCITY, velocity);
  v.moved = false;
}

// Rejects NaN and infinities so they never reach OpenAL or the stored places.
bool Finite3(const f32 v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Starts a stream or song voice from its beginning: fill every buffer, play.
void StartMusicVoice(Voice &v, ALuint *buffers) {
  // Stopping and detaching first frees every buffer for refilling from the start; AL_LOOPING stays
  // off because looping comes from the decoder.
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  v.drained = false;
  v.paused = false;
  Place2D(v.source);
  alSourcei(v.source, AL_LOOPING, AL_FALSE);
  ApplyGain(v);
  // A short piece can drain the music early, and then fewer than four buffers are queued.
  for (i32 i = 0; i < kMusicBuffers; ++i)
    if (FillBuffer(v, buffers[i])) alSourceQueueBuffers(v.source, 1, &buffers[i]);
  alSourcePlay(v.source);
}

}  // namespace

// A second call returns the output already open. Out-of-range rates are clamped, so 4000 becomes
// 8000.
AudioOutput AudioInit(i32 mixRate) {
  std::lock_guard<std::mutex> hold(g.lock);
  if (g.context) return g.output;
  g.mixRate = std::clamp(mixRate, 8000, 192000);
  // A real device first, else the silent loopback; None when neither opens.
  if (!OpenDevice(g.mixRate) && !OpenSilent(g.mixRate)) {
    g.output = AudioOutput::None;
    return g.output;
  }
  for (Voice &v : g.voices) {
    v = Voice{};
    alGenSources(1, &v.source);
  }
  // One failing source undoes the whole start-up.
  if (alGetError() != AL_NO_ERROR) {
    for (Voice &v : g.voices)
      if (v.source) alDeleteSources(1, &v.source);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(g.context);
    alcCloseDevice(g.device);
    g.context = nullptr;
    g.device = nullptr;
    g.output = AudioOutput::None;
    return g.output;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  g.sfxMaster = 255;
  g.startCounter = 0;
  const f32 listener[12] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
  std::copy(listener, listener + 12, g.listener);
  ApplyListener();
  g.quit = false;
  // Started last, once every voice has its source.
  g.feeder = std::thread(FeederLoop);
  return g.output;
}

// quit is set under the lock the feeder checks it with, so the feeder cannot miss it. The feeder
// is joined before any voice is released, so it never touches a deleted source.
void AudioClose() {
  {
    std::lock_guard<std::mutex> hold(g.lock);
    if (!g.context) return;
    g.quit = true;
  }
  g.wake.notify_all();
  g.feeder.join();
  std::lock_guard<std::mutex> hold(g.lock);
  for (i32 i = 0; i < kVoiceCount; ++i) Release(i);
  for (Voice &v : g.voices) {
    alDeleteSources(1, &v.source);
    v.source = 0;
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(g.context);
  alcCloseDevice(g.device);
  g.context = nullptr;
  g.device = nullptr;
  g.renderSamples = nullptr;
  g.output = AudioOutput::None;
}

AudioOutput GetAudioOutput() {
  std::lock_guard<std::mutex> hold(g.lock);
  return g.output;
}

void AudioSet3DSettings(f32 dopplerFactor, f32 unitsPerMetre) {
  std::lock_guard<std::mutex> hold(g.lock);
  // The negated comparisons also reject NaN.
  if (!g.context || !(dopplerFactor >= 0.0f) || !(unitsPerMetre > 0.0f)) return;
  alDopplerFactor(dopplerFactor);
  // Speed of sound in game units: 100 units per metre gives 34330.
  alSpeedOfSound(343.3f * unitsPerMetre);
}

void AudioSetSfxMasterVolume(i32 volume) {
  std::lock_guard<std::mutex> hold(g.lock);
  g.sfxMaster = std::clamp(volume, 0, 255);
  if (!g.context) return;
  // Songs keep their own volume and are not touched.
  for (Voice &v : g.voices)
    if (v.kind == VoiceKind::Sample || v.kind == VoiceKind::Stream) ApplyGain(v);
}

// --- samples -------------------------------------------------------------------

AudioSample *AudioLoadSample(const char *gamePath, bool is3D) {
  if (!gamePath) return nullptr;
  std::string path = ResolvePath(gamePath);
  std::unique_ptr<SoundDecoder> decoder = SoundDecoder::OpenPath(path.c_str());
  if (!decoder) return nullptr;
  i32 channels = decoder->Channels();
  i64 frames = decoder->Frames();
  // An unknown or empty length, or one over the limit, is refused before anything is allocated.
  if (frames <= 0 || frames * channels > kMaxSampleValues) return nullptr;
  std::vector<i16> pcm(static_cast<size_t>(frames * channels));
  // The decoder may yield fewer frames than it announced, so the buffer is cut to what was read.
  frames = decoder->Read(pcm.data(), frames);
  if (frames <= 0) return nullptr;
  pcm.resize(static_cast<size_t>(frames * channels));
  // The downmix works in place: frame i reads values 2i and 2i + 1, never behind i, so nothing is
  // overwritten before it is read; 1000 and -200 give 400.
  if (is3D && channels == 2) {
    // OpenAL places only mono sounds; a stereo one would play unplaced.
    for (i64 i = 0; i < frames; ++i)
      pcm[static_cast<size_t>(i)] = static_cast<i16>(
          (static_cast<i32>(pcm[static_cast<size_t>(2 * i)]) + pcm[static_cast<size_t>(2 * i + 1)]) / 2);
    pcm.resize(static_cast<size_t>(frames));
    channels = 1;
  }
  // Decoding ran without the lock; only the OpenAL work needs it.
  std::lock_guard<std::mutex> hold(g.lock);
  if (!g.context) return nullptr;
  auto sample = std::make_unique<AudioSample>();
  sample->is3D = is3D;
  // Clears any earlier error so the check below sees only this buffer's.
  alGetError();
  alGenBuffers(1, &sample->buffer);
  alBufferData(sample->buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(i16)), decoder->Rate());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &sample->buffer);
    return nullptr;
  }
  return sample.release();
}

void AudioSetSampleLoop(AudioSample *sample, bool loop) {
  std::lock_guard<std::mutex> hold(g.lock);
  if (sample) sample->loop = loop;
}

void AudioSetSampleMinMaxDistance(AudioSample *sample, f32 minDistance, f32 maxDistance) {
  std::lock_guard<std::mutex> hold(g.lock);
  if (!sample || !(minDistance > 0.0f) || !(maxDistance >= minDistance)) return;
  sample->minDistance = minDistance;
  sample->maxDistance = maxDistance;
}

// Voices playing the sample are released first, because OpenAL will not delete a buffer still
// attached to a source.
void AudioFreeSample(AudioSample *sample) {
  if (!sample) return;
  std::lock_guard<std::mutex> hold(g.lock);
  for (i32 i = 0; i < kVoiceCount; ++i)
    if (g.voices[i].sample == sample) Release(i);
  if (g.context) alDeleteBuffers(1, &sample->buffer);
  delete sample;
}

i32 AudioPlaySample(AudioSample *sample, i32 lastChannel) {
  std::lock_guard<std::mutex> hold(g.lock);
  if (!sample || !g.context) return -1;
  Voice *previous = Resolve(lastChannel);
  // A looping sample played again on its own live channel restarts there and keeps its handle
  // instead of taking a second voice.
  if (sample->loop && previous && previous->sample == sample && !Ended(*previous)) {
    previous->paused = false;
    previous->volume = 255;
    previous->startOrder = ++g.startCounter;
    ApplyGain(*previous);
    alSourceRewind(previous->source);
    alSourcePlay(previous->source);
    return lastChannel;
  }
  i32 index = AllocateVoice();
  if (index < 0) return -1;
  Voice &v = g.voices[index];
  v.kind = VoiceKind::Sample;
  v.sample = sample;
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(sample->buffer));
  alSourcei(v.source, AL_LOOPING, sample->loop ? AL_TRUE : AL_FALSE);
  // A 3D sample is placed in world space at the voice's stored place, which AllocateVoice reset to
  // the origin.
  if (sample->is3D) {
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, sample->minDistance);
    alSourcef(v.source, AL_MAX_DISTANCE, sample->maxDistance);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(v.source, AL_PITCH, 1.0f);
    ApplyVoicePlace(v);
  } else {
    Place2D(v.source);
  }
  ApplyGain(v);
  alSourcePlay(v.source);
  return HandleOf(index);
}

// --- streams -------------------------------------------------------------------

namespace {

AudioStream *MakeStream(std::unique_ptr<SoundDecoder> decoder, bool loop) {
  if (!decoder) return nullptr;
  std::lock_guard<std::mutex> hold(g.lock);
  if (!g.context) return nullptr;
  auto stream = std::make_unique<AudioStream>();
  stream->format = decoder->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  stream->decoder = std::move(decoder);
  stream->loop = loop;
  alGetError();
  alGenBuffers(kMusicBuffers, stream->buffers);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  return stream.release();
}

}  // namespace

AudioStream *AudioOpenStream(const char *gamePath, bool loop) {
  if (!gamePath) return nullptr;
  std::string path = ResolvePath(gamePath);
  return MakeStream(SoundDecoder::OpenPath(path.c_str()), loop);
}

AudioStream *AudioOpenStreamMemory(const void *data, size_t size, bool loop) {
  return MakeStream(SoundDecoder::OpenMemory(data, size), loop);
}

i32 AudioPlayStream(AudioStream *stream) {
  std::lock_guard<std::mutex> hold(g.lock);
  std::lock_guard<std::mutex> decoding(g.decodeLock);
  if (!stream || !g.context) return -1;
  // A stream already on a voice restarts there rather than taking another voice.
  i32 index = stream->voice;
  if (index < 0) {
    index = AllocateVoice();
    if (index < 0) return -1;
    Voice &v = g.voices[index];
    v.kind = VoiceKind::Stream;
    v.stream = stream;
    stream->voice = index;
  }
  Voice &v = g.voices[index];
  v.volume = 255;
  v.startOrder = ++g.startCounter;
  // The epoch moves before the rewind, so a feeder decode waiting on decodeLock with the old
  // position drops its result.
  ++g.musicEpoch;
  stream->decoder->Rewind();
  StartMusicVoice(v, stream->buffers);
  return HandleOf(index);
}

// The stream stays open; playing it again rewinds it.
void AudioStopStream(AudioStream *stream) {
  std::lock_guard<std::mutex> hold(g.lock);
  if (stream && stream->voice >= 0) Release(stream->voice);
}

void AudioCloseStream(AudioStream *stream) {
  if (!stream) return;
  std::lock_guard<std::mutex> hold(g.lock);
  // With decodeLock held, no decode of this stream is running when it is deleted.
  std::lock_guard<std::mutex> decoding(g.decodeLock);
  ++g.musicEpoch;
  if (stream->voice >= 0) Release(stream->voice);
  if (g.context) alDeleteBuffers(kMusicBuffers, stream->buffers);
  delete stream;
}

// --- songs -----------------------------------------------------------------------

namespace {

// libxmp counts time per tick; a larger factor makes each tick longer.
void ApplySongSpeed(AudioSong *song) {
  // Only a started player takes the factor, so AudioPlaySong applies the stored speed after
  // starting. Speed 2 gives a factor of 0.5: ticks half as long, twice as fast.
  if (song->playerStarted) xmp_set_tempo_factor(song->context, 1.0 / song->speed);
}

}  // namespace

AudioSong *AudioLoadSongMemory(const void *data, size_t size) {
  // Null, empty or over 64 MiB is refused before libxmp sees it.
  if (!data || size == 0 || size > kMaxSongBytes) return nullptr;
  xmp_context context = xmp_create_context();
  if (!context) return nullptr;
  if (xmp_load_module_from_memory(context, data, static_cast<long>(size)) != 0) {
    xmp_free_context(context);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(g.lock);
  alGetError();
  auto song = std::make_unique<AudioSong>();
  song->context = context;
  if (g.context) alGenBuffers(kMusicBuffers, song->buffers);
  // No context, or buffers that could not be made, undoes the load.
  if (!g.context || alGetError() != AL_NO_ERROR) {
    xmp_release_module(context);
    xmp_free_context(context);
    return nullptr;
  }
  return song.release();
}

AudioSong *AudioLoadSong(const char *gamePath) {
  if (!gamePath) return nullptr;
  FileHandle f = OpenFileHandle(gamePath, "rb");
  if (!f) return nullptr;
  std::vector<u8> bytes;
  u8 chunk[65536];
  size_t n;
  // Reads in 64 KiB pieces; a file that passes the cap partway through is refused.
  while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
    if (bytes.size() + n > kMaxSongBytes) return nullptr;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // An empty file ends as null there, since its size is zero.
  return AudioLoadSongMemory(bytes.data(), bytes.size());
}

void AudioSetSongLooping(AudioSong *song, bool loop) {
  std::lock_guard<std::mutex> hold(g.lock);
  if (song) song->loop = loop;
}

bool AudioPlaySong(AudioSong *song) {
  std::lock_guard<std::mutex> hold(g.lock);
  std::lock_guard<std::mutex> decoding(g.decodeLock);
  if (!song || !g.context) return false;
  i32 index = song->voice;
  if (index < 0) {
    index = AllocateVoice();
    if (index < 0) return false;
    Voice &v = g.voices[index];
    v.kind = VoiceKind::Song;
    v.song = song;
    song->voice = index;
  }
  // A song that is already playing starts over from its beginning with a fresh player.
  ++g.musicEpoch;
  if (song->playerStarted) xmp_end_player(song->context);
  song->playerStarted = xmp_start_player(song->context, g.mixRate, 0) == 0;
  // A player that will not start gives its voice back.
  if (!song->playerStarted) {
    Release(index);
    return false;
  }
  ApplySongSpeed(song);
  Voice &v = g.voices[index];
  v.startOrder = ++g.startCounter;
  StartMusicVoice(v, song->buffers);
  return true;
}

void AudioStopSong(AudioSong *song) {
  std::lock_guard<std::mutex> hold(g.lock);
  if (song && song->voice >= 0) Release(song->voice);
}

void AudioSetSongPaused(AudioSong *song, bool paused) {
  std::lock_guard<std::mutex> hold(g.lock);
  if (!song || song->voice < 0) return;
  Voice &v = g.voices[song->voice];
  // An ended song is not paused, and only a paused one resumes.
  if (paused && !v.paused && !Ended(v)) {
    alSourcePause(v.source);
    v.paused = true;
  } else if (!paused && v.paused) {
    v.paused = false;
    alSourcePlay(v.source);
  }
}

bool AudioIsSongPlaying(AudioSong *song) {
  std::lock_guard<std::mutex> hold(g.lock);
  return song && song->voice >= 0 && !Ended(g.voices[song->voice]);
}

void AudioSetSongVolume(AudioSong *song, i32 volume) {
  std::lock_guard<std::mutex> hold(g.lock);
  if (!song) return;
  // 256 is full gain.
  song->volume = std::clamp(volume, 0, 256);
  if (song->voice >= 0) ApplyGain(g.voices[song->voice]);
}

i32 AudioGetSongVolume(AudioSong *song) {
  std::lock_guard<std::mutex> hold(g.lock);
  return song ? song->volume : 0;
}

void AudioSetSongSpeed(AudioSong *song, f32 speed) {
  std::lock_guard<std::mutex> hold(g.lock);
  // decodeLock keeps the tempo change from meeting a decode of the same song on the feeder.
  std::lock_guard<std::mutex> decoding(g.decodeLock);
  if (!song || !std::isfinite(speed) || !(speed > 0.0f)) return;
  // NaN, infinities, zero and negatives are refused; anything else is clamped to 0.01-100.
  song->speed = std::clamp(speed, 0.01f, 100.0f);
  ApplySongSpeed(song);
}

void AudioFreeSong(AudioSong *song) {
  if (!song) return;
  std::lock_guard<std::mutex> hold(g.lock);
  std::lock_guard<std::mutex> decoding(g.decodeLock);
  ++g.musicEpoch;
  if (song->voice >= 0) Release(song->voice);
  if (song->playerStarted) xmp_end_player(song->context);
  xmp_release_module(song->context);
  xmp_free_context(song->context);
  if (g.context) alDeleteBuffers(kMusicBuffers, song->buffers);
  delete song;
}

// --- channels --------------------------------------------------------------------

void AudioStopChannel(i32 channel) {
  std::lock_guard<std::mutex> hold(g.lock);
  // A voice's index is its offset in the array.
  if (Voice *v = Resolve(channel)) Release(static_cast<i32>(v - g.voices));
}

void AudioSetChannelPaused(i32 channel, bool paused) {
  std::lock_guard<std::mutex> hold(g.lock);
  Voice *v = Resolve(channel);
  if (!v) return;
  if (paused && !v->paused && !Ended(*v)) {
    alSourcePause(v->source);
    v->paused = true;
  } else if (!paused && v->paused) {
    // Only a paused sound resumes: an ended one-shot must not start over.
    v->paused = false;
    alSourcePlay(v->source);
  }
}

bool AudioGetChannelPaused(i32 channel) {
  std::lock_guard<std::mutex> hold(g.lock);
  Voice *v = Resolve(channel);
  return v && v->paused;
}

bool AudioIsChannelPlaying(i32 channel) {
  std::lock_guard<std::mutex> hold(g.lock);
  Voice *v = Resolve(channel);
  return v && !Ended(*v);
}

void AudioSetChannelVolume(i32 channel, i32 volume) {
  std::lock_guard<std::mutex> hold(g.lock);
  Voice *v = Resolve(channel);
  // Songs are left to AudioSetSongVolume, and for them the getter gives -1.
  if (!v || v->kind == VoiceKind::Song) return;
  v->volume = std::clamp(volume, 0, 255);
  ApplyGain(*v);
}

i32 AudioGetChannelVolume(i32 channel) {
  std::lock_guard<std::mutex> hold(g.lock);
  Voice *v = Resolve(channel);
  if (!v || v->kind == VoiceKind::Song) return -1;
  return v->volume;
}

bool AudioSetChannel3D(i32 channel, const f32 position[3], const f32 velocity[3]) {
  std::lock_guard<std::mutex> hold(g.lock);
  Voice *v = Resolve(channel);
  // Only 3D samples have a place; other channels give false.
  if (!v || v->kind != VoiceKind::Sample || !v->sample->is3D) return false;
  // A null or non-finite part keeps its old value; the move reaches OpenAL at the next
  // AudioUpdate.
  if (position && Finite3(position)) std::copy(position, position + 3, v->position);
  if (velocity && Finite3(velocity)) std::copy(velocity, velocity + 3, v->velocity);
  v->moved = true;
  return true;
}

bool AudioGetChannel3D(i32 channel, f32 position[3], f32 velocity[3]) {
  std::lock_guard<std::mutex> hold(g.lock);
  Voice *v = Resolve(channel);
  if (!v || v->kind != VoiceKind::Sample || !v->sample->is3D) return false;
  if (position) std::copy(v->position, v->position + 3, position);
  if (velocity) std::copy(v->velocity, v->velocity + 3, velocity);
  return true;
}

void AudioSetListener(const f32 position[3], const f32 velocity[3], const f32 forward[3],
                      const f32 up[3]) {
  std::lock_guard<std::mutex> hold(g.lock);
  const f32 *parts[4] = {position, velocity, forward, up};
  // Same rule for the listener: a null or non-finite part keeps its value.
  for (i32 i = 0; i < 4; ++i)
    if (parts[i] && Finite3(parts[i])) std::copy(parts[i], parts[i] + 3, g.listener + 3 * i);
  g.listenerMoved = true;
}

void AudioGetListener(f32 position[3], f32 velocity[3], f32 forward[3], f32 up[3]) {
  std::lock_guard<std::mutex> hold(g.lock);
  f32 *parts[4] = {position, velocity, forward, up};
  for (i32 i = 0; i < 4; ++i)
    if (parts[i]) std::copy(g.listener + 3 * i, g.listener + 3 * i + 3, parts[i]);
}

void AudioUpdate() {
  std::lock_guard<std::mutex> hold(g.lock);
  if (!g.context) return;
  // Deferring makes the listener and every moved source change together in the mix.
  alDeferUpdatesSOFT();
  if (g.listenerMoved) ApplyListener();
  for (Voice &v : g.voices)
    if (v.moved && v.kind == VoiceKind::Sample) ApplyVoicePlace(v);
  alProcessUpdatesSOFT();
}

i32 AudioChannelsPlaying() {
  std::lock_guard<std::mutex> hold(g.lock);
  if (!g.context) return 0;
  // Paused voices, and music not yet drained, count as playing.
  i32 count = 0;
  for (const Voice &v : g.voices)
    if (v.kind != VoiceKind::Free && !Ended(v)) ++count;
  return count;
}
