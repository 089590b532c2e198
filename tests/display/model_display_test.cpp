// A vehicle as a player sees it: a shipped hull, textured and lit by a
// directional light, drawn through the main camera's pass on OpenGL and read
// back. It must stand where its bounding box projects, be lit on the side the
// light comes from, wear its texture, and let a keyed texture's holes show
// what stands behind them.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "display/support/scene_fixture.h"
#include "unit/support/content_fixture.h"

namespace {

constexpr u32 kClear = 0xFF00FF00u;  // a green no lit hull comes out as

// One light from the given direction, barely any ambient: the sides it does
// not reach stay dark.
std::string OneLight(const char *direction) {
  return std::string("<globalambient>\nambient = (1.0,0.08,0.08,0.08)\n</globalambient>\n"
                     "<light>\nname = sun\ntype = directional\ndirection = ") +
         direction +
         "\ndiffuse = (1.0,1.0,1.0,1.0)\nspecular = (0.0,0.0,0.0,1.0)\nambient = (0.0,0.0,0.0,1.0)\n</light>\n";
}

// A square panel 4 x 4 on the plane z = 0, facing -z, v = 0 along its top edge.
std::string Panel(const char *texture, const char *emissive) {
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "xof 0303txt 0032\nMesh {\n 4;\n -2;-2;0;, -2;2;0;, 2;2;0;, 2;-2;0;;\n 2;\n 3;0,1,2;, 3;0,2,3;;\n"
                " MeshNormals { 4; 0;0;-1;, 0;0;-1;, 0;0;-1;, 0;0;-1;; 2; 3;0,1,2;, 3;0,2,3;; }\n"
                " MeshTextureCoords { 4; 0;1;, 0;0;, 1;0;, 1;1;; }\n"
                " MeshMaterialList { 1; 2; 0, 0;;\n"
                "  Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; %s;; %s }\n }\n}\n",
                emissive, texture);
  return buf;
}

// Where the corners of an object's bounding box land on the screen.
struct Rect {
  f32 x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Rect ProjectBox(const C3dObject &object, const Mat4 &viewProjection, u32 w, u32 h) {
  Rect r;
  const Vec3 lo = object.GetBoxMin(), hi = object.GetBoxMax();
  const Mat4 m = object.GetWorldMatrix() * viewProjection;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    const Vec3 ndc = Vec3TransformCoord(corner, m);
    const f32 x = (ndc.x + 1) * 0.5f * static_cast<f32>(w), y = (1 - ndc.y) * 0.5f * static_cast<f32>(h);
    r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
    r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
  }
  return r;
}

class ModelScene : public fixture::GlScene {};

}  // namespace

TEST_F(ModelScene, HullStandsInItsBoxLitFromTheLightsSideAndTextured) {
  fixture::ScratchDir dir("brind_model_display");
  dir.Write("from_right.txt", OneLight("(-1.0,-0.35,0.0)"));  // travels towards -x: comes from +x
  dir.Write("from_left.txt", OneLight("(1.0,-0.35,0.0)"));
  ASSERT_EQ(graphics->GetModels().LoadModel("Models", "chassis0.x"), 1u);
  C3dObject *hull =
      graphics->GetObjects().Create3dObject(0, "chassis0.x", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
  ASSERT_NE(hull, nullptr);
  // A second hull behind the camera is culled by the pass, not drawn.
  C3dObject *behind =
      graphics->GetObjects().Create3dObject(0, "chassis0.x", Vec3(6.6f, 4.3f, -8.7f), Vec3(0, 0, 1), Vec3(1, 1, 1));
  ASSERT_NE(behind, nullptr);

  // From behind and to the right (+x), a little above: the right flank, the
  // tail and the roof face the camera.
  const Mat4 view = MatrixLookAtLH(Vec3(2.2f, 1.7f, -2.9f), Vec3(0, 0.45f, 0), Vec3(0, 1, 0));
  const Mat4 projection = Projection();

  ASSERT_EQ(graphics->GetLights().LoadLights(dir.root.c_str(), "from_right.txt"), 1u);
  const fixture::Frame lit = Draw(view, projection, kClear);
  ASSERT_EQ(graphics->GetLights().LoadLights(dir.root.c_str(), "from_left.txt"), 1u);
  const fixture::Frame shaded = Draw(view, projection, kClear);
  EXPECT_TRUE(hull->IsInView());
  EXPECT_FALSE(behind->IsInView());
  Save(lit, "chassis_lit_from_right.png");
  Save(shaded, "chassis_lit_from_left.png");

  // Its pixels lie inside the box's projection and fill most of its extent.
  const Rect box = ProjectBox(*hull, view * projection, lit.width, lit.height);
  ASSERT_GT(box.x1 - box.x0, 100.0f);
  ASSERT_GT(box.y1 - box.y0, 60.0f);
  u32 covered = 0, outside = 0;
  f32 x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  u64 litSum = 0, shadedSum = 0;
  for (u32 y = 0; y < lit.height; ++y) {
    for (u32 x = 0; x < lit.width; ++x) {
      const bool mine = lit.At(x, y) != kClear;
      // Moving the light moves no pixel of the hull.
      ASSERT_EQ(mine, shaded.At(x, y) != kClear) << x << "," << y;
      if (!mine) continue;
      ++covered;
      const f32 px = static_cast<f32>(x) + 0.5f, py = static_cast<f32>(y) + 0.5f;
      if (px < box.x0 - 1 || px > box.x1 + 1 || py < box.y0 - 1 || py > box.y1 + 1) ++outside;
      x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
      litSum += fixture::Luminance(lit.At(x, y));
      shadedSum += fixture::Luminance(shaded.At(x, y));
    }
  }
  EXPECT_EQ(outside, 0u);
  EXPECT_GT(covered, static_cast<u32>((box.x1 - box.x0) * (box.y1 - box.y0) * 0.3f));
  const f32 slackX = (box.x1 - box.x0) * 0.15f, slackY = (box.y1 - box.y0) * 0.15f;
  EXPECT_LT(x0 - box.x0, slackX);
  EXPECT_LT(box.x1 - x1, slackX);
  EXPECT_LT(y0 - box.y0, slackY);
  EXPECT_LT(box.y1 - y1, slackY);

  // The side the camera sees is lit when the light comes from that side.
  EXPECT_GT(static_cast<double>(litSum), 1.5 * static_cast<double>(shadedSum));

  // The texture shows: without it most of the hull comes out another colour.
  ModelEntry *model = nullptr;
  ASSERT_EQ(graphics->GetModels().FindModel("chassis0.x", &model), 1u);
  ASSERT_TRUE(std::count(model->materialTextureState.begin(), model->materialTextureState.end(), 0) > 0);
  const std::vector<i32> states = model->materialTextureState;
  std::fill(model->materialTextureState.begin(), model->materialTextureState.end(), -1);
  ASSERT_EQ(graphics->GetLights().LoadLights(dir.root.c_str(), "from_right.txt"), 1u);
  const fixture::Frame plain = Draw(view, projection, kClear);
  model->materialTextureState = states;
  u32 differing = 0;
  for (size_t i = 0; i < lit.pixels.size(); ++i)
    if (lit.pixels[i] != kClear && lit.pixels[i] != plain.pixels[i]) ++differing;
  EXPECT_GT(differing, covered / 2);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ModelScene, KeyedTexelsShowWhatStandsBehind) {
  fixture::ScratchDir dir("brind_keyed_display");
  // Left half magenta (the key), right half opaque orange.
  std::vector<u32> texels(16 * 16);
  for (u32 i = 0; i < texels.size(); ++i) texels[i] = (i % 16) < 8 ? 0xFFFF00FFu : 0xFFFF8000u;
  dir.WritePng("base_keyed_panel.png", 16, 16, texels);
  dir.Write("keyed.x", Panel("TextureFilename { \"base_keyed_panel.png\"; }", "1.0;1.0;1.0"));
  dir.Write("backing.x", Panel("", "0.2;0.3;1.0"));
  // Keyed before the model asks for it, so the model takes the keyed texture.
  ASSERT_EQ(graphics->GetTextures().LoadTexture(dir.root.c_str(), "base_keyed_panel.png", 0, 2, 0, 1, 255, 0, 255),
            1u);
  ASSERT_EQ(graphics->GetModels().LoadModel(dir.root.c_str(), "keyed.x"), 1u);
  ASSERT_EQ(graphics->GetModels().LoadModel(dir.root.c_str(), "backing.x"), 1u);
  // New objects go to the front of the list: the keyed panel, created last,
  // is drawn first, so its holes must not have hidden the backing with depth.
  ASSERT_NE(graphics->GetObjects().Create3dObject(0, "backing.x", Vec3(0, 0, 12), Vec3(0, 0, 1), Vec3(4, 4, 1)),
            nullptr);
  ASSERT_NE(graphics->GetObjects().Create3dObject(0, "keyed.x", Vec3(0, 0, 5), Vec3(0, 0, 1), Vec3(1, 1, 1)),
            nullptr);

  const fixture::Frame f =
      Draw(MatrixLookAtLH(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)), Projection(), kClear);
  Save(f, "keyed_panel.png");

  const u32 cx = f.width / 2, cy = f.height / 2;
  // The panel covers x from -2 to 2 at distance 5: 0.4 of the half-width of a quarter-turn lens.
  const u32 quarter = static_cast<u32>(0.2f * static_cast<f32>(f.height) / 2);
  const u32 left = f.At(cx - quarter, cy), right = f.At(cx + quarter, cy);
  const u32 backing = f.At(cx, f.height / 2 + static_cast<u32>(0.5f * static_cast<f32>(f.height) / 2));
  EXPECT_EQ(left, backing) << std::hex << left << " " << backing;
  EXPECT_NE(backing, kClear);
  EXPECT_GT((right >> 16) & 0xFF, 0xF0u) << std::hex << right;  // orange, lit full by its glow
  EXPECT_LT(right & 0xFF, 0x20u) << std::hex << right;
  // No trace of the key colour anywhere.
  for (u32 p : f.pixels) ASSERT_FALSE(((p >> 16) & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) < 0x40);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The shield bubble is a wireframe copy of the hull's own model. Showing it
// faded (as after a hit) must leave the hull, and every other hull of that
// model, looking as it did: the bubble's colour and alpha are its own.
TEST_F(ModelScene, AShieldBubbleLeavesTheHullsOfItsModelAsTheyWere) {
  ASSERT_EQ(graphics->GetModels().LoadModel("Models", "chassis0.x"), 1u);
  C3dObjectLists &objects = graphics->GetObjects();
  C3dObject *hull = objects.Create3dObject(0, "chassis0.x", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
  C3dObject *other = objects.Create3dObject(0, "chassis0.x", Vec3(-2.5f, 0, 2), Vec3(1, 0, 0), Vec3(1, 1, 1));
  C3dObject *bubble = objects.Create3dObject(0, "chassis0.x", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1.05f, 1.05f, 1.05f));
  ASSERT_TRUE(hull && other && bubble);
  bubble->SetWireframe(1);
  bubble->SetWireframeColor(1, 1, 1, 0);
  bubble->SetVisible(0);

  const Mat4 view = MatrixLookAtLH(Vec3(2.2f, 2.5f, -4.5f), Vec3(-0.5f, 0.3f, 0.5f), Vec3(0, 1, 0));
  const Mat4 projection = Projection();
  const fixture::Frame before = Draw(view, projection, kClear);
  u32 covered = 0;
  for (u32 p : before.pixels) covered += p != kClear;
  ASSERT_GT(covered, before.pixels.size() / 100);

  // A hit: the bubble shows, all but clear, then fades out and hides.
  for (f32 alpha : {0.02f, 0.5f, 0.01f}) {
    bubble->SetVisible(1);
    bubble->SetWireframeAlpha(alpha);
    const fixture::Frame shown = Draw(view, projection, kClear);
    if (alpha == 0.5f) Save(shown, "chassis_with_bubble.png");
  }
  bubble->SetVisible(0);
  const fixture::Frame after = Draw(view, projection, kClear);
  Save(after, "chassis_after_bubble.png");
  u32 changed = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i) changed += before.pixels[i] != after.pixels[i];
  EXPECT_EQ(changed, 0u) << "of " << covered << " hull pixels";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}
