// The 2D layer on the OpenGL device, read back from the back buffer: depth
// order within and across layers, texture against vertex colour and alpha,
// and text cut at its rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/support/frame2d.h"
#include "Engine/graphics/Graphics.h"

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/2dText.h"
#include "Game/app/LoadingScreen.h"
#include "Platform/gfx/adapter.h"
#include "Platform/window.h"

namespace {

class Display2dTest : public fixture::Gl2dWindowTest {
 protected:
  void SetUp() override {
    OpenWindow("2D layer test");
    if (HasFatalFailure()) return;
    layers.SetTextureSources([this](const char *, int) { return texture; }, [](int) { return GfxTexture{}; });
  }
  void TearDown() override {
    CloseWindow([](GfxDevice &) {});
  }

  C2dGraphic *Quad(int layer, f32 x, f32 y, f32 size, u8 r, u8 g, u8 b, f32 depth) {
    C2dGraphic *q = layers.Create2dGraphic(layer, size, size, x, y);
    if (q) {
      q->SetColor(r, g, b);
      q->SetDepth(depth);
    }
    return q;
  }

  GfxTexture texture;
};

TEST_F(Display2dTest, NearerQuadsCoverFartherOnesAndLayerZeroCoversLayerOne) {
  ASSERT_NE(Quad(0, 0.1f, 0.1f, 0.4f, 255, 0, 0, 0.1f), nullptr);  // nearest, drawn last
  ASSERT_NE(Quad(0, 0.3f, 0.3f, 0.4f, 0, 255, 0, 0.5f), nullptr);
  ASSERT_NE(Quad(1, 0.2f, 0.2f, 0.7f, 0, 0, 255, -5.0f), nullptr);  // layer 1: under everything of layer 0
  layers.Sort(0);
  layers.Sort(1);
  DrawFrame();
  EXPECT_EQ(At(0.02f, 0.02f), 0x000000u);
  EXPECT_EQ(At(0.15f, 0.15f), 0xFF0000u);
  EXPECT_EQ(At(0.4f, 0.4f), 0xFF0000u);  // red over green
  EXPECT_EQ(At(0.6f, 0.6f), 0x00FF00u);  // green over blue
  EXPECT_EQ(At(0.85f, 0.85f), 0x0000FFu);
}

TEST_F(Display2dTest, TexturedQuadShowsTheTextureAndTakesItsAlpha) {
  texture = device->CreateTexture(4, 4, 1, GfxFormat::A8R8G8B8);
  // Left half opaque blue, right half transparent.
  u32 texels[16];
  for (int i = 0; i < 16; ++i) texels[i] = (i % 4) < 2 ? 0xFF0000FFu : 0x000000FFu;
  ASSERT_EQ(device->WriteTexture(texture, 0, texels, 0), 1);

  C2dGraphic *textured = Quad(0, 0.0f, 0.0f, 0.5f, 255, 255, 0, 0.0f);
  C2dGraphic *plain = Quad(0, 0.5f, 0.5f, 0.5f, 255, 255, 0, 0.0f);
  ASSERT_TRUE(textured && plain);
  ASSERT_EQ(textured->SetTexture("blue.png", 0, 0), 1);
  // Vertex alpha is ignored once a texture gives it; an untextured quad uses it.
  textured->SetAlpha(0);
  DrawFrame();
  EXPECT_EQ(At(0.1f, 0.25f), 0x0000FFu);  // texture colour, not the yellow corners
  EXPECT_EQ(At(0.4f, 0.25f), 0x000000u);  // texture alpha 0: the background shows
  EXPECT_EQ(At(0.75f, 0.75f), 0xFFFF00u);

  plain->SetAlpha(0);
  DrawFrame();
  EXPECT_EQ(At(0.75f, 0.75f), 0x000000u);
}

// A picture that is clear everywhere, over the whole screen and above the
// others, leaves the frame as it was without a draw; once a single texel of
// it shows, it is drawn again.
TEST_F(Display2dTest, AClearPictureCostsNoDrawAndChangesNoPixel) {
  texture = device->CreateTexture(4, 4, 0, GfxFormat::A8R8G8B8);
  u32 texels[16];
  std::fill(texels, texels + 16, 0x00FFFFFFu);  // white, alpha 0
  ASSERT_EQ(device->WriteTexture(texture, 0, texels, 0), 1);
  ASSERT_EQ(device->GenerateMipLevels(texture), 1);
  ASSERT_NE(Quad(0, 0.25f, 0.25f, 0.5f, 255, 0, 0, 1.0f), nullptr);
  C2dGraphic *clear = layers.Create2dGraphic(0, 1.0f, 1.0f, 0.0f, 0.0f);
  ASSERT_NE(clear, nullptr);
  ASSERT_EQ(clear->SetTexture("clear.png", 0, 0), 1);
  clear->SetDepth(0.0f);
  layers.Sort(0);

  device->ResetStats();
  DrawFrame();
  EXPECT_EQ(device->GetStats().drawCalls, 1u);
  EXPECT_EQ(At(0.5f, 0.5f), 0xFF0000u);
  EXPECT_EQ(At(0.1f, 0.1f), 0x000000u);

  texels[5] = 0xFF00FF00u;  // one opaque green texel
  ASSERT_EQ(device->WriteTexture(texture, 0, texels, 0), 1);
  device->ResetStats();
  DrawFrame();
  EXPECT_EQ(device->GetStats().drawCalls, 2u);
  EXPECT_NE(At(0.375f, 0.375f), 0xFF0000u);
}

TEST_F(Display2dTest, TextStaysInsideItsRectangle) {
  ASSERT_EQ(layers.CreateFont("arial", 30), 1);
  const ScreenRect rect{0.4f, 0.5f, 0.4f, 0.1f};  // top, bottom, right, left
  C2dText *now = layers.Create2dText(0, rect, 0.2f, "WWWWWWWWWWWWWWWWWWWW", C2dText::kDrawNow);
  ASSERT_NE(now, nullptr);
  now->SetColor(255, 255, 255);
  DrawFrame();
  u32 inside = 0, outside = 0;
  for (u32 y = 0; y < kHeight; ++y) {
    for (u32 x = 0; x < kWidth; ++x) {
      if ((pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu) == 0) continue;
      const f32 fx = (x + 0.5f) / kWidth, fy = (y + 0.5f) / kHeight;
      const bool in = fx >= rect.left && fx <= rect.right && fy >= rect.top && fy <= rect.bottom;
      (in ? inside : outside)++;
    }
  }
  // The line is far longer than the box: ink reaches the box's right edge and no further.
  EXPECT_GT(inside, 200u);
  EXPECT_EQ(outside, 0u);
  bool inkAtRightEdge = false;
  const u32 edgeX = static_cast<u32>(rect.right * kWidth) - 2;
  for (u32 y = static_cast<u32>(rect.top * kHeight); y < static_cast<u32>(rect.bottom * kHeight); ++y)
    if (pixels[static_cast<size_t>(y) * kWidth + edgeX] & 0xFFFFFFu) inkAtRightEdge = true;
  EXPECT_TRUE(inkAtRightEdge);

  // Queued, the same text comes out over a quad of layer 0 drawn after it in the list.
  now->SetVisible(0);
  C2dText *queued = layers.Create2dText(0, rect, 0.2f, "WWWWWWWWWWWWWWWWWWWW", C2dText::kDrawQueued);
  ASSERT_NE(queued, nullptr);
  queued->SetColor(255, 255, 255);
  C2dGraphic *cover = Quad(0, rect.left, rect.top, 0.3f, 255, 0, 0, -1.0f);
  ASSERT_NE(cover, nullptr);
  layers.Sort(0);
  DrawFrame();
  u32 white = 0;
  for (u32 p : pixels)
    if ((p & 0xFFFFFFu) == 0xFFFFFFu) ++white;
  EXPECT_GT(white, 50u);
}

TEST_F(Display2dTest, ATextsAlphaFadesItsInk) {
  ASSERT_EQ(layers.CreateFont("arial", 30), 1);
  C2dText *text = layers.Create2dText(0, ScreenRect{0.4f, 0.5f, 0.9f, 0.1f}, 0.2f, "WWWWWWWW", C2dText::kDrawNow);
  ASSERT_NE(text, nullptr);
  text->SetColor(255, 255, 255);
  auto brightest = [this]() {
    u32 most = 0;
    for (u32 p : pixels) most = std::max(most, p & 0xFFu);
    return most;
  };
  DrawFrame();
  EXPECT_EQ(brightest(), 255u);
  // Nearly transparent: a faint trace of the ink over the black background.
  text->SetAlpha(5);
  DrawFrame();
  EXPECT_LE(brightest(), 6u);
}

// The loading screen as start-up shows it, drawn by the graphics system into
// a target of the window's size and read back: every lit pixel belongs to the
// title or to one of the lines shown, and line 5 stays empty.
TEST(LoadingScreenDisplay, TitleAndLinesLightOnlyTheirRectangles) {
  namespace fs = std::filesystem;
  const fs::path oldDir = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("loading_screen_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "GraphicsData");
  for (const char *file : {"graphics.cfg", "DefaultLights.txt"})
    fs::copy_file(fs::path(BRIND_SOURCE_DIR "/assets/GraphicsData") / file, dir / "GraphicsData" / file);
  fs::copy(BRIND_SOURCE_DIR "/assets/scripts", dir / "scripts", fs::copy_options::recursive);
  fs::current_path(dir);
  {
    Cgraphics graphics(GfxBackend::OpenGL);
    ASSERT_EQ(graphics.Init(0), 1u);
    DisplayModeRow mode;
    graphics.GetDisplayMode(&mode);
    GfxDevice *device = graphics.GetDevice();
    const GfxTexture target = device->CreateRenderTarget(mode.width, mode.height);
    ASSERT_TRUE(target);
    ASSERT_EQ(device->SetRenderTarget(target), 1);

    ASSERT_EQ(ShowLoadingScreen(&graphics, 1, "Loading Interface Textures...DONE!"), 1);
    ASSERT_EQ(ShowLoadingScreen(&graphics, 2, "Loading Menu Textures...DONE!"), 1);
    ASSERT_EQ(ShowLoadingScreen(&graphics, 3, "Loading Sounds...DONE!"), 1);
    ASSERT_EQ(ShowLoadingScreen(&graphics, 4, "Loading Menus..."), 1);
    std::vector<u32> pixels(static_cast<size_t>(mode.width) * mode.height);
    ASSERT_EQ(device->ReadTexture(target, 0, pixels.data()), 1);
    device->SetRenderTarget(GfxTexture{});
    device->ReleaseTexture(target);

    const ScreenRect shown[5] = {{0.1f, 0.2f, 0.9f, 0.2f},
                                 {0.4f, 0.45f, 0.9f, 0.33f},
                                 {0.5f, 0.55f, 0.9f, 0.33f},
                                 {0.6f, 0.65f, 0.9f, 0.33f},
                                 {0.7f, 0.75f, 0.9f, 0.33f}};
    u32 lit[5] = {}, stray = 0, brightest = 0;
    for (u32 y = 0; y < mode.height; ++y) {
      for (u32 x = 0; x < mode.width; ++x) {
        const u32 p = pixels[static_cast<size_t>(y) * mode.width + x] & 0xFFFFFFu;
        if (p == 0) continue;
        const f32 fx = (x + 0.5f) / mode.width, fy = (y + 0.5f) / mode.height;
        int which = -1;
        for (int i = 0; i < 5; ++i)
          if (fx >= shown[i].left && fx <= shown[i].right && fy >= shown[i].top && fy <= shown[i].bottom) which = i;
        if (which < 0) {
          ++stray;
          continue;
        }
        ++lit[which];
        if (((p >> 8) & 0xFF) > ((brightest >> 8) & 0xFF)) brightest = p;
      }
    }
    EXPECT_EQ(stray, 0u);
    for (int i = 0; i < 5; ++i) EXPECT_GT(lit[i], 200u) << "entry " << i;
    // The title is the biggest text on the screen.
    EXPECT_GT(lit[0], lit[1]);
    // Full coverage shows the loading colour itself.
    EXPECT_EQ(brightest, 0xAFFF00u);
  }
  fs::current_path(oldDir);
  fs::remove_all(dir);
}

}  // namespace
