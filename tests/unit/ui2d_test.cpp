// The 2D layer on the headless device: layer order, quad placement, texture
// binding and rebinding after a device rebuild, clipping, text and the font's
// layout and draws.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Font.h"
#include "Platform/gfx/headless_device.h"
#include "Platform/messagebox.h"

namespace {

GfxCaps TestCaps() {
  GfxCaps caps;
  caps.maxActiveLights = 8;
  caps.maxTextureWidth = 2048;
  caps.alphaCmpGreaterEqual = true;
  caps.hardware = true;
  return caps;
}

const GfxVertexTL *Vertices(const GfxDrawRecord &r) {
  return reinterpret_cast<const GfxVertexTL *>(r.vertices.data());
}

// A headless device of 800 x 600, texture lists keyed by (name, list), and a
// record of every message box.
class Layer2dTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = std::make_unique<HeadlessDevice>(800, 600, TestCaps());
    device->SetDrawLogging(true);
    layers.SetDevice(device.get(), 800, 600);
    layers.SetTextureSources(
        [this](const char *name, int list) {
          auto it = textures.find({name, list});
          return it == textures.end() ? GfxTexture{} : it->second;
        },
        [this](int slot) { return slot >= 0 && slot < 3 ? targets[slot] : GfxTexture{}; });
    SetMessageBoxHandler([this](const char *caption, const char *text, MessageBoxKind) {
      boxes.emplace_back(caption, text);
      return MessageBoxAnswer::Ok;
    });
  }
  void TearDown() override {
    layers.ClearAll();
    layers.DeleteFont();
    SetMessageBoxHandler(nullptr);
  }

  GfxTexture AddTexture(const char *name, int list) {
    GfxTexture t = device->CreateTexture(4, 4, 1, GfxFormat::A8R8G8B8);
    textures[{name, list}] = t;
    return t;
  }

  std::unique_ptr<HeadlessDevice> device;
  C2dLayers layers;
  std::map<std::pair<std::string, int>, GfxTexture> textures;
  GfxTexture targets[3];
  std::vector<std::pair<std::string, std::string>> boxes;
};

TEST_F(Layer2dTest, SortedLayerDrawsLargestDepthFirstAndKeepsEqualDepthsInOrder) {
  // Told apart by their red channel.
  const struct {
    f32 depth;
    u8 red;
  } made[] = {{0.5f, 1}, {0.1f, 2}, {0.5f, 3}, {0.9f, 4}};
  for (const auto &m : made) {
    C2dGraphic *g = layers.Create2dGraphic(0, 0.1f, 0.1f, 0, 0);
    ASSERT_NE(g, nullptr);
    g->SetColor(m.red, 0, 0);
    g->SetDepth(m.depth);
  }
  auto drawnReds = [&]() {
    device->ClearDrawLog();
    layers.Draw(0);
    std::vector<int> reds;
    for (const GfxDrawRecord &r : device->GetDrawLog()) reds.push_back((Vertices(r)[0].diffuse >> 16) & 0xFF);
    return reds;
  };
  // Unsorted, the list is creation order and is walked from its end.
  EXPECT_EQ(drawnReds(), (std::vector<int>{4, 3, 2, 1}));
  layers.Sort(0);
  EXPECT_EQ(drawnReds(), (std::vector<int>{4, 3, 1, 2}));

  // Re-sorting through SetDepth: the nearest element is drawn last.
  static_cast<C2dGraphic *>(layers.At(0, 3))->SetDepth(-1.0f, 1);
  EXPECT_EQ(drawnReds(), (std::vector<int>{3, 1, 2, 4}));

  // Face count: 2 per drawn quad, 1 for a hidden one.
  layers.At(0, 0)->SetVisible(0);
  EXPECT_EQ(layers.Draw(0), 2 + 2 + 2 + 1);
}

TEST_F(Layer2dTest, LayersOtherThanZeroAndOneAndStrangersAreRefused) {
  EXPECT_EQ(layers.Create2dGraphic(2, 0.1f, 0.1f, 0, 0), nullptr);
  EXPECT_EQ(layers.Create2dGraphic(-1, 0.1f, 0.1f, 0, 0), nullptr);
  EXPECT_EQ(layers.Create2dText(2, ScreenRect{0, 0.1f, 0.5f, 0}, 0.1f, "x", 0), nullptr);
  C2dGraphic *g = layers.Create2dGraphic(1, 0.1f, 0.1f, 0, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(layers.Remove(g, 0), 0);  // it lives in layer 1
  EXPECT_EQ(layers.Count(1), 1u);
  EXPECT_EQ(layers.Remove(g, 1), 1);
  EXPECT_EQ(layers.Count(1), 0u);
  EXPECT_EQ(layers.Remove(g, 1), 0);
}

TEST_F(Layer2dTest, AGraphicWithoutAVertexBufferIsNotListed) {
  layers.SetDevice(nullptr, 800, 600);
  EXPECT_EQ(layers.Create2dGraphic(0, 0.1f, 0.1f, 0, 0), nullptr);
  EXPECT_EQ(layers.Count(0), 0u);  // and LeakSanitizer sees it deleted
}

TEST_F(Layer2dTest, CornersArePlacedFromScreenFractions) {
  C2dGraphic *g = layers.Create2dGraphic(0, 0.25f, 0.5f, 0.1f, 0.2f);
  ASSERT_NE(g, nullptr);
  g->SetVertexColor(2, 10, 20, 30);
  EXPECT_EQ(g->Render(), 2);
  ASSERT_EQ(device->GetDrawLog().size(), 1u);
  const GfxDrawRecord &r = device->GetDrawLog()[0];
  EXPECT_EQ(r.primitive, GfxPrimitive::TriangleFan);
  EXPECT_EQ(r.primitiveCount, 2u);
  ASSERT_EQ(r.VertexCount(), 4u);
  const GfxVertexTL *v = Vertices(r);
  const f32 expected[4][2] = {{80, 120}, {280, 120}, {280, 420}, {80, 420}};
  const f32 uv[4][2] = {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.99f, 0.99f}, {0.01f, 0.99f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(v[i].z, 2.0f);
    EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
    EXPECT_FLOAT_EQ(v[i].u, uv[i][0]);
    EXPECT_FLOAT_EQ(v[i].v, uv[i][1]);
  }
  EXPECT_EQ(v[0].diffuse, 0xFF000000u);
  EXPECT_EQ(v[2].diffuse, 0xFF0A141Eu);
  // Untextured: the alpha is the corners'.
  EXPECT_EQ(r.stageStates[0][static_cast<u32>(GfxTss::AlphaArg1)], static_cast<u32>(GfxTa::Diffuse));
  EXPECT_FALSE(r.texture[0]);

  g->Move(0.1f, -0.1f);
  g->SetAlpha(128);
  device->ClearDrawLog();
  g->Render();
  v = Vertices(device->GetDrawLog()[0]);
  EXPECT_FLOAT_EQ(v[0].x, 160);
  EXPECT_FLOAT_EQ(v[0].y, 60);
  EXPECT_FLOAT_EQ(v[2].x, 360);
  EXPECT_FLOAT_EQ(v[2].y, 360);
  EXPECT_EQ(v[2].diffuse, 0x800A141Eu);
}

TEST_F(Layer2dTest, TextureBindingByNameListAndRenderTarget) {
  const GfxTexture button = AddTexture("button.png", 0);
  targets[2] = device->CreateRenderTarget(256, 256);
  C2dGraphic *g = layers.Create2dGraphic(0, 0.1f, 0.1f, 0, 0);
  ASSERT_NE(g, nullptr);
  char name[64];
  EXPECT_EQ(g->GetTextureName(0, name, sizeof name), 0);  // nothing set yet

  ASSERT_EQ(g->SetTexture("button.png", 0, 0), 1);
  EXPECT_EQ(g->GetTexture(), button);

  // Missing: reported, the name is kept, the old texture stays bound.
  EXPECT_EQ(g->SetTexture("nope.png", 0, 0), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "ERROR");
  EXPECT_EQ(boxes[0].second, "Could not Find  = nope.png in the texture list");
  EXPECT_EQ(g->GetTexture(), button);
  ASSERT_EQ(g->GetTextureName(0, name, sizeof name), 1);
  EXPECT_STREQ(name, "nope.png");
  EXPECT_EQ(g->GetTextureName(1, name, sizeof name), 0);

  // Too long for the name field: refused before anything changes.
  const std::string longName(64, 'x');
  EXPECT_EQ(g->SetTexture(longName.c_str(), 0, 0), 0);
  EXPECT_EQ(g->SetName(longName.c_str()), 0);
  EXPECT_EQ(g->GetName(name, sizeof name), 0);
  EXPECT_EQ(g->SetName(longName.substr(1).c_str()), 1);
  EXPECT_EQ(g->GetName(name, sizeof name), 1);
  EXPECT_EQ(std::strlen(name), 63u);

  ASSERT_EQ(g->SetTexture("offscreen2", 0, 0), 1);
  EXPECT_EQ(g->GetTexture(), targets[2]);

  // "none" unbinds, but alpha stays with the (absent) texture.
  ASSERT_EQ(g->SetTexture("none", 0, 0), 1);
  device->ClearDrawLog();
  g->Render();
  const GfxDrawRecord &r = device->GetDrawLog()[0];
  EXPECT_FALSE(r.texture[0]);
  EXPECT_EQ(r.stageStates[0][static_cast<u32>(GfxTss::AlphaArg1)], static_cast<u32>(GfxTa::Texture));
  EXPECT_FALSE(device->GetTexture(0));  // unbound after the draw
}

TEST_F(Layer2dTest, DeviceRebuildRebindsFromTheListTheTextureCameFromAndFollowsTheNewScreen) {
  AddTexture("hud.png", 1);
  C2dGraphic *g = layers.Create2dGraphic(0, 0.5f, 0.5f, 0.5f, 0.5f);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->SetTexture("hud.png", 0, 1), 1);

  layers.InvalidateAll();
  layers.SetDevice(nullptr, 0, 0);
  textures.clear();
  device = std::make_unique<HeadlessDevice>(1024, 768, TestCaps());
  device->SetDrawLogging(true);
  layers.SetDevice(device.get(), 1024, 768);
  // The same name in both lists after the reload; layer 0 would guess list 0.
  AddTexture("hud.png", 0);
  const GfxTexture reloaded = AddTexture("hud.png", 1);
  layers.RestoreAll();

  EXPECT_EQ(g->GetTexture(), reloaded);
  EXPECT_EQ(g->Render(), 2);
  const GfxVertexTL *v = Vertices(device->GetDrawLog()[0]);
  EXPECT_FLOAT_EQ(v[0].x, 512);
  EXPECT_FLOAT_EQ(v[0].y, 384);
  EXPECT_FLOAT_EQ(v[2].x, 1024);
  EXPECT_FLOAT_EQ(v[2].y, 768);
  EXPECT_EQ(v[0].diffuse, 0xFF000000u);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Layer2dTest, ClipCutsTextureCoordinatesAndKeepsTheQuadInsideTheRectangle) {
  struct Case {
    ScreenRect rect;
    f32 x, y, w, h;
    f32 uMin, vMin, uMax, vMax;
  } cases[] = {
      // Wholly inside: exactly 0..1, where the defaults stopped 1 % short.
      {{0.0f, 1.0f, 1.0f, 0.0f}, 0.2f, 0.2f, 0.4f, 0.2f, 0, 0, 1, 1},
      // Cut at the right and the bottom: the corner stays.
      {{0.0f, 0.3f, 0.5f, 0.0f}, 0.2f, 0.2f, 0.4f, 0.2f, 0, 0, 0.75f, 0.5f},
      // Cut at the left and the top: the corner moves onto the rectangle.
      {{0.25f, 1.0f, 1.0f, 0.3f}, 0.2f, 0.2f, 0.4f, 0.2f, 0.25f, 0.25f, 1, 1},
      // Wholly outside: nothing left.
      {{0.0f, 1.0f, 0.1f, 0.0f}, 0.2f, 0.2f, 0.4f, 0.2f, 0, 0, 0, 1},
  };
  for (const Case &c : cases) {
    C2dGraphic *g = layers.Create2dGraphic(0, c.w, c.h, c.x, c.y);
    ASSERT_NE(g, nullptr);
    g->Clip(c.rect);
    EXPECT_FLOAT_EQ(g->GetTexCoord(0).x, c.uMin);
    EXPECT_FLOAT_EQ(g->GetTexCoord(0).y, c.vMin);
    EXPECT_FLOAT_EQ(g->GetTexCoord(2).x, c.uMax);
    EXPECT_FLOAT_EQ(g->GetTexCoord(2).y, c.vMax);
    const ScreenRect r = g->GetRect();
    EXPECT_NEAR(r.left, c.x + c.uMin * c.w, 1e-6);
    EXPECT_NEAR(r.right, c.x + c.uMax * c.w, 1e-6);
    EXPECT_NEAR(r.top, c.y + c.vMin * c.h, 1e-6);
    EXPECT_NEAR(r.bottom, c.y + c.vMax * c.h, 1e-6);
    if (c.uMax > c.uMin) {
      EXPECT_GE(r.left, c.rect.left - 1e-6f);
      EXPECT_LE(r.right, c.rect.right + 1e-6f);
    }
    layers.Remove(g, 0);
  }
}

TEST_F(Layer2dTest, HitTestsCountTouchingEdges) {
  C2dGraphic *g = layers.Create2dGraphic(0, 0.2f, 0.2f, 0.5f, 0.5f);
  ASSERT_NE(g, nullptr);
  const ScreenRect r = g->GetRect();
  EXPECT_TRUE(g->Contains({r.right, r.bottom}));
  EXPECT_FALSE(g->Contains({r.right + 0.001f, r.top}));
  EXPECT_TRUE(g->Overlaps({0.0f, r.top, r.left, 0.0f}));  // shares one corner
  EXPECT_FALSE(g->Overlaps({0.0f, r.top - 0.001f, 1.0f, 0.0f}));
}

TEST_F(Layer2dTest, TextIsCutAt63AndNeverReadAsAFormatUnlessGivenArguments) {
  C2dText *t = layers.Create2dText(0, ScreenRect{0.1f, 0.2f, 0.9f, 0.2f}, 0.1f, "%s%n 100%", 0);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->GetText(), "%s%n 100%");
  EXPECT_FLOAT_EQ(t->GetDrawWidth(), 0.7f * 0.1f);
  EXPECT_FLOAT_EQ(t->GetDrawHeight(), 0.1f);
  u8 rgba[4];
  t->GetColor(rgba);
  EXPECT_EQ(rgba[3], 255);
  EXPECT_EQ(t->GetArgb(), 0xFF000000u);

  const std::string longText(100, 'w');
  ASSERT_EQ(t->SetText(longText.c_str()), 1);
  EXPECT_EQ(std::strlen(t->GetText()), 63u);
  ASSERT_EQ(t->SetText("%d fps - Game %s", 60, longText.c_str()), 1);
  EXPECT_EQ(std::string(t->GetText()), ("60 fps - Game " + longText).substr(0, 63));
  EXPECT_EQ(t->SetText(static_cast<const char *>(nullptr)), 0);
  EXPECT_EQ(std::strlen(t->GetText()), 63u);
}

// Glyphs of 10 x 20 texels and a blank of 5, for exact layouts.
struct FixedGlyphs {
  FontGlyph glyphs[kGlyphCount];
  FixedGlyphs() {
    for (int i = 0; i < kGlyphCount; ++i) {
      glyphs[i].width = (i == 0) ? 5 : 10;
      glyphs[i].uLeft = 0.0f;
      glyphs[i].uRight = 0.3f;
      glyphs[i].vTop = 0.1f;
      glyphs[i].vBottom = 0.5f;
    }
  }
  GlyphTable Table() const { return {glyphs, 20}; }
};

TEST(FontLayout, CellsFillTheBoxHeightAndAdvanceByTheirWidth) {
  FixedGlyphs g;
  std::vector<TextQuad> quads;
  const ScreenRect everything{0, 1, 1, 0};
  // 600 / 20 = 30 pixels a texel at draw height 1: a 0.1 box is 60 pixels high;
  // at draw width 0.05 a 10-texel glyph is 15 pixels wide, the blank 7.5.
  Cfont::LayoutText(g.Table(), 800, 600, 0.1f, 0.2f, 0.05f, 0.1f, "A B\n\x7f\xc3\xa9", everything, &quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].left, 80);
  EXPECT_FLOAT_EQ(quads[0].right, 95);
  EXPECT_FLOAT_EQ(quads[0].top, 120);
  EXPECT_FLOAT_EQ(quads[0].bottom, 180);
  EXPECT_FLOAT_EQ(quads[1].left, 102.5f);
  EXPECT_FLOAT_EQ(quads[1].right, 117.5f);
  EXPECT_FLOAT_EQ(quads[1].uRight, 0.3f);
  EXPECT_FLOAT_EQ(quads[1].vBottom, 0.5f);
}

TEST(FontLayout, ClipCutsQuadsAndTheirTextureAndEndsTheLine) {
  FixedGlyphs g;
  std::vector<TextQuad> quads;
  // Pen at 80; glyphs 80-95, 95-110, 110-125. Clip x 0.125 .. 0.13 = 100 .. 104
  // ends the line at the third glyph; y 0.25 cuts the top of the 120..180 cell.
  const ScreenRect clip{0.25f, 1.0f, 0.13f, 0.0f};
  Cfont::LayoutText(g.Table(), 800, 600, 0.1f, 0.2f, 0.05f, 0.1f, "ABCD", clip, &quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].right, 95);
  EXPECT_FLOAT_EQ(quads[1].left, 95);
  EXPECT_FLOAT_EQ(quads[1].right, 104);
  EXPECT_NEAR(quads[1].uRight, 0.3f * 9 / 15, 1e-6);
  EXPECT_FLOAT_EQ(quads[1].top, 150);
  EXPECT_NEAR(quads[1].vTop, 0.1f + 0.4f * 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(quads[1].vBottom, 0.5f);

  // A text that starts past the clip's right edge draws nothing at all.
  Cfont::LayoutText(g.Table(), 800, 600, 0.5f, 0.2f, 0.05f, 0.1f, "AB", clip, &quads);
  EXPECT_TRUE(quads.empty());
}

TEST_F(Layer2dTest, FontDrawsOneJoinedStripPerTextAndQueuedTextAfterwards) {
  ASSERT_EQ(layers.CreateFont("arial", 30), 1);
  Cfont *font = layers.GetFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(device->GetTextureFormat(font->GetTexture()), GfxFormat::A4R4G4B4);
  u32 w = 0, h = 0;
  ASSERT_EQ(device->GetTextureSize(font->GetTexture(), 0, &w, &h), 1);
  EXPECT_EQ(w, font->GetTextureSize());
  EXPECT_EQ(w, h);
  // Glyph texels are white with the coverage as alpha, or fully empty.
  std::vector<u16> texels(static_cast<size_t>(w) * h);
  ASSERT_EQ(device->ReadTexture(font->GetTexture(), 0, texels.data()), 1);
  bool sawInk = false;
  for (u16 t : texels) {
    if (t == 0) continue;
    sawInk = true;
    ASSERT_EQ(t & 0x0FFF, 0x0FFF);
  }
  EXPECT_TRUE(sawInk);
  // The rimmed glyphs: grey levels only, white where the glyph is and black
  // round it, so a text's colour tints the letters and leaves the rim dark.
  ASSERT_EQ(device->ReadTexture(font->GetRimmedTexture(), 0, texels.data()), 1);
  u32 white = 0, rim = 0;
  for (u16 t : texels) {
    const u16 r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
    ASSERT_TRUE(r == g && g == b) << std::hex << t;
    if ((t >> 12) == 15 && r == 15) ++white;
    if ((t >> 12) >= 8 && r == 0) ++rim;
  }
  EXPECT_GT(white, 1000u);
  EXPECT_GT(rim, 1000u);

  C2dText *now = layers.Create2dText(0, ScreenRect{0.1f, 0.2f, 0.9f, 0.1f}, 0.1f, "NOW", 0);
  C2dText *later = layers.Create2dText(0, ScreenRect{0.3f, 0.4f, 0.9f, 0.1f}, 0.1f, "A %", 1);
  ASSERT_TRUE(now && later);
  now->SetColor(175, 255, 0);
  // The 2D pass selects the texture colour; the font modulates for its own draw only.
  device->SetTextureStageState(0, GfxTss::ColorOp, static_cast<u32>(GfxTop::SelectArg1));
  EXPECT_EQ(layers.Draw(0), 2);
  // Only the text drawn at once reached the device; the other waits.
  ASSERT_EQ(device->GetDrawLog().size(), 1u);
  EXPECT_EQ(font->GetQueuedCount(), 1u);
  const GfxDrawRecord &strip = device->GetDrawLog()[0];
  EXPECT_EQ(strip.primitive, GfxPrimitive::TriangleStrip);
  EXPECT_EQ(strip.VertexCount(), 4u + 6u + 6u);  // three quads joined by repeated vertices
  EXPECT_EQ(strip.texture[0], font->GetTexture());
  EXPECT_EQ(strip.stageStates[0][static_cast<u32>(GfxTss::ColorOp)], static_cast<u32>(GfxTop::Modulate));
  EXPECT_EQ(Vertices(strip)[0].diffuse, 0xFFAFFF00u);
  // The stage is given back as it was.
  EXPECT_EQ(device->GetTextureStageState(0, GfxTss::ColorOp), static_cast<u32>(GfxTop::SelectArg1));
  EXPECT_FALSE(device->GetTexture(0));

  ASSERT_EQ(layers.DrawQueuedText(), 1);
  ASSERT_EQ(device->GetDrawLog().size(), 2u);
  // "A %": two glyphs drawn, the "%" among them, the blank only advancing.
  EXPECT_EQ(device->GetDrawLog()[1].VertexCount(), 4u + 6u);
  EXPECT_EQ(font->GetQueuedCount(), 0u);

  f32 wide = 0, narrow = 0, none = 1;
  ASSERT_EQ(now->GetCharWidth('W', &wide), 1);
  ASSERT_EQ(now->GetCharWidth('i', &narrow), 1);
  ASSERT_EQ(now->GetCharWidth('\n', &none), 1);
  EXPECT_GT(wide, narrow);
  EXPECT_GT(narrow, 0.0f);
  EXPECT_EQ(none, 0.0f);

  now->SetVisible(0);
  EXPECT_EQ(now->Render(), 0);
}

TEST_F(Layer2dTest, LongStringsAreDrawnInStripsThatFitTheVertexBuffer) {
  ASSERT_EQ(layers.CreateFont("arial", 30), 1);
  const std::string many(1100, 'A');
  const ScreenRect wide{0.0f, 1.0f, 1000.0f, 0.0f};
  ASSERT_EQ(layers.GetFont()->DrawText(0, 0, 0.001f, 0.05f, 0xFFFFFFFFu, many.c_str(), wide), 1);
  const std::vector<GfxDrawRecord> &log = device->GetDrawLog();
  ASSERT_EQ(log.size(), 2u);
  u32 quads = 0;
  for (const GfxDrawRecord &r : log) {
    EXPECT_LE(r.VertexCount(), 6144u);
    quads += (r.VertexCount() + 2) / 6;  // 4 for the first quad, 6 for each after it
  }
  EXPECT_EQ(quads, 1100u);
  EXPECT_EQ(log[0].VertexCount(), 4u + 6u * 1022u);
}

}  // namespace
