// The graphics system without a display: its configuration file, the choice
// of display modes, frustum planes, and the device's life through frames and
// rebuilds on the headless back end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/graphics/Frustum.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/graphics/GraphicsConfig.h"
#include "Platform/gfx/headless_device.h"
#include "Platform/messagebox.h"

namespace fs = std::filesystem;

namespace {

// Records every message box while alive.
struct BoxRecorder {
  // Holds each message text in the order the boxes were raised, so a test can check both how many
  // came and what the last one said.
  std::vector<std::string> texts;
  // The handler keeps this recorder's address, so the recorder must stay where it was built for as
  // long as it lives.
  BoxRecorder() {
    SetMessageBoxHandler([this](const char *, const char *text, MessageBoxKind) {
      texts.push_back(text);
      // Each box is answered Ok, so the code under test carries on without a user.
      return MessageBoxAnswer::Ok;
    });
  }
  // A null handler is put back on destruction, so two recorders must not overlap in time: the
  // first to end would silence the other.
  ~BoxRecorder() { SetMessageBoxHandler(nullptr); }
};

// The process id in the name keeps test processes running at once out of each other's folders.
// Removing the folder first means every call starts from an empty one; for example,
// ScratchDir("cfg") in process 4242 gives brind_gfx_cfg_4242 under the temp folder.
fs::path ScratchDir(const char *name) {
  fs::path dir = fs::temp_directory_path() / (std::string("brind_gfx_") + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// All fourteen keys, one per line, with valid values: the baseline that loads, from which each bad
// case below changes exactly one key.
const char *kAllKeys =
    "Res0Width = 640\nRes0Height = 480\nRes1Width = 800\nRes1Height = 600\nRes2Width = 1024\n"
    "Res2Height = 768\nRes3Width = 1280\nRes3Height = 960\nRefreshRate = 60\nColorDepth = 32\n"
    "FullScreen = 0\nCurrentFullScreen = 1\nCurrentWindowed = 1\nNumbackBuffers = 0\n";

}  // namespace

TEST(GraphicsConfig, ReadsTheFileOrRefusesItWithTheRightMessage) {
  fs::path dir = ScratchDir("cfg");
  // Compared character for character with the box text, so it keeps the reader's own spelling.
  const std::string notAll = "Not all items in Graphics.cfg were read succesfully";
  // Keys come in any order and any letter case, several on one line, with comment lines starting
  // with slashes. The values differ from the baseline, so the checks after the loop can tell they
  // were read from here.
  std::string shuffled =
      "//// resolutions, any order ////\ncurrentwindowed = 2   RES3HEIGHT = 960 res3width = 1280\n"
      "Res2Height = 768 res2WIDTH = 1024\n// refresh and format\ncolordepth = 16 REFRESHRATE = 75\n"
      "res1width = 800 res1height = 600 res0width = 640 res0height = 480\n"
      "FULLSCREEN = 1 currentFullScreen = 3 numbackbuffers = 2\n";
  // Replacing the 16 characters of the Res3Height line with a second Res3Width keeps fourteen
  // assignments in the file, so this case fails only if the reader tracks which keys it has seen
  // rather than how many assignments it read.
  std::string repeatedMissing = kAllKeys;
  repeatedMissing.replace(repeatedMissing.find("Res3Height = 960"), 16, "Res3Width = 1280");
  std::string badDepth = kAllKeys;
  // A depth of 24 is refused with a message of its own rather than the generic one.
  badDepth.replace(badDepth.find("ColorDepth = 32"), 15, "ColorDepth = 24");
  std::string badIndex = kAllKeys;
  // Index 7 is beyond the four mode rows and is reported as an unread item.
  badIndex.replace(badIndex.find("CurrentWindowed = 1"), 19, "CurrentWindowed = 7");
  std::string badFullIndex = kAllKeys;
  // The 21 characters replaced are the whole CurrentFullScreen line; -1 falls below the first row.
  badFullIndex.replace(badFullIndex.find("CurrentFullScreen = 1"), 21, "CurrentFullScreen = -1");

  struct Case {
    const char *name;
    std::string content;
    const char *message;  // null: the file loads
  } cases[] = {
      {"all keys", kAllKeys, nullptr},
      {"shuffled", shuffled, nullptr},
      {"repeated key hides a missing one", repeatedMissing, notAll.c_str()},
      {"empty", "", notAll.c_str()},
      {"only comments", "// nothing here\n", notAll.c_str()},
      {"colour depth 24", badDepth, "Invalid Color Depth Specifyied in Graphics.cfg"},
      {"windowed index 7", badIndex, notAll.c_str()},
      {"full-screen index -1", badFullIndex, notAll.c_str()},
  };
  // Every case rewrites the same file. The unnamed stream is closed at the end of its statement,
  // so the content is on disk before the read.
  for (const Case &c : cases) {
    fs::path file = dir / "graphics.cfg";
    std::ofstream(file) << c.content;
    // A new recorder per case, so a message from one case is never counted in the next.
    BoxRecorder boxes;
    GraphicsConfig cfg;
    cfg.numBackBuffers = 99;  // a failed read leaves the config as it was
    u32 ok = ReadGraphicsConfig(file.string().c_str(), &cfg);
    if (c.message) {
      EXPECT_EQ(ok, 0u) << c.name;
      // A refusal raises exactly one box.
      ASSERT_EQ(boxes.texts.size(), 1u) << c.name;
      EXPECT_EQ(boxes.texts[0], c.message) << c.name;
      EXPECT_EQ(cfg.numBackBuffers, 99u) << c.name;
    } else {
      EXPECT_EQ(ok, 1u) << c.name;
      EXPECT_TRUE(boxes.texts.empty()) << c.name;
    }
  }

  // The shuffled file's values land in their places.
  std::ofstream(dir / "graphics.cfg") << shuffled;
  GraphicsConfig cfg;
  ASSERT_EQ(ReadGraphicsConfig((dir / "graphics.cfg").string().c_str(), &cfg), 1u);
  EXPECT_EQ(cfg.modes[3].width, 1280u);
  EXPECT_EQ(cfg.modes[3].height, 960u);
  // RefreshRate and ColorDepth are single keys, yet they come back in the mode rows, checked here
  // on rows 0 and 2.
  EXPECT_EQ(cfg.modes[0].refresh, 75u);
  EXPECT_EQ(cfg.modes[2].format, 23u);  // 16-bit colour
  EXPECT_EQ(cfg.fullscreen, 1);
  EXPECT_EQ(cfg.currentFullscreenMode, 3);
  // The lower-case currentwindowed key of the shuffled file sets the windowed row.
  EXPECT_EQ(cfg.currentWindowedMode, 2);
  EXPECT_EQ(cfg.numBackBuffers, 2u);

  // The earlier recorders have all ended, so this one is the only handler. The message for a
  // missing file carries the path just as it was passed.
  BoxRecorder boxes;
  EXPECT_EQ(ReadGraphicsConfig((dir / "missing.cfg").string().c_str(), &cfg), 0u);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Could not open file " + (dir / "missing.cfg").string());
  fs::remove_all(dir);
}

// Reads the configuration from the source tree rather than a scratch copy, so a change to the
// shipped file shows here.
TEST(GraphicsConfig, ShippedConfigurationOpensAnEightHundredBySixHundredWindow) {
  GraphicsConfig cfg;
  ASSERT_EQ(ReadGraphicsConfig(BRIND_SOURCE_DIR "/assets/GraphicsData/graphics.cfg", &cfg), 1u);
  EXPECT_EQ(cfg.fullscreen, 0);
  EXPECT_EQ(cfg.modes[cfg.currentWindowedMode].width, 800u);
  EXPECT_EQ(cfg.modes[cfg.currentWindowedMode].height, 600u);
}

TEST(DisplayModes, RowsAreKeptWhenTheDisplayCanShowThem) {
  // All four rows ask for 60 Hz.
  const DisplayModeRow rows[4] = {{640, 480, 60, 22}, {800, 600, 60, 22}, {1024, 768, 60, 22}, {1600, 1200, 60, 22}};
  const GfxDisplayMode desktop{1024, 768, 60, GfxFormat::X8R8G8B8};
  const GfxDisplayMode offered[] = {
      {640, 480, 60, GfxFormat::X8R8G8B8},
      {1024, 768, 60, GfxFormat::R5G6B5},  // only in 16-bit colour
      {1024, 768, 50, GfxFormat::X8R8G8B8},  // too slow for the row
  };
  // Traced: 640 x 480 is offered at 60 Hz in 32-bit colour, so it may go full screen, and it fits
  // the 1024 x 768 desktop, so it may also be windowed. 800 x 600 is not offered but fits the
  // desktop, so it is windowed only. 1024 x 768 is offered only in 16-bit colour or at 50 Hz, so
  // it is windowed only. 1600 x 1200 is dropped and the survivors close up, leaving slot 3 zero.
  ModeChoice c = FilterDisplayModes(rows, offered, 3, desktop);
  // 1600 x 1200 is neither offered nor fits the desktop: gone, the rest keep their order.
  EXPECT_EQ(c.modes[0].width, 640u);
  EXPECT_EQ(c.modes[1].width, 800u);
  EXPECT_EQ(c.modes[2].width, 1024u);
  EXPECT_EQ(c.modes[3].width, 0u);
  const i32 fullscreen[4] = {1, 0, 0, 0};
  const i32 windowed[4] = {1, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.fullscreenUsable[i], fullscreen[i]) << i;
    EXPECT_EQ(c.windowedUsable[i], windowed[i]) << i;
  }

  // A virtual display offers one mode, its own size: every smaller row still
  // opens in a window.
  const GfxDisplayMode single{1280, 1024, 0, GfxFormat::X8R8G8B8};
  const DisplayModeRow usual[4] = {{640, 480, 60, 22}, {800, 600, 60, 22}, {1024, 768, 60, 22}, {1280, 960, 60, 22}};
  // The desktop is the single offered mode. No row matches 1280 x 1024 exactly, so none may go
  // full screen, while all four, 1280 x 960 included, fit inside it.
  c = FilterDisplayModes(usual, &single, 1, single);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.modes[i].width, usual[i].width);
    EXPECT_EQ(c.windowedUsable[i], 1);
    EXPECT_EQ(c.fullscreenUsable[i], 0);
  }
}

TEST(Frustum, PlanesKeepWhatTheCameraSeesAndCullTheRest) {
  // A camera at the origin looking down +z, with a 90-degree field of view, aspect 1, near plane
  // 0.1 and far plane 1000.
  Mat4 vp = MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}) * MatrixPerspectiveFovLH(kPi / 2, 1.0f, 0.1f, 1000.0f);
  Plane planes[6];
  Cgraphics::ComputeFrustum(vp, planes);
  // Unit-length normals make PlaneDotCoord a signed distance, which is what lets it be compared
  // with a radius.
  for (const Plane &p : planes) EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f, 1e-5f);
  // A sphere is culled only when it lies wholly on the outer side of some plane, so the planes
  // must face into the frustum. For the case at x 10.5, z 10, the right plane x = z is about 0.35
  // away, less than the radius 1, so the sphere is kept; at x 20 it is about 7.1 away and is
  // culled.
  auto inView = [&](Vec3 c, f32 r) {
    for (const Plane &p : planes) {
      if (PlaneDotCoord(p, c) < -r) return false;
    }
    return true;
  };
  struct Case {
    Vec3 center;
    f32 radius;
    bool seen;
  } cases[] = {
      {{0, 0, 10}, 1, true},       // straight ahead
      {{0, 0, -5}, 1, false},      // behind the camera
      {{20, 0, 10}, 1, false},     // far right
      {{-20, 0, 10}, 1, false},    // far left
      {{0, 20, 10}, 1, false},     // above
      {{0, -20, 10}, 1, false},    // below
      {{10.5f, 0, 10}, 1, true},   // crossing the right edge still counts
      {{0, 0, 1100}, 50, false},   // past the far plane
      {{0, 0, 990}, 50, true},     // reaching into it
  };
  for (const Case &c : cases) {
    EXPECT_EQ(inView(c.center, c.radius), c.seen) << c.center.x << "," << c.center.y << "," << c.center.z;
  }
}

// Builds a throw-away run folder holding the shipped configuration, default lights and scripts,
// and makes it the working folder, because the graphics system finds them by relative path.
// Removing the configuration from here is what makes start-up fail below.
class HeadlessGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = fs::current_path();
    dir_ = ScratchDir("system");
    fs::create_directories(dir_ / "GraphicsData");
    fs::copy_file(BRIND_SOURCE_DIR "/assets/GraphicsData/graphics.cfg", dir_ / "GraphicsData" / "graphics.cfg");
    fs::copy_file(BRIND_SOURCE_DIR "/assets/GraphicsData/DefaultLights.txt",
                  dir_ / "GraphicsData" / "DefaultLights.txt");
    fs::copy(BRIND_SOURCE_DIR "/assets/scripts", dir_ / "scripts", fs::copy_options::recursive);
    fs::current_path(dir_);
  }
  // The old working folder comes back before the scratch one is deleted, so the process never sits
  // in a removed folder.
  void TearDown() override {
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
  }
  fs::path oldDir_, dir_;
};

TEST_F(HeadlessGraphicsTest, StartsWithTheConfiguredWindowAndDefaultStates) {
  BoxRecorder boxes;
  Cgraphics g(GfxBackend::Headless);
  // Init(0) reads the copied configuration, whose windowed mode is 800 x 600, as the shipped-file
  // test shows.
  ASSERT_EQ(g.Init(0), 1u);
  EXPECT_TRUE(boxes.texts.empty());
  ASSERT_NE(g.GetDevice(), nullptr);
  EXPECT_EQ(g.GetWindow()->GetClientWidth(), 800u);
  DisplayModeRow row;
  g.GetDisplayMode(&row);
  EXPECT_EQ(row.width, 800u);
  EXPECT_EQ(row.height, 600u);
  // The log's name is spelled as the system writes it; it lands in the working folder.
  EXPECT_TRUE(fs::exists(dir_ / "GhaphicsErrorLog.txt"));
  GfxDevice *dev = g.GetDevice();
  // Start-up leaves alpha blending on with source alpha, and an alpha test that passes texels of
  // 16 and above.
  EXPECT_EQ(dev->GetRenderState(GfxRs::AlphaBlendEnable), 1u);
  EXPECT_EQ(dev->GetRenderState(GfxRs::SrcBlend), static_cast<u32>(GfxBlend::SrcAlpha));
  EXPECT_EQ(dev->GetRenderState(GfxRs::AlphaRef), 16u);
  EXPECT_EQ(dev->GetRenderState(GfxRs::AlphaFunc), static_cast<u32>(GfxCmp::GreaterEqual));
  // Start-up creates render targets 0 and 2; slot 1 is made only on request, by
  // CreateRenderTarget.
  EXPECT_TRUE(g.GetRenderTargetTexture(0));
  EXPECT_FALSE(g.GetRenderTargetTexture(1));
  EXPECT_TRUE(g.GetRenderTargetTexture(2));
  EXPECT_GT(g.GetLights().GetLightCount(), 0u);
}

TEST_F(HeadlessGraphicsTest, FramesClearAndPresentAndALostDeviceIsRebuilt) {
  BoxRecorder boxes;
  Cgraphics g(GfxBackend::Headless);
  ASSERT_EQ(g.Init(0), 1u);
  GfxDevice *dev = g.GetDevice();
  // One frame costs one clear and one present; the counters below add up across frames.
  ASSERT_EQ(g.RenderFrame(), 1u);
  EXPECT_EQ(dev->GetStats().presents, 1u);
  EXPECT_EQ(dev->GetStats().clears, 1u);
  // The 2D presets leave the 3D states as the frame found them.
  EXPECT_EQ(dev->GetRenderState(GfxRs::ZEnable), 1u);
  EXPECT_EQ(dev->GetRenderState(GfxRs::Lighting), 1u);

  // The loading screen's frame is drawn and shown the same way.
  g.RenderLoadingFrame();
  EXPECT_EQ(dev->GetStats().presents, 2u);
  EXPECT_EQ(dev->GetStats().clears, 2u);

  // Lost and not yet resettable: nothing drawn, the caller tries again; the
  // loading screen draws nothing either, and loading goes on.
  static_cast<HeadlessDevice *>(dev)->SetStatus(GfxDeviceStatus::Lost);
  // A return of 0 tells the caller the frame was not drawn, and the unchanged counters show
  // neither path touched the device.
  EXPECT_EQ(g.RenderFrame(), 0u);
  g.RenderLoadingFrame();
  EXPECT_EQ(dev->GetStats().presents, 2u);
  EXPECT_EQ(dev->GetStats().clears, 2u);

  // Resettable: rebuilt, with a new device and its render targets and lights again.
  static_cast<HeadlessDevice *>(dev)->SetStatus(GfxDeviceStatus::NotReset);
  EXPECT_EQ(g.RenderFrame(), 1u);
  ASSERT_NE(g.GetDevice(), nullptr);
  EXPECT_EQ(g.GetDevice()->TestCooperativeLevel(), GfxDeviceStatus::Ok);
  EXPECT_TRUE(g.GetDevice()->IsTexture(g.GetRenderTargetTexture(0)));
  EXPECT_TRUE(g.GetDevice()->IsLightEnabled(0));
  // The rebuilt device gets the start-up states again, alpha reference included.
  EXPECT_EQ(g.GetDevice()->GetRenderState(GfxRs::AlphaRef), 16u);
  EXPECT_TRUE(boxes.texts.empty());

  // A rebuild that cannot read the configuration reports it and says so.
  dev = g.GetDevice();
  // The rebuild rereads the configuration from disk, so deleting it now makes the next rebuild
  // fail.
  fs::remove(dir_ / "GraphicsData" / "graphics.cfg");
  static_cast<HeadlessDevice *>(dev)->SetStatus(GfxDeviceStatus::NotReset);
  EXPECT_EQ(g.RenderFrame(), 0u);
  // A direct ResetDevice fails the same way. Each failed attempt may add boxes, hence at least
  // two, with the abort message last.
  EXPECT_EQ(g.ResetDevice(), 0u);
  ASSERT_GE(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts.back(), "Could not load Config file, aborting...");
}

TEST_F(HeadlessGraphicsTest, SecondViewTargetIsClearedToItsOwnBlueAndLeavesTheMenuTargetAlone) {
  BoxRecorder boxes;
  Cgraphics g(GfxBackend::Headless);
  ASSERT_EQ(g.Init(0), 1u);
  // Without its target the pass draws nothing and breaks nothing.
  g.RenderOffscreen1();
  // An 8 x 8 target has 64 texels, the size of both vectors.
  ASSERT_EQ(g.CreateRenderTarget(1, 8, 8), 1u);
  // Offscreen0 draws into the menu target and Offscreen1 into target 1.
  g.RenderOffscreen0();
  g.RenderOffscreen1();
  std::vector<u32> second(64), menu(64);
  ASSERT_EQ(g.GetDevice()->ReadTexture(g.GetRenderTargetTexture(1), 0, second.data()), 1);
  // The first and last texels both hold the clear colour, so the whole target was cleared.
  EXPECT_EQ(second.front(), 0xFF0064FFu);
  EXPECT_EQ(second.back(), 0xFF0064FFu);
  GfxTexture menuTarget = g.GetRenderTargetTexture(0);
  u32 w = 0, h = 0;
  // The menu target's size was set at start-up, so it is read from the device before the buffer is
  // sized.
  ASSERT_EQ(g.GetDevice()->GetTextureSize(menuTarget, 0, &w, &h), 1);
  menu.resize(static_cast<size_t>(w) * h);
  ASSERT_EQ(g.GetDevice()->ReadTexture(menuTarget, 0, menu.data()), 1);
  // The menu target holds its own clear colour after the second pass has run.
  EXPECT_EQ(menu.front(), 0xFF000000u);
  EXPECT_EQ(g.RenderFrame(), 1u);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(HeadlessGraphicsTest, MissingConfigurationStopsStartUp) {
  fs::remove(dir_ / "GraphicsData" / "graphics.cfg");
  BoxRecorder boxes;
  Cgraphics g(GfxBackend::Headless);
  // Start-up stops before a device exists and raises two boxes; only the second, the abort
  // message, is checked.
  EXPECT_EQ(g.Init(0), 0u);
  EXPECT_EQ(g.GetDevice(), nullptr);
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[1], "Could not load Config file, aborting...");
}
