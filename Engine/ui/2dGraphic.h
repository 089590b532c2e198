// C2dGraphic: a textured quad of the 2D layer.
//
// The quad covers its rectangle in screen fractions and is drawn as two
// pre-transformed triangles in pixels of the current display mode. Each corner
// has its own colour (order: top-left, top-right, bottom-right, bottom-left)
// and texture coordinate; stage 0 may show a texture from a texture list or
// one of the off-screen render targets ("offscreen0" .. "offscreen2"). A
// textured quad shows the texture's colour, an untextured one its corner
// colours; the alpha comes from the texture once a texture was ever bound,
// otherwise from the corners.
//
// Graphics are made by C2dLayers::Create2dGraphic and owned by their layer.
#pragma once
#include "Engine/ui/2dObject.h"
#include "Platform/gfx/types.h"
#include "Platform/math.h"
#include "Platform/types.h"

class C2dLayers;

class C2dGraphic : public C2dObject {
 public:
  static constexpr u32 kNameSize = 64;  // names hold at most 63 characters
  static constexpr u32 kStages = 1;

  // What changed since the vertex buffer was last written.
  enum DirtyBits : u32 {
    kDirtyGeometry = 1,
    kDirtyColors = 2,
    kDirtyTexCoords = 4,
    kDirtyBuffer = 8,
  };

  C2dGraphic(C2dLayers *owner, u8 layer);
  ~C2dGraphic() override;

  // Creates the vertex buffer and places the quad: black, opaque, the default
  // texture coordinates (1 % inside each edge). Returns 0 without a buffer.
  int Init(f32 w, f32 h, f32 x, f32 y);

  int ReleaseDeviceObjects() override;
  void SetSize(f32 w, f32 h) override;
  void SetPosition(f32 x, f32 y) override;
  void Move(f32 dx, f32 dy) override;
  // Returns 2 (triangles) when drawn, 1 when hidden, -1 when the device failed.
  int Render() override;
  int Update() override;
  int Invalidate() override;
  // Reads the device and the display size again, rebuilds the buffer, binds
  // the texture again from the list it came from and re-places the quad for
  // the new screen size.
  int Restore() override;

  using C2dObject::SetDepth;
  // Stores the depth; re-sorts the graphic's layer when `resort` is non-zero.
  void SetDepth(f32 d, int resort);
  int IsInFrontOf(const C2dObject &other) const { return GetDepth() < other.GetDepth(); }

  // Binds a texture to stage 0 by name: "none" for no texture, "offscreen0"
  // .. "offscreen2" for a render target, anything else from texture list
  // `list`. A name that cannot be found is reported and keeps the texture
  // bound before (returns 0). Names over 63 characters are refused.
  int SetTexture(const char *name, u32 stage, int list);
  // Copies the stage's texture name; 0 unless a texture was set on that stage.
  int GetTextureName(u32 stage, char *buffer, u32 bufferSize) const;

  // Corner colours; each keeps the corner's alpha. Corner i is 0..3.
  int SetVertexColor(u32 i, u8 r, u8 g, u8 b);
  void SetColor(u8 r, u8 g, u8 b);
  void SetAlpha(u8 a);

  // Four (u, v) pairs in corner order.
  int SetTexCoords(u32 stage, const Vec2 table[4]);
  // Adds (du, dv) to every pair: scrolling backgrounds.
  int ScrollTexCoords(u32 stage, f32 du, f32 dv);
  // Keeps only the part of the quad inside `rect`, cutting the texture
  // coordinates in proportion. The coordinates become exactly 0..1 first.
  void Clip(const ScreenRect &rect);

  // The getters copy nothing and return 0 while the field reads "none".
  int SetName(const char *name);
  int GetName(char *buffer, u32 bufferSize) const;
  int SetSourceFile(const char *name);
  int GetSourceFile(char *buffer, u32 bufferSize) const;

  u8 GetLayer() const { return layer; }
  GfxTexture GetTexture() const { return texture; }
  int GetTextureList() const { return textureList; }
  u8 GetAlphaFromTexture() const { return alphaFromTexture; }
  u32 GetDirty() const { return dirty; }
  u32 GetColor(u32 i) const { return i < 4 ? argb[i] : 0; }
  Vec2 GetTexCoord(u32 i) const { return i < 4 ? texCoords[i] : Vec2{}; }

 private:
  void PackColors();
  void ReadScreen();

  C2dLayers *owner = nullptr;
  u8 layer = 0;
  f32 screenWidth = 0, screenHeight = 0;
  u8 colors[4][4] = {};  // r, g, b, a per corner
  char name[kNameSize] = "none";
  char sourceFile[kNameSize] = "none";
  u8 textureCount = 0;
  u8 alphaFromTexture = 0;
  u32 dirty = 0;
  Mat4 scale = Mat4::Identity();
  Mat4 translation = Mat4::Identity();
  Mat4 product = Mat4::Identity();
  u32 argb[4] = {};
  Vec2 texCoords[4];
  GfxVertexBuffer vertexBuffer;
  char textureName[kNameSize] = "none";
  GfxTexture texture;
  // The texture list the bound texture was found in (-1: none or a render target).
  int textureList = -1;
};
