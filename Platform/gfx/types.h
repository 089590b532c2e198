// The vocabulary of the graphics device: vertex layouts, formats, render
// states, texture-stage states, lights and materials.
//
// The engine was written against a fixed-function device with Direct3D's
// conventions (left-handed, row vectors, clockwise front faces, ARGB colours,
// depth in [0, 1], texture row 0 at the top). These types keep those
// conventions; the back ends translate them. Numeric values of the enums are
// the ones the engine's records store (mode formats 22/23, depth formats
// 75/79, vertex format words 0x42/0x112/0x144), so they can be kept as they are.
#pragma once
#include "Platform/math.h"
#include "Platform/types.h"

#include <cstring>

// ---- Handles -------------------------------------------------------------
// Resources live inside the device; the engine holds small handles. Id 0 is
// "none". A handle of a released resource is simply not found any more.
struct GfxTexture {
  u32 id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const GfxTexture &o) const { return id == o.id; }
};
struct GfxVertexBuffer {
  u32 id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const GfxVertexBuffer &o) const { return id == o.id; }
};
struct GfxIndexBuffer {
  u32 id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const GfxIndexBuffer &o) const { return id == o.id; }
};

// ---- Formats ---------------------------------------------------------------
enum class GfxFormat : u32 {
  Unknown = 0,
  A8R8G8B8 = 21,  // u32 texel, 0xAARRGGBB
  X8R8G8B8 = 22,  // display / back-buffer format of 32-bit modes
  R5G6B5 = 23,    // display / back-buffer format of 16-bit modes
  A4R4G4B4 = 26,  // u16 texel, 0xARGB nibbles (the glyph texture)
  D24S8 = 75,
  D24X4S4 = 79,
};

// Bytes of one texel of a texture format (0 for formats that are not textures).
u32 GfxTexelSize(GfxFormat f);

// ---- Vertex layouts --------------------------------------------------------
// Pre-transformed: x, y in pixels of the viewport (origin top-left), z depth in
// [0, 1], reciprocal w; not lit, not transformed. 2D quads and text.
struct GfxVertexTL {
  f32 x, y, z, rhw;
  u32 diffuse;  // ARGB
  f32 u, v;
};
static_assert(sizeof(GfxVertexTL) == 28, "pre-transformed vertex is 28 bytes");

// World-space position with a colour: trails, lines, point sprites.
struct GfxVertexColor {
  f32 x, y, z;
  u32 diffuse;  // ARGB
};
static_assert(sizeof(GfxVertexColor) == 16, "coloured vertex is 16 bytes");

// Model vertices: position, normal, one texture coordinate.
struct GfxVertexMesh {
  f32 x, y, z;
  f32 nx, ny, nz;
  f32 u, v;
};
static_assert(sizeof(GfxVertexMesh) == 32, "mesh vertex is 32 bytes");

enum class GfxVertexFormat : u32 {
  TransformedColorTex = 0x144,  // GfxVertexTL
  PositionColor = 0x42,         // GfxVertexColor
  PositionNormalTex = 0x112,    // GfxVertexMesh
};
u32 GfxVertexSize(GfxVertexFormat f);

enum class GfxPrimitive : u32 {
  PointList = 1,
  LineList = 2,
  TriangleList = 4,
  TriangleStrip = 5,
  TriangleFan = 6,
};
// Vertices a draw of `primitives` primitives of this type reads.
u32 GfxVertexCountFor(GfxPrimitive p, u32 primitives);

// ---- Device-wide states ----------------------------------------------------
enum class GfxTransform : u32 { World = 0, View = 1, Projection = 2, Count = 3 };

enum class GfxRs : u32 {
  ZEnable,            // bool
  ZWriteEnable,       // bool
  ZFunc,              // GfxCmp
  Lighting,           // bool
  CullMode,           // GfxCull
  SpecularEnable,     // bool
  AlphaBlendEnable,   // bool
  SrcBlend,           // GfxBlend
  DestBlend,          // GfxBlend
  AlphaTestEnable,    // bool
  AlphaRef,           // 0..255
  AlphaFunc,          // GfxCmp
  FillMode,           // GfxFill
  Ambient,            // ARGB global ambient light
  Clipping,           // bool (always clipped on the GL back end)
  PointSpriteEnable,  // bool
  PointScaleEnable,   // bool
  PointSize,          // f32 bits
  PointSizeMin,       // f32 bits
  PointScaleA,        // f32 bits
  PointScaleB,        // f32 bits
  PointScaleC,        // f32 bits
  Count
};

enum class GfxCmp : u32 { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
// Which winding is culled. Front faces are clockwise, so the default culls CCW.
enum class GfxCull : u32 { None = 1, CW = 2, CCW = 3 };
enum class GfxFill : u32 { Point = 1, Wireframe = 2, Solid = 3 };
enum class GfxBlend : u32 {
  Zero = 1,
  One,
  SrcColor,
  InvSrcColor,
  SrcAlpha,
  InvSrcAlpha,
  DestAlpha,
  InvDestAlpha,
  DestColor,
  InvDestColor,
};

// Float-valued render states travel as their bit pattern.
inline u32 GfxFloatBits(f32 f) {
  u32 u;
  std::memcpy(&u, &f, 4);
  return u;
}
inline f32 GfxBitsFloat(u32 u) {
  f32 f;
  std::memcpy(&f, &u, 4);
  return f;
}

// ---- Texture stages (0 and 1) ----------------------------------------------
constexpr u32 kGfxStages = 2;

enum class GfxTss : u32 {
  ColorOp,    // GfxTop
  ColorArg1,  // GfxTa
  ColorArg2,  // GfxTa
  AlphaOp,    // GfxTop
  AlphaArg1,  // GfxTa
  AlphaArg2,  // GfxTa
  MagFilter,  // GfxFilter
  MinFilter,  // GfxFilter
  MipFilter,  // GfxFilter
  Count
};
enum class GfxTop : u32 { Disable = 1, SelectArg1, SelectArg2, Modulate, Modulate2x, Modulate4x, Add };
enum class GfxTa : u32 { Diffuse = 0, Current = 1, Texture = 2 };
enum class GfxFilter : u32 { None = 0, Point = 1, Linear = 2 };

// ---- Clearing and status ---------------------------------------------------
constexpr u32 kGfxClearTarget = 1;
constexpr u32 kGfxClearZBuffer = 2;
constexpr u32 kGfxClearStencil = 4;

// What the device answers at the top of a frame.
enum class GfxDeviceStatus : u32 {
  Ok,        // usable
  Lost,      // not usable and may not be reset yet
  NotReset,  // lost, and may now be rebuilt
};

// ---- Lights and materials --------------------------------------------------
struct GfxColorValue {
  f32 r = 0, g = 0, b = 0, a = 0;
};

enum class GfxLightType : u32 { None = 0, Point = 1, Spot = 2, Directional = 3 };

// Positions and directions are in world space, as the engine gives them.
struct GfxLight {
  GfxLightType type = GfxLightType::None;
  GfxColorValue diffuse, specular, ambient;
  Vec3 position;
  Vec3 direction;  // the way the light travels
  f32 range = 0, falloff = 0;
  f32 attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  f32 theta = 0, phi = 0;  // inner and outer cone angles, radians
};

struct GfxMaterial {
  GfxColorValue diffuse, ambient, specular, emissive;
  f32 power = 0;
};

// ---- Adapter ---------------------------------------------------------------
// Field order of a display-mode row: width, height, refresh, format.
struct GfxDisplayMode {
  u32 width = 0, height = 0, refresh = 0;
  GfxFormat format = GfxFormat::Unknown;
};

struct GfxCaps {
  u32 maxActiveLights = 0;
  u32 maxTextureWidth = 0;
  bool alphaCmpGreaterEqual = false;  // alpha test with greater-or-equal
  bool hardware = false;              // a hardware-accelerated (or at least real) device
};

struct GfxViewport {
  u32 x = 0, y = 0, width = 0, height = 0;
  f32 minZ = 0, maxZ = 1;
};

// ---- Draw statistics -------------------------------------------------------
struct GfxStats {
  u32 drawCalls = 0;
  u32 apiCalls = 0;  // calls into the graphics API (none on the headless back end)
  u32 primitives = 0;
  u32 clears = 0;
  u32 scenes = 0;
  u32 presents = 0;
};
