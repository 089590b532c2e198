// A small menu file on the OpenGL device, read back from the back buffer: the
// button shows where its rectangle says, over the menu's background, and the
// face its callbacks choose as the pointer enters, presses, releases and leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/support/frame2d.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "Platform/gfx/adapter.h"
#include "Platform/window.h"

namespace {

const char kMenuFile[] =
    "<CHAIN> <DEPTH> depth=100 <ACTIVE>\n"
    "<MENU> name=Main texName=menu.png X=0.0 Y=0.0 W=1.0 H=1.0\n"
    "  <BUTTON> name=Go texName=button.png X=0.25 Y=0.25 W=0.5 H=0.5 textWidthToHeight=0.5\n"
    "     r=255 g=255 b=255 a=255 focusable=1 </BUTTON>\n"
    "</MENU> </CHAIN>\n";

// The faces a front end would give the button.
int Face(CmenuObject *o, const char *texture) {
  // The cast holds because these callbacks are set only on the item Go. SetTexture's result
  // becomes the callback's result.
  return static_cast<CmenuItem *>(o)->GetGraphic()->SetTexture(texture, 0, 0);
}
int OnOver(CmenuObject *o, MenuEventArg) { return Face(o, "buttonh.png"); }
int OnOut(CmenuObject *o, MenuEventArg) { return Face(o, "button.png"); }
// The press face is red. Release goes back to the green hover face, not to the plain blue one.
int OnPress(CmenuObject *o, MenuEventArg) { return Face(o, "buttonp.png"); }
int OnRelease(CmenuObject *o, MenuEventArg) { return Face(o, "buttonh.png"); }

class MenuDisplayTest : public fixture::Gl2dWindowTest {
 protected:
  void SetUp() override {
    OpenWindow("menu test");
    if (HasFatalFailure()) return;
    // Colours are ARGB and each face has its own, so a read-back pixel names the face. At() gives
    // 0xRRGGBB, so 0xFF0000FF reads back as 0x0000FF.
    const std::pair<const char *, u32> colors[] = {{"menu.png", 0xFF404040u},
                                                   {"button.png", 0xFF0000FFu},
                                                   {"buttonh.png", 0xFF00FF00u},
                                                   {"buttonp.png", 0xFFFF0000u}};
    for (const auto &[name, argb] : colors) {
      // A 4x4 texture of one colour gives that colour wherever it is sampled.
      GfxTexture t = device->CreateTexture(4, 4, 1, GfxFormat::A8R8G8B8);
      std::vector<u32> texels(16, argb);
      ASSERT_EQ(device->WriteTexture(t, 0, texels.data(), 0), 1);
      textures[name] = t;
    }
    // Menu textures are looked up by name in the map, and an unknown name gets an empty
    // GfxTexture. The second source always gives an empty one.
    layers.SetTextureSources(
        [this](const char *name, int) {
          auto it = textures.find(name);
          return it == textures.end() ? GfxTexture{} : it->second;
        },
        [](int) { return GfxTexture{}; });
    chain = std::make_unique<CmenuChain>(&layers);
  }
  void TearDown() override {
    // The chain is dropped before the textures are released inside CloseWindow's callback.
    chain.reset();
    CloseWindow([this](GfxDevice &d) {
      for (auto &[name, t] : textures) d.ReleaseTexture(t);
    });
  }

  // One input step at (x, y): button 1 is held down and 0 is up, as in the steps table.
  void Step(f32 x, f32 y, u8 button) {
    MenuInput in;
    in.x = x;
    in.y = y;
    in.button = button;
    chain->ProcessInput(&in, 0, nullptr);
  }

  std::map<std::string, GfxTexture> textures;
  std::unique_ptr<CmenuChain> chain;
};

TEST_F(MenuDisplayTest, TheButtonIsDrawnInItsRectangleAndChangesFaceAsThePointerUsesIt) {
  // LoadStream reads from a FILE, so the menu text is written to a temporary file and rewound to
  // its start first.
  FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs(kMenuFile, f);
  std::rewind(f);
  ASSERT_EQ(chain->LoadStream(f, 1), 1);
  std::fclose(f);
  CmenuItem *go = chain->GetMenu("Main")->GetItem("Go");
  ASSERT_NE(go, nullptr);
  go->SetMouseOverCallback(OnOver);
  go->SetMouseOutCallback(OnOut);
  go->SetPressCallback(OnPress);
  go->SetReleaseCallback(OnRelease);

  DrawFrame();
  // Before any input the button shows its plain blue face.
  EXPECT_EQ(At(0.5f, 0.5f), 0x0000FFu);
  EXPECT_EQ(At(0.27f, 0.27f), 0x0000FFu);
  EXPECT_EQ(At(0.73f, 0.73f), 0x0000FFu);
  EXPECT_EQ(At(0.23f, 0.23f), 0x404040u);  // the menu's background around it
  EXPECT_EQ(At(0.77f, 0.5f), 0x404040u);
  EXPECT_EQ(At(0.05f, 0.95f), 0x404040u);

  const struct {
    f32 x, y;
    u8 button;
    u32 center;
  } steps[] = {
      {0.5f, 0.5f, 0, 0x00FF00u},  // over
      {0.5f, 0.5f, 1, 0xFF0000u},  // pressed
      {0.5f, 0.5f, 0, 0x00FF00u},  // released, still over
      {0.1f, 0.1f, 0, 0x0000FFu},  // out
  };
  for (const auto &s : steps) {
    Step(s.x, s.y, s.button);
    DrawFrame();
    EXPECT_EQ(At(0.5f, 0.5f), s.center) << s.x << "," << s.y << " button " << int(s.button);
    EXPECT_EQ(At(0.1f, 0.9f), 0x404040u);
  }

  // Hidden with its menu: the black of the clear shows.
  chain->GetMenu("Main")->SetActive(0);
  DrawFrame();
  EXPECT_EQ(At(0.5f, 0.5f), 0x000000u);
}

}  // namespace
