// Models and placed 3D objects on the headless device: loading, texture
// references, model lists, world matrices, collision spheres, culling and
// what a draw leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/graphics/3dObjectLists.h"
#include "Engine/graphics/ModelManager.h"
#include "Engine/graphics/TextureManager.h"
#include "Platform/gfx/headless_adapter.h"
#include "unit/support/content_fixture.h"

namespace {

// A quarter turn in radians, used as the z and x turn in the world-matrix cases.
constexpr f32 kQuarter = kPi / 2;

// Compares each axis on its own, with a strict bound: a difference of exactly eps on any axis
// counts as not near.
bool Near(const Vec3 &a, const Vec3 &b, f32 eps = 1e-5f) {
  return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

// Each test gets a scratch folder as its working directory, holding a 2 x 2 texture and five model
// files, and a 64 x 64 headless device shared by the texture manager and the object lists. The
// members are built in declaration order: the texture manager exists before the model manager that
// takes its address, and the model manager before the object lists. The device is declared before
// them, so it is destroyed after them.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Model textures are looked for in "ModelTextures" beside the game.
    saved = std::filesystem::current_path();
    // Model folders and the "ModelTextures" folder are named by relative paths, so the working
    // directory must be the scratch root before any load; TearDown puts the old one back.
    std::filesystem::current_path(dir.root);
    dir.WritePng("ModelTextures/base_grid.png", 2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});
    // wide.x is a 10 x 1 x 4 box and deep.x a 4 x 2 x 10 box. Their different footprints drive the
    // collision-sphere cases.
    dir.Write("Models/wide.x", fixture::BoxModel(10, 1, 4, "base_grid.png"));
    // The same texture as wide.x in other letter case. The tests expect one shared texture entry,
    // so texture names are matched without regard to case.
    dir.Write("Models/deep.x", fixture::BoxModel(4, 2, 10, "BASE_Grid.png"));
    // cube.x names no texture, so its objects draw with no texture bound.
    dir.Write("Models/cube.x", fixture::BoxModel(2, 2, 2));
    // grid.png is never written, so loading bad.x must fail on its texture.
    dir.Write("Models/bad.x", fixture::BoxModel(1, 1, 1, "grid.png"));
    // A mesh header followed by malformed data; loading it must fail.
    dir.Write("Models/broken.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;; }");
    GfxPresentParams pp;
    pp.width = 64;
    pp.height = 64;
    // The fixture owns the device through the unique_ptr; the managers are only handed the raw
    // pointer.
    device = adapter.CreateDevice(pp);
    textures.SetDevice(device.get());
    objects.SetDevice(device.get());
  }
  void TearDown() override { std::filesystem::current_path(saved); }

  // Model textures go in texture list 2, the list whose length the tests check. An absent texture
  // reads as 0, so this also shows whether a texture is still loaded.
  u32 RefCount(const char *texture) {
    TextureEntry *e = nullptr;
    return textures.FindTexture(texture, 2, &e) ? e->refCount : 0;
  }

  fixture::ScratchDir dir{"brind_model_test"};
  std::filesystem::path saved;
  // Records every error box raised, so tests can check a failure by its exact text with Saw.
  fixture::BoxRecorder boxes;
  HeadlessAdapter adapter;
  std::unique_ptr<GfxDevice> device;
  CtextureManager textures;
  CmodelManager models{&textures};
  C3dObjectLists objects{&models};
};

}  // namespace

// One texture entry is reference-counted across the models that use it. It is freed on the device
// only when the last of those models is unloaded.
TEST_F(ModelTest, ModelsShareOneTextureReferenceEach) {
  ASSERT_EQ(models.LoadModel("Models", "wide.x"), 1u);
  ModelEntry *wide = nullptr;
  // A model is found by name without regard to letter case.
  ASSERT_EQ(models.FindModel("WIDE.X", &wide), 1u);
  EXPECT_EQ(wide->materialCount, 2u);
  // Two materials: the first takes the texture (0) and the second has none (-1). The render test
  // relies on this.
  EXPECT_EQ(wide->materialTextureState, (std::vector<i32>{0, -1}));
  EXPECT_STREQ(wide->textureName, "base_grid.png");
  EXPECT_TRUE(device->IsTexture(wide->texture));
  // 6 faces of the box, each split into 2 triangles.
  EXPECT_EQ(wide->sourceMesh.FaceCount(), 12u);

  // The second model names the same texture in other letter case.
  ASSERT_EQ(models.LoadModel("Models", "deep.x"), 1u);
  EXPECT_EQ(textures.GetListLength(2), 1u);
  EXPECT_EQ(RefCount("base_grid.png"), 2u);
  // Reloading a model that is already loaded adds no second texture reference.
  ASSERT_EQ(models.LoadModel("Models", "deep.x"), 1u);  // loaded already: nothing changes
  EXPECT_EQ(RefCount("base_grid.png"), 2u);

  // The handle is copied before the unloads, so it can be checked on the device after its entry is
  // gone.
  GfxTexture texture = wide->texture;
  ASSERT_EQ(models.UnloadModel("deep.x"), 1u);
  EXPECT_EQ(RefCount("base_grid.png"), 1u);
  ASSERT_EQ(models.UnloadModel("wide.x"), 1u);
  EXPECT_EQ(textures.GetListLength(2), 0u);
  EXPECT_FALSE(device->IsTexture(texture));
  EXPECT_EQ(models.GetModelCount(), 0u);
}

TEST_F(ModelTest, FailedLoadsLeaveNothingBehind) {
  // A 70-character name with no such file fails like the others, and its message carries the whole
  // name.
  const std::string longName(70, 'm');
  struct Case {
    const char *folder;
    std::string name;
    std::string box;
  } cases[] = {
      {"Models", "bad.x", "ERROR: Texture = grid.png is not a valid texture for a our models"},
      {"Models", "broken.x", "ERROR: Model =broken.x could not be loaded"},
      {"Models", "absent.x", "ERROR: Model =absent.x could not be loaded"},
      {"Models", longName, "ERROR: Model =" + longName + " could not be loaded"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(models.LoadModel(c.folder, c.name.c_str()), 0u) << c.name;
    EXPECT_TRUE(boxes.Saw(c.box)) << c.name;
  }
  // With every load failed, no model entry and no texture remains, bad.x's included.
  EXPECT_EQ(models.GetModelCount(), 0u);
  EXPECT_TRUE(models.GetModels().empty());
  EXPECT_EQ(textures.GetListLength(2), 0u);
}

// A list file is the full set of models wanted. Models it does not name are unloaded, models
// already loaded are kept as they are, and only new ones are loaded.
TEST_F(ModelTest, ModelListLeavesExactlyItsModelsLoaded) {
  // The first line has no tag and is skipped; the second block shows that tags and keys are read
  // in any letter case.
  dir.Write("first.txt", "menu models\n<model> path = Models name = wide.x </model>\n"
                         "<MODEL> PATH = Models NAME = cube.x </MODEL>\n");
  // Blocks lacking a path or a name raise an error box and are skipped. broken.x fails to load.
  // The last block has no closing tag, yet deep.x is still loaded when the file ends.
  dir.Write("second.txt", "<model> name = nopath.x </model>\n<model> path = Models </model>\n"
                          "<model> path = Models name = broken.x </model>\n"
                          "<model> path = Models name = CUBE.X </model>\n"
                          "<model>\n path = Models\n name = deep.x\n");
  ASSERT_EQ(models.LoadModelList("first.txt"), 1u);
  ASSERT_EQ(models.GetModelCount(), 2u);
  ModelEntry *cube = nullptr;
  ASSERT_EQ(models.FindModel("cube.x", &cube), 1u);

  ASSERT_EQ(models.LoadModelList("second.txt"), 1u);
  EXPECT_TRUE(boxes.Saw("ERROR: Model Path not specified in model list file"));
  EXPECT_TRUE(boxes.Saw("ERROR: Model name not specified in model list file"));
  // The expected text ends with a space, so the match must keep it.
  EXPECT_TRUE(boxes.Saw("ERROR: Could not load broken.x with Path = Models "));
  EXPECT_EQ(models.GetModelCount(), 2u);
  // wide.x is not in the second list, so it is unloaded.
  EXPECT_EQ(models.FindModel("wide.x", nullptr), 0u);
  ModelEntry *cubeAgain = nullptr;
  ASSERT_EQ(models.FindModel("cube.x", &cubeAgain), 1u);
  EXPECT_EQ(cubeAgain, cube);  // kept, not reloaded
  EXPECT_EQ(models.FindModel("deep.x", nullptr), 1u);  // block cut off by the end of the file
  // With wide.x gone, only deep.x holds the shared texture.
  EXPECT_EQ(RefCount("base_grid.png"), 1u);

  // The same list again loads and unloads nothing.
  ModelEntry *deep = nullptr;
  models.FindModel("deep.x", &deep);
  ASSERT_EQ(models.LoadModelList("second.txt"), 1u);
  ModelEntry *deepAgain = nullptr;
  ASSERT_EQ(models.FindModel("deep.x", &deepAgain), 1u);
  EXPECT_EQ(deepAgain, deep);
  EXPECT_EQ(models.GetModelCount(), 2u);

  // A list that cannot be opened returns 0 and unloads nothing.
  EXPECT_EQ(models.LoadModelList("none.txt"), 0u);
  EXPECT_TRUE(boxes.Saw("ERROR: Could not open file none.txt"));
  EXPECT_EQ(models.GetModelCount(), 2u);
}

// Each object gets three spheres along its longer horizontal side. For deep.x (4 wide, 10 deep)
// the radius is half the width, 2, and the end centres sit at 5 - 2 = 3 either side of the middle.
TEST_F(ModelTest, CollisionSpheresLieAlongTheLongerSide) {
  ASSERT_EQ(models.LoadModel("Models", "wide.x"), 1u);
  ASSERT_EQ(models.LoadModel("Models", "deep.x"), 1u);
  ASSERT_EQ(models.LoadModel("Models", "cube.x"), 1u);
  struct Case {
    const char *model;
    Vec3 scale;
    Vec3 centres[3];
    f32 radius;
    bool deepAsWide;
  } cases[] = {
      {"deep.x", {1, 1, 1}, {{0, 0, 3}, {0, 0, -3}, {0, 0, 0}}, 2, true},
      {"wide.x", {1, 1, 1}, {{3, 0, 0}, {-3, 0, 0}, {0, 0, 0}}, 2, false},
      {"cube.x", {1, 1, 1}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1, true},
      // Scaled (1, 2, 1): the radius grows by the largest scale.
      {"deep.x", {1, 2, 1}, {{0, 0, 3}, {0, 0, -3}, {0, 0, 0}}, 4, true},
  };
  for (const Case &c : cases) {
    C3dObject *o = objects.Create3dObject(0, c.model, Vec3(0, 0, 0), Vec3(0, 0, 1), c.scale);
    ASSERT_NE(o, nullptr);
    o->UpdateWorldMatrix();
    // The flag is expected on deep.x and cube.x, where depth is not less than width, and off on
    // wide.x.
    EXPECT_EQ((o->GetFlags() & C3dObject::kDeepAsWide) != 0, c.deepAsWide) << c.model;
    for (u32 i = 0; i < 3; ++i) {
      CollisionSphere s;
      ASSERT_EQ(o->GetBoundingSphere(i, &s), 1u);
      EXPECT_TRUE(Near(Vec3(s.x, s.y, s.z), c.centres[i])) << c.model << " sphere " << i;
      EXPECT_FLOAT_EQ(s.radius, c.radius) << c.model;
    }
    CollisionSphere s;
    // Only indices 0 to 2 exist; index 3 returns 0.
    EXPECT_EQ(o->GetBoundingSphere(3, &s), 0u);
  }
  // The deep box (4 x 2 x 10): bounding box and the mean-of-vertices sphere.
  C3dObject *o = &objects.GetList(0).back();
  // The box helper puts its base on y = 0, so y runs from 0 to 2.
  EXPECT_TRUE(Near(o->GetBoxMin(), Vec3(-2, 0, -5)));
  EXPECT_TRUE(Near(o->GetBoxMax(), Vec3(2, 2, 5)));
  EXPECT_TRUE(Near(o->GetSphereCenter(), Vec3(0, 1, 0)));
  // The radius reaches the box corner from the centre (0, 1, 0): sqrt(2² + 1² + 5²).
  EXPECT_NEAR(o->GetSphereRadius(), std::sqrt(4.0f + 1.0f + 25.0f), 1e-5f);
}

TEST_F(ModelTest, WorldMatrixIsScaleThenZYXRotationThenTranslation) {
  ASSERT_EQ(models.LoadModel("Models", "cube.x"), 1u);
  struct Case {
    const char *what;
    f32 angleZ, angleX;
    Vec3 heading, scale, position;
    Vec3 point, expected;
  } cases[] = {
      {"heading +x turns +z to +x", 0, 0, {1, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      {"heading -x turns +z to -x", 0, 0, {-1, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 0}},
      {"scale before turn and move", 0, 0, {1, 0, 0}, {2, 1, 1}, {5, 0, -3}, {1, 0, 0}, {5, 0, -5}},
      {"scale before turn and move, z", 0, 0, {1, 0, 0}, {2, 1, 1}, {5, 0, -3}, {0, 0, 1}, {6, 0, -3}},
      {"heading at 45 degrees", 0, 0, {1, 0, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 2}, {std::sqrt(2.0f), 0, std::sqrt(2.0f)}},
      {"z turn comes before x turn", kQuarter, kQuarter, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
      {"z turn comes before the heading", kQuarter, 0, {1, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case &c : cases) {
    C3dObject *o = objects.Create3dObject(1, "cube.x", c.position, c.heading, c.scale);
    ASSERT_NE(o, nullptr);
    // Angle A takes the z turn and angle C the x turn.
    o->SetAngleA(c.angleZ);
    o->SetAngleC(c.angleX);
    o->UpdateWorldMatrix();
    EXPECT_TRUE(Near(Vec3TransformCoord(c.point, o->GetWorldMatrix()), c.expected)) << c.what;
  }

  // A zero heading has no direction: the object keeps facing the way it did.
  C3dObject *o = objects.Create3dObject(1, "cube.x", Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 1));
  o->UpdateWorldMatrix();
  // A zero heading is ignored; the stored heading stays (1, 0, 0).
  o->SetRotation(Vec3(0, 0, 0));
  EXPECT_EQ(o->GetRotation(), Vec3(1, 0, 0));
  o->SetPosition(Vec3(0, 0, 7));
  o->UpdateWorldMatrix();
  // (0, 0, 1) turns to (1, 0, 0) and then moves by (0, 0, 7).
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(0, 0, 1), o->GetWorldMatrix()), Vec3(1, 0, 7)));
  // The world bounding sphere follows: the cube's centre (0, 1, 0) moved to (0, 1, 7).
  EXPECT_TRUE(Near(o->GetWorldSphereCenter(), Vec3(0, 1, 7)));
}

TEST_F(ModelTest, ObjectsOutsideTheFrustumAreNotDrawn) {
  ASSERT_EQ(models.LoadModel("Models", "cube.x"), 1u);
  // The box |x| <= 10, |y| <= 10, 0 <= z <= 100, planes facing inwards.
  const Plane planes[6] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 0}, {0, 0, -1, 100}};
  const f32 r = std::sqrt(3.0f);  // the cube's sphere
  struct Case {
    f32 z;
    bool inView;
  } cases[] = {{50, true}, {-5, false}, {-r + 0.01f, true}, {-r - 0.01f, false}, {100 + r - 0.01f, true}};
  device->SetDrawLogging(true);
  for (const Case &c : cases) {
    objects.Clear3dObjectList(0);
    // Placed at y = -1, the cube's sphere centre (0, 1, 0) lands at y = 0, so only z decides.
    C3dObject *o = objects.Create3dObject(0, "cube.x", Vec3(0, -1, c.z), Vec3(0, 0, 1), Vec3(1, 1, 1));
    ASSERT_NE(o, nullptr);
    objects.Update3dObjects();
    objects.Cull3dObjectList(0, planes);
    EXPECT_EQ(o->IsInView() == 1, c.inView) << c.z;
    device->ClearDrawLog();
    // Rendering with both passes returns the faces drawn; a culled object returns 0 and leaves the
    // draw log empty.
    EXPECT_EQ(objects.Render3dObjectList(0, 1, 1) > 0, c.inView) << c.z;
    EXPECT_EQ(device->GetDrawLog().empty(), !c.inView) << c.z;
  }
  // A standalone object is never culled and stays in view.
  C3dObject *alone = objects.Create3dObject(-1, "cube.x", Vec3(0, 0, -50), Vec3(0, 0, 1), Vec3(1, 1, 1));
  ASSERT_NE(alone, nullptr);
  objects.Cull3dObjectList(0, planes);
  EXPECT_EQ(alone->IsInView(), 1u);
  EXPECT_EQ(alone->RenderAt(1, 1), 12u);
  EXPECT_EQ(objects.Destroy3dObject(alone, -1), 1u);
}

// RenderAt's first flag enables the plain pass and its second the wireframe or translucent pass.
// Each object draws only in its own pass.
TEST_F(ModelTest, RenderModesDrawInTheirPassAndRestoreTheDevice) {
  ASSERT_EQ(models.LoadModel("Models", "wide.x"), 1u);
  ModelEntry *model = nullptr;
  models.FindModel("wide.x", &model);
  C3dObject *plain = objects.Create3dObject(0, "wide.x", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
  C3dObject *wire = objects.Create3dObject(0, "wide.x", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
  C3dObject *glass = objects.Create3dObject(0, "wide.x", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
  ASSERT_TRUE(plain && wire && glass);
  wire->SetWireframe(1);
  wire->SetWireframeColor(1, 0, 0, 1);
  wire->SetWireframeAlpha(0.5f);
  glass->SetWireframe(1);
  // Translucent and wireframe exclude each other, which the flag check below confirms.
  glass->SetTranslucent(1);  // turns the wireframe off
  glass->SetTranslucentColor(0, 1, 0, 1);
  glass->SetTranslucentAlpha(0.25f);
  EXPECT_EQ(glass->GetFlags() & (C3dObject::kWireframe | C3dObject::kTranslucent), C3dObject::kTranslucent);
  objects.Update3dObjects();
  device->SetDrawLogging(true);

  // Pass 1 alone draws only plain objects; no pass draws nothing.
  EXPECT_EQ(wire->RenderAt(1, 0), 0u);
  EXPECT_EQ(glass->RenderAt(1, 0), 0u);
  EXPECT_EQ(plain->RenderAt(0, 0), 0u);
  EXPECT_TRUE(device->GetDrawLog().empty());

  ASSERT_EQ(plain->RenderAt(1, 0), 12u);
  // 10 textured triangles (sides and bottom) and 2 untextured ones (the top), following the
  // materials {0, -1}.
  ASSERT_EQ(device->GetDrawLog().size(), 2u);  // one draw per material
  const GfxDrawRecord &textured = device->GetDrawLog()[0];
  EXPECT_EQ(textured.texture[0], model->texture);
  EXPECT_EQ(textured.primitiveCount, 10u);  // the sides and bottom
  EXPECT_EQ(textured.states[u32(GfxRs::ZWriteEnable)], 1u);
  EXPECT_FALSE(device->GetDrawLog()[1].texture[0]);
  EXPECT_EQ(device->GetDrawLog()[1].primitiveCount, 2u);  // the top
  EXPECT_EQ(device->GetMaterial().ambient.r, 0.5f);

  struct Case {
    C3dObject *object;
    GfxFill fill;
    f32 ambientR, ambientG, alpha;
  } cases[] = {{wire, GfxFill::Wireframe, 1, 0, 0.5f}, {glass, GfxFill::Solid, 0, 1, 0.25f}};
  for (const Case &c : cases) {
    device->ClearDrawLog();
    ASSERT_EQ(c.object->RenderAt(0, 1), 12u);
    for (const GfxDrawRecord &draw : device->GetDrawLog()) {
      EXPECT_EQ(draw.states[u32(GfxRs::FillMode)], u32(c.fill));
      EXPECT_EQ(draw.states[u32(GfxRs::ZWriteEnable)], 0u);
      EXPECT_FALSE(draw.texture[0]);
    }
    EXPECT_EQ(device->GetMaterial().ambient.r, c.ambientR);
    EXPECT_EQ(device->GetMaterial().ambient.g, c.ambientG);
    EXPECT_EQ(device->GetMaterial().diffuse.a, c.alpha);
    // What comes after is drawn solid and writes depth again.
    EXPECT_EQ(device->GetRenderState(GfxRs::FillMode), u32(GfxFill::Solid));
    EXPECT_EQ(device->GetRenderState(GfxRs::ZWriteEnable), 1u);
  }

  // Visibility shows only for the value 1; any other value hides the object.
  plain->SetVisible(2);  // only 1 shows
  EXPECT_EQ(plain->IsVisible(), 0u);
  EXPECT_EQ(plain->RenderAt(1, 1), 0u);

  // Without a device (during a rebuild) nothing is drawn.
  objects.Invalidate3dObjects();
  EXPECT_EQ(wire->RenderAt(1, 1), 0u);
  objects.Restore3dObjects();
  EXPECT_EQ(wire->RenderAt(1, 1), 12u);
}

TEST_F(ModelTest, ObjectListsKeepAddressesAndRefuseUnknownModels) {
  ASSERT_EQ(models.LoadModel("Models", "cube.x"), 1u);
  C3dObject *a = objects.Create3dObject(2, "cube.x", Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
  // Names are matched without regard to case, so b uses the same model.
  C3dObject *b = objects.Create3dObject(2, "CUBE.x", Vec3(2, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
  C3dObject *c = objects.Create3dObject(2, "cube.x", Vec3(3, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(&objects.GetList(2).front(), c);  // new objects go in front
  EXPECT_EQ(objects.Destroy3dObject(b, 2), 1u);
  // Destroying through the wrong list fails and leaves the object in place.
  EXPECT_EQ(objects.Destroy3dObject(a, 1), 0u);  // not in that list
  EXPECT_EQ(objects.Get3dObjectCount(2), 2u);
  // The survivors keep their addresses and contents after a neighbour is removed.
  EXPECT_EQ(a->GetPosition(), Vec3(1, 0, 0));
  EXPECT_EQ(c->GetPosition(), Vec3(3, 0, 0));

  // An unknown model gives null and raises two error boxes, one naming the model.
  EXPECT_EQ(objects.Create3dObject(0, "nothing.x", Vec3(), Vec3(0, 0, 1), Vec3(1, 1, 1)), nullptr);
  EXPECT_TRUE(boxes.Saw("ERROR: Could not init 3dObject because model nothing.x was not found"));
  EXPECT_TRUE(boxes.Saw("ERROR: Could not initialize our 3d Object"));
  // List 3 is refused; the tests use lists 0 to 2 and standalone objects.
  EXPECT_EQ(objects.Create3dObject(3, "cube.x", Vec3(), Vec3(0, 0, 1), Vec3(1, 1, 1)), nullptr);
  EXPECT_EQ(objects.Get3dObjectCount(0), 0u);

  // Unloading a model its objects still use leaves them drawing nothing, not
  // reading a mesh that is gone.
  models.UnloadModels(0);
  EXPECT_EQ(a->GetModel(), nullptr);
  EXPECT_EQ(a->RenderAt(1, 1), 0u);
  objects.ClearAll3dObjects();
  EXPECT_EQ(objects.Get3dObjectCount(2), 0u);
}
