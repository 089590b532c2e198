// The 2D layer inside the graphics system, headless: the loading screen's
// title and lines, the fps texts that F11 shows, and the software cursor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Game/app/Game.h"
#include "Game/app/LoadingScreen.h"
#include "Platform/clock.h"
#include "support/content_fixture.h"

namespace fs = std::filesystem;

namespace {

// A callback handed to Cgame that always returns 1.
int StayPut() { return 1; }

class Graphics2dTest : public ::testing::Test {
 protected:
  // Copies the graphics config, the default lights file and the scripts tree into the scratch
  // root, then makes that root the working directory before Init. Init must succeed and provide a
  // font, since every text draw here depends on it.
  void SetUp() override {
    oldDir = fs::current_path();
    for (const char *file : {"graphics.cfg", "DefaultLights.txt"}) {
      fs::create_directories(dir.root / "GraphicsData");
      fs::copy_file(fs::path(BRIND_SOURCE_DIR "/assets/GraphicsData") / file, dir.root / "GraphicsData" / file);
    }
    fs::copy(BRIND_SOURCE_DIR "/assets/scripts", dir.root / "scripts", fs::copy_options::recursive);
    fs::current_path(dir.root);
    ASSERT_EQ(graphics.Init(0), 1u);
    ASSERT_NE(graphics.GetFont(), nullptr);
    device = graphics.GetDevice();
    // Draw logging lets the tests inspect each draw record.
    device->SetDrawLogging(true);
  }
  // ReleaseManualClock runs even for tests that never set the clock. Restoring the working
  // directory means later tests start where they expect.
  void TearDown() override {
    ReleaseManualClock();
    fs::current_path(oldDir);
  }

  // The text strips of the last frames, in drawing order.
  std::vector<const GfxDrawRecord *> Strips() const {
    std::vector<const GfxDrawRecord *> strips;
    for (const GfxDrawRecord &r : device->GetDrawLog())
      if (r.primitive == GfxPrimitive::TriangleStrip) strips.push_back(&r);
    return strips;
  }

  // Whether every vertex of the draw lies in the rectangle (screen fractions of 800 x 600).
  static bool Inside(const GfxDrawRecord &r, const ScreenRect &rect) {
    // The vertices are already screen positions in pixels, so the rectangle's fractions are scaled
    // by 800 and 600, and 0.01 pixel allows for float rounding.
    const GfxVertexTL *v = reinterpret_cast<const GfxVertexTL *>(r.vertices.data());
    for (u32 i = 0; i < r.VertexCount(); ++i) {
      if (v[i].x < rect.left * 800 - 0.01f || v[i].x > rect.right * 800 + 0.01f) return false;
      if (v[i].y < rect.top * 600 - 0.01f || v[i].y > rect.bottom * 600 + 0.01f) return false;
    }
    return true;
  }

  fixture::BoxRecorder boxes;
  fixture::ScratchDir dir{"graphics2d"};
  fs::path oldDir;
  Cgraphics graphics{GfxBackend::Headless};
  GfxDevice *device = nullptr;
};

TEST_F(Graphics2dTest, LoadingScreenShowsTheTitleAndTheLinesReachedSoFar) {
  const ScreenRect title{0.1f, 0.2f, 0.9f, 0.2f};
  const ScreenRect lines[5] = {{0.4f, 0.45f, 0.9f, 0.33f},
                               {0.5f, 0.55f, 0.9f, 0.33f},
                               {0.6f, 0.65f, 0.9f, 0.33f},
                               {0.7f, 0.75f, 0.9f, 0.33f},
                               {0.8f, 0.85f, 0.9f, 0.33f}};

  // Step 1 draws only the first line besides the title, and each call presents exactly one frame.
  ASSERT_EQ(ShowLoadingScreen(&graphics, 1, "Loading Interface Textures..."), 1);
  std::vector<const GfxDrawRecord *> strips = Strips();
  // All at depth 0, so the layer is walked from its end: the title comes last.
  ASSERT_EQ(strips.size(), 2u);
  EXPECT_TRUE(Inside(*strips[0], lines[0]));
  EXPECT_TRUE(Inside(*strips[1], title));
  EXPECT_EQ(device->GetStats().presents, 1u);

  device->ClearDrawLog();
  ASSERT_EQ(ShowLoadingScreen(&graphics, 4, "Loading Menus..."), 1);
  strips = Strips();
  ASSERT_EQ(strips.size(), 5u);  // the title and lines 1 to 4; line 5 never
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Inside(*strips[3 - i], lines[i])) << i;
  EXPECT_TRUE(Inside(*strips[4], title));
  // "Loading Menus...": 15 glyphs, the blank only advancing.
  EXPECT_EQ(strips[0]->VertexCount(), 4u + 6u * 14u);
  const GfxVertexTL *v = reinterpret_cast<const GfxVertexTL *>(strips[0]->vertices.data());
  EXPECT_EQ(v[0].diffuse, 0xFFAFFF00u);

  // Hidden again between loading frames, so the game's frames do not show them.
  device->ClearDrawLog();
  ASSERT_EQ(graphics.RenderFrame(), 1u);
  EXPECT_TRUE(Strips().empty());

  // A step of 6, past the five lines, or of -1 is refused with 0 and without a message box.
  EXPECT_EQ(ShowLoadingScreen(&graphics, 6, "x"), 0);
  EXPECT_EQ(ShowLoadingScreen(&graphics, -1, "x"), 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Graphics2dTest, F11ShowsTheFpsTextsWhichKeepCountingWhileHidden) {
  // The clock is driven by hand, so the loop below covers exactly 1001 steps of 1 ms.
  SetManualClock(0);
  Cgame game(&graphics, StayPut);
  std::vector<C2dText *> texts;
  for (u32 i = 0; i < graphics.Get2dLayers().Count(0); ++i)
    texts.push_back(dynamic_cast<C2dText *>(graphics.Get2dLayers().At(0, i)));
  ASSERT_EQ(texts.size(), 3u);
  ASSERT_TRUE(texts[0] && texts[1] && texts[2]);
  // Before the first update the text has no dash, unlike the format written once counting starts.
  EXPECT_STREQ(texts[0]->GetText(), "0 fps Game");

  // A second of steps and frames with the texts hidden.
  for (u32 ms = 1; ms <= 1001; ++ms) {
    SetManualClock(ms);
    game.Tick();
  }
  EXPECT_EQ(std::string(texts[0]->GetText()), std::to_string(game.GetGameFps()) + " fps - Game");
  EXPECT_EQ(std::string(texts[1]->GetText()), std::to_string(game.GetRenderFps()) + " fps - Render");
  EXPECT_GE(game.GetGameFps(), 59);
  EXPECT_EQ(std::string(texts[2]->GetText()), std::to_string(graphics.GetFacesDrawn()) + " faces");
  device->ClearDrawLog();
  ASSERT_EQ(graphics.RenderFrame(), 1u);
  EXPECT_TRUE(Strips().empty());

  // Each ToggleFpsDisplay flips visibility; the second call below hides the texts again.
  game.ToggleFpsDisplay();
  device->ClearDrawLog();
  ASSERT_EQ(graphics.RenderFrame(), 1u);
  std::vector<const GfxDrawRecord *> strips = Strips();
  ASSERT_EQ(strips.size(), 3u);
  EXPECT_EQ(reinterpret_cast<const GfxVertexTL *>(strips[0]->vertices.data())[0].diffuse, 0xFFFF3232u);
  // Equal depths: the layer is walked from its end, so the faces text comes first.
  EXPECT_TRUE(Inside(*strips[0], ScreenRect{0.0f, 0.025f, 1.0f, 0.8f}));
  EXPECT_TRUE(Inside(*strips[2], ScreenRect{0.0f, 0.025f, 0.2f, 0.0f}));

  game.ToggleFpsDisplay();
  device->ClearDrawLog();
  ASSERT_EQ(graphics.RenderFrame(), 1u);
  EXPECT_TRUE(Strips().empty());
}

TEST_F(Graphics2dTest, CursorIsDrawnOverEverythingWhereTheMouseIs) {
  dir.WritePng("MenuTextures/cursor.png", 2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
  ASSERT_EQ(graphics.GetTextures().LoadTexture("MenuTextures", "cursor.png", 0, 0, 1, 0, 0, 0, 0), 1u);
  C2dGraphic *panel = graphics.Create2dGraphic(0, 1.0f, 1.0f, 0, 0);
  ASSERT_NE(panel, nullptr);
  // The cursor is 0.05 of the screen each way, which is 40 by 30 pixels at 800 by 600. From its
  // corner at (400,300), the opposite vertex therefore lands at (440,330).
  ASSERT_EQ(graphics.CreateCursor(0.05f, 0.05f, "cursor.png"), 1u);
  // The panel is moved to depth -100, yet the cursor is still drawn after it, last in the log.
  panel->SetDepth(-100.0f, 1);
  graphics.SetCursorPosition(400, 300);

  device->ClearDrawLog();
  ASSERT_EQ(graphics.RenderFrame(), 1u);
  const std::vector<GfxDrawRecord> &log = device->GetDrawLog();
  // Two draws: the panel, then the cursor.
  ASSERT_EQ(log.size(), 2u);
  const GfxDrawRecord &last = log.back();
  EXPECT_EQ(last.texture[0], graphics.GetTextures().GetTexture("cursor.png", 0));
  const GfxVertexTL *v = reinterpret_cast<const GfxVertexTL *>(last.vertices.data());
  EXPECT_FLOAT_EQ(v[0].x, 400);
  EXPECT_FLOAT_EQ(v[0].y, 300);
  EXPECT_FLOAT_EQ(v[2].x, 440);
  EXPECT_FLOAT_EQ(v[2].y, 330);

  // With the cursor hidden, only the panel's draw remains.
  graphics.ShowCursor(0);
  device->ClearDrawLog();
  graphics.RenderFrame();
  EXPECT_EQ(device->GetDrawLog().size(), 1u);
}

}  // namespace
