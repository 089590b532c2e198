#include "Engine/ui/2dGraphic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Engine/ui/2dLayers.h"
#include "Platform/gfx/device.h"
#include "Platform/messagebox.h"

namespace {

// The unit quad in corner order; scaled and translated into pixels.
constexpr Vec3 kUnitCorners[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// 1 % inside every edge, so filtering never pulls in the texel row beyond it.
constexpr Vec2 kDefaultTexCoords[4] = {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.99f, 0.99f}, {0.01f, 0.99f}};
constexpr u32 kQuadVertices = 4;

const char *const kRenderTargetNames[] = {"offscreen0", "offscreen1", "offscreen2"};

// Copies a name into a 64-byte field; refuses one that does not fit.
int CopyName(char (&field)[C2dGraphic::kNameSize], const char *value) {
  if (!value || std::strlen(value) >= C2dGraphic::kNameSize) return 0;
  std::memcpy(field, value, std::strlen(value) + 1);
  return 1;
}

int CopyOut(const char *field, char *buffer, u32 bufferSize) {
  if (!buffer || bufferSize == 0 || std::strcmp(field, "none") == 0) return 0;
  std::snprintf(buffer, bufferSize, "%s", field);
  return 1;
}

}  // namespace

C2dGraphic::C2dGraphic(C2dLayers *owner_, u8 layer_) : owner(owner_), layer(layer_) {}

C2dGraphic::~C2dGraphic() { ReleaseDeviceObjects(); }

void C2dGraphic::ReadScreen() {
  screenWidth = owner->GetScreenWidth();
  screenHeight = owner->GetScreenHeight();
}

int C2dGraphic::Init(f32 w, f32 h, f32 x, f32 y) {
  ReadScreen();
  GfxDevice *device = owner->GetDevice();
  if (!device) return 0;
  vertexBuffer = device->CreateVertexBuffer(GfxVertexFormat::TransformedColorTex, kQuadVertices);
  if (!vertexBuffer) return 0;
  SetColor(0, 0, 0);
  SetAlpha(255);
  std::copy(std::begin(kDefaultTexCoords), std::end(kDefaultTexCoords), texCoords);
  dirty |= kDirtyTexCoords | kDirtyBuffer;
  SetSize(w, h);
  SetPosition(x, y);
  return 1;
}

int C2dGraphic::ReleaseDeviceObjects() {
  GfxDevice *device = owner->GetDevice();
  if (device && vertexBuffer) device->ReleaseVertexBuffer(vertexBuffer);
  vertexBuffer = GfxVertexBuffer{};
  return 1;
}

void C2dGraphic::SetSize(f32 w, f32 h) {
  C2dObject::SetSize(w, h);
  scale = MatrixScaling(w * screenWidth, h * screenHeight, 1.0f);
  dirty |= kDirtyGeometry | kDirtyBuffer;
}

void C2dGraphic::SetPosition(f32 x, f32 y) {
  C2dObject::SetPosition(x, y);
  translation = MatrixTranslation(x * screenWidth, y * screenHeight, 1.0f);
  dirty |= kDirtyGeometry | kDirtyBuffer;
}

void C2dGraphic::Move(f32 dx, f32 dy) {
  C2dObject::Move(dx, dy);
  translation = MatrixTranslation(left * screenWidth, top * screenHeight, 1.0f);
  dirty |= kDirtyGeometry | kDirtyBuffer;
}

int C2dGraphic::Update() {
  if (!(dirty & kDirtyBuffer)) return 1;
  GfxDevice *device = owner->GetDevice();
  if (!device || !vertexBuffer) return 0;
  auto *vertices = static_cast<GfxVertexTL *>(device->LockVertexBuffer(vertexBuffer, false));
  if (!vertices) return 0;
  dirty &= ~static_cast<u32>(kDirtyBuffer);
  if (dirty & kDirtyGeometry) {
    product = scale * translation;
    for (u32 i = 0; i < kQuadVertices; ++i) {
      const Vec3 p = Vec3TransformCoord(kUnitCorners[i], product);
      vertices[i].x = p.x;
      vertices[i].y = p.y;
      vertices[i].z = p.z;
      vertices[i].rhw = 1.0f;
    }
    dirty &= ~static_cast<u32>(kDirtyGeometry);
  }
  if (dirty & kDirtyColors) {
    for (u32 i = 0; i < kQuadVertices; ++i) vertices[i].diffuse = argb[i];
    dirty &= ~static_cast<u32>(kDirtyColors);
  }
  if (dirty & kDirtyTexCoords) {
    for (u32 i = 0; i < kQuadVertices; ++i) {
      vertices[i].u = texCoords[i].x;
      vertices[i].v = texCoords[i].y;
    }
    dirty &= ~static_cast<u32>(kDirtyTexCoords);
  }
  return device->UnlockVertexBuffer(vertexBuffer) ? 1 : 0;
}

namespace {

// Blended by the source's alpha over what is there: a picture whose alpha is
// 0 everywhere leaves every pixel exactly as it was.
bool BlendsByAlpha(const GfxDevice &device) {
  return device.GetRenderState(GfxRs::AlphaBlendEnable) &&
         device.GetRenderState(GfxRs::SrcBlend) == static_cast<u32>(GfxBlend::SrcAlpha) &&
         device.GetRenderState(GfxRs::DestBlend) == static_cast<u32>(GfxBlend::InvSrcAlpha) &&
         device.GetTextureStageState(0, GfxTss::AlphaOp) == static_cast<u32>(GfxTop::SelectArg1);
}

}  // namespace

int C2dGraphic::Render() {
  if (!visible) return 1;
  GfxDevice *device = owner->GetDevice();
  if (!device || !Update()) return -1;
  const GfxTa alphaSource = alphaFromTexture ? GfxTa::Texture : GfxTa::Diffuse;
  if (!device->SetTextureStageState(0, GfxTss::AlphaArg1, static_cast<u32>(alphaSource))) return -1;
  if (!device->SetTexture(0, texture)) return -1;
  // A clear picture (a panel with nothing on it, over the whole screen as
  // often as not) would cost a full fill for no pixel: its states are set as
  // for any quad, the draw is left out.
  const bool clear = alphaFromTexture && texture && device->IsTextureClear(texture) && BlendsByAlpha(*device);
  if (!clear && !device->DrawPrimitive(GfxPrimitive::TriangleFan, vertexBuffer, 0, 2)) return -1;
  if (!device->SetTexture(0, GfxTexture{})) return -1;
  return 2;
}

int C2dGraphic::Invalidate() {
  ReleaseDeviceObjects();
  // Handles of the old device mean nothing to the next one.
  texture = GfxTexture{};
  return 1;
}

int C2dGraphic::Restore() {
  ReadScreen();
  GfxDevice *device = owner->GetDevice();
  if (!device) return 0;
  if (!vertexBuffer) vertexBuffer = device->CreateVertexBuffer(GfxVertexFormat::TransformedColorTex, kQuadVertices);
  if (!vertexBuffer) return 0;
  // The texture comes back from the list it was found in, not from a list
  // guessed from the layer.
  texture = GfxTexture{};
  if (textureCount > 0) SetTexture(textureName, 0, textureList >= 0 ? textureList : layer);
  f32 w, h, x, y;
  GetSize(w, h);
  GetPosition(x, y);
  SetSize(w, h);
  SetPosition(x, y);
  dirty |= kDirtyColors | kDirtyTexCoords | kDirtyBuffer;
  return 1;
}

void C2dGraphic::SetDepth(f32 d, int resort) {
  C2dObject::SetDepth(d);
  if (resort) owner->Sort(layer);
}

int C2dGraphic::SetTexture(const char *newName, u32 stage, int list) {
  if (stage >= kStages) return 0;
  if (!CopyName(textureName, newName)) return 0;
  if (std::strcmp(newName, "none") == 0) {
    texture = GfxTexture{};
    textureList = -1;
    textureCount = 1;
    return 1;
  }
  // Once a real texture was asked for, alpha comes from the texture for good.
  alphaFromTexture = 1;
  for (int slot = 0; slot < 3; ++slot) {
    if (std::strcmp(newName, kRenderTargetNames[slot]) == 0) {
      texture = owner->GetRenderTargetTexture(slot);
      textureList = -1;
      textureCount = 1;
      return 1;
    }
  }
  const GfxTexture found = owner->FindTexture(newName, list);
  if (!found) {
    const std::string message = std::string("Could not Find  = ") + newName + " in the texture list";
    ShowMessageBox(message.c_str(), "ERROR");
    return 0;
  }
  texture = found;
  textureList = list;
  textureCount = 1;
  return 1;
}

int C2dGraphic::GetTextureName(u32 stage, char *buffer, u32 bufferSize) const {
  if (stage >= textureCount || stage >= kStages || !buffer || bufferSize == 0) return 0;
  std::snprintf(buffer, bufferSize, "%s", textureName);
  return 1;
}

void C2dGraphic::PackColors() {
  for (u32 i = 0; i < 4; ++i) {
    argb[i] = (static_cast<u32>(colors[i][3]) << 24) | (static_cast<u32>(colors[i][0]) << 16) |
              (static_cast<u32>(colors[i][1]) << 8) | colors[i][2];
  }
  dirty |= kDirtyColors | kDirtyBuffer;
}

int C2dGraphic::SetVertexColor(u32 i, u8 r, u8 g, u8 b) {
  if (i >= 4) return 0;
  colors[i][0] = r;
  colors[i][1] = g;
  colors[i][2] = b;
  PackColors();
  return 1;
}

void C2dGraphic::SetColor(u8 r, u8 g, u8 b) {
  for (auto &c : colors) {
    c[0] = r;
    c[1] = g;
    c[2] = b;
  }
  PackColors();
}

void C2dGraphic::SetAlpha(u8 a) {
  for (auto &c : colors) c[3] = a;
  PackColors();
}

int C2dGraphic::SetTexCoords(u32 stage, const Vec2 table[4]) {
  if (stage >= kStages || !table) return 0;
  std::copy(table, table + 4, texCoords);
  dirty |= kDirtyTexCoords | kDirtyBuffer;
  return 1;
}

int C2dGraphic::ScrollTexCoords(u32 stage, f32 du, f32 dv) {
  if (stage >= kStages) return 0;
  for (Vec2 &t : texCoords) {
    t.x += du;
    t.y += dv;
  }
  dirty |= kDirtyTexCoords | kDirtyBuffer;
  return 1;
}

void C2dGraphic::Clip(const ScreenRect &rect) {
  f32 x, y, w, h;
  GetPosition(x, y);
  GetSize(w, h);
  f32 uMin = 0, uMax = 1, vMin = 0, vMax = 1;
  if (w > 0) {
    if (x < rect.left) uMin = (rect.left - x) / w;
    if (x + w > rect.right) uMax = (rect.right - x) / w;
  }
  if (h > 0) {
    if (y < rect.top) vMin = (rect.top - y) / h;
    if (y + h > rect.bottom) vMax = (rect.bottom - y) / h;
  }
  // Wholly outside: nothing is left, rather than a quad turned inside out.
  uMin = std::clamp(uMin, 0.0f, 1.0f);
  vMin = std::clamp(vMin, 0.0f, 1.0f);
  uMax = std::clamp(uMax, uMin, 1.0f);
  vMax = std::clamp(vMax, vMin, 1.0f);
  const Vec2 table[4] = {{uMin, vMin}, {uMax, vMin}, {uMax, vMax}, {uMin, vMax}};
  SetTexCoords(0, table);
  // The part cut off at the left or top moves the quad's corner with it, so
  // what is left stays inside the rectangle.
  SetPosition(x + uMin * w, y + vMin * h);
  SetSize((uMax - uMin) * w, (vMax - vMin) * h);
}

int C2dGraphic::SetName(const char *value) { return CopyName(name, value); }
int C2dGraphic::GetName(char *buffer, u32 bufferSize) const { return CopyOut(name, buffer, bufferSize); }
int C2dGraphic::SetSourceFile(const char *value) { return CopyName(sourceFile, value); }
int C2dGraphic::GetSourceFile(char *buffer, u32 bufferSize) const {
  return CopyOut(sourceFile, buffer, bufferSize);
}
