// The texture lists on the headless device: the list file, look-ups, release,
// colour keys and the reload after a device rebuild.
#include <gtest/gtest.h>

#include "Engine/graphics/TextureManager.h"
#include "Platform/gfx/headless_adapter.h"
#include "unit/support/content_fixture.h"

namespace {

// Texels read back as 32-bit ARGB words; kMagenta is the colour (255, 0, 255) that the keyed tests
// use as their key.
constexpr u32 kMagenta = 0xFFFF00FF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Each test gets its own 64 x 64 headless device with a texture manager bound to it, three PNGs
// written into a scratch folder, and a recorder for the message boxes the manager raises.
class TextureManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GfxPresentParams pp;
    pp.width = 64;
    pp.height = 64;
    device = adapter.CreateDevice(pp);
    // The manager is pointed at the device before any load; the rebuild test later swaps in a
    // second device the same way.
    textures.SetDevice(device.get());
    // 4 x 2: a magenta and a red column, then blue.
    dir.WritePng("Pics/keyed.png", 4, 2, {kMagenta, kRed, kBlue, kBlue, kMagenta, kRed, kBlue, kBlue});
    dir.WritePng("Pics/plain.png", 2, 2, {kRed, kRed, kBlue, kBlue});
    dir.WritePng("top.png", 8, 8, std::vector<u32>(64, kBlue));
  }

  // The buffer is sized from the device's reported size of `level`; a failed read is flagged by
  // the EXPECT, and the zero-filled buffer is returned anyway.
  std::vector<u32> Texels(const TextureEntry *e, u32 level = 0) {
    u32 w = 0, h = 0;
    device->GetTextureSize(e->texture, level, &w, &h);
    std::vector<u32> out(size_t(w) * h);
    EXPECT_EQ(device->ReadTexture(e->texture, level, out.data()), 1);
    return out;
  }

  fixture::ScratchDir dir{"brind_texture_test"};
  fixture::BoxRecorder boxes;
  HeadlessAdapter adapter;
  std::unique_ptr<GfxDevice> device;
  CtextureManager textures;
};

}  // namespace

TEST_F(TextureManagerTest, ListFileLoadsItsBlocksAndReportsBadOnes) {
  const std::string longName(64, 'n');
  dir.Write("list.txt",
            "// words outside blocks are skipped\n"
            "<TEXTURE> Path = " + dir.Path("Pics") + " NAME = keyed.png type = 1 usecolorkey = 1\n"
            "  red = 300 green = -5 blue = 255 nummipmaps = 2 colour = ignored </texture>\n"
            "<texture> path = " + dir.Path("Pics") + " name = plain.png </texture>\n"
            "<texture> path = root name = " + longName + ".png type = 1 </texture>\n"
            "<texture> path = " + dir.Path("Pics") + " name = missing.png type = 1 </texture>\n"
            "<texture>\n path = " + dir.Path("Pics") + "\n name = plain.png\n type = 0\n usecolorkey = 0 red = 255\n");
  // The load reports success even though three of its five blocks fail: those failures only raise
  // message boxes.
  ASSERT_EQ(textures.LoadTextureList(dir.Path("list.txt").c_str(), 1), 1);

  EXPECT_TRUE(boxes.Saw("ERROR: Type of texture was not especified for texture = plain.png"));
  EXPECT_TRUE(boxes.Saw("ERROR: Could not Load Texture = missing.png"));
  EXPECT_TRUE(boxes.Saw("ERROR: Could not Load Texture = " + longName + ".png"));
  // The block cut off by the end of the file still loads.
  ASSERT_EQ(textures.GetListLength(1), 2u);
  EXPECT_EQ(textures.GetTextureCount(), 2u);

  TextureEntry *keyed = nullptr;
  ASSERT_EQ(textures.FindTexture("keyed.png", 1, &keyed), 1u);
  EXPECT_EQ(keyed->type, 1);
  EXPECT_EQ(keyed->imageInfo.width, 4u);
  EXPECT_EQ(keyed->imageInfo.mipLevels, 2u);
  // Out-of-range key colours are clamped: (255, 0, 255) is the key.
  EXPECT_EQ(keyed->colorKey[0], 255);
  EXPECT_EQ(keyed->colorKey[1], 0);
  EXPECT_EQ(keyed->colorKey[2], 255);
  EXPECT_EQ(keyed->colorKey[3], 255);
  // The colour key turns every magenta texel into 0, so transparent black; the red and blue texels
  // are left as they were.
  EXPECT_EQ(Texels(keyed), (std::vector<u32>{0, kRed, kBlue, kBlue, 0, kRed, kBlue, kBlue}));

  // Without a key the colours given are ignored.
  TextureEntry *plain = nullptr;
  ASSERT_EQ(textures.FindTexture("PLAIN.PNG", 1, &plain), 1u);
  EXPECT_EQ(plain->useColorKey, 0);
  EXPECT_EQ(plain->colorKey[0], 0);
  // A 2 x 2 image has the levels 2 x 2 and 1 x 1.
  EXPECT_EQ(plain->imageInfo.mipLevels, 2u);  // full chain of 2 x 2

  // The same list again adds nothing.
  boxes.boxes.clear();
  // Entries already in the list are matched by name and not added again, so the length stays 2.
  ASSERT_EQ(textures.LoadTextureList(dir.Path("list.txt").c_str(), 1), 1);
  EXPECT_EQ(textures.GetListLength(1), 2u);
}

TEST_F(TextureManagerTest, LookUpIgnoresCaseButReleaseNeedsTheExactName) {
  ASSERT_EQ(textures.LoadTexture("root", dir.Path("top.png").c_str(), 3, 0, 0, 0, 0, 0, 0), 1u);
  ASSERT_EQ(textures.LoadTexture(dir.Path("Pics").c_str(), "Plain.png", 3, 0, 1, 0, 0, 0, 0), 1u);
  TextureEntry *entry = nullptr;
  EXPECT_EQ(textures.FindTexture("pLAIN.png", 0, &entry), 1u);
  EXPECT_EQ(textures.FindTexture("Plain.png", 1, &entry), 0u);  // another list
  // Release compares names exactly, so the lowercase name fails and list 0 keeps both entries.
  EXPECT_EQ(textures.ReleaseTexture("plain.png", 0), 0u);
  EXPECT_EQ(textures.GetListLength(0), 2u);
  GfxTexture handle = textures.GetTexture("Plain.png", 0);
  ASSERT_TRUE(handle);
  EXPECT_EQ(textures.ReleaseTexture("Plain.png", 0), 1u);
  EXPECT_EQ(textures.GetListLength(0), 1u);
  // Releasing an entry also frees its device texture, so the handle taken just before is no longer
  // valid.
  EXPECT_FALSE(device->IsTexture(handle));

  // Outside lists 0..2 nothing is loaded, found or released.
  for (i32 list : {-1, 3, 100}) {
    EXPECT_EQ(textures.LoadTexture(dir.Path("Pics").c_str(), "plain.png", 1, list, 0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(textures.FindTexture("plain.png", list, &entry), 0u);
    EXPECT_EQ(textures.ReleaseTexture("plain.png", list), 0u);
    EXPECT_EQ(textures.LoadTextureList(dir.Path("list.txt").c_str(), list), 0u);
  }
  EXPECT_EQ(textures.GetTextureCount(), 1u);
}

TEST_F(TextureManagerTest, MissingListFileIsReported) {
  EXPECT_EQ(textures.LoadTextureList(dir.Path("nothing.txt").c_str(), 0), 0u);
  EXPECT_TRUE(boxes.Saw("ERROR: Could not open file " + dir.Path("nothing.txt")));
}

TEST_F(TextureManagerTest, RebuildReloadsEveryTextureWithItsKey) {
  // The same file goes into lists 1 and 2, and the two loads differ only in the key flag, which
  // the reload has to keep per entry.
  ASSERT_EQ(textures.LoadTexture(dir.Path("Pics").c_str(), "keyed.png", 1, 1, 0, 1, 255, 0, 255), 1u);
  ASSERT_EQ(textures.LoadTexture(dir.Path("Pics").c_str(), "keyed.png", 1, 2, 0, 0, 255, 0, 255), 1u);
  // Invalidation drops each entry's device texture but keeps the entries themselves, so front()
  // still exists.
  textures.InvalidateTextures();
  for (i32 list : {1, 2}) EXPECT_FALSE(textures.GetList(list).front().texture);

  // A new device, as after a rebuild.
  GfxPresentParams pp;
  device = adapter.CreateDevice(pp);
  textures.SetDevice(device.get());
  ASSERT_EQ(textures.ReloadTextures(), 1u);
  TextureEntry *keyed = nullptr, *unkeyed = nullptr;
  ASSERT_EQ(textures.FindTexture("keyed.png", 1, &keyed), 1u);
  ASSERT_EQ(textures.FindTexture("keyed.png", 2, &unkeyed), 1u);
  ASSERT_TRUE(device->IsTexture(keyed->texture));
  EXPECT_EQ(Texels(keyed)[0], 0u);
  EXPECT_EQ(Texels(unkeyed)[0], kMagenta);
  // A 4 x 2 image's full chain is 4 x 2, 2 x 1 and 1 x 1, three levels.
  EXPECT_EQ(device->GetTextureLevels(keyed->texture), 3u);

  // A file gone missing stops the reload at its entry.
  textures.InvalidateTextures();
  std::filesystem::remove(dir.Path("Pics/keyed.png"));
  // With the file gone, the first entry cannot reload and the whole reload reports failure.
  EXPECT_EQ(textures.ReloadTextures(), 0u);
}
