// Menus on the headless device: a 2D layer of 800 x 600 whose texture list 0
// holds a few named textures, a recorder for message boxes, loading a chain
// from text or bytes held in memory, and a writer for the binary format.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuFile.h"
#include "Platform/gfx/headless_device.h"
#include "Platform/messagebox.h"

namespace fixture {

inline GfxCaps MenuTestCaps() {
  GfxCaps caps;
  caps.maxActiveLights = 8;
  caps.maxTextureWidth = 2048;
  caps.alphaCmpGreaterEqual = true;
  caps.hardware = true;
  return caps;
}

// Bytes of a binary menu file.
class MenuBytes {
 public:
  MenuBytes &Tag(const char *tag) { return U32(MenuTagCode(tag)); }
  MenuBytes &U32(u32 v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(v >> (8 * i)));
    return *this;
  }
  MenuBytes &F32(f32 f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  MenuBytes &U8(u8 v) {
    bytes.push_back(v);
    return *this;
  }
  MenuBytes &Str(const std::string &s) {
    U32(static_cast<u32>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // X, W, Y, H as the binary format stores them.
  MenuBytes &Rect(f32 x, f32 w, f32 y, f32 h) { return F32(x).F32(w).F32(y).F32(h); }
  MenuBytes &Color(u8 r, u8 g, u8 b, u8 a) { return U8(r).U8(g).U8(b).U8(a); }

  std::vector<u8> bytes;
};

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    device = std::make_unique<HeadlessDevice>(800, 600, MenuTestCaps());
    layers.SetDevice(device.get(), 800, 600);
    for (const char *name : {"menu.png", "button.png", "buttonh.png", "thumb.png", "track.png", "highlight.png",
                             "cursor.png", "select.png", "box.png"})
      textures[name] = device->CreateTexture(4, 4, 1, GfxFormat::A8R8G8B8);
    layers.SetTextureSources(
        [this](const char *name, int list) {
          auto it = textures.find(name);
          return list == 0 && it != textures.end() ? it->second : GfxTexture{};
        },
        [](int) { return GfxTexture{}; });
    SetMessageBoxHandler([this](const char *caption, const char *text, MessageBoxKind) {
      boxes.emplace_back(caption, text);
      return MessageBoxAnswer::Ok;
    });
  }
  void TearDown() override {
    chain.reset();
    layers.ClearAll();
    layers.DeleteFont();
    SetMessageBoxHandler(nullptr);
  }

  // A fresh chain (replacing the fixture's) loaded from text in memory.
  int LoadText(const std::string &text) {
    return Load(std::vector<u8>(text.begin(), text.end()), 1);
  }
  int LoadBinary(const std::vector<u8> &bytes) { return Load(bytes, 0); }
  int Load(const std::vector<u8> &bytes, u8 isText) {
    if (!chain) chain = std::make_unique<CmenuChain>(&layers);
    FILE *f = std::tmpfile();
    if (!f) return -1;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    const int r = chain->LoadStream(f, isText);
    std::fclose(f);
    return r;
  }

  // Every message box text so far, in order.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto &b : boxes) out.push_back(b.second);
    return out;
  }

  std::unique_ptr<HeadlessDevice> device;
  C2dLayers layers;
  std::map<std::string, GfxTexture> textures;
  std::vector<std::pair<std::string, std::string>> boxes;
  std::unique_ptr<CmenuChain> chain;
};

}  // namespace fixture
