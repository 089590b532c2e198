// The game's sound cues on the real sound set (the generated files in the
// run folder), on OpenAL Soft's null output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "Engine/sound/SoundCues.h"
#include "Platform/audio/audio.h"

namespace {

class SoundCuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(BRIND_RUN_DIR), 0);
    sound_ = new Csound(44100);
    SetSound(sound_);
    LoadSounds();
    SetLevelMusic("");
  }
  void TearDown() override {
    SetSound(nullptr);
    delete sound_;
  }
  static i32 EngineChannel(Csound *sound, i32 slot) {
    // Play restarts a looping sample on its own voice, which tells us the voice.
    char name[32];
    EngineSoundName(slot, name);
    return sound->Play(name);
  }
  Csound *sound_ = nullptr;
};

TEST_F(SoundCuesTest, EverySoundOfTheGameLoads) {
  const char *samples[] = {"sounds\\engine1.ogg", "sounds\\engine8.ogg", "sounds\\fanfare.wav",
                           "sounds\\boo.wav", "sounds\\playerhit2d.ogg", "sounds\\playerhit3d.ogg",
                           "sounds\\button.wav", "sounds\\warning.ogg", "sounds\\lightbeep1.wav",
                           "sounds\\lightbeep2.wav", "sounds\\death2d.ogg", "sounds\\death3d.ogg",
                           "sounds\\engine.wav", "sounds\\beat_pimping.ogg", "sounds\\brindlemoor.ogg"};
  for (const char *name : samples) {
    EXPECT_GE(sound_->Play(name), 0) << name;
    sound_->StopAll();
  }
  for (const char *name : {"sounds\\groove.it", "sounds\\ung.it", "sounds\\laser_an.it", "sounds\\focus4.it"}) {
    EXPECT_EQ(sound_->Play(name), 1) << name;
    sound_->StopAll();
  }
  // The credits load their song themselves.
  sound_->LoadSong("sounds\\drowning.it", true, true);
  EXPECT_EQ(sound_->Play("sounds\\drowning.it"), 1);
  sound_->Stop("sounds\\drowning.it");
  sound_->Unload("sounds\\drowning.it");
  EXPECT_EQ(sound_->Play("sounds\\drowning.it"), -1);
}

TEST_F(SoundCuesTest, LevelMusicTable) {
  struct Case {
    const char *level, *music;
  } cases[] = {
      {"World Space", "sounds\\brindlemoor.ogg"},
      {"Affine Space", "sounds\\laser_an.it"},
      {"Brindlemoor", "sounds\\ung.it"},
      {"No Such Level", "sounds\\ung.it"},  // keeps the previous choice
      {"euclidean space", "sounds\\focus4.it"},
  };
  for (const Case &c : cases) {
    SelectLevelMusic(c.level);
    EXPECT_STREQ(GetLevelMusic(), c.music) << c.level;
  }
  EXPECT_EQ(sound_->GetVolume("sounds\\focus4.it"), 100);

  // The text holds 255 characters; a longer name is cut there.
  std::string longName(300, 'm');
  SetLevelMusic(longName.substr(0, 255).c_str());
  EXPECT_EQ(std::strlen(GetLevelMusic()), 255u);
  SetLevelMusic(longName.substr(0, 256).c_str());
  EXPECT_EQ(std::strlen(GetLevelMusic()), 255u);
}

TEST_F(SoundCuesTest, RaceStartsAndEndsWithoutLeakingVoices) {
  SelectLevelMusic("Brindlemoor");
  for (int round = 0; round < 3; ++round) {
    PlayLevelMusic();
    // Eight engines, the hum and the level music, each once.
    EXPECT_EQ(AudioChannelsPlaying(), 10) << round;
    for (i32 slot = 1; slot <= kEngineSoundSlots; ++slot) {
      i32 ch = EngineChannel(sound_, slot);
      f32 pos[3], vel[3];
      ASSERT_TRUE(AudioGetChannel3D(ch, pos, vel));
      EXPECT_EQ(pos[0], 99999.0f);
      EXPECT_FALSE(AudioGetChannelPaused(ch));
    }
    EXPECT_EQ(sound_->GetVolume("sounds\\engine.wav"), 70);
    SetEngineVolumeHigh();
    EXPECT_EQ(sound_->GetVolume("sounds\\engine.wav"), 120);
    EXPECT_FLOAT_EQ(sound_->GetListener().position[0], -99999.9f);
    StopAllSounds();
    EXPECT_EQ(AudioChannelsPlaying(), 0) << round;
    EXPECT_EQ(sound_->GetListener().position[0], 0.0f);
  }
  PlayMenuMusic();
  EXPECT_EQ(AudioChannelsPlaying(), 1);

  // A ninth vehicle has no engine sound to move.
  char ninth[32];
  EngineSoundName(9, ninth);
  const f32 at[3] = {1, 2, 3};
  EXPECT_FALSE(sound_->Set3DAttributes(ninth, at, at));
}

TEST_F(SoundCuesTest, LocalDeathKeepsOnlyTheMusic) {
  SelectLevelMusic("World Space");
  PlayLevelMusic();
  i32 engine = EngineChannel(sound_, 3);
  PlayDeathSound();
  EXPECT_TRUE(AudioGetChannelPaused(engine));
  EXPECT_EQ(sound_->GetVolume("sounds\\engine.wav"), -1);  // stopped
  // The level music runs on and the death sound plays.
  EXPECT_GE(sound_->GetVolume("sounds\\brindlemoor.ogg"), 0);
  EXPECT_GE(sound_->GetVolume("sounds\\death2d.ogg"), 0);

  const f32 where[3] = {10, 0, 10}, still[3] = {0, 0, 0};
  PlayDeathSound3D(where, still);
  EXPECT_EQ(sound_->GetVolume("sounds\\death3d.ogg"), 150);
}

}  // namespace
