/*
 * Base of the graphics back ends. It checks every call and keeps the fixed-function state (render
 * and stage states, transforms, material, lights, viewport) along with texture and buffer objects
 * held in vectors. Work is handed to virtual On* hooks that a back end implements. Each change
 * bumps stateSerial_, transformSerial_ or lightSerial_, which lets a back end notice what moved.
 * Textures and buffers take ids from the single counter nextId_ and are kept in creation order, so
 * a lookup is a binary search. Texel copies are freed once the back end has them, unless
 * keepTexels_ is set.
 */
#include "Platform/gfx/device.h"

#include <algorithm>

#include "Platform/gfx/texels.h"

// Bytes per texel, or 0 for any format not listed.
u32 GfxTexelSize(GfxFormat f) {
  switch (f) {
    case GfxFormat::A8R8G8B8:
    case GfxFormat::X8R8G8B8:
      return 4;
    case GfxFormat::A4R4G4B4:
    case GfxFormat::R5G6B5:
      return 2;
    default:
      return 0;
  }
}

u32 GfxVertexSize(GfxVertexFormat f) {
  switch (f) {
    case GfxVertexFormat::TransformedColorTex:
      return sizeof(GfxVertexTL);
    case GfxVertexFormat::PositionColor:
      return sizeof(GfxVertexColor);
    case GfxVertexFormat::PositionNormalTex:
      return sizeof(GfxVertexMesh);
  }
  return 0;
}

// Turns a primitive count into a vertex or index count. Strips and fans share vertices: a strip of
// 4 triangles takes 6. A count of 0 gives 0, which every draw method rejects.
u32 GfxVertexCountFor(GfxPrimitive p, u32 n) {
  if (n == 0) return 0;
  switch (p) {
    case GfxPrimitive::PointList:
      return n;
    case GfxPrimitive::LineList:
      return n * 2;
    case GfxPrimitive::TriangleList:
      return n * 3;
    case GfxPrimitive::TriangleStrip:
    case GfxPrimitive::TriangleFan:
      return n + 2;
  }
  return 0;
}

namespace {

// Enum values serve directly as array indices.
constexpr u32 RsIndex(GfxRs s) { return static_cast<u32>(s); }
constexpr u32 TssIndex(GfxTss s) { return static_cast<u32>(s); }

// Rejects values cast from integers outside the enum.
bool ValidPrimitive(GfxPrimitive p) {
  switch (p) {
    case GfxPrimitive::PointList:
    case GfxPrimitive::LineList:
    case GfxPrimitive::TriangleList:
    case GfxPrimitive::TriangleStrip:
    case GfxPrimitive::TriangleFan:
      return true;
  }
  return false;
}

// Averages a 2 x 2 block of texels channel by channel.
template <typename T, int Bits>
T Average4(T a, T b, T c, T d) {
  // Each channel, Bits wide, is summed and rounded to the nearest average. Channels 1, 2, 2, 2 sum
  // to 7, and (7+2)/4 gives 2. The average never exceeds mask, so no channel spills into the next.
  constexpr u32 mask = (1u << Bits) - 1;
  T out = 0;
  for (int shift = 0; shift < static_cast<int>(sizeof(T) * 8); shift += Bits) {
    u32 sum = ((a >> shift) & mask) + ((b >> shift) & mask) + ((c >> shift) & mask) + ((d >> shift) & mask);
    out = static_cast<T>(out | (((sum + 2) / 4) << shift));
  }
  return out;
}

template <typename T, int Bits>
void Downsample(const std::vector<u8> &src, u32 sw, u32 sh, std::vector<u8> &dst, u32 dw, u32 dh) {
  const T *s = reinterpret_cast<const T *>(src.data());
  T *d = reinterpret_cast<T *>(dst.data());
  for (u32 y = 0; y < dh; ++y) {
    // Coordinates are clamped to the last row and column, so an odd or one-texel edge reuses its
    // edge texel. For a source 1 wide, x0 and x1 are both 0.
    u32 y0 = std::min(y * 2, sh - 1), y1 = std::min(y * 2 + 1, sh - 1);
    for (u32 x = 0; x < dw; ++x) {
      u32 x0 = std::min(x * 2, sw - 1), x1 = std::min(x * 2 + 1, sw - 1);
      d[y * dw + x] = Average4<T, Bits>(s[y0 * sw + x0], s[y0 * sw + x1], s[y1 * sw + x0], s[y1 * sw + x1]);
    }
  }
}

}  // namespace

// All 32 bits must match, alpha included. Matching texels become fully transparent black.
void GfxApplyColorKey(u32 *argb, u32 count, u32 keyArgb) {
  for (u32 i = 0; i < count; ++i) {
    if (argb[i] == keyArgb) argb[i] = 0;
  }
}

// Counts levels down to 1x1. 256x64 gives 9: 256x64, 128x32, 64x16, 32x8, 16x4, 8x2, 4x1, 2x1,
// 1x1.
u32 GfxFullMipCount(u32 width, u32 height) {
  u32 n = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++n;
  }
  return n;
}

GfxDevice::GfxDevice(u32 backWidth, u32 backHeight, const GfxCaps &caps)
    : backWidth_(backWidth), backHeight_(backHeight), caps_(caps) {
  for (Mat4 &m : transforms_) m = Mat4::Identity();
  // The fixed-function pipeline's own defaults, which the engine relies on for
  // every state it does not set.
  renderStates_[RsIndex(GfxRs::ZEnable)] = 1;
  renderStates_[RsIndex(GfxRs::ZWriteEnable)] = 1;
  renderStates_[RsIndex(GfxRs::ZFunc)] = static_cast<u32>(GfxCmp::LessEqual);
  renderStates_[RsIndex(GfxRs::Lighting)] = 1;
  renderStates_[RsIndex(GfxRs::CullMode)] = static_cast<u32>(GfxCull::CCW);
  renderStates_[RsIndex(GfxRs::SpecularEnable)] = 0;
  renderStates_[RsIndex(GfxRs::AlphaBlendEnable)] = 0;
  renderStates_[RsIndex(GfxRs::SrcBlend)] = static_cast<u32>(GfxBlend::One);
  renderStates_[RsIndex(GfxRs::DestBlend)] = static_cast<u32>(GfxBlend::Zero);
  renderStates_[RsIndex(GfxRs::AlphaTestEnable)] = 0;
  renderStates_[RsIndex(GfxRs::AlphaRef)] = 0;
  renderStates_[RsIndex(GfxRs::AlphaFunc)] = static_cast<u32>(GfxCmp::Always);
  renderStates_[RsIndex(GfxRs::FillMode)] = static_cast<u32>(GfxFill::Solid);
  renderStates_[RsIndex(GfxRs::Ambient)] = 0;
  renderStates_[RsIndex(GfxRs::Clipping)] = 1;
  renderStates_[RsIndex(GfxRs::PointSpriteEnable)] = 0;
  renderStates_[RsIndex(GfxRs::PointScaleEnable)] = 0;
  // Float states are kept as their bit patterns in the u32 state array.
  renderStates_[RsIndex(GfxRs::PointSize)] = GfxFloatBits(1.0f);
  renderStates_[RsIndex(GfxRs::PointSizeMin)] = GfxFloatBits(0.0f);
  renderStates_[RsIndex(GfxRs::PointScaleA)] = GfxFloatBits(1.0f);
  renderStates_[RsIndex(GfxRs::PointScaleB)] = GfxFloatBits(0.0f);
  renderStates_[RsIndex(GfxRs::PointScaleC)] = GfxFloatBits(0.0f);
  for (u32 s = 0; s < kGfxStages; ++s) {
    u32 *st = stageStates_[s];
    // Stage 0 modulates the texture by the current colour. Every later stage starts disabled, so
    // it has no effect until the engine sets its ops.
    st[TssIndex(GfxTss::ColorOp)] = static_cast<u32>(s == 0 ? GfxTop::Modulate : GfxTop::Disable);
    st[TssIndex(GfxTss::ColorArg1)] = static_cast<u32>(GfxTa::Texture);
    st[TssIndex(GfxTss::ColorArg2)] = static_cast<u32>(GfxTa::Current);
    st[TssIndex(GfxTss::AlphaOp)] = static_cast<u32>(s == 0 ? GfxTop::SelectArg1 : GfxTop::Disable);
    st[TssIndex(GfxTss::AlphaArg1)] = static_cast<u32>(GfxTa::Texture);
    st[TssIndex(GfxTss::AlphaArg2)] = static_cast<u32>(GfxTa::Current);
    st[TssIndex(GfxTss::MagFilter)] = static_cast<u32>(GfxFilter::Point);
    st[TssIndex(GfxTss::MinFilter)] = static_cast<u32>(GfxFilter::Point);
    st[TssIndex(GfxTss::MipFilter)] = static_cast<u32>(GfxFilter::None);
  }
  // Light slots come from the caps. SetLight and LightEnable reject any index past them.
  lights_.resize(caps_.maxActiveLights);
  lightEnabled_.assign(caps_.maxActiveLights, 0);
  // The viewport starts as the whole back buffer with depth 0 to 1.
  viewport_ = GfxViewport{0, 0, backWidth_, backHeight_, 0.0f, 1.0f};
}

GfxDevice::~GfxDevice() = default;

// ---- Frame -----------------------------------------------------------------

int GfxDevice::BeginScene() {
  // Scenes do not nest, and inScene_ is set only once the back end has accepted the begin.
  if (inScene_) return 0;
  if (!OnBeginScene()) return 0;
  inScene_ = true;
  ++stats_.scenes;
  return 1;
}

int GfxDevice::EndScene() {
  if (!inScene_) return 0;
  // The flag is cleared before the hook, so even a failed end leaves the scene closed and
  // BeginScene usable again.
  inScene_ = false;
  return OnEndScene();
}

int GfxDevice::Clear(u32 flags, u32 argb, f32 z, u32 stencil) {
  // At least one known clear flag is required. Depth is clamped to 0..1 before it reaches the back
  // end.
  if ((flags & (kGfxClearTarget | kGfxClearZBuffer | kGfxClearStencil)) == 0) return 0;
  ++stats_.clears;
  return OnClear(flags, argb, std::clamp(z, 0.0f, 1.0f), stencil);
}

int GfxDevice::Present() {
  // Presenting inside an open scene is refused.
  if (inScene_) return 0;
  if (!OnPresent()) return 0;
  ++stats_.presents;
  return 1;
}

// ---- State -----------------------------------------------------------------

int GfxDevice::SetTransform(GfxTransform which, const Mat4 &m) {
  u32 i = static_cast<u32>(which);
  if (i >= static_cast<u32>(GfxTransform::Count)) return 0;
  transforms_[i] = m;
  // Any transform change bumps this serial, and the view additionally bumps the light serial.
  ++transformSerial_;
  if (which == GfxTransform::View) ++lightSerial_;  // lights are placed through the view
  return 1;
}

const Mat4 &GfxDevice::GetTransform(GfxTransform which) const {
  u32 i = static_cast<u32>(which);
  // An out-of-range transform falls back to slot 0, so a reference can always be returned.
  if (i >= static_cast<u32>(GfxTransform::Count)) i = 0;
  return transforms_[i];
}

int GfxDevice::SetRenderState(GfxRs state, u32 value) {
  u32 i = RsIndex(state);
  if (i >= RsIndex(GfxRs::Count)) return 0;
  renderStates_[i] = value;
  ++stateSerial_;
  return 1;
}

u32 GfxDevice::GetRenderState(GfxRs state) const {
  u32 i = RsIndex(state);
  return i < RsIndex(GfxRs::Count) ? renderStates_[i] : 0;
}

int GfxDevice::SetTextureStageState(u32 stage, GfxTss state, u32 value) {
  u32 i = TssIndex(state);
  if (stage >= kGfxStages || i >= TssIndex(GfxTss::Count)) return 0;
  stageStates_[stage][i] = value;
  ++stateSerial_;
  return 1;
}

u32 GfxDevice::GetTextureStageState(u32 stage, GfxTss state) const {
  u32 i = TssIndex(state);
  if (stage >= kGfxStages || i >= TssIndex(GfxTss::Count)) return 0;
  return stageStates_[stage][i];
}

int GfxDevice::SetTexture(u32 stage, GfxTexture texture) {
  if (stage >= kGfxStages) return 0;
  // A null handle unbinds the stage. A non-null handle must name a live texture.
  if (texture && !FindTexture(texture)) return 0;
  textures_[stage] = texture;
  ++stateSerial_;
  return 1;
}

GfxTexture GfxDevice::GetTexture(u32 stage) const {
  return stage < kGfxStages ? textures_[stage] : GfxTexture{};
}

int GfxDevice::SetMaterial(const GfxMaterial &m) {
  material_ = m;
  ++stateSerial_;
  return 1;
}

int GfxDevice::SetLight(u32 index, const GfxLight &light) {
  if (index >= lights_.size()) return 0;
  lights_[index] = light;
  ++lightSerial_;
  return 1;
}

int GfxDevice::GetLight(u32 index, GfxLight *out) const {
  if (index >= lights_.size() || !out) return 0;
  *out = lights_[index];
  return 1;
}

int GfxDevice::LightEnable(u32 index, bool on) {
  if (index >= lightEnabled_.size()) return 0;
  lightEnabled_[index] = on ? 1 : 0;
  ++lightSerial_;
  return 1;
}

bool GfxDevice::IsLightEnabled(u32 index) const {
  return index < lightEnabled_.size() && lightEnabled_[index] != 0;
}

int GfxDevice::SetViewport(const GfxViewport &vp) {
  u32 tw = backWidth_, th = backHeight_;
  // The viewport must fit the bound render target, or the back buffer when there is none.
  if (const TextureObject *t = FindTexture(renderTarget_)) {
    tw = t->levels[0].width;
    th = t->levels[0].height;
  }
  if (vp.width == 0 || vp.height == 0 || vp.x + vp.width > tw || vp.y + vp.height > th) return 0;
  viewport_ = vp;
  ++stateSerial_;
  return 1;
}

// ---- Textures --------------------------------------------------------------

const GfxDevice::TextureObject *GfxDevice::FindTexture(GfxTexture t) const {
  if (!t) return nullptr;
  // Ids rise in creation order and the list keeps that order.
  auto it = std::lower_bound(textureObjects_.begin(), textureObjects_.end(), t.id,
                             [](const std::unique_ptr<TextureObject> &obj, u32 id) { return obj->id < id; });
  // Only an exact id is found. nextId_ is only ever incremented, so a released handle never
  // matches a later object.
  return it != textureObjects_.end() && (*it)->id == t.id ? it->get() : nullptr;
}

GfxDevice::TextureObject *GfxDevice::FindTexture(GfxTexture t) {
  // The non-const overload reuses the const search.
  return const_cast<TextureObject *>(static_cast<const GfxDevice *>(this)->FindTexture(t));
}

GfxTexture GfxDevice::CreateTexture(u32 width, u32 height, u32 levels, GfxFormat format) {
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return {};
  // Plain textures must be A8R8G8B8 or A4R4G4B4.
  if (format != GfxFormat::A8R8G8B8 && format != GfxFormat::A4R4G4B4) return {};
  u32 full = GfxFullMipCount(width, height);
  // A level count of 0, or one beyond the full chain, means the full chain: 256x64 with 0 gets 9
  // levels.
  if (levels == 0 || levels > full) levels = full;
  auto obj = std::make_unique<TextureObject>();
  obj->id = nextId_++;
  obj->format = format;
  u32 w = width, h = height;
  for (u32 i = 0; i < levels; ++i) {
    TextureLevel lv;
    lv.width = w;
    lv.height = h;
    // Every level gets zero-filled storage for the back end to take when it creates the texture.
    lv.texels.assign(static_cast<size_t>(w) * h * GfxTexelSize(format), 0);
    obj->levels.push_back(std::move(lv));
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  // On failure the object is destroyed and an empty handle returned; the id it took is not reused.
  if (!OnCreateTexture(*obj)) return {};
  // The back end now holds the texels, so the copies go unless keepTexels_ is set.
  DropTexels(*obj);
  GfxTexture handle{obj->id};
  textureObjects_.push_back(std::move(obj));
  return handle;
}

GfxTexture GfxDevice::CreateRenderTarget(u32 width, u32 height) {
  // A render target is one A8R8G8B8 level of at most 8192 on a side.
  if (width == 0 || height == 0 || width > 8192 || height > 8192) return {};
  auto obj = std::make_unique<TextureObject>();
  obj->id = nextId_++;
  obj->format = GfxFormat::A8R8G8B8;
  obj->renderTarget = true;
  TextureLevel lv;
  lv.width = width;
  lv.height = height;
  lv.texels.assign(static_cast<size_t>(width) * height * 4, 0);
  obj->levels.push_back(std::move(lv));
  if (!OnCreateTexture(*obj)) return {};
  DropTexels(*obj);
  GfxTexture handle{obj->id};
  textureObjects_.push_back(std::move(obj));
  return handle;
}

GfxTexture GfxDevice::CreateCubeTexture(u32 edge) {
  if (edge == 0 || edge > 4096) return {};
  auto obj = std::make_unique<TextureObject>();
  obj->id = nextId_++;
  obj->format = GfxFormat::A8R8G8B8;
  obj->cube = true;
  // The cube chain halves down to 1, each level holding six faces. Edge 6 gives levels 6, 3 and 1.
  for (u32 e = edge; ; e /= 2) {
    TextureLevel lv;
    lv.width = e;
    lv.height = e;
    lv.texels.assign(static_cast<size_t>(e) * e * 4 * 6, 0);
    obj->levels.push_back(std::move(lv));
    if (e == 1) break;
  }
  if (!OnCreateTexture(*obj)) return {};
  DropTexels(*obj);
  GfxTexture handle{obj->id};
  textureObjects_.push_back(std::move(obj));
  return handle;
}

int GfxDevice::ReleaseTexture(GfxTexture texture) {
  for (size_t i = 0; i < textureObjects_.size(); ++i) {
    if (textureObjects_[i]->id != texture.id) continue;
    // The texture is unbound as render target (the back buffer returns) and from every stage
    // before the hook sees it, so no binding outlives it.
    if (renderTarget_ == texture) SetRenderTarget(GfxTexture{});
    for (GfxTexture &bound : textures_) {
      if (bound == texture) bound = GfxTexture{};
    }
    OnReleaseTexture(*textureObjects_[i]);
    // Erasing keeps creation order, which the binary search in FindTexture needs.
    textureObjects_.erase(textureObjects_.begin() + static_cast<std::ptrdiff_t>(i));
    ++stateSerial_;
    return 1;
  }
  return 0;
}

bool GfxDevice::IsTexture(GfxTexture texture) const { return FindTexture(texture) != nullptr; }

GfxFormat GfxDevice::GetTextureFormat(GfxTexture texture) const {
  const TextureObject *t = FindTexture(texture);
  return t ? t->format : GfxFormat::Unknown;
}

u32 GfxDevice::GetTextureLevels(GfxTexture texture) const {
  const TextureObject *t = FindTexture(texture);
  return t ? static_cast<u32>(t->levels.size()) : 0;
}

int GfxDevice::GetTextureSize(GfxTexture texture, u32 level, u32 *width, u32 *height) const {
  const TextureObject *t = FindTexture(texture);
  if (!t || level >= t->levels.size()) return 0;
  if (width) *width = t->levels[level].width;
  if (height) *height = t->levels[level].height;
  return 1;
}

namespace {

bool AnyAlpha(const std::vector<u8> &texels, GfxFormat format) {
  if (format == GfxFormat::A4R4G4B4) {
    // Alpha is read as the high nibble of each A4R4G4B4 texel's second byte, and further down as
    // the fourth byte of each A8R8G8B8 texel; any nonzero alpha counts.
    for (size_t i = 1; i < texels.size(); i += 2)
      if (texels[i] & 0xF0) return true;
    return false;
  }
  for (size_t i = 3; i < texels.size(); i += 4)
    if (texels[i]) return true;
  return false;
}

}  // namespace

// One bit per level. The 16384 limit allows at most 15 levels, so the mask fits.
void GfxDevice::NoteLevelAlpha(TextureObject &t, u32 level) {
  if (AnyAlpha(t.levels[level].texels, t.format)) {
    t.levelsWithAlpha |= 1u << level;
  } else {
    t.levelsWithAlpha &= ~(1u << level);
  }
}

bool GfxDevice::IsTextureClear(GfxTexture texture) const {
  const TextureObject *t = FindTexture(texture);
  // True only for a plain 2D texture in which no level has a texel with nonzero alpha, as last
  // noted on write.
  return t && !t->renderTarget && !t->cube && t->levelsWithAlpha == 0;
}

int GfxDevice::WriteTexture(GfxTexture texture, u32 level, const void *texels, u32 pitch) {
  TextureObject *t = FindTexture(texture);
  if (!t || t->cube || !texels || level >= t->levels.size()) return 0;
  TextureLevel &lv = t->levels[level];
  u32 row = lv.width * GfxTexelSize(t->format);
  // A pitch of 0 means tightly packed rows. A larger pitch skips padding at the end of each source
  // row.
  if (pitch == 0) pitch = row;
  if (pitch < row) return 0;
  // The resize brings back storage that DropTexels may have freed.
  lv.texels.resize(static_cast<size_t>(row) * lv.height);
  const u8 *src = static_cast<const u8 *>(texels);
  for (u32 y = 0; y < lv.height; ++y) {
    std::copy(src + static_cast<size_t>(y) * pitch, src + static_cast<size_t>(y) * pitch + row,
              lv.texels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  }
  NoteLevelAlpha(*t, level);
  const int ok = OnWriteTexture(*t, level);
  // The top level of a mipped texture stays until its mip levels are built
  // from it: reading it back from the driver would stall for a copy we had.
  if (level != 0 || t->levels.size() == 1) DropTexels(*t);
  return ok;
}

int GfxDevice::LevelTexels(const TextureObject &t, u32 level, std::vector<u8> *out) const {
  const TextureLevel &lv = t.levels[level];
  // The expected byte count covers six faces for a cube. The held copy is used only when complete;
  // otherwise the back end is asked, and its answer must have that exact size.
  const size_t bytes = static_cast<size_t>(lv.width) * lv.height * GfxTexelSize(t.format) * (t.cube ? 6 : 1);
  if (lv.texels.size() == bytes) {
    *out = lv.texels;
    return 1;
  }
  return OnReadTexture(t, level, *out) && out->size() == bytes;
}

void GfxDevice::DropTexels(TextureObject &t) {
  if (keepTexels_) return;
  // Swapping with an empty vector frees the capacity, which clear() would keep.
  for (TextureLevel &lv : t.levels) std::vector<u8>().swap(lv.texels);
}

int GfxDevice::GenerateMipLevels(GfxTexture texture) {
  TextureObject *t = FindTexture(texture);
  if (!t || t->cube || t->renderTarget) return 0;
  std::vector<u8> source;
  // A single-level texture has nothing to build and returns 1.
  if (t->levels.size() > 1 && !LevelTexels(*t, 0, &source)) return 0;
  for (size_t i = 1; i < t->levels.size(); ++i) {
    const TextureLevel &src = t->levels[i - 1];
    TextureLevel &dst = t->levels[i];
    dst.texels.assign(static_cast<size_t>(dst.width) * dst.height * GfxTexelSize(t->format), 0);
    if (t->format == GfxFormat::A8R8G8B8) {
      // Each level is built from the one above it; source moves down a level at the end of each
      // pass.
      Downsample<u32, 8>(source, src.width, src.height, dst.texels, dst.width, dst.height);
    } else {
      Downsample<u16, 4>(source, src.width, src.height, dst.texels, dst.width, dst.height);
    }
    NoteLevelAlpha(*t, static_cast<u32>(i));
    // On failure the levels already written stay with the back end.
    if (!OnWriteTexture(*t, static_cast<u32>(i))) {
      DropTexels(*t);
      return 0;
    }
    source = dst.texels;
  }
  DropTexels(*t);
  return 1;
}

int GfxDevice::ReadTexture(GfxTexture texture, u32 level, void *out) const {
  const TextureObject *t = FindTexture(texture);
  if (!t || !out || level >= t->levels.size()) return 0;
  std::vector<u8> texels;
  if (t->renderTarget) {
    // A render target is always read from the back end as the whole of level 0 in A8R8G8B8.
    if (!OnReadRenderTarget(*t, texels) || texels.size() != static_cast<size_t>(t->levels[0].width) * t->levels[0].height * 4)
      return 0;
  } else if (!LevelTexels(*t, level, &texels)) {
    return 0;
  }
  // out must hold the full level; no size is passed in.
  std::copy(texels.begin(), texels.end(), static_cast<u8 *>(out));
  return 1;
}

int GfxDevice::SetRenderTarget(GfxTexture target) {
  const TextureObject *t = nullptr;
  if (target) {
    t = FindTexture(target);
    if (!t || !t->renderTarget) return 0;
  }
  // The viewport is reset to the whole new target, replacing any set before.
  if (!OnSetRenderTarget(t)) return 0;
  renderTarget_ = target;
  viewport_ = GfxViewport{0, 0, t ? t->levels[0].width : backWidth_, t ? t->levels[0].height : backHeight_,
                          0.0f, 1.0f};
  ++stateSerial_;
  return 1;
}

// ---- Vertex data -----------------------------------------------------------

GfxDevice::BufferObject *GfxDevice::FindBuffer(u32 id, bool index) const {
  if (id == 0) return nullptr;
  auto it = std::lower_bound(bufferObjects_.begin(), bufferObjects_.end(), id,
                             [](const std::unique_ptr<BufferObject> &obj, u32 key) { return obj->id < key; });
  // The index flag must match too, so a vertex buffer's id is never taken as an index buffer.
  if (it == bufferObjects_.end() || (*it)->id != id || (*it)->index != index) return nullptr;
  return it->get();
}

GfxVertexBuffer GfxDevice::NewBuffer(bool index, GfxVertexFormat format, u32 count, u32 stride) {
  // At most 2^24 elements, and the stride must be nonzero.
  if (count == 0 || count > (1u << 24) || stride == 0) return {};
  auto obj = std::make_unique<BufferObject>();
  obj->id = nextId_++;
  obj->index = index;
  obj->format = format;
  obj->capacity = count;
  obj->stride = stride;
  // Buffers live only in this zeroed CPU storage; draws read it through DrawCall.
  obj->data.assign(static_cast<size_t>(count) * stride, 0);
  GfxVertexBuffer handle{obj->id};
  bufferObjects_.push_back(std::move(obj));
  return handle;
}

int GfxDevice::ReleaseBuffer(u32 id, bool index) {
  BufferObject *b = FindBuffer(id, index);
  if (!b) return 0;
  OnReleaseBuffer(*b);
  // The erase matches by pointer and keeps the order the binary search needs.
  bufferObjects_.erase(std::find_if(bufferObjects_.begin(), bufferObjects_.end(),
                                    [b](const std::unique_ptr<BufferObject> &obj) { return obj.get() == b; }));
  return 1;
}

GfxVertexBuffer GfxDevice::CreateVertexBuffer(GfxVertexFormat format, u32 vertexCount) {
  return NewBuffer(false, format, vertexCount, GfxVertexSize(format));
}

int GfxDevice::ReleaseVertexBuffer(GfxVertexBuffer buffer) { return ReleaseBuffer(buffer.id, false); }

// The discard hint is ignored. The same storage comes back each time, so earlier contents remain.
// A second lock before an unlock fails.
void *GfxDevice::LockVertexBuffer(GfxVertexBuffer buffer, bool /*discard*/) {
  BufferObject *b = FindBuffer(buffer.id, false);
  if (!b || b->locked) return nullptr;
  b->locked = true;
  return b->data.data();
}

int GfxDevice::UnlockVertexBuffer(GfxVertexBuffer buffer) {
  BufferObject *b = FindBuffer(buffer.id, false);
  if (!b || !b->locked) return 0;
  b->locked = false;
  // written counts unlocks. An indexed draw needs an index buffer unlocked at least once.
  ++b->written;
  return 1;
}

u32 GfxDevice::GetVertexBufferCapacity(GfxVertexBuffer buffer) const {
  const BufferObject *b = FindBuffer(buffer.id, false);
  return b ? b->capacity : 0;
}

GfxIndexBuffer GfxDevice::CreateIndexBuffer(u32 indexCount) {
  // Index buffers hold u32 values. The format passed is only a placeholder field, unused for
  // indices.
  return GfxIndexBuffer{NewBuffer(true, GfxVertexFormat::PositionColor, indexCount, sizeof(u32)).id};
}

int GfxDevice::ReleaseIndexBuffer(GfxIndexBuffer buffer) { return ReleaseBuffer(buffer.id, true); }

u32 *GfxDevice::LockIndexBuffer(GfxIndexBuffer buffer) {
  BufferObject *b = FindBuffer(buffer.id, true);
  if (!b || b->locked) return nullptr;
  b->locked = true;
  return reinterpret_cast<u32 *>(b->data.data());
}

int GfxDevice::UnlockIndexBuffer(GfxIndexBuffer buffer) {
  BufferObject *b = FindBuffer(buffer.id, true);
  if (!b || !b->locked) return 0;
  b->locked = false;
  ++b->written;
  // Checked once here, so a draw need not look at every index it draws.
  const u32 *indices = reinterpret_cast<const u32 *>(b->data.data());
  // This is the largest index in the whole buffer, not just the drawn range. One large index
  // anywhere makes every indexed draw fail whose vertex buffer is smaller than it.
  b->maxIndex = b->capacity ? *std::max_element(indices, indices + b->capacity) : 0;
  return 1;
}

// ---- Drawing ---------------------------------------------------------------

int GfxDevice::DrawPrimitive(GfxPrimitive type, GfxVertexBuffer buffer, u32 start, u32 primitiveCount) {
  BufferObject *b = FindBuffer(buffer.id, false);
  if (!b || b->locked || !ValidPrimitive(type)) return 0;
  u32 count = GfxVertexCountFor(type, primitiveCount);
  // The check is written so it cannot overflow. With capacity 100 and start 90, a 4-triangle list
  // needs 12 vertices against the 10 left, so it is rejected.
  if (count == 0 || start > b->capacity || count > b->capacity - start) return 0;
  const u8 *data = b->data.data() + static_cast<size_t>(start) * b->stride;
  DrawCall call{type, b->format, data, count, nullptr, 0, primitiveCount};
  call.vertexBuffer = b;
  call.firstVertex = start;
  return Draw(call);
}

int GfxDevice::DrawIndexedPrimitive(GfxPrimitive type, GfxVertexBuffer vertices, GfxIndexBuffer indices,
                                    u32 firstIndex, u32 primitiveCount) {
  BufferObject *vb = FindBuffer(vertices.id, false);
  BufferObject *ib = FindBuffer(indices.id, true);
  if (!vb || !ib || vb->locked || ib->locked || ib->written == 0 || !ValidPrimitive(type)) return 0;
  if (ib->maxIndex >= vb->capacity) return 0;
  u32 count = GfxVertexCountFor(type, primitiveCount);
  if (count == 0 || firstIndex > ib->capacity || count > ib->capacity - firstIndex) return 0;
  const u32 *index = reinterpret_cast<const u32 *>(ib->data.data()) + firstIndex;
  // The whole vertex buffer goes along, so indices resolve from its first vertex, with capacity as
  // the vertex count.
  DrawCall call{type, vb->format, vb->data.data(), vb->capacity, index, count, primitiveCount};
  call.vertexBuffer = vb;
  call.indexBuffer = ib;
  call.firstIndex = firstIndex;
  return Draw(call);
}

int GfxDevice::DrawPrimitiveUP(GfxPrimitive type, GfxVertexFormat format, const void *vertices,
                               u32 primitiveCount) {
  // A non-indexed draw from caller memory cannot check the memory's size; the caller must supply
  // count vertices.
  if (!vertices || !ValidPrimitive(type) || GfxVertexSize(format) == 0) return 0;
  u32 count = GfxVertexCountFor(type, primitiveCount);
  if (count == 0) return 0;
  return Draw(DrawCall{type, format, static_cast<const u8 *>(vertices), count, nullptr, 0, primitiveCount});
}

int GfxDevice::DrawIndexedPrimitiveUP(GfxPrimitive type, GfxVertexFormat format, const void *vertices,
                                      u32 vertexCount, const u32 *indices, u32 primitiveCount) {
  if (!vertices || !indices || !ValidPrimitive(type) || GfxVertexSize(format) == 0) return 0;
  u32 count = GfxVertexCountFor(type, primitiveCount);
  if (count == 0) return 0;
  // Caller memory has no stored maximum, so every index drawn is checked against vertexCount.
  for (u32 i = 0; i < count; ++i) {
    if (indices[i] >= vertexCount) return 0;
  }
  return Draw(DrawCall{type, format, static_cast<const u8 *>(vertices), vertexCount, indices, count,
                       primitiveCount});
}

int GfxDevice::Draw(const DrawCall &call) {
  // When logging, the record copies every state, texture binding and transform. It stores the
  // vertices in drawing order with indices unrolled, so it stands alone after the buffers change.
  if (logging_) {
    GfxDrawRecord rec;
    rec.primitive = call.primitive;
    rec.format = call.format;
    rec.primitiveCount = call.primitiveCount;
    for (u32 s = 0; s < kGfxStages; ++s) {
      rec.texture[s] = textures_[s];
      std::copy(std::begin(stageStates_[s]), std::end(stageStates_[s]), rec.stageStates[s]);
    }
    rec.renderTarget = renderTarget_;
    std::copy(std::begin(renderStates_), std::end(renderStates_), rec.states);
    std::copy(std::begin(transforms_), std::end(transforms_), rec.transforms);
    u32 size = GfxVertexSize(call.format);
    if (call.indices) {
      rec.vertices.reserve(static_cast<size_t>(call.indexCount) * size);
      for (u32 i = 0; i < call.indexCount; ++i) {
        const u8 *v = call.vertices + static_cast<size_t>(call.indices[i]) * size;
        rec.vertices.insert(rec.vertices.end(), v, v + size);
      }
    } else {
      rec.vertices.assign(call.vertices, call.vertices + static_cast<size_t>(call.vertexCount) * size);
    }
    drawLog_.push_back(std::move(rec));
  }
  // Stats count every call handed to the back end, whether or not OnDraw succeeds.
  ++stats_.drawCalls;
  stats_.primitives += call.primitiveCount;
  return OnDraw(call);
}

// ---- Read-back -------------------------------------------------------------

int GfxDevice::ReadPixels(u32 x, u32 y, u32 width, u32 height, u32 *out) {
  u32 tw = backWidth_, th = backHeight_;
  if (const TextureObject *t = FindTexture(renderTarget_)) {
    tw = t->levels[0].width;
    th = t->levels[0].height;
  }
  // The bounds are checked by subtraction so no sum can overflow. The rectangle must lie inside
  // the current render target, or inside the back buffer when none is bound.
  if (!out || width == 0 || height == 0 || x > tw || y > th || width > tw - x || height > th - y) return 0;
  return OnReadPixels(x, y, width, height, out);
}
