/*
 * Turns the engine's fixed-function device calls into OpenGL 2.1 calls on a context that SDL
 * creates for a GameWindow. Create makes the context current, loads the entry points and reads the
 * limits; then the constructor sets the states that never change. A draw runs OnDraw, then
 * ApplyStates (lights, viewport, transforms, render states, texture stages), then SetArrays, which
 * uploads buffers as needed, and then the draw call itself. GL state changes go through the state_
 * shadow, and GL calls are tallied with Count. The applied serials (appliedSerial_,
 * appliedTransforms_, appliedLightSerial_) are compared with the base's serials to decide what is
 * re-applied, and any step that disturbs bindings or masks sets appliedSerial_ to 0. A render
 * target is a texture with its own framebuffer and depth-stencil renderbuffer, and drawing into
 * one is flipped vertically.
 */
#include "Platform/gfx/gl_device.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/gfx/gl_procs.h"
#include "Platform/window.h"

namespace {

// Reads one render state from the array, indexed by the enum's value.
u32 Rs(const u32 *states, GfxRs s) { return states[static_cast<u32>(s)]; }

// Any comparison value not listed below becomes GL_ALWAYS.
GLenum CmpFunc(u32 v) {
  switch (static_cast<GfxCmp>(v)) {
    case GfxCmp::Never: return GL_NEVER;
    case GfxCmp::Less: return GL_LESS;
    case GfxCmp::Equal: return GL_EQUAL;
    case GfxCmp::LessEqual: return GL_LEQUAL;
    case GfxCmp::Greater: return GL_GREATER;
    case GfxCmp::NotEqual: return GL_NOTEQUAL;
    case GfxCmp::GreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// A value matching no case leaves the switch and becomes GL_ONE.
GLenum BlendFactor(u32 v) {
  switch (static_cast<GfxBlend>(v)) {
    case GfxBlend::Zero: return GL_ZERO;
    case GfxBlend::One: return GL_ONE;
    case GfxBlend::SrcColor: return GL_SRC_COLOR;
    case GfxBlend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case GfxBlend::SrcAlpha: return GL_SRC_ALPHA;
    case GfxBlend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case GfxBlend::DestAlpha: return GL_DST_ALPHA;
    case GfxBlend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case GfxBlend::DestColor: return GL_DST_COLOR;
    case GfxBlend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_ONE;
}

// An unlisted primitive falls back to triangles.
GLenum PrimitiveMode(GfxPrimitive p) {
  switch (p) {
    case GfxPrimitive::PointList: return GL_POINTS;
    case GfxPrimitive::LineList: return GL_LINES;
    case GfxPrimitive::TriangleList: return GL_TRIANGLES;
    case GfxPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case GfxPrimitive::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

// Any argument other than Diffuse or Texture reads the previous stage's result, which on unit 0 is
// the primary colour.
GLenum ArgSource(u32 arg) {
  switch (static_cast<GfxTa>(arg)) {
    case GfxTa::Diffuse: return GL_PRIMARY_COLOR;
    case GfxTa::Texture: return GL_TEXTURE;
    default: return GL_PREVIOUS;
  }
}

void Color4(const GfxColorValue &c, GLfloat out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// Splits an ARGB word into RGBA floats, e.g. 0x80FF0000 gives r 1, g 0, b 0, a 128/255 or about
// 0.502.
void ArgbToFloats(u32 argb, GLfloat out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

// The combiner of a unit for one of colour or alpha.
void Combine(GlState &state, u32 unit, bool alpha, u32 op, u32 arg1, u32 arg2) {
  // The defaults are GL_REPLACE of GL_PREVIOUS at scale 1, which passes the incoming value through
  // unchanged.
  GLenum mode = GL_REPLACE;
  GLenum a = GL_PREVIOUS, b = GL_PREVIOUS;
  GLfloat factor = 1.0f;
  switch (static_cast<GfxTop>(op)) {
    case GfxTop::SelectArg1: a = ArgSource(arg1); break;
    case GfxTop::SelectArg2: a = ArgSource(arg2); break;
    // Modulate2x of texture and diffuse, for instance, becomes GL_MODULATE of GL_TEXTURE and
    // GL_PRIMARY_COLOR with scale 2: 0.4 times 0.75 times 2 gives 0.6, and results above 1 are
    // clamped.
    case GfxTop::Modulate: mode = GL_MODULATE; a = ArgSource(arg1); b = ArgSource(arg2); break;
    case GfxTop::Modulate2x: mode = GL_MODULATE; a = ArgSource(arg1); b = ArgSource(arg2); factor = 2; break;
    case GfxTop::Modulate4x: mode = GL_MODULATE; a = ArgSource(arg1); b = ArgSource(arg2); factor = 4; break;
    case GfxTop::Add: mode = GL_ADD; a = ArgSource(arg1); b = ArgSource(arg2); break;
    default: break;  // disabled alpha with colour on: keep what came in
  }
  // The alpha combiner reads each source's alpha and the colour combiner each source's colour;
  // both operands use the same choice.
  const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
  state.TexEnv(unit, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, static_cast<GLint>(mode));
  state.TexEnv(unit, alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, static_cast<GLint>(a));
  state.TexEnv(unit, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, operand);
  state.TexEnv(unit, alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB, static_cast<GLint>(b));
  state.TexEnv(unit, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, operand);
  // The scale is written every time, so a 2x or 4x from an earlier setting does not linger.
  state.TexEnvScale(unit, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, factor);
}

// Example: min Linear with mip Point gives GL_LINEAR_MIPMAP_NEAREST; a mip filter that is neither
// Point nor Linear turns mipmapping off.
GLint MinFilter(u32 min, u32 mip) {
  bool linear = static_cast<GfxFilter>(min) == GfxFilter::Linear;
  switch (static_cast<GfxFilter>(mip)) {
    case GfxFilter::Point: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case GfxFilter::Linear: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

// Where the colour word lies in a vertex of the format; -1 for none.
int ColorOffset(GfxVertexFormat f) {
  // The vertex array reads three floats at offset 0. In the transformed format 16 bytes precede
  // the colour; in PositionColor it follows the 12-byte position.
  switch (f) {
    case GfxVertexFormat::TransformedColorTex: return 16;
    case GfxVertexFormat::PositionColor: return 12;
    default: return -1;
  }
}

// ARGB words as the R, G, B, A bytes OpenGL reads without BGRA colours.
void SwizzleColors(u8 *vertices, u32 count, u32 stride, u32 offset) {
  for (u32 i = 0; i < count; ++i) {
    u8 *c = vertices + static_cast<size_t>(i) * stride + offset;
    u32 argb;
    // The word is copied out whole, so the source needs no alignment. Its channels are then
    // written back as bytes R, G, B, A: 0xFF102030 becomes 0x10, 0x20, 0x30, 0xFF.
    std::memcpy(&argb, c, 4);
    c[0] = static_cast<u8>(argb >> 16);
    c[1] = static_cast<u8>(argb >> 8);
    c[2] = static_cast<u8>(argb);
    c[3] = static_cast<u8>(argb >> 24);
  }
}

// GL_BGRA as a colour array's size is core from OpenGL 3.2 and otherwise needs
// GL_ARB_vertex_array_bgra. A version string of "2.1" parses to 2 and 1 and so falls through to
// the extension query. It needs a current context, which Create has made.
bool BgraColorsSupported() {
  int major = 0, minor = 0;
  const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 3 || (major == 3 && minor >= 2)))
    return true;
  return SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra") == SDL_TRUE;
}

}  // namespace

// Returns null, after printing to stderr where SDL gives a reason, when there is no window, the
// window is headless, or the context cannot be made or made current, or its entry points fail to
// load.
std::unique_ptr<GlDevice> GlDevice::Create(const GfxPresentParams &params) {
  if (!params.window || params.window->IsHeadless()) return nullptr;
  SDL_Window *win = static_cast<SDL_Window *>(params.window->GetNativeHandle());
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    std::fprintf(stderr, "OpenGL context: %s\n", SDL_GetError());
    return nullptr;
  }
  // On failure the fresh context is deleted, so nothing outlives the failed Create.
  if (SDL_GL_MakeCurrent(win, ctx) != 0 || !LoadGlProcs()) {
    std::fprintf(stderr, "OpenGL context lacks what the game needs: %s\n", SDL_GetError());
    SDL_GL_DeleteContext(ctx);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
  // The max calls below keep a negative reply from wrapping when cast to u32.
  GLint maxLights = 8, maxTex = 2048;
  glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  GfxCaps caps;
  caps.maxActiveLights = static_cast<u32>(std::max(maxLights, 0));
  caps.maxTextureWidth = static_cast<u32>(std::max(maxTex, 0));
  caps.alphaCmpGreaterEqual = true;
  caps.hardware = true;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(win, &w, &h);
  // A zero size in the parameters means the drawable's size, at least 1: a width of 0 on a 1920 by
  // 1080 drawable gives 1920.
  u32 bw = params.width ? params.width : static_cast<u32>(std::max(w, 1));
  u32 bh = params.height ? params.height : static_cast<u32>(std::max(h, 1));
  std::unique_ptr<GlDevice> dev(new GlDevice(bw, bh, caps, params.window, ctx, BgraColorsSupported()));
  return dev;
}

// Runs with the context current, as Create leaves it; every GL call here acts on that context.
GlDevice::GlDevice(u32 w, u32 h, const GfxCaps &caps, GameWindow *window, void *context, bool bgraColors)
    : GfxDevice(w, h, caps), window_(window), context_(context), bgraColors_(bgraColors) {
  // States the device sets once and never changes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Alignment 1 lets rows of any width be read and written tightly: a 3-texel A4R4G4B4 row is 6
  // bytes, not padded to 8.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Specular highlights are computed from the eye position, and specular is added after texturing
  // instead of being modulated by it.
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glDisable(GL_DITHER);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // All stencil bits are writable, so a stencil clear reaches each of them.
  glStencilMask(~0u);
  // Tallies the seven GL calls made above.
  state_.Count(7);
  // The driver holds the texels; a copy here would only double them.
  keepTexels_ = false;
  // A fresh context: the shadow knows nothing of it.
  state_.Invalidate();
}

GlDevice::~GlDevice() {
  // Resources die with the context.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

// Gives an empty string when the driver returns no renderer name.
const char *GlDevice::GetRendererName() const {
  const GLubyte *s = glGetString(GL_RENDERER);
  return s ? reinterpret_cast<const char *>(s) : "";
}

GfxDeviceStatus GlDevice::TestCooperativeLevel() {
  // The device counts as lost exactly when its window has been destroyed.
  return window_->IsDestroyed() ? GfxDeviceStatus::Lost : GfxDeviceStatus::Ok;
}

// Returns 0 without swapping when the window is gone, and 1 otherwise.
int GlDevice::OnPresent() {
  // The window may have gone while the frame was drawn.
  if (window_->IsDestroyed()) return 0;
  SDL_GL_SwapWindow(static_cast<SDL_Window *>(window_->GetNativeHandle()));
  // Errors are looked for once a frame; each kind is told once.
  state_.Count(2);
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    state_.Count();
    // After 8 messages over the device's life, errors are still drained and counted but no longer
    // printed.
    if (reportedErrors_ < 8) {
      ++reportedErrors_;
      std::fprintf(stderr, "OpenGL reported error 0x%x during a frame\n", static_cast<unsigned>(e));
    }
  }
  return 1;
}

// A render target's height is that of its level 0; with none set it is the back buffer's.
u32 GlDevice::TargetHeight() const {
  if (const TextureObject *t = FindTexture(renderTarget_)) return t->levels[0].height;
  return backHeight_;
}

void GlDevice::ApplyViewport() {
  const GfxViewport &vp = viewport_;
  // GL places the viewport from the bottom-left corner. On a 600-high back buffer a viewport at y
  // 100 with height 200 gives 600 - 100 - 200 = 300. A flipped target keeps y as given, since the
  // projection mirrors it.
  GLint y = Flipped() ? static_cast<GLint>(vp.y) : static_cast<GLint>(TargetHeight() - vp.y - vp.height);
  state_.Viewport(static_cast<GLint>(vp.x), y, static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
  state_.DepthRange(vp.minZ, vp.maxZ);
}

int GlDevice::OnClear(u32 flags, u32 argb, f32 z, u32 stencil) {
  ApplyViewport();
  const GfxViewport &vp = viewport_;
  // When Flipped, the width comes from the current render target's level 0; otherwise from the
  // back buffer.
  const u32 targetWidth = Flipped() ? FindTexture(renderTarget_)->levels[0].width : backWidth_;
  // An 800 by 600 viewport at 0,0 on an 800 by 600 target is whole, so the scissor is turned off.
  const bool whole = vp.x == 0 && vp.y == 0 && vp.width == targetWidth && vp.height == TargetHeight();
  // A clear covers the viewport only: a smaller one is cut by the scissor.
  state_.Enable(GlState::kScissorTest, !whole);
  if (!whole) {
    GLint y = Flipped() ? static_cast<GLint>(vp.y) : static_cast<GLint>(TargetHeight() - vp.y - vp.height);
    state_.Scissor(static_cast<GLint>(vp.x), y, static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
  }
  // A clear ignores the write masks the draws use.
  state_.ColorMask(true);
  state_.DepthMask(true);
  // With no flag set the bits stay zero, and glClear(0) is still made and counted.
  GLbitfield bits = 0;
  if (flags & kGfxClearTarget) {
    GLfloat c[4];
    ArgbToFloats(argb, c);
    state_.ClearColor(c);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kGfxClearZBuffer) {
    state_.ClearDepth(z);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & kGfxClearStencil) {
    state_.ClearStencil(static_cast<GLint>(stencil));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(bits);
  state_.Count();
  appliedSerial_ = 0;  // the next draw sets its own masks and scissor again
#ifndef NDEBUG
  // Debug builds look after every clear and draw; the check is not counted,
  // so call counts are the same in every build.
  if (glGetError() != GL_NO_ERROR) return 0;
#endif
  return 1;
}

// Returns 1 on success. On failure it returns 0 and releases whatever GL objects it had made,
// leaving the object with no native names.
int GlDevice::OnCreateTexture(TextureObject &t) {
  while (glGetError() != GL_NO_ERROR) state_.Count();
  GLuint name = 0;
  glGenTextures(1, &name);
  state_.Count();
  // The name is stored at once so that OnReleaseTexture can delete it on any later failure.
  t.native = name;
  if (t.cube) {
    // The cube texture is made, kept and let go of, but never drawn with: it
    // needs no storage in the driver.
    return 1;
  }
  state_.BindForEdit(name);
  appliedSerial_ = 0;  // unit 0's binding changed under the draws' states
  // The top level is capped at the levels held, so a chain shorter than full is still complete: 3
  // levels give a maximum of 2.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t.levels.size() - 1));
  state_.Count();
  // Each level's texels go to the driver through OnWriteTexture.
  for (u32 i = 0; i < t.levels.size(); ++i) OnWriteTexture(t, i);
  // A render target gets a framebuffer with the texture as colour and one depth24-stencil8
  // renderbuffer serving as both depth and stencil.
  if (t.renderTarget) {
    GLuint fbo = 0, depth = 0;
    gl.GenFramebuffers(1, &fbo);
    gl.GenRenderbuffers(1, &depth);
    t.nativeExtra = fbo;
    t.nativeDepth = depth;
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(t.levels[0].width),
                           static_cast<GLsizei>(t.levels[0].height));
    state_.Count(4);
    state_.BindFramebuffer(fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    state_.Count(4);
    const TextureObject *current = FindTexture(renderTarget_);
    // The current render target's framebuffer, or the default, is bound again so that creating a
    // target does not move where draws go.
    state_.BindFramebuffer(current ? current->nativeExtra : 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      OnReleaseTexture(t);
      return 0;
    }
  }
  // Tallies the glGetError just below.
  state_.Count();
  if (glGetError() != GL_NO_ERROR) {
    OnReleaseTexture(t);
    return 0;
  }
  return 1;
}

// Returns 0 for a cube texture or a level past the end. Each call re-specifies the level's storage
// from lv's size.
int GlDevice::OnWriteTexture(TextureObject &t, u32 level) {
  if (t.cube || level >= t.levels.size()) return 0;
  const TextureLevel &lv = t.levels[level];
  state_.BindForEdit(t.native);
  appliedSerial_ = 0;
  // A4R4G4B4 goes up as 16-bit words and every other format as 32-bit ARGB words. With the REV
  // types, GL reads each packed word with alpha in the top bits.
  if (t.format == GfxFormat::A4R4G4B4) {
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA4, static_cast<GLsizei>(lv.width),
                 static_cast<GLsizei>(lv.height), 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, lv.texels.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, static_cast<GLsizei>(lv.width),
                 static_cast<GLsizei>(lv.height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, lv.texels.data());
  }
  // The upload and the error check.
  state_.Count(2);
  return glGetError() == GL_NO_ERROR ? 1 : 0;
}

// The framebuffer, renderbuffer and texture are deleted in turn. The shadow forgets each name
// before it is deleted, so it holds no binding to a dead name.
void GlDevice::OnReleaseTexture(TextureObject &t) {
  if (t.nativeExtra) {
    GLuint fbo = t.nativeExtra;
    state_.ForgetFramebuffer(fbo);
    gl.DeleteFramebuffers(1, &fbo);
    state_.Count();
  }
  if (t.nativeDepth) {
    GLuint rb = t.nativeDepth;
    gl.DeleteRenderbuffers(1, &rb);
    state_.Count();
  }
  if (t.native) {
    GLuint name = t.native;
    state_.ForgetTexture(name);
    glDeleteTextures(1, &name);
    state_.Count();
  }
  // Zeroing every name makes a second release do nothing, and a cleared nativeFilter makes the
  // next draw set the filters again.
  t.native = t.nativeExtra = t.nativeDepth = t.nativeFilter = 0;
  appliedSerial_ = 0;
}

// Reads level 0 as 4-byte ARGB words. Being const, it resets appliedSerial_ through a const_cast
// because the edit binding disturbs unit 0.
int GlDevice::OnReadRenderTarget(const TextureObject &t, std::vector<u8> &out) const {
  out.assign(static_cast<size_t>(t.levels[0].width) * t.levels[0].height * 4, 0);
  state_.BindForEdit(t.native);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
  state_.Count(2);
  const_cast<GlDevice *>(this)->appliedSerial_ = 0;  // unit 0's binding changed
  return glGetError() == GL_NO_ERROR ? 1 : 0;
}

// Reads one level back in its own texel size: 2 bytes for A4R4G4B4, 4 otherwise.
int GlDevice::OnReadTexture(const TextureObject &t, u32 level, std::vector<u8> &out) const {
  const TextureLevel &lv = t.levels[level];
  if (t.cube) {
    // Never written and never given storage: transparent black.
    out.assign(static_cast<size_t>(lv.width) * lv.height * 4 * 6, 0);
    return 1;
  }
  const bool small = t.format == GfxFormat::A4R4G4B4;
  out.assign(static_cast<size_t>(lv.width) * lv.height * (small ? 2 : 4), 0);
  state_.BindForEdit(t.native);
  glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_BGRA,
                small ? GL_UNSIGNED_SHORT_4_4_4_4_REV : GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
  state_.Count(2);
  const_cast<GlDevice *>(this)->appliedSerial_ = 0;  // unit 0's binding changed
  return glGetError() == GL_NO_ERROR ? 1 : 0;
}

// A null target returns drawing and reading to the default framebuffer's back buffer.
int GlDevice::OnSetRenderTarget(const TextureObject *target) {
  state_.BindFramebuffer(target ? target->nativeExtra : 0);
  state_.DrawAndReadBuffer(target ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  return 1;
}

void GlDevice::ApplyLights() {
  // OpenGL places lights through the model-view current when they are set:
  // the view alone, so positions and directions are taken as world space.
  state_.LoadModelView(transforms_[static_cast<u32>(GfxTransform::View)]);
  for (u32 i = 0; i < lights_.size(); ++i) {
    const GfxLight &l = lights_[i];
    // A light that is off or has type None is disabled and its parameters are left alone.
    if (!lightEnabled_[i] || l.type == GfxLightType::None) {
      state_.EnableLight(i, false);
      continue;
    }
    GLfloat c[4];
    Color4(l.diffuse, c);
    state_.Lightv(i, GL_DIFFUSE, c);
    Color4(l.specular, c);
    state_.Lightv(i, GL_SPECULAR, c);
    Color4(l.ambient, c);
    state_.Lightv(i, GL_AMBIENT, c);
    if (l.type == GfxLightType::Directional) {
      // OpenGL wants the direction towards the light.
      GLfloat p[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
      state_.Lightv(i, GL_POSITION, p);
      // A cutoff of 180 marks a light that is not a spot.
      state_.Light(i, GL_SPOT_CUTOFF, 180.0f);
    } else {
      GLfloat p[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
      state_.Lightv(i, GL_POSITION, p);
      // With all three factors zero, GL's attenuation 1 / (k0 + k1 d + k2 d²) would divide by
      // zero, so the constant term becomes 1.
      bool noAttenuation = l.attenuation0 == 0 && l.attenuation1 == 0 && l.attenuation2 == 0;
      state_.Light(i, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : l.attenuation0);
      state_.Light(i, GL_LINEAR_ATTENUATION, l.attenuation1);
      state_.Light(i, GL_QUADRATIC_ATTENUATION, l.attenuation2);
      if (l.type == GfxLightType::Spot) {
        GLfloat d[3] = {l.direction.x, l.direction.y, l.direction.z};
        state_.Lightv(i, GL_SPOT_DIRECTION, d);
        // phi is the full cone in radians, while GL's cutoff is the half angle in degrees with a
        // limit of 90: a phi of π/2 gives 45.
        state_.Light(i, GL_SPOT_CUTOFF, std::clamp(l.phi * 0.5f * 180.0f / kPi, 0.0f, 90.0f));
        // GL accepts spot exponents from 0 to 128 only.
        state_.Light(i, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
      } else {
        state_.Light(i, GL_SPOT_CUTOFF, 180.0f);
      }
    }
    state_.EnableLight(i, true);
  }
  appliedLightSerial_ = lightSerial_;
  appliedTransforms_ = 0;  // the model-view was used to place them
}

// Matrices act on row vectors: translation sits in row 3, and products read left to right from
// object to clip space.
void GlDevice::ApplyTransforms(bool transformed) {
  if (transformed) {
    // Pixel coordinates of the target, from its top-left corner, to clip space.
    // Edges on whole numbers fall between pixel centres, so a quad from 10 to
    // 30 covers exactly the pixels 10 to 29 with no tie for the rasteriser.
    const GfxViewport &vp = viewport_;
    Mat4 m;
    f32 flip = Flipped() ? -1.0f : 1.0f;
    // On an 800 by 600 viewport at 0,0, unflipped, x 0 maps to -1 and x 800 to 1, while y 0 maps
    // to 1 and y 600 to -1. The viewport's own x and y map to the left and top edges.
    m.m[0][0] = 2.0f / vp.width;
    m.m[1][1] = -2.0f / vp.height * flip;
    // Depth: the 2D layer's quads sit at z 2 and its text at z 1, outside the
    // [0, 1] a depth buffer holds; a pre-transformed vertex is never clipped
    // by depth, so z from -2 to 4 maps onto the clip volume (in order).
    m.m[2][2] = 1.0f / 3.0f;
    m.m[3][0] = -2.0f * vp.x / vp.width - 1.0f;
    m.m[3][1] = (1.0f + 2.0f * vp.y / vp.height) * flip;
    // z / 3 - 1/3 takes z -2 to -1, z 1 to 0, z 2 to 1/3 and z 4 to 1.
    m.m[3][2] = -1.0f / 3.0f;
    m.m[3][3] = 1.0f;
    state_.LoadProjection(m);
    state_.LoadModelView(Mat4::Identity());
  } else {
    // Depth from [0, 1] to OpenGL's [-1, 1]; upside down into a render target.
    Mat4 fix = Mat4::Identity();
    fix.m[1][1] = Flipped() ? -1.0f : 1.0f;
    // With row vectors the new z is 2z - w, so 0 goes to -w and w to w.
    fix.m[2][2] = 2.0f;
    fix.m[3][2] = -1.0f;
    state_.LoadProjection(transforms_[static_cast<u32>(GfxTransform::Projection)] * fix);
    state_.LoadModelView(transforms_[static_cast<u32>(GfxTransform::World)] *
                         transforms_[static_cast<u32>(GfxTransform::View)]);
  }
}

void GlDevice::ApplyStage(u32 stage) {
  const u32 *st = stageStates_[stage];
  TextureObject *t = FindTexture(textures_[stage]);
  u32 colorOp = st[static_cast<u32>(GfxTss::ColorOp)];
  // Stages chain from stage 0, so a later stage is switched off when stage 0 has no texture or is
  // disabled.
  bool stage0Off = stage > 0 && (!FindTexture(textures_[0]) ||
                                 stageStates_[0][static_cast<u32>(GfxTss::ColorOp)] ==
                                     static_cast<u32>(GfxTop::Disable));
  // Cube textures are never bound for drawing and leave the unit off.
  if (!t || t->cube || colorOp == static_cast<u32>(GfxTop::Disable) || stage0Off) {
    state_.EnableTexture2D(stage, false);
    return;
  }
  state_.EnableTexture2D(stage, true);
  state_.BindTexture(stage, t->native);
  // Filters belong to the texture object: set when they differ from its own.
  const GLint mag =
      st[static_cast<u32>(GfxTss::MagFilter)] == static_cast<u32>(GfxFilter::Linear) ? GL_LINEAR : GL_NEAREST;
  const GLint min = MinFilter(st[static_cast<u32>(GfxTss::MinFilter)], st[static_cast<u32>(GfxTss::MipFilter)]);
  // A key of both filters, compared with the one held on the texture. A texture used by two stages
  // with different filters has them set again at each switch.
  const u32 filter = (static_cast<u32>(mag) << 16) ^ static_cast<u32>(min);
  if (t->nativeFilter != filter) {
    // glTexParameteri acts on the active unit's binding, which BindTexture set to this texture
    // just above.
    state_.ActiveTexture(stage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    state_.Count(2);
    t->nativeFilter = filter;
  }
  state_.TexEnv(stage, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  Combine(state_, stage, false, colorOp, st[static_cast<u32>(GfxTss::ColorArg1)],
          st[static_cast<u32>(GfxTss::ColorArg2)]);
  Combine(state_, stage, true, st[static_cast<u32>(GfxTss::AlphaOp)], st[static_cast<u32>(GfxTss::AlphaArg1)],
          st[static_cast<u32>(GfxTss::AlphaArg2)]);
  if (stage == 0) {
    // Point sprites replace texture coordinates on unit 0 only.
    state_.TexEnv(0, GL_COORD_REPLACE, Rs(renderStates_, GfxRs::PointSpriteEnable) ? GL_TRUE : GL_FALSE);
  }
}

void GlDevice::ApplyStates(GfxVertexFormat format) {
  const bool transformed = format == GfxVertexFormat::TransformedColorTex;
  const u32 *rs = renderStates_;
  const bool lit = !transformed && Rs(rs, GfxRs::Lighting);
  // Lights matter only to lit draws; they are placed when one comes.
  if (lit && appliedLightSerial_ != lightSerial_) ApplyLights();
  // There are three outcomes: nothing changed, so return; only the transforms changed, so the
  // viewport and matrices are redone; or the states changed, so everything below is applied.
  const bool statesChanged = appliedSerial_ != stateSerial_ || appliedFormat_ != format;
  if (!statesChanged && appliedTransforms_ == transformSerial_) return;
  ApplyViewport();
  ApplyTransforms(transformed);
  appliedTransforms_ = transformSerial_;
  if (!statesChanged) return;
  appliedSerial_ = stateSerial_;
  appliedFormat_ = format;

  // OnClear may have left the scissor on for a partial clear.
  state_.Enable(GlState::kScissorTest, false);
  state_.Enable(GlState::kDepthTest, Rs(rs, GfxRs::ZEnable) != 0);
  if (Rs(rs, GfxRs::ZEnable)) state_.DepthFunc(CmpFunc(Rs(rs, GfxRs::ZFunc)));
  state_.DepthMask(Rs(rs, GfxRs::ZWriteEnable) != 0);
  state_.ColorMask(true);

  // Front faces are clockwise as seen on the screen; a flipped target mirrors them.
  state_.FrontFace(Flipped() ? GL_CCW : GL_CW);
  // Together with the front face above, CCW culls back faces and CW culls front faces; any other
  // mode culls nothing.
  switch (static_cast<GfxCull>(Rs(rs, GfxRs::CullMode))) {
    case GfxCull::CCW: state_.Enable(GlState::kCullFace, true); state_.CullFace(GL_BACK); break;
    case GfxCull::CW: state_.Enable(GlState::kCullFace, true); state_.CullFace(GL_FRONT); break;
    default: state_.Enable(GlState::kCullFace, false); break;
  }
  switch (static_cast<GfxFill>(Rs(rs, GfxRs::FillMode))) {
    case GfxFill::Point: state_.PolygonMode(GL_POINT); break;
    case GfxFill::Wireframe: state_.PolygonMode(GL_LINE); break;
    default: state_.PolygonMode(GL_FILL); break;
  }

  state_.Enable(GlState::kBlend, Rs(rs, GfxRs::AlphaBlendEnable) != 0);
  if (Rs(rs, GfxRs::AlphaBlendEnable))
    state_.BlendFunc(BlendFactor(Rs(rs, GfxRs::SrcBlend)), BlendFactor(Rs(rs, GfxRs::DestBlend)));
  state_.Enable(GlState::kAlphaTest, Rs(rs, GfxRs::AlphaTestEnable) != 0);
  if (Rs(rs, GfxRs::AlphaTestEnable))
    state_.AlphaFunc(CmpFunc(Rs(rs, GfxRs::AlphaFunc)), (Rs(rs, GfxRs::AlphaRef) & 0xFF) / 255.0f);

  state_.Enable(GlState::kLighting, lit);
  // A vertex colour stands in for the material's diffuse colour.
  const bool colorMaterial = lit && format == GfxVertexFormat::PositionColor;
  if (lit) {
    GLfloat amb[4];
    ArgbToFloats(Rs(rs, GfxRs::Ambient), amb);
    state_.LightModelAmbient(amb);
    GLfloat c[4];
    if (!colorMaterial) {
      // Without a vertex colour, colour material is turned off before the material's diffuse is
      // set, so that setting takes effect.
      state_.Enable(GlState::kColorMaterial, false);
      Color4(material_.diffuse, c);
      state_.Material(GL_DIFFUSE, c);
    }
    Color4(material_.ambient, c);
    state_.Material(GL_AMBIENT, c);
    // Specular is black unless SpecularEnable is set.
    GfxColorValue spec = Rs(rs, GfxRs::SpecularEnable) ? material_.specular : GfxColorValue{};
    Color4(spec, c);
    state_.Material(GL_SPECULAR, c);
    Color4(material_.emissive, c);
    state_.Material(GL_EMISSION, c);
    // GL accepts shininess from 0 to 128 only.
    const GLfloat shininess = std::clamp(material_.power, 0.0f, 128.0f);
    state_.Material(GL_SHININESS, &shininess);
    if (colorMaterial) {
      state_.ColorMaterial(GL_DIFFUSE);
      state_.Enable(GlState::kColorMaterial, true);
    }
  } else {
    state_.Enable(GlState::kColorMaterial, false);
  }

  // Points: sizes in pixels, or scaled with distance as a share of the viewport height.
  f32 size = GfxBitsFloat(Rs(rs, GfxRs::PointSize));
  f32 minSize = GfxBitsFloat(Rs(rs, GfxRs::PointSizeMin));
  // A size of 0.1 on a 600-high viewport gives 60 pixels before attenuation.
  if (Rs(rs, GfxRs::PointScaleEnable)) {
    f32 h = static_cast<f32>(viewport_.height);
    GLfloat att[3] = {GfxBitsFloat(Rs(rs, GfxRs::PointScaleA)), GfxBitsFloat(Rs(rs, GfxRs::PointScaleB)),
                      GfxBitsFloat(Rs(rs, GfxRs::PointScaleC))};
    // All-zero factors would make every distance divide by zero, so they become constant 1.
    if (att[0] == 0 && att[1] == 0 && att[2] == 0) att[0] = 1;
    state_.PointAttenuation(att);
    state_.PointSize(std::max(size * h, 1.0f));
    state_.PointSizeMin(minSize * h);
  } else {
    GLfloat att[3] = {1, 0, 0};
    state_.PointAttenuation(att);
    state_.PointSize(std::max(size, 1.0f));
    state_.PointSizeMin(minSize);
  }
  state_.Enable(GlState::kPointSprite, Rs(rs, GfxRs::PointSpriteEnable) != 0);

  for (u32 s = 0; s < kGfxStages; ++s) ApplyStage(s);
}

// Copies count * stride bytes into scratch and swizzles the copy. The pointer stays valid until
// the next call reuses the scratch.
const u8 *GlDevice::ColorsFor(const u8 *vertices, u32 count, u32 stride, u32 offset) {
  colorScratch_.assign(vertices, vertices + static_cast<size_t>(count) * stride);
  SwizzleColors(colorScratch_.data(), count, stride, offset);
  return colorScratch_.data();
}

// Makes sure the GL buffer holds at least entries entries of b's current contents, capped at its
// capacity. Returns 0 only when no buffer name can be made.
int GlDevice::Upload(BufferObject &b, u32 entries) {
  entries = std::min(entries, b.capacity);
  // Nothing to do when the contents serial matches and enough entries are already up.
  if (b.native && b.nativeWritten == b.written && b.nativeEntries >= entries) return 1;
  const bool index = b.index;
  if (!b.native) {
    GLuint name = 0;
    gl.GenBuffers(1, &name);
    state_.Count();
    if (!name) return 0;
    b.native = name;
    // One past written mismatches it, which forces a store below.
    b.nativeWritten = b.written + 1;  // no store yet
  }
  if (index) {
    state_.BindElementBuffer(b.native);
  } else {
    state_.BindArrayBuffer(b.native);
  }
  const GLenum target = index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
  if (b.nativeWritten != b.written || entries > b.nativeStore) {
    // New contents: a fresh store, so a draw still reading the old one is
    // never waited for. It is sized for what is drawn (a text's few letters
    // from a buffer with room for thousands), as a driver may clear all of a
    // new store; a later draw that needs more takes a larger one.
    u32 store = 64;
    while (store < entries) store *= 2;
    store = std::min(store, b.capacity);
    gl.BufferData(target, static_cast<GLsizeiptr>(store) * b.stride, nullptr, GL_DYNAMIC_DRAW);
    state_.Count();
    b.nativeWritten = b.written;
    b.nativeEntries = 0;
    b.nativeStore = store;
  }
  // Only entries past those already sent go up. After a new store nativeEntries is 0, so all of
  // them do.
  if (entries > b.nativeEntries) {
    const size_t from = static_cast<size_t>(b.nativeEntries) * b.stride;
    const size_t bytes = static_cast<size_t>(entries - b.nativeEntries) * b.stride;
    const u8 *source = b.data.data() + from;
    const int colorOffset = index ? -1 : ColorOffset(b.format);
    // Without BGRA arrays the colour words are reordered before upload, so the buffer holds RGBA
    // bytes.
    if (colorOffset >= 0 && !bgraColors_) source = ColorsFor(source, entries - b.nativeEntries, b.stride, colorOffset);
    gl.BufferSubData(target, static_cast<GLintptr>(from), static_cast<GLsizeiptr>(bytes), source);
    state_.Count();
    b.nativeEntries = entries;
  }
  return 1;
}

// The shadow forgets the name before deletion, and the zeroed name makes a later Upload create a
// fresh buffer.
void GlDevice::OnReleaseBuffer(BufferObject &b) {
  if (!b.native) return;
  GLuint name = b.native;
  state_.ForgetBuffer(name);
  gl.DeleteBuffers(1, &name);
  state_.Count();
  b.native = 0;
}

// Returns 0 only when the vertex buffer fails to upload.
int GlDevice::SetArrays(const DrawCall &call) {
  const GLsizei stride = static_cast<GLsizei>(GfxVertexSize(call.format));
  // From a buffer the arrays start at its beginning (the draw picks the first
  // vertex); from the caller's memory at the vertices themselves.
  const u8 *base = nullptr;
  if (call.vertexBuffer) {
    // An indexed draw may reach any vertex; a plain one only its own.
    const u32 needed = call.indices ? call.vertexBuffer->capacity : call.firstVertex + call.vertexCount;
    if (!Upload(*call.vertexBuffer, needed)) return 0;
    state_.BindArrayBuffer(call.vertexBuffer->native);
  } else {
    state_.BindArrayBuffer(0);
    base = call.vertices;
  }
  // In the transformed format the texture coordinates follow the 16-byte position and 4-byte
  // colour at 20; PositionNormalTex has its normal at 12 and texture coordinates at 24.
  int colorOffset = ColorOffset(call.format), uvOffset = -1, normalOffset = -1;
  switch (call.format) {
    case GfxVertexFormat::TransformedColorTex: uvOffset = 20; break;
    case GfxVertexFormat::PositionColor: break;
    case GfxVertexFormat::PositionNormalTex: normalOffset = 12; uvOffset = 24; break;
  }
  state_.EnableArray(GlState::kVertexArray, true);
  state_.ArrayPointer(GlState::kVertexArray, 3, GL_FLOAT, stride, base);
  if (colorOffset >= 0) {
    state_.EnableArray(GlState::kColorArray, true);
    if (bgraColors_) {
      // GL_BGRA as the size tells GL to read the ARGB words as they are stored.
      state_.ArrayPointer(GlState::kColorArray, GL_BGRA, GL_UNSIGNED_BYTE, stride, base + colorOffset);
    } else if (call.vertexBuffer) {
      // Buffer colours were already reordered by Upload.
      state_.ArrayPointer(GlState::kColorArray, 4, GL_UNSIGNED_BYTE, stride, base + colorOffset);
    } else {
      // Client memory is copied and reordered into scratch, and the offset is applied to the
      // scratch copy, which starts where call.vertices does.
      const u8 *swizzled = ColorsFor(call.vertices, call.vertexCount, static_cast<u32>(stride), colorOffset);
      state_.ArrayPointer(GlState::kColorArray, 4, GL_UNSIGNED_BYTE, stride, swizzled + colorOffset);
    }
  } else {
    state_.EnableArray(GlState::kColorArray, false);
    // Without a colour array, constant white feeds lighting and the combiners.
    const GLfloat white[4] = {1, 1, 1, 1};
    state_.Color(white);
  }
  if (normalOffset >= 0) {
    state_.EnableArray(GlState::kNormalArray, true);
    state_.ArrayPointer(GlState::kNormalArray, 3, GL_FLOAT, stride, base + normalOffset);
  } else {
    state_.EnableArray(GlState::kNormalArray, false);
    const GLfloat none[3] = {0, 0, 0};
    state_.Normal(none);
  }
  // Both units read the same coordinates from the vertex.
  for (GlState::Array uv : {GlState::kTexCoord0, GlState::kTexCoord1}) {
    state_.EnableArray(uv, uvOffset >= 0);
    if (uvOffset >= 0) state_.ArrayPointer(uv, 2, GL_FLOAT, stride, base + uvOffset);
  }
  return 1;
}

int GlDevice::OnDraw(const DrawCall &call) {
  // States come before arrays, and the state pass may itself bind buffers and units.
  ApplyStates(call.format);
  if (!SetArrays(call)) return 0;
  const GLenum mode = PrimitiveMode(call.primitive);
  if (call.indices && call.indexBuffer) {
    // The index buffer is uploaded up to the last index used, and its offset is in bytes:
    // firstIndex 6 starts 24 bytes in.
    if (!Upload(*call.indexBuffer, call.firstIndex + call.indexCount)) return 0;
    state_.BindElementBuffer(call.indexBuffer->native);
    glDrawElements(mode, static_cast<GLsizei>(call.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void *>(static_cast<uintptr_t>(call.firstIndex) * sizeof(u32)));
  } else if (call.indices) {
    state_.BindElementBuffer(0);
    glDrawElements(mode, static_cast<GLsizei>(call.indexCount), GL_UNSIGNED_INT, call.indices);
  } else {
    // Client vertices already start at call.vertices, so the first vertex is 0.
    glDrawArrays(mode, static_cast<GLint>(call.vertexBuffer ? call.firstVertex : 0),
                 static_cast<GLsizei>(call.vertexCount));
  }
  state_.Count();
#ifndef NDEBUG
  // Debug builds look after every clear and draw; the check is not counted,
  // so call counts are the same in every build.
  if (glGetError() != GL_NO_ERROR) return 0;
#endif
  return 1;
}

int GlDevice::OnReadPixels(u32 x, u32 y, u32 width, u32 height, u32 *out) {
  std::vector<u32> rows(static_cast<size_t>(width) * height);
  // On a 600-high back buffer a read at y 10 of height 20 starts GL's row at 570.
  GLint glY = Flipped() ? static_cast<GLint>(y) : static_cast<GLint>(TargetHeight() - y - height);
  glReadPixels(static_cast<GLint>(x), glY, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  state_.Count(2);
  if (glGetError() != GL_NO_ERROR) return 0;
  for (u32 r = 0; r < height; ++r) {
    // The back buffer's rows run bottom-up; a render target's are stored top row first.
    u32 src = Flipped() ? r : height - 1 - r;
    std::copy(rows.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(src) * width),
              rows.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(src + 1) * width),
              out + static_cast<size_t>(r) * width);
  }
  return 1;
}
