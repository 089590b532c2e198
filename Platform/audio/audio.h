// Sound output: samples, streams and tracker songs mixed on 32 voices.
//
// Built on OpenAL Soft (mixing, 3D sources and listener), libsndfile (WAV and
// Ogg Vorbis, from disk or memory) and libxmp (tracker modules). One output
// per process, opened by AudioInit and closed by AudioClose.
//
// Channels. Starting a sample or a stream gives a channel handle: the voice
// index in the low five bits and the voice's generation above them. Every
// start bumps the generation, so a handle kept after its sound ended or was
// stolen never reaches the sound that now uses the voice; calls with such a
// handle (or -1) do nothing.
//
// Voices. All 32 are shared by samples, streams and songs. When a start finds
// none free it takes, in this order: a voice whose sound has ended, the
// oldest paused effect, the oldest playing one-shot sample. Music (streams
// and songs) and looping samples that sound are never taken; when only they
// are left the start fails.
//
// Streams and songs are decoded by a feeder thread into a few queued buffers
// of their voice, so they keep playing however late the caller is. A stream
// or song plays on one voice at most: starting it again restarts it there.
//
// Coordinates are the game's (left-handed: x right, y up, z forward); they
// are turned into OpenAL's right-handed frame here, by negating z.
//
// Without an output device the layer mixes into nothing at the device's pace
// (the Silent output): everything loads, plays and ends as usual. If even that
// is impossible (None), loads fail and nothing plays.
#pragma once
#include <cstddef>

#include "Platform/types.h"

enum class AudioOutput { None, Silent, Device };

// Opens the default device at mixRate frames per second, or the silent output
// when there is no device. Already open: returns the current output.
AudioOutput AudioInit(i32 mixRate);
// Stops every voice, ends the feeder thread and closes the output. Samples,
// streams and songs should be freed before.
void AudioClose();
AudioOutput GetAudioOutput();

// Doppler strength and game units per metre (which scales the speed of sound).
void AudioSet3DSettings(f32 dopplerFactor, f32 unitsPerMetre);

// Master volume of samples and streams, 0..255 (clamped).
void AudioSetSfxMasterVolume(i32 volume);

// --- samples: decoded whole into memory -------------------------------------
struct AudioSample;
// A 3D sample is mixed down to mono: only mono sounds can be placed. Null on
// any failure (missing file, unknown format, no output).
AudioSample *AudioLoadSample(const char *gamePath, bool is3D);
void AudioSetSampleLoop(AudioSample *sample, bool loop);
// Full volume up to minDistance, falling as minDistance / distance up to
// maxDistance, constant beyond.
void AudioSetSampleMinMaxDistance(AudioSample *sample, f32 minDistance, f32 maxDistance);
// Stops the voices that play it.
void AudioFreeSample(AudioSample *sample);
// Starts the sample at volume 255 and returns its channel, -1 when no voice
// can be had. A looping sample still sounding on lastChannel restarts there
// instead: a second voice would loop on with no handle left to stop it.
i32 AudioPlaySample(AudioSample *sample, i32 lastChannel);

// --- streams: decoded while they play ----------------------------------------
struct AudioStream;
AudioStream *AudioOpenStream(const char *gamePath, bool loop);
// The memory must stay valid until the stream is closed.
AudioStream *AudioOpenStreamMemory(const void *data, size_t size, bool loop);
// Starts (or restarts) the stream at volume 255; its channel or -1.
i32 AudioPlayStream(AudioStream *stream);
void AudioStopStream(AudioStream *stream);
void AudioCloseStream(AudioStream *stream);

// --- songs: tracker modules ---------------------------------------------------
struct AudioSong;
AudioSong *AudioLoadSong(const char *gamePath);
AudioSong *AudioLoadSongMemory(const void *data, size_t size);
void AudioSetSongLooping(AudioSong *song, bool loop);
// Starts (or restarts) the song from its beginning; false when no voice.
bool AudioPlaySong(AudioSong *song);
void AudioStopSong(AudioSong *song);
void AudioSetSongPaused(AudioSong *song, bool paused);
// True from AudioPlaySong until it is stopped or has played out.
bool AudioIsSongPlaying(AudioSong *song);
// 0..256 (clamped); kept across starts.
void AudioSetSongVolume(AudioSong *song, i32 volume);
i32 AudioGetSongVolume(AudioSong *song);
// Tempo multiplier (1 = as written); the pitch is not changed. Values that are
// not finite or not above 0 are ignored.
void AudioSetSongSpeed(AudioSong *song, f32 speed);
void AudioFreeSong(AudioSong *song);

// --- channels -----------------------------------------------------------------
void AudioStopChannel(i32 channel);
void AudioSetChannelPaused(i32 channel, bool paused);
bool AudioGetChannelPaused(i32 channel);
// True while the channel's sound has not ended (paused counts as playing).
bool AudioIsChannelPlaying(i32 channel);
// 0..255 (clamped).
void AudioSetChannelVolume(i32 channel, i32 volume);
// The channel's volume, -1 for a stale handle.
i32 AudioGetChannelVolume(i32 channel);
// Position and velocity (units per second) of a 3D channel; false when the
// handle is stale or the sound is not 3D. Applied at the next AudioUpdate.
bool AudioSetChannel3D(i32 channel, const f32 position[3], const f32 velocity[3]);
bool AudioGetChannel3D(i32 channel, f32 position[3], f32 velocity[3]);
// Applied at the next AudioUpdate.
void AudioSetListener(const f32 position[3], const f32 velocity[3], const f32 forward[3],
                      const f32 up[3]);
void AudioGetListener(f32 position[3], f32 velocity[3], f32 forward[3], f32 up[3]);
// Moves the listener and every 3D channel to their new places in one step, so
// a frame's changes are heard together.
void AudioUpdate();
// Voices whose sound has not ended.
i32 AudioChannelsPlaying();
