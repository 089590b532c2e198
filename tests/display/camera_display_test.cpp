// The menu scene's camera on OpenGL: the frame draws 3D list 2 through
// camera 0 into render target 0, from where the camera stands and only
// towards where it looks.
#include <vector>

#include "display/support/scene_fixture.h"

namespace {

class CameraScene : public fixture::GlScene {
 protected:
  // Pixels of render target 0 brighter than its black clear, and their centre.
  struct Lit {
    u32 count = 0;
    f32 x = 0, y = 0;
  };
  Lit LitPixels() {
    const u32 size = Cgraphics::kRenderTargetSize;
    std::vector<u32> texels(size_t(size) * size);
    EXPECT_EQ(graphics->GetDevice()->ReadTexture(graphics->GetRenderTargetTexture(0), 0, texels.data()), 1);
    Lit lit;
    for (u32 y = 0; y < size; ++y) {
      for (u32 x = 0; x < size; ++x) {
        if (fixture::Luminance(texels[size_t(y) * size + x]) < 60) continue;
        ++lit.count;
        lit.x += static_cast<f32>(x);
        lit.y += static_cast<f32>(y);
      }
    }
    if (lit.count) {
      lit.x /= static_cast<f32>(lit.count * size);
      lit.y /= static_cast<f32>(lit.count * size);
    }
    return lit;
  }
};

}  // namespace

TEST_F(CameraScene, MenuCameraDrawsListTwoFromItsPose) {
  ASSERT_EQ(graphics->GetModels().LoadModel("Models", "chassis0.x"), 1u);
  ASSERT_NE(graphics->GetObjects().Create3dObject(2, "chassis0.x", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1)),
            nullptr);
  graphics->GetObjects().Update3dObjects();

  // Where the menu scene puts its camera: up and behind, looking down at the model.
  Ccamera *camera = graphics->GetCamera(0);
  camera->Enable(1);
  camera->SetAspect(1.0f);
  camera->SetPosition(Vec3(0, 2, -2), 1);
  camera->SetDirection(Vec3(0, -2, 2), 1);
  ASSERT_EQ(graphics->RenderFrame(), 1u);
  Lit seen = LitPixels();
  EXPECT_GT(seen.count, 2000u);
  EXPECT_NEAR(seen.x, 0.5f, 0.15f);
  EXPECT_NEAR(seen.y, 0.5f, 0.2f);

  // Moved to the right of the model, still looking along +z: it now lies to the left.
  camera->SetPosition(Vec3(1.5f, 2, -2), 1);
  ASSERT_EQ(graphics->RenderFrame(), 1u);
  const Lit left = LitPixels();
  EXPECT_GT(left.count, 1000u);
  EXPECT_LT(left.x, seen.x - 0.1f);

  // Turned away, it sees nothing; switched off, the target keeps its last picture.
  camera->SetDirection(Vec3(0, 0, -1), 1);
  ASSERT_EQ(graphics->RenderFrame(), 1u);
  EXPECT_EQ(LitPixels().count, 0u);
  camera->SetDirection(Vec3(0, -2, 2), 1);
  camera->Enable(0);
  ASSERT_EQ(graphics->RenderFrame(), 1u);
  EXPECT_EQ(LitPixels().count, 0u);
  EXPECT_TRUE(boxes.empty());
}
