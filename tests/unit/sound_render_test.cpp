// What the mixer really puts out: each kind of sound rendered through
// OpenAL Soft's wave-file output and read back.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/sound/Sound.h"
#include "Platform/audio/audio.h"

namespace fs = std::filesystem;

namespace {

fs::path gWave;

// The output is chosen once per process, before OpenAL first starts.
class WaveOutput : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::path dir = fs::temp_directory_path() / ("brind_render_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    gWave = dir / "out.wav";
    fs::path conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[wave]\nfile = " << gWave.string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  }
  void TearDown() override { fs::remove_all(gWave.parent_path()); }
};
const auto *gEnv = ::testing::AddGlobalTestEnvironment(new WaveOutput);

struct Rendered {
  int channels = 0, rate = 0;
  std::vector<float> pcm;
  // RMS of one channel (-1 for all) over [from, to) seconds.
  double Rms(double from, double to, int channel = -1) const {
    size_t a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
    double sum = 0;
    size_t count = 0;
    for (size_t i = a; i < b && i * channels < pcm.size(); ++i)
      for (int c = 0; c < channels; ++c)
        if (channel < 0 || c == channel) {
          double v = pcm[i * channels + c];
          sum += v * v;
          ++count;
        }
    return count ? std::sqrt(sum / count) : 0.0;
  }
  double Seconds() const { return channels ? static_cast<double>(pcm.size()) / channels / rate : 0; }
};

Rendered ReadWave() {
  Rendered r;
  SF_INFO info{};
  SNDFILE *f = sf_open(gWave.c_str(), SFM_READ, &info);
  if (!f) return r;
  r.channels = info.channels;
  r.rate = info.samplerate;
  r.pcm.resize(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, r.pcm.data(), info.frames);
  sf_close(f);
  return r;
}

// Plays `name` for `seconds` while this thread does nothing else, the way a
// long stall of the game would.
template <typename Start>
Rendered Render(double seconds, Start start) {
  if (chdir(BRIND_RUN_DIR) != 0) return {};
  {
    Csound sound(44100);
    if (GetAudioOutput() != AudioOutput::Device) return {};
    start(sound);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  return ReadWave();
}

TEST(SoundRender, SampleIsPlacedOnTheRight) {
  // A 3D engine to the listener's right: x is right in the game's frame.
  Rendered r = Render(2.0, [](Csound &sound) {
    sound.LoadSample("sounds\\engine1.ogg", true, true);
    sound.Play("sounds\\engine1.ogg");
    const f32 right[3] = {6, 0, 0}, still[3] = {0, 0, 0};
    sound.Set3DAttributes("sounds\\engine1.ogg", right, still);
    sound.Update();
  });
  ASSERT_EQ(r.channels, 2);
  ASSERT_GT(r.Seconds(), 1.5);
  EXPECT_GT(r.Rms(0.2, 1.5), 0.01);
  EXPECT_GT(r.Rms(0.2, 1.5, 1), 2.0 * r.Rms(0.2, 1.5, 0));
}

TEST(SoundRender, StreamKeepsPlayingWhileTheGameStalls) {
  Rendered r = Render(3.0, [](Csound &sound) {
    sound.LoadStream("sounds\\beat_pimping.ogg", true, true);
    sound.Play("sounds\\beat_pimping.ogg");
  });
  ASSERT_GT(r.Seconds(), 2.5);
  // Far longer than the buffers queued at the start: the feeder kept up.
  for (double t = 0.25; t + 0.5 <= 2.5; t += 0.5) EXPECT_GT(r.Rms(t, t + 0.5), 0.01) << t;
}

TEST(SoundRender, ModulePlaysMusic) {
  Rendered r = Render(3.0, [](Csound &sound) {
    sound.LoadSong("sounds\\ung.it", true, true);
    sound.Play("sounds\\ung.it");
  });
  ASSERT_GT(r.Seconds(), 2.5);
  for (double t = 0.25; t + 0.5 <= 2.5; t += 0.5) EXPECT_GT(r.Rms(t, t + 0.5), 0.01) << t;
}

}  // namespace
