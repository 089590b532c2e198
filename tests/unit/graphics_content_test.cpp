// The game's own texture lists and models, as staged in the run folder, on
// the headless device: they load without a single message, the cursor is
// keyed out, and every hull is a closed, outward-facing vehicle whose
// collision spheres reach a trail wall.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "Engine/graphics/3dObjectLists.h"
#include "Engine/graphics/ModelManager.h"
#include "Engine/graphics/TextureManager.h"
#include "Platform/gfx/headless_adapter.h"
#include "unit/support/content_fixture.h"

namespace {

class GraphicsContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = std::filesystem::current_path();
    std::filesystem::current_path(BRIND_RUN_DIR);
    device = adapter.CreateDevice(GfxPresentParams{});
    textures.SetDevice(device.get());
    objects.SetDevice(device.get());
  }
  void TearDown() override { std::filesystem::current_path(saved); }

  std::filesystem::path saved;
  fixture::BoxRecorder boxes;
  HeadlessAdapter adapter;
  std::unique_ptr<GfxDevice> device;
  CtextureManager textures;
  CmodelManager models{&textures};
  C3dObjectLists objects{&models};
};

}  // namespace

TEST_F(GraphicsContentTest, TextureListsLoadTheCursorAndTheSmog) {
  ASSERT_EQ(textures.LoadTextureList("InterfaceTextures\\InterfaceTextureList.txt", 1), 1u);
  ASSERT_EQ(textures.LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();

  TextureEntry *smog = nullptr, *cursor = nullptr;
  ASSERT_EQ(textures.FindTexture("Smog.png", 1, &smog), 1u);
  ASSERT_EQ(textures.FindTexture("cursor.png", 0, &cursor), 1u);
  u32 w = 0, h = 0;
  ASSERT_EQ(device->GetTextureSize(cursor->texture, 0, &w, &h), 1);
  std::vector<u32> texels(size_t(w) * h);
  ASSERT_EQ(device->ReadTexture(cursor->texture, 0, texels.data()), 1);
  // The magenta around the arrow is keyed out; the arrow's tip is opaque.
  EXPECT_EQ(texels[w - 1], 0u);
  EXPECT_EQ(texels[size_t(h - 1) * w + w - 1], 0u);
  EXPECT_EQ(texels[size_t(4) * w + 1] >> 24, 255u);
}

TEST_F(GraphicsContentTest, EveryMenuModelLoadsAndEveryHullIsASoundVehicle) {
  ASSERT_EQ(models.LoadModelList("Data//menu_models.txt"), 1u);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
  EXPECT_EQ(models.GetModelCount(), 18u);
  for (const char *name : {"Logo.x", "YouWin.x", "YouLose.x", "engine.x", "neon.x", "flux.x", "shield.x"})
    EXPECT_EQ(models.FindModel(name, nullptr), 1u) << name;

  // Every triangle winds clockwise seen from the side its normal faces, so
  // none is culled from outside.
  for (const ModelEntry &model : models.GetModels()) {
    const MeshData &mesh = model.sourceMesh;
    for (u32 f = 0; f < mesh.FaceCount(); ++f) {
      const MeshVertex &a = mesh.vertices[mesh.indices[f * 3]];
      const MeshVertex &b = mesh.vertices[mesh.indices[f * 3 + 1]];
      const MeshVertex &c = mesh.vertices[mesh.indices[f * 3 + 2]];
      const Vec3 winding = Vec3Cross(b.position - a.position, c.position - a.position);
      ASSERT_GT(Vec3Dot(winding, a.normal), 0.0f) << model.name << " face " << f;
    }
  }

  for (int i = 0; i <= 10; ++i) {
    const std::string name = "Models\\chassis" + std::to_string(i) + ".x";
    ModelEntry *model = nullptr;
    ASSERT_EQ(models.FindModel(name.c_str(), &model), 1u) << name;
    EXPECT_EQ(model->textureName, "base_chassis" + std::to_string(i) + ".png") << name;
    EXPECT_TRUE(device->IsTexture(model->texture)) << name;

    C3dObject *hull = objects.Create3dObject(0, name.c_str(), Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
    ASSERT_NE(hull, nullptr) << name;
    hull->UpdateWorldMatrix();
    // Longer than wide, standing on the ground, and its spheres reach 0.6 up.
    EXPECT_TRUE(hull->GetFlags() & C3dObject::kDeepAsWide) << name;
    EXPECT_GE(hull->GetBoxMin().y, 0.0f) << name;
    EXPECT_GT(hull->GetBoxMax().x - hull->GetBoxMin().x, 1.2f) << name;
    for (u32 s = 0; s < 3; ++s) {
      CollisionSphere sphere;
      ASSERT_EQ(hull->GetBoundingSphere(s, &sphere), 1u);
      EXPECT_GE(sphere.radius, 0.6f) << name;
      EXPECT_LT(sphere.radius, 1.5f) << name;
    }
    EXPECT_GT(hull->RenderAt(1, 1), 0u) << name;
  }
}
