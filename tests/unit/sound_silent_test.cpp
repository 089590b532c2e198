// Without any output device the game still starts, loads its sounds and
// plays them into silence at the usual pace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Engine/sound/Sound.h"
#include "Platform/audio/audio.h"

namespace {

TEST(SoundSilent, NoDeviceRunsSilent) {
  // No back end at all: what a machine without a sound card looks like.
  setenv("ALSOFT_DRIVERS", "none-here", 1);
  ASSERT_EQ(chdir(BRIND_RUN_DIR), 0);
  Csound sound(44100);
  EXPECT_EQ(GetAudioOutput(), AudioOutput::Silent);
  sound.LoadSample("sounds\\button.wav", false, false);
  sound.LoadSong("sounds\\groove.it", true, true);
  i32 ch = sound.Play("sounds\\button.wav");
  ASSERT_GE(ch, 0);
  EXPECT_EQ(sound.Play("sounds\\groove.it"), 1);
  // The click is 90 ms long: it ends by itself, the looping song does not.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (AudioIsChannelPlaying(ch) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(AudioIsChannelPlaying(ch));
  EXPECT_EQ(AudioChannelsPlaying(), 1);
}

}  // namespace
