// The light table and the lights file on the headless device.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "Engine/graphics/Lights.h"
#include "Platform/gfx/headless_adapter.h"
#include "unit/support/content_fixture.h"

namespace {

class LightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = adapter.CreateDevice(GfxPresentParams{});
    lights.SetDevice(device.get());
    ASSERT_EQ(lights.AllocateLights(device->GetCaps().maxActiveLights), 1u);
  }
  // Reads the on/off state from the device rather than from Clights, so the tests see what was
  // actually switched.
  std::vector<bool> Enabled() {
    std::vector<bool> on;
    for (u32 i = 0; i < device->GetCaps().maxActiveLights; ++i) on.push_back(device->IsLightEnabled(i));
    return on;
  }

  fixture::ScratchDir dir{"brind_lights_test"};
  fixture::BoxRecorder boxes;
  HeadlessAdapter adapter;
  std::unique_ptr<GfxDevice> device;
  // Declared after device, so it is destroyed first, while the device it points to still exists.
  Clights lights;
};

}  // namespace

TEST_F(LightsTest, DefaultLightsThenALevelsOwnReplaceThem) {
  // The default lights file from the source tree's assets folder.
  ASSERT_EQ(lights.LoadLights(BRIND_SOURCE_DIR "/assets/GraphicsData", "DefaultLights.txt"), 1u);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_EQ(lights.GetLightCount(), 2u);
  EXPECT_STREQ(lights.GetLight(0)->name, "key");
  EXPECT_EQ(lights.GetLight(0)->light.type, GfxLightType::Directional);
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, false, false, false, false, false}));
  // (1.0,0.22,0.26,0.2) is alpha 255, red 51, green 56, blue 66.
  EXPECT_EQ(device->GetRenderState(GfxRs::Ambient), 0xFF333842u);

  // The file mixes key cases, starts with a comment line and puts two keys (range and falloff) on
  // one line; all of them must be read.
  dir.Write("Level/lights.txt",
            "// the arena's one lamp\n"
            "<GlobalAmbient>\n AMBIENT = (0,0,0,1)\n</GlobalAmbient>\n"
            "<light>\n Name = lamp\n Type = Point\n Position = (1,2.5,-3)\n direction = (0,-1,0)\n"
            " diffuse = (1,0.5,0.25,1)\n specular = (0.1,0.2,0.3,0.4)\n ambient = (0,0,0,1)\n"
            " range = 40 falloff = 1\n attenuation0 = 1\n attenuation1 = 0.05\n attenuation2 = 0.001\n"
            " theta = 0.5\n phi = 0.75\n</light>\n");
  // Loading a second file replaces the table: the count drops to one, and slot 1, which the
  // defaults switched on, is switched off.
  ASSERT_EQ(lights.LoadLights(dir.Path("Level").c_str(), "lights.txt"), 1u);
  ASSERT_EQ(lights.GetLightCount(), 1u);
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, false, false, false, false, false}));
  // The fourth number is red.
  EXPECT_EQ(device->GetRenderState(GfxRs::Ambient), 0x00FF0000u);
  GfxLight on;
  ASSERT_EQ(device->GetLight(0, &on), 1);
  EXPECT_EQ(on.type, GfxLightType::Point);
  EXPECT_EQ(on.position, Vec3(1, 2.5f, -3));
  EXPECT_EQ(on.direction, Vec3(0, -1, 0));
  EXPECT_EQ(on.diffuse.g, 0.5f);
  EXPECT_EQ(on.specular.a, 0.4f);
  EXPECT_EQ(on.range, 40.0f);
  EXPECT_EQ(on.attenuation1, 0.05f);
  EXPECT_EQ(on.phi, 0.75f);
}

TEST_F(LightsTest, BadValuesAreReportedAndReadingGoesOn) {
  dir.Write("bad.txt",
            "<globalambient>\nambient = (2,0.5,-1,1)\n</globalambient>\n"
            "<light>\nname = untyped\ndiffuse = (1,1,1,1)\n</light>\n"
            "<light>\nname = odd\ntype = laser\nposition = (1,2)\ndirection = 0,0,1\ndiffuse = (1,1,1)\n"
            "specular = x\nambient = ()\n</light>\n"
            "<light>\nname = sun\ntype = DIRECTIONAL\ndirection = (0,-1,0)\n</light>\n");
  // Each bad value gets its own message box, yet the load still returns 1. The ambient
  // (2,0.5,-1,1) is read as alpha, green, blue, red: alpha 2 clamps to FF, green 0.5 gives 127.5
  // and comes out as 7F, blue -1 clamps to 00 and red 1 is FF, making 0xFFFF7F00.
  ASSERT_EQ(lights.LoadLights("root", dir.Path("bad.txt").c_str()), 1u);
  for (const char *box : {"Invalid light type", "Could not read lights Position", "Could not read lights direction",
                          "Could not read lights diffuse", "Could not read lights specular",
                          "Could not read lights ambient"})
    EXPECT_TRUE(boxes.Saw(std::string("ERROR: ") + box)) << box;
  // Out-of-range channels are clamped before they become bytes.
  EXPECT_EQ(device->GetRenderState(GfxRs::Ambient), 0xFFFF7F00u);
  // Slots without a type stay off; the directional light is on.
  ASSERT_EQ(lights.GetLightCount(), 3u);
  // The untyped first light keeps type None, yet it still takes slot 0 and counts toward the
  // three.
  EXPECT_EQ(lights.GetLight(0)->light.type, GfxLightType::None);
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true, false, false, false, false, false}));
}

TEST_F(LightsTest, NumbersThatAreNotFiniteNeverReachTheDevice) {
  dir.Write("nan.txt",
            "<globalambient>\nambient = (1,nan,0.5,0.5)\n</globalambient>\n"
            "<light>\ntype = point\nposition = (nan,1,2)\ndirection = (0,inf,0)\ndiffuse = (1,-nan,1,1)\n"
            "specular = (inf,0,0,1)\nambient = (0,0,0,nan)\nrange = nan\nfalloff = inf\nattenuation0 = -inf\n"
            "attenuation1 = nan\nattenuation2 = nan\ntheta = nan\nphi = inf\n</light>\n");
  // dir.Path("") gives the scratch directory itself as the folder.
  ASSERT_EQ(lights.LoadLights(dir.Path("").c_str(), "nan.txt"), 1u);
  for (const char *box : {"Could not read Global ambient", "Could not read lights Position",
                          "Could not read lights direction", "Could not read lights diffuse",
                          "Could not read lights specular", "Could not read lights ambient"})
    EXPECT_TRUE(boxes.Saw(std::string("ERROR: ") + box)) << box;
  // The bad ambient left the device's ambient as it was.
  EXPECT_EQ(device->GetRenderState(GfxRs::Ambient), 0u);
  // All 25 numbers of the light in slot 0 are checked; each must be finite, whether or not a
  // message box named it.
  GfxLight on;
  ASSERT_EQ(device->GetLight(0, &on), 1);
  const f32 numbers[] = {on.position.x, on.position.y, on.position.z, on.direction.x, on.direction.y,
                         on.direction.z, on.diffuse.r,  on.diffuse.g,  on.diffuse.b,  on.diffuse.a,
                         on.specular.r, on.specular.g, on.specular.b, on.specular.a, on.ambient.r,
                         on.ambient.g,  on.ambient.b,  on.ambient.a,  on.range,      on.falloff,
                         on.attenuation0, on.attenuation1, on.attenuation2, on.theta, on.phi};
  for (size_t i = 0; i < std::size(numbers); ++i) EXPECT_TRUE(std::isfinite(numbers[i])) << "number " << i;
}

TEST_F(LightsTest, BrokenFilesFail) {
  struct Case {
    const char *what;
    std::string text;
    const char *box;
  } cases[] = {
      {"end inside a light", "<light>\nname = a\ntype = point\n", "Error found in file while reading light info"},
      {"end inside the ambient", "<globalambient>\nambient = (1,1,1,1)\n", "Error found in file while reading light info"},
      {"ambient cut short", "<globalambient>\nambient = (1,1)\n</globalambient>\n", "Could not read Global ambient"},
  };
  for (const Case &c : cases) {
    // Boxes are cleared for each case, so Saw sees only this file's messages. The return value of
    // LoadLights is not checked for these cases.
    boxes.boxes.clear();
    dir.Write("case.txt", c.text);
    lights.LoadLights(dir.Path("").c_str(), "case.txt");
    EXPECT_TRUE(boxes.Saw(std::string("ERROR: ") + c.box)) << c.what;
  }
  // A missing file returns 0, and the message names the folder and the file joined with "/".
  EXPECT_EQ(lights.LoadLights(dir.Path("").c_str(), "missing.txt"), 0u);
  EXPECT_TRUE(boxes.Saw("ERROR: Could not open file " + dir.Path("") + "/missing.txt"));
}

TEST_F(LightsTest, MoreLightsThanTheDeviceHoldsFailAtTheFirstTooMany) {
  // Allocating again with two slots shrinks the table below the eight slots the device offers.
  ASSERT_EQ(lights.AllocateLights(2), 1u);
  std::string text;
  for (int i = 0; i < 3; ++i) text += "<light>\ntype = point\nposition = (0,5,0)\n</light>\n";
  dir.Write("many.txt", text);
  // The third light exceeds the two slots, so the whole call returns 0.
  EXPECT_EQ(lights.LoadLights(dir.Path("").c_str(), "many.txt"), 0u);
  EXPECT_TRUE(boxes.Saw("ERROR: Could not create light, Max Lights reached"));
  // The two read stay in the table but this call switched nothing on.
  EXPECT_EQ(lights.GetLightCount(), 2u);
  EXPECT_EQ(Enabled(), std::vector<bool>(8, false));

  // EnableLights switches on the lights already in the table, even after the failed load;
  // DisableLights turns every slot off.
  lights.EnableLights();
  EXPECT_TRUE(device->IsLightEnabled(0) && device->IsLightEnabled(1));
  lights.DisableLights();
  EXPECT_EQ(Enabled(), std::vector<bool>(8, false));
}
