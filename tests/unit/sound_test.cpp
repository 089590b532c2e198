// The sound manager on OpenAL Soft's null output: lookups, loading, voices,
// channel handles and volumes.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Engine/sound/Sound.h"
#include "Platform/audio/audio.h"

namespace fs = std::filesystem;

namespace {

// Writes a mono tone of `seconds` (stereo when asked) as a 16-bit WAV.
void WriteTone(const fs::path &path, double seconds, int channels = 1) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << path;
  std::vector<float> pcm(static_cast<size_t>(seconds * info.samplerate) * channels);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.5f * std::sin(static_cast<float>(i) * 0.1f);
  sf_writef_float(f, pcm.data(), static_cast<sf_count_t>(pcm.size()) / channels);
  sf_close(f);
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brind_sound_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Tone(const char *name, double seconds, int channels = 1) {
    fs::path p = dir_ / name;
    WriteTone(p, seconds, channels);
    return p.string();
  }
  fs::path dir_;
};

TEST_F(SoundTest, RunsOnTheNullOutput) {
  Csound sound;
  EXPECT_EQ(GetAudioOutput(), AudioOutput::Device);
  EXPECT_EQ(sound.GetSfxVolume(), 255);
  EXPECT_EQ(sound.GetMusicVolume(), 255);
  ListenerAttributes l = sound.GetListener();
  EXPECT_EQ(l.forward[2], 1.0f);
  EXPECT_EQ(l.up[1], 1.0f);
}

TEST_F(SoundTest, LookupsAndLoading) {
  std::string a = Tone("a.wav", 3.0);
  Csound sound;
  // The first load of a name wins: a looping 3D sample stays one.
  sound.LoadSample(a.c_str(), true, true);
  sound.LoadSample(a.c_str(), false, false);
  i32 ch = sound.Play(a.c_str());
  ASSERT_GE(ch, 0);
  const f32 pos[3] = {1, 2, 3}, vel[3] = {0, 0, 0};
  EXPECT_TRUE(sound.Set3DAttributes(a.c_str(), pos, vel));

  // Samples are searched before streams: the same file loaded as both plays
  // as the sample.
  sound.LoadStream(a.c_str(), true, true);
  EXPECT_EQ(sound.Play(a.c_str()), ch);  // looping sample restarts on its voice
  EXPECT_EQ(AudioChannelsPlaying(), 1);

  // Unknown, missing and null names start nothing.
  EXPECT_EQ(sound.Play("sounds\\never_loaded.wav"), -1);
  sound.LoadSample((dir_ / "missing.wav").c_str(), false, false);
  EXPECT_EQ(sound.Play((dir_ / "missing.wav").c_str()), -1);
  EXPECT_EQ(sound.Play(nullptr), -1);
  EXPECT_EQ(AudioChannelsPlaying(), 1);

  // Names: 259 characters are taken, 260 refused.
  for (size_t length : {size_t(259), size_t(260)}) {
    fs::path folder = dir_ / std::string(150, 'd');
    fs::create_directories(folder);
    std::string name = (folder / "").string();
    name += std::string(length - name.size() - 4, 'n') + ".wav";
    ASSERT_EQ(name.size(), length);
    WriteTone(name, 0.5);
    sound.LoadSample(name.c_str(), false, false);
    EXPECT_EQ(sound.Play(name.c_str()) >= 0, length == 259) << length;
  }

  // Unloading takes the sample away; the stream of that name is found now.
  sound.Unload(a.c_str());
  i32 streamChannel = sound.Play(a.c_str());
  EXPECT_GE(streamChannel, 0);
  EXPECT_FALSE(AudioIsChannelPlaying(ch));
  EXPECT_FALSE(sound.Set3DAttributes(a.c_str(), pos, vel));
}

TEST_F(SoundTest, Volumes) {
  std::string a = Tone("a.wav", 3.0);
  Csound sound;
  sound.LoadSample(a.c_str(), false, false);

  sound.ChangeMusicVolume(-5);
  sound.ChangeSfxVolume(-5);
  sound.ChangeMusicVolume(+10);
  sound.ChangeSfxVolume(+10);
  EXPECT_EQ(sound.GetMusicVolume(), 256);
  EXPECT_EQ(sound.GetSfxVolume(), 255);
  sound.ChangeSfxVolume(-300);
  sound.ChangeMusicVolume(-300);
  EXPECT_EQ(sound.GetSfxVolume(), 0);
  EXPECT_EQ(sound.GetMusicVolume(), 0);

  // Not playing: nothing to set.
  sound.SetVolume(a.c_str(), 10);
  EXPECT_EQ(sound.GetVolume(a.c_str()), -1);

  i32 ch = sound.Play(a.c_str());
  ASSERT_GE(ch, 0);
  EXPECT_EQ(AudioGetChannelVolume(ch), 255);
  // The stored volume already matches: the mixer is not touched (the value
  // set behind the manager's back survives).
  AudioSetChannelVolume(ch, 40);
  sound.SetVolume(a.c_str(), 255);
  EXPECT_EQ(AudioGetChannelVolume(ch), 40);

  struct Case {
    i32 asked, heard;
  } cases[] = {{100, 100}, {999, 255}, {-5, 0}, {70, 70}};
  for (const Case &c : cases) {
    sound.SetVolume(a.c_str(), c.asked);
    EXPECT_EQ(sound.GetVolume(a.c_str()), c.heard) << c.asked;
  }

  // Volume and speed of a song that is not loaded change nothing.
  sound.ChangeMusicVolume(+100);
  sound.SetVolume("sounds\\not_a_song.it", 10);
  sound.SetMusicSpeed("sounds\\not_a_song.it", 2.0f);
  EXPECT_EQ(sound.GetMusicVolume(), 100);
}

TEST_F(SoundTest, PauseAndResume) {
  std::string a = Tone("a.wav", 3.0);
  std::string b = Tone("b.wav", 3.0);
  Csound sound;
  sound.LoadSample(a.c_str(), false, false);
  sound.LoadSample(b.c_str(), false, false);

  // Never played: pausing and resuming start nothing.
  sound.Pause(a.c_str());
  sound.Resume(a.c_str());
  sound.PauseAll();
  sound.ResumeAll();
  EXPECT_EQ(AudioChannelsPlaying(), 0);

  i32 ch = sound.Play(a.c_str());
  sound.Pause(a.c_str());
  EXPECT_TRUE(AudioGetChannelPaused(ch));
  EXPECT_TRUE(AudioIsChannelPlaying(ch));
  sound.Resume(a.c_str());
  EXPECT_FALSE(AudioGetChannelPaused(ch));

  sound.Stop(a.c_str());
  EXPECT_FALSE(AudioIsChannelPlaying(ch));
  // Stopped: resume does not bring it back.
  sound.Resume(a.c_str());
  EXPECT_EQ(AudioChannelsPlaying(), 0);
}

TEST_F(SoundTest, RestartInsteadOfASecondVoice) {
  std::string loop = Tone("loop.wav", 1.0);
  std::string shot = Tone("shot.wav", 3.0);
  std::string music = Tone("music.wav", 3.0, 2);
  Csound sound;
  sound.LoadSample(loop.c_str(), true, true);
  sound.LoadSample(shot.c_str(), false, false);
  sound.LoadStream(music.c_str(), true, false);

  i32 first = sound.Play(music.c_str());
  EXPECT_EQ(sound.Play(music.c_str()), first);
  i32 looping = sound.Play(loop.c_str());
  EXPECT_EQ(sound.Play(loop.c_str()), looping);
  EXPECT_EQ(AudioChannelsPlaying(), 2);
  // A looping sample that was paused restarts too, and runs again.
  sound.Pause(loop.c_str());
  EXPECT_EQ(sound.Play(loop.c_str()), looping);
  EXPECT_FALSE(AudioGetChannelPaused(looping));
  // One-shots overlap, as effects should.
  i32 a = sound.Play(shot.c_str());
  i32 b = sound.Play(shot.c_str());
  EXPECT_NE(a, b);
  EXPECT_TRUE(AudioIsChannelPlaying(a));
  EXPECT_EQ(AudioChannelsPlaying(), 4);

  // The stream restarts even after it was stopped: a new voice then.
  sound.Stop(music.c_str());
  EXPECT_EQ(AudioChannelsPlaying(), 3);
  EXPECT_GE(sound.Play(music.c_str()), 0);
  EXPECT_EQ(AudioChannelsPlaying(), 4);
}

// With every voice busy, a new sound takes a paused effect first, then the
// oldest one-shot; never the music. The handle of the sound that lost its
// voice no longer reaches that voice.
TEST_F(SoundTest, VoiceStealingAndStaleHandles) {
  std::string music = Tone("music.wav", 2.0, 2);
  std::string hum = Tone("hum.wav", 1.0);
  Csound sound;
  sound.LoadStream(music.c_str(), true, true);
  sound.LoadSample(hum.c_str(), true, false);
  std::vector<std::string> shots;
  for (int i = 0; i < 33; ++i) {
    shots.push_back(Tone(("shot" + std::to_string(i) + ".wav").c_str(), 8.0));
    sound.LoadSample(shots.back().c_str(), false, false);
  }
  i32 musicChannel = sound.Play(music.c_str());
  i32 humChannel = sound.Play(hum.c_str());
  std::vector<i32> channels;
  for (int i = 0; i < 30; ++i) channels.push_back(sound.Play(shots[i].c_str()));
  ASSERT_EQ(AudioChannelsPlaying(), 32);

  // Full: the oldest one-shot (shot 0) gives way.
  i32 newer = sound.Play(shots[30].c_str());
  ASSERT_GE(newer, 0);
  EXPECT_EQ(newer & 31, channels[0] & 31);
  EXPECT_FALSE(AudioIsChannelPlaying(channels[0]));
  EXPECT_TRUE(AudioIsChannelPlaying(musicChannel));
  EXPECT_TRUE(AudioIsChannelPlaying(humChannel));

  // The old handle touches nothing of the sound that now has the voice.
  sound.SetVolume(shots[0].c_str(), 12);
  sound.Pause(shots[0].c_str());
  sound.Stop(shots[0].c_str());
  EXPECT_TRUE(AudioIsChannelPlaying(newer));
  EXPECT_FALSE(AudioGetChannelPaused(newer));
  EXPECT_EQ(AudioGetChannelVolume(newer), 255);

  // A paused effect goes before the oldest playing one (now shot 1).
  sound.Pause(shots[5].c_str());
  i32 next = sound.Play(shots[31].c_str());
  EXPECT_EQ(next & 31, channels[5] & 31);
  EXPECT_TRUE(AudioIsChannelPlaying(channels[1]));

  // Only music and sounding loops left to take: the start fails.
  sound.StopAll();
  musicChannel = sound.Play(music.c_str());
  sound.Play(hum.c_str());
  AudioSample *loops[30];
  for (AudioSample *&l : loops) {
    l = AudioLoadSample(hum.c_str(), false);
    AudioSetSampleLoop(l, true);
    ASSERT_GE(AudioPlaySample(l, -1), 0);
  }
  EXPECT_EQ(sound.Play(shots[32].c_str()), -1);
  EXPECT_TRUE(AudioIsChannelPlaying(musicChannel));
  EXPECT_EQ(AudioChannelsPlaying(), 32);
  for (AudioSample *l : loops) AudioFreeSample(l);
}

TEST_F(SoundTest, FinishedOneShotEndsAndFreesItsVoice) {
  std::string blip = Tone("blip.wav", 0.05);
  Csound sound;
  sound.LoadSample(blip.c_str(), false, false);
  i32 ch = sound.Play(blip.c_str());
  ASSERT_GE(ch, 0);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (AudioIsChannelPlaying(ch) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(AudioIsChannelPlaying(ch));
  EXPECT_EQ(AudioChannelsPlaying(), 0);
  // Resuming a finished one-shot must not play it again.
  sound.Resume(blip.c_str());
  EXPECT_EQ(AudioChannelsPlaying(), 0);
}

TEST_F(SoundTest, PlacesAndListenerKeepGameCoordinates) {
  std::string a = Tone("a.wav", 2.0, 2);
  Csound sound;
  sound.LoadSample(a.c_str(), true, true);
  i32 ch = sound.Play(a.c_str());
  const f32 pos[3] = {5, 0, -7}, vel[3] = {1, 2, 3};
  EXPECT_TRUE(sound.Set3DAttributes(a.c_str(), pos, vel));
  f32 got[3], gotVel[3];
  ASSERT_TRUE(AudioGetChannel3D(ch, got, gotVel));
  EXPECT_EQ(got[2], -7.0f);  // game coordinates in, game coordinates out
  EXPECT_EQ(gotVel[1], 2.0f);
  ListenerAttributes l = {{1, 2, 3}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  sound.SetListener(l);
  sound.Update();
  f32 p[3], v[3], f[3], u[3];
  AudioGetListener(p, v, f, u);
  EXPECT_EQ(p[2], 3.0f);
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(sound.GetListener().position[1], 2.0f);
}

}  // namespace
