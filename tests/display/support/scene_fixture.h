// The graphics system on the OpenGL back end in the staged run folder, as the
// game starts it, with what the scene tests need around it: a frame drawn
// through the main camera's pass and read back, a picture saved for a person
// to look at, the 2D layers drawn and read back as a game frame draws them,
// pixel rectangles of menu widgets, and a recorder for message boxes.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "Platform/messagebox.h"

namespace fixture {

// A read-back frame: ARGB pixels, top row first.
struct Frame {
  u32 width = 0, height = 0;
  std::vector<u32> pixels;
  u32 At(u32 x, u32 y) const { return pixels[size_t(y) * width + x]; }
};

inline u32 Luminance(u32 argb) { return ((argb >> 16) & 0xFF) * 3 + ((argb >> 8) & 0xFF) * 6 + (argb & 0xFF); }
inline u32 Red(u32 argb) { return (argb >> 16) & 0xFF; }
inline u32 Green(u32 argb) { return (argb >> 8) & 0xFF; }
inline u32 Blue(u32 argb) { return argb & 0xFF; }

// A rectangle of whole pixels, right and bottom excluded.
struct PixelRect {
  u32 left, top, right, bottom;
};

class GlScene : public ::testing::Test {
 protected:
  using PixelRect = ::fixture::PixelRect;

  void SetUp() override {
    previous = std::filesystem::current_path();
    // Configuration, default lights, models and their textures are where the game finds them.
    std::filesystem::current_path(BRIND_RUN_DIR);
    SetMessageBoxHandler([this](const char *caption, const char *text, MessageBoxKind) {
      boxes.push_back(std::string(caption) + ": " + text);
      return MessageBoxAnswer::Ok;
    });
    graphics = std::make_unique<Cgraphics>(GfxBackend::OpenGL);
    ASSERT_EQ(graphics->Init(0), 1u) << "no OpenGL window (is DISPLAY set?)";
    ASSERT_NE(graphics->GetDevice(), nullptr);
  }
  void TearDown() override {
    graphics.reset();
    SetMessageBoxHandler(nullptr);
    std::filesystem::current_path(previous);
  }

  u32 Width() const { return graphics->GetDevice()->GetBackBufferWidth(); }
  u32 Height() const { return graphics->GetDevice()->GetBackBufferHeight(); }

  // The game's lens (a quarter turn of view, the window's aspect, near 0.1, far 2000).
  Mat4 Projection() const {
    return MatrixPerspectiveFovLH(kPi / 2, static_cast<f32>(Width()) / static_cast<f32>(Height()), 0.1f, 2000.0f);
  }

  // One frame of the main pass from this view on a cleared back buffer, read
  // back before it is presented.
  Frame Draw(const Mat4 &view, const Mat4 &projection, u32 clearColor) {
    GfxDevice *device = graphics->GetDevice();
    graphics->GetObjects().Update3dObjects();
    EXPECT_EQ(device->BeginScene(), 1);
    device->Clear(kGfxClearTarget | kGfxClearZBuffer | kGfxClearStencil, clearColor, 1.0f, 0);
    graphics->Render3dView(view, projection);
    return ReadBack();
  }

  // The 2D layers as a game frame draws them over a screen of one colour
  // (black, or what an arena shows behind the HUD), read back before the
  // frame is presented.
  Frame Draw2d(u32 behind = 0xFF000000u) {
    GfxDevice *device = graphics->GetDevice();
    EXPECT_EQ(device->BeginScene(), 1);
    device->Clear(kGfxClearTarget | kGfxClearZBuffer | kGfxClearStencil, behind, 1.0f, 0);
    graphics->Begin2dStates();
    graphics->Draw2dLayer1();
    graphics->Draw2dLayer0();
    graphics->Get2dLayers().DrawQueuedText();
    graphics->End2dStates();
    return ReadBack();
  }

  // A menu frame with a 3D preview: `camera` first draws the scene into the
  // preview's picture with `renderPicture`, then the 2D layers show it.
  Frame Draw2dWithPreview(i32 camera, void (Cgraphics::*renderPicture)()) {
    graphics->GetObjects().Update3dObjects();
    Mat4 viewProjection;
    graphics->ApplyCamera(camera, &viewProjection);
    (graphics.get()->*renderPicture)();
    return Draw2d();
  }

  // A rectangle in screen fractions as the back buffer's pixels.
  PixelRect ToPixels(f32 left, f32 top, f32 right, f32 bottom) const {
    const f32 W = static_cast<f32>(Width()), H = static_cast<f32>(Height());
    return {static_cast<u32>(left * W + 0.5f), static_cast<u32>(top * H + 0.5f), static_cast<u32>(right * W + 0.5f),
            static_cast<u32>(bottom * H + 0.5f)};
  }

  // Where a widget of a chain lies on the screen; a missing one fails the
  // test and gives a single pixel.
  PixelRect ItemRect(CmenuChain &chain, const char *menuName, const char *itemName) const {
    Cmenu *menu = chain.GetMenu(menuName);
    EXPECT_NE(menu, nullptr) << menuName;
    CmenuItem *item = menu ? menu->GetItem(itemName) : nullptr;
    EXPECT_NE(item, nullptr) << menuName << "/" << itemName;
    if (!item) return {0, 0, 1, 1};
    f32 mx, mw, my, mh, x, w, y, h;
    menu->GetRect(&mx, &mw, &my, &mh);
    item->GetRect(&x, &w, &y, &h);
    return ToPixels(mx + mw * x, my + mh * y, mx + mw * (x + w), my + mh * (y + h));
  }

  // Pixels inside the rectangle for which `pick` holds.
  template <typename Pick>
  static u32 CountPixels(const Frame &f, const PixelRect &r, Pick pick) {
    u32 n = 0;
    for (u32 y = r.top; y < r.bottom; ++y)
      for (u32 x = r.left; x < r.right; ++x) n += pick(f.At(x, y)) ? 1 : 0;
    return n;
  }

  // Saved under the build tree's "screenshots" folder, for a person to look at.
  static std::string Save(const Frame &f, const std::string &name) {
    const std::filesystem::path dir = std::filesystem::path(BRIND_RUN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    std::vector<u8> rgba;
    rgba.reserve(f.pixels.size() * 4);
    for (u32 c : f.pixels) rgba.insert(rgba.end(), {u8(c >> 16), u8(c >> 8), u8(c), 255});
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = f.width;
    png.height = f.height;
    png.format = PNG_FORMAT_RGBA;
    const std::string path = (dir / name).string();
    EXPECT_NE(png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr), 0) << path;
    return path;
  }

  std::filesystem::path previous;
  std::vector<std::string> boxes;
  std::unique_ptr<Cgraphics> graphics;

 private:
  // The scene begun by the caller, read back, ended and presented.
  Frame ReadBack() {
    GfxDevice *device = graphics->GetDevice();
    Frame f;
    f.width = Width();
    f.height = Height();
    f.pixels.resize(size_t(f.width) * f.height);
    EXPECT_EQ(device->ReadPixels(0, 0, f.width, f.height, f.pixels.data()), 1);
    EXPECT_EQ(device->EndScene(), 1);
    device->Present();
    return f;
  }
};

}  // namespace fixture
