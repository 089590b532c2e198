#include "Platform/gfx/gl_device.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/window.h"

namespace {

// Entry points beyond OpenGL 1.1, fetched from the driver.
struct GlProcs {
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture = nullptr;
  PFNGLPOINTPARAMETERFPROC PointParameterf = nullptr;
  PFNGLPOINTPARAMETERFVPROC PointParameterfv = nullptr;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
};
GlProcs gl;

// Every call into OpenGL is counted on its way, for the device's statistics.
// One device draws at a time, on the main thread.
u32 g_apiCalls = 0;
#define GL_CALL(fn) (++g_apiCalls, fn)

template <typename T>
bool Load(T &fn, const char *name, const char *extName = nullptr) {
  fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  if (!fn && extName) fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(extName));
  return fn != nullptr;
}

bool LoadProcs() {
  bool ok = true;
  ok &= Load(gl.ActiveTexture, "glActiveTexture", "glActiveTextureARB");
  ok &= Load(gl.ClientActiveTexture, "glClientActiveTexture", "glClientActiveTextureARB");
  ok &= Load(gl.PointParameterf, "glPointParameterf", "glPointParameterfARB");
  ok &= Load(gl.PointParameterfv, "glPointParameterfv", "glPointParameterfvARB");
  ok &= Load(gl.GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
  ok &= Load(gl.DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
  ok &= Load(gl.BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
  ok &= Load(gl.FramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT");
  ok &= Load(gl.GenRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
  ok &= Load(gl.DeleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
  ok &= Load(gl.BindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
  ok &= Load(gl.RenderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
  ok &= Load(gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
  ok &= Load(gl.CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
  return ok;
}

u32 Rs(const u32 *states, GfxRs s) { return states[static_cast<u32>(s)]; }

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

void ArgbToFloats(u32 argb, GLfloat out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

// Sets the combiner of the active unit for one of colour or alpha.
void Combine(bool alpha, u32 op, u32 arg1, u32 arg2) {
  GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  GLenum src0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
  GLenum src1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
  GLenum opnd0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
  GLenum opnd1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
  GLenum operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
  GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
  GLfloat factor = 1.0f;
  GLenum mode = GL_REPLACE;
  GLenum a = GL_PREVIOUS, b = GL_PREVIOUS;
  switch (static_cast<GfxTop>(op)) {
    case GfxTop::SelectArg1: a = ArgSource(arg1); break;
    case GfxTop::SelectArg2: a = ArgSource(arg2); break;
    case GfxTop::Modulate: mode = GL_MODULATE; a = ArgSource(arg1); b = ArgSource(arg2); break;
    case GfxTop::Modulate2x: mode = GL_MODULATE; a = ArgSource(arg1); b = ArgSource(arg2); factor = 2; break;
    case GfxTop::Modulate4x: mode = GL_MODULATE; a = ArgSource(arg1); b = ArgSource(arg2); factor = 4; break;
    case GfxTop::Add: mode = GL_ADD; a = ArgSource(arg1); b = ArgSource(arg2); break;
    default: break;  // disabled alpha with colour on: keep what came in
  }
  GL_CALL(glTexEnvi)(GL_TEXTURE_ENV, combine, static_cast<GLint>(mode));
  GL_CALL(glTexEnvi)(GL_TEXTURE_ENV, src0, static_cast<GLint>(a));
  GL_CALL(glTexEnvi)(GL_TEXTURE_ENV, opnd0, static_cast<GLint>(operand));
  GL_CALL(glTexEnvi)(GL_TEXTURE_ENV, src1, static_cast<GLint>(b));
  GL_CALL(glTexEnvi)(GL_TEXTURE_ENV, opnd1, static_cast<GLint>(operand));
  GL_CALL(glTexEnvf)(GL_TEXTURE_ENV, scale, factor);
}

GLint MinFilter(u32 min, u32 mip) {
  bool linear = static_cast<GfxFilter>(min) == GfxFilter::Linear;
  switch (static_cast<GfxFilter>(mip)) {
    case GfxFilter::Point: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case GfxFilter::Linear: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

}  // namespace

std::unique_ptr<GlDevice> GlDevice::Create(const GfxPresentParams &params) {
  if (!params.window || params.window->IsHeadless()) return nullptr;
  SDL_Window *win = static_cast<SDL_Window *>(params.window->GetNativeHandle());
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    std::fprintf(stderr, "OpenGL context: %s\n", SDL_GetError());
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(win, ctx) != 0 || !LoadProcs()) {
    std::fprintf(stderr, "OpenGL context lacks what the game needs: %s\n", SDL_GetError());
    SDL_GL_DeleteContext(ctx);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
  GLint maxLights = 8, maxTex = 2048;
  GL_CALL(glGetIntegerv)(GL_MAX_LIGHTS, &maxLights);
  GL_CALL(glGetIntegerv)(GL_MAX_TEXTURE_SIZE, &maxTex);
  GfxCaps caps;
  caps.maxActiveLights = static_cast<u32>(std::max(maxLights, 0));
  caps.maxTextureWidth = static_cast<u32>(std::max(maxTex, 0));
  caps.alphaCmpGreaterEqual = true;
  caps.hardware = true;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(win, &w, &h);
  u32 bw = params.width ? params.width : static_cast<u32>(std::max(w, 1));
  u32 bh = params.height ? params.height : static_cast<u32>(std::max(h, 1));
  std::unique_ptr<GlDevice> dev(new GlDevice(bw, bh, caps, win, ctx));
  return dev;
}

GlDevice::GlDevice(u32 w, u32 h, const GfxCaps &caps, void *window, void *context)
    : GfxDevice(w, h, caps), window_(window), context_(context) {
  GL_CALL(glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
  GL_CALL(glPixelStorei)(GL_PACK_ALIGNMENT, 1);
  GL_CALL(glLightModeli)(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  GL_CALL(glLightModeli)(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  GL_CALL(glDisable)(GL_DITHER);
  GL_CALL(glHint)(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

GlDevice::~GlDevice() {
  // Resources die with the context.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

const char *GlDevice::GetRendererName() const {
  const GLubyte *s = GL_CALL(glGetString)(GL_RENDERER);
  return s ? reinterpret_cast<const char *>(s) : "";
}

u32 GlDevice::TakeApiCalls() const {
  const u32 n = g_apiCalls;
  g_apiCalls = 0;
  return n;
}

int GlDevice::OnPresent() {
  SDL_GL_SwapWindow(static_cast<SDL_Window *>(window_));
  return 1;
}

u32 GlDevice::TargetHeight() const {
  if (const TextureObject *t = FindTexture(renderTarget_)) return t->levels[0].height;
  return backHeight_;
}

void GlDevice::ApplyViewport() {
  const GfxViewport &vp = viewport_;
  GLint y = Flipped() ? static_cast<GLint>(vp.y) : static_cast<GLint>(TargetHeight() - vp.y - vp.height);
  GL_CALL(glViewport)(static_cast<GLint>(vp.x), y, static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
  GL_CALL(glDepthRange)(vp.minZ, vp.maxZ);
}

int GlDevice::OnClear(u32 flags, u32 argb, f32 z, u32 stencil) {
  ApplyViewport();
  const GfxViewport &vp = viewport_;
  GLint y = Flipped() ? static_cast<GLint>(vp.y) : static_cast<GLint>(TargetHeight() - vp.y - vp.height);
  GL_CALL(glEnable)(GL_SCISSOR_TEST);
  GL_CALL(glScissor)(static_cast<GLint>(vp.x), y, static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
  // A clear ignores the write masks the draws use.
  GL_CALL(glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GL_CALL(glDepthMask)(GL_TRUE);
  GL_CALL(glStencilMask)(~0u);
  GLbitfield bits = 0;
  if (flags & kGfxClearTarget) {
    GLfloat c[4];
    ArgbToFloats(argb, c);
    GL_CALL(glClearColor)(c[0], c[1], c[2], c[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kGfxClearZBuffer) {
    GL_CALL(glClearDepth)(z);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & kGfxClearStencil) {
    GL_CALL(glClearStencil)(static_cast<GLint>(stencil));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  GL_CALL(glClear)(bits);
  GL_CALL(glDisable)(GL_SCISSOR_TEST);
  appliedSerial_ = 0;  // the depth mask must be set again before the next draw
  return GL_CALL(glGetError)() == GL_NO_ERROR ? 1 : 0;
}

int GlDevice::OnCreateTexture(TextureObject &t) {
  while (GL_CALL(glGetError)() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  GL_CALL(glGenTextures)(1, &name);
  t.native = name;
  GLenum target = t.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  GL_CALL(glBindTexture)(target, name);
  GL_CALL(glTexParameteri)(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t.levels.size() - 1));
  for (u32 i = 0; i < t.levels.size(); ++i) {
    const TextureLevel &lv = t.levels[i];
    if (t.cube) {
      size_t face = static_cast<size_t>(lv.width) * lv.height * 4;
      for (u32 f = 0; f < 6; ++f) {
        GL_CALL(glTexImage2D)(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, static_cast<GLint>(i), GL_RGBA8,
                     static_cast<GLsizei>(lv.width), static_cast<GLsizei>(lv.height), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, lv.texels.data() + face * f);
      }
    } else {
      OnWriteTexture(t, i);
    }
  }
  if (t.renderTarget) {
    GLuint fbo = 0, depth = 0;
    GL_CALL(gl.GenFramebuffers)(1, &fbo);
    GL_CALL(gl.GenRenderbuffers)(1, &depth);
    t.nativeExtra = fbo;
    t.nativeDepth = depth;
    GL_CALL(gl.BindRenderbuffer)(GL_RENDERBUFFER, depth);
    GL_CALL(gl.RenderbufferStorage)(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(t.levels[0].width),
                           static_cast<GLsizei>(t.levels[0].height));
    GL_CALL(gl.BindFramebuffer)(GL_FRAMEBUFFER, fbo);
    GL_CALL(gl.FramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    GL_CALL(gl.FramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    GL_CALL(gl.FramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    GLenum status = GL_CALL(gl.CheckFramebufferStatus)(GL_FRAMEBUFFER);
    const TextureObject *current = FindTexture(renderTarget_);
    GL_CALL(gl.BindFramebuffer)(GL_FRAMEBUFFER, current ? current->nativeExtra : 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      OnReleaseTexture(t);
      return 0;
    }
  }
  appliedSerial_ = 0;  // the unit's binding changed
  if (GL_CALL(glGetError)() != GL_NO_ERROR) {
    OnReleaseTexture(t);
    return 0;
  }
  return 1;
}

int GlDevice::OnWriteTexture(TextureObject &t, u32 level) {
  if (t.cube || level >= t.levels.size()) return 0;
  const TextureLevel &lv = t.levels[level];
  GL_CALL(glBindTexture)(GL_TEXTURE_2D, t.native);
  if (t.format == GfxFormat::A4R4G4B4) {
    GL_CALL(glTexImage2D)(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA4, static_cast<GLsizei>(lv.width),
                 static_cast<GLsizei>(lv.height), 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, lv.texels.data());
  } else {
    GL_CALL(glTexImage2D)(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, static_cast<GLsizei>(lv.width),
                 static_cast<GLsizei>(lv.height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, lv.texels.data());
  }
  appliedSerial_ = 0;
  return GL_CALL(glGetError)() == GL_NO_ERROR ? 1 : 0;
}

void GlDevice::OnReleaseTexture(TextureObject &t) {
  if (t.nativeExtra) {
    GLuint fbo = t.nativeExtra;
    GL_CALL(gl.DeleteFramebuffers)(1, &fbo);
  }
  if (t.nativeDepth) {
    GLuint rb = t.nativeDepth;
    GL_CALL(gl.DeleteRenderbuffers)(1, &rb);
  }
  if (t.native) {
    GLuint name = t.native;
    GL_CALL(glDeleteTextures)(1, &name);
  }
  t.native = t.nativeExtra = t.nativeDepth = 0;
  appliedSerial_ = 0;
}

int GlDevice::OnReadRenderTarget(const TextureObject &t, std::vector<u8> &out) const {
  out.assign(static_cast<size_t>(t.levels[0].width) * t.levels[0].height * 4, 0);
  GL_CALL(glBindTexture)(GL_TEXTURE_2D, t.native);
  GL_CALL(glGetTexImage)(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
  const_cast<GlDevice *>(this)->appliedSerial_ = 0;
  return GL_CALL(glGetError)() == GL_NO_ERROR ? 1 : 0;
}

int GlDevice::OnSetRenderTarget(const TextureObject *target) {
  GL_CALL(gl.BindFramebuffer)(GL_FRAMEBUFFER, target ? target->nativeExtra : 0);
  GL_CALL(glDrawBuffer)(target ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  GL_CALL(glReadBuffer)(target ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  appliedSerial_ = 0;
  return GL_CALL(glGetError)() == GL_NO_ERROR ? 1 : 0;
}

void GlDevice::ApplyLights() {
  GL_CALL(glMatrixMode)(GL_MODELVIEW);
  GL_CALL(glLoadMatrixf)(transforms_[static_cast<u32>(GfxTransform::View)].Data());
  for (u32 i = 0; i < lights_.size(); ++i) {
    GLenum id = GL_LIGHT0 + i;
    const GfxLight &l = lights_[i];
    if (!lightEnabled_[i] || l.type == GfxLightType::None) {
      GL_CALL(glDisable)(id);
      continue;
    }
    GLfloat c[4];
    Color4(l.diffuse, c);
    GL_CALL(glLightfv)(id, GL_DIFFUSE, c);
    Color4(l.specular, c);
    GL_CALL(glLightfv)(id, GL_SPECULAR, c);
    Color4(l.ambient, c);
    GL_CALL(glLightfv)(id, GL_AMBIENT, c);
    if (l.type == GfxLightType::Directional) {
      // OpenGL wants the direction towards the light.
      GLfloat p[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
      GL_CALL(glLightfv)(id, GL_POSITION, p);
      GL_CALL(glLightf)(id, GL_SPOT_CUTOFF, 180.0f);
    } else {
      GLfloat p[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
      GL_CALL(glLightfv)(id, GL_POSITION, p);
      bool noAttenuation = l.attenuation0 == 0 && l.attenuation1 == 0 && l.attenuation2 == 0;
      GL_CALL(glLightf)(id, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : l.attenuation0);
      GL_CALL(glLightf)(id, GL_LINEAR_ATTENUATION, l.attenuation1);
      GL_CALL(glLightf)(id, GL_QUADRATIC_ATTENUATION, l.attenuation2);
      if (l.type == GfxLightType::Spot) {
        GLfloat d[3] = {l.direction.x, l.direction.y, l.direction.z};
        GL_CALL(glLightfv)(id, GL_SPOT_DIRECTION, d);
        GL_CALL(glLightf)(id, GL_SPOT_CUTOFF, std::clamp(l.phi * 0.5f * 180.0f / kPi, 0.0f, 90.0f));
        GL_CALL(glLightf)(id, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
      } else {
        GL_CALL(glLightf)(id, GL_SPOT_CUTOFF, 180.0f);
      }
    }
    GL_CALL(glEnable)(id);
  }
  appliedLightSerial_ = lightSerial_;
}

void GlDevice::ApplyStage(u32 stage) {
  GL_CALL(gl.ActiveTexture)(GL_TEXTURE0 + stage);
  const u32 *st = stageStates_[stage];
  const TextureObject *t = FindTexture(textures_[stage]);
  u32 colorOp = st[static_cast<u32>(GfxTss::ColorOp)];
  bool stage0Off = stage > 0 && (!FindTexture(textures_[0]) ||
                                 stageStates_[0][static_cast<u32>(GfxTss::ColorOp)] ==
                                     static_cast<u32>(GfxTop::Disable));
  if (!t || t->cube || colorOp == static_cast<u32>(GfxTop::Disable) || stage0Off) {
    GL_CALL(glDisable)(GL_TEXTURE_2D);
    return;
  }
  GL_CALL(glEnable)(GL_TEXTURE_2D);
  GL_CALL(glBindTexture)(GL_TEXTURE_2D, t->native);
  GL_CALL(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  st[static_cast<u32>(GfxTss::MagFilter)] == static_cast<u32>(GfxFilter::Linear) ? GL_LINEAR
                                                                                                  : GL_NEAREST);
  GL_CALL(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  MinFilter(st[static_cast<u32>(GfxTss::MinFilter)], st[static_cast<u32>(GfxTss::MipFilter)]));
  GL_CALL(glTexEnvi)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  Combine(false, colorOp, st[static_cast<u32>(GfxTss::ColorArg1)], st[static_cast<u32>(GfxTss::ColorArg2)]);
  Combine(true, st[static_cast<u32>(GfxTss::AlphaOp)], st[static_cast<u32>(GfxTss::AlphaArg1)],
          st[static_cast<u32>(GfxTss::AlphaArg2)]);
  if (stage == 0) {
    GL_CALL(glTexEnvi)(GL_POINT_SPRITE, GL_COORD_REPLACE, Rs(renderStates_, GfxRs::PointSpriteEnable) ? GL_TRUE : GL_FALSE);
  }
}

void GlDevice::ApplyStates(GfxVertexFormat format) {
  bool transformed = format == GfxVertexFormat::TransformedColorTex;
  if (!transformed && appliedLightSerial_ != lightSerial_) {
    ApplyLights();
    appliedSerial_ = 0;  // the model-view matrix was used to place them
  }
  if (appliedSerial_ == stateSerial_ && appliedFormat_ == format) return;
  appliedSerial_ = stateSerial_;
  appliedFormat_ = format;
  const u32 *rs = renderStates_;
  ApplyViewport();

  GL_CALL(glMatrixMode)(GL_PROJECTION);
  if (transformed) {
    // Pixel coordinates of the target, from its top-left corner, to clip space.
    // Edges on whole numbers fall between pixel centres, so a quad from 10 to
    // 30 covers exactly the pixels 10 to 29 with no tie for the rasteriser.
    const GfxViewport &vp = viewport_;
    Mat4 m;
    f32 flip = Flipped() ? -1.0f : 1.0f;
    m.m[0][0] = 2.0f / vp.width;
    m.m[1][1] = -2.0f / vp.height * flip;
    // Depth: the 2D layer's quads sit at z 2 and its text at z 1, outside the
    // [0, 1] a depth buffer holds; a pre-transformed vertex is never clipped
    // by depth, so z from -2 to 4 maps onto the clip volume (in order).
    m.m[2][2] = 1.0f / 3.0f;
    m.m[3][0] = -2.0f * vp.x / vp.width - 1.0f;
    m.m[3][1] = (1.0f + 2.0f * vp.y / vp.height) * flip;
    m.m[3][2] = -1.0f / 3.0f;
    m.m[3][3] = 1.0f;
    GL_CALL(glLoadMatrixf)(m.Data());
    GL_CALL(glMatrixMode)(GL_MODELVIEW);
    GL_CALL(glLoadIdentity)();
  } else {
    // Depth from [0, 1] to OpenGL's [-1, 1]; upside down into a render target.
    Mat4 fix = Mat4::Identity();
    fix.m[1][1] = Flipped() ? -1.0f : 1.0f;
    fix.m[2][2] = 2.0f;
    fix.m[3][2] = -1.0f;
    Mat4 p = transforms_[static_cast<u32>(GfxTransform::Projection)] * fix;
    GL_CALL(glLoadMatrixf)(p.Data());
    GL_CALL(glMatrixMode)(GL_MODELVIEW);
    Mat4 mv = transforms_[static_cast<u32>(GfxTransform::World)] * transforms_[static_cast<u32>(GfxTransform::View)];
    GL_CALL(glLoadMatrixf)(mv.Data());
  }

  if (Rs(rs, GfxRs::ZEnable)) {
    GL_CALL(glEnable)(GL_DEPTH_TEST);
    GL_CALL(glDepthFunc)(CmpFunc(Rs(rs, GfxRs::ZFunc)));
  } else {
    GL_CALL(glDisable)(GL_DEPTH_TEST);
  }
  GL_CALL(glDepthMask)(Rs(rs, GfxRs::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  GL_CALL(glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Front faces are clockwise as seen on the screen; a flipped target mirrors them.
  GL_CALL(glFrontFace)(Flipped() ? GL_CCW : GL_CW);
  switch (static_cast<GfxCull>(Rs(rs, GfxRs::CullMode))) {
    case GfxCull::CCW: GL_CALL(glEnable)(GL_CULL_FACE); GL_CALL(glCullFace)(GL_BACK); break;
    case GfxCull::CW: GL_CALL(glEnable)(GL_CULL_FACE); GL_CALL(glCullFace)(GL_FRONT); break;
    default: GL_CALL(glDisable)(GL_CULL_FACE); break;
  }
  switch (static_cast<GfxFill>(Rs(rs, GfxRs::FillMode))) {
    case GfxFill::Point: GL_CALL(glPolygonMode)(GL_FRONT_AND_BACK, GL_POINT); break;
    case GfxFill::Wireframe: GL_CALL(glPolygonMode)(GL_FRONT_AND_BACK, GL_LINE); break;
    default: GL_CALL(glPolygonMode)(GL_FRONT_AND_BACK, GL_FILL); break;
  }

  if (Rs(rs, GfxRs::AlphaBlendEnable)) {
    GL_CALL(glEnable)(GL_BLEND);
    GL_CALL(glBlendFunc)(BlendFactor(Rs(rs, GfxRs::SrcBlend)), BlendFactor(Rs(rs, GfxRs::DestBlend)));
  } else {
    GL_CALL(glDisable)(GL_BLEND);
  }
  if (Rs(rs, GfxRs::AlphaTestEnable)) {
    GL_CALL(glEnable)(GL_ALPHA_TEST);
    GL_CALL(glAlphaFunc)(CmpFunc(Rs(rs, GfxRs::AlphaFunc)), (Rs(rs, GfxRs::AlphaRef) & 0xFF) / 255.0f);
  } else {
    GL_CALL(glDisable)(GL_ALPHA_TEST);
  }

  bool lit = !transformed && Rs(rs, GfxRs::Lighting);
  if (lit) {
    GL_CALL(glEnable)(GL_LIGHTING);
    GLfloat amb[4];
    ArgbToFloats(Rs(rs, GfxRs::Ambient), amb);
    GL_CALL(glLightModelfv)(GL_LIGHT_MODEL_AMBIENT, amb);
    GL_CALL(glDisable)(GL_COLOR_MATERIAL);
    GLfloat c[4];
    Color4(material_.diffuse, c);
    GL_CALL(glMaterialfv)(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    Color4(material_.ambient, c);
    GL_CALL(glMaterialfv)(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    GfxColorValue spec = Rs(rs, GfxRs::SpecularEnable) ? material_.specular : GfxColorValue{};
    Color4(spec, c);
    GL_CALL(glMaterialfv)(GL_FRONT_AND_BACK, GL_SPECULAR, c);
    Color4(material_.emissive, c);
    GL_CALL(glMaterialfv)(GL_FRONT_AND_BACK, GL_EMISSION, c);
    GL_CALL(glMaterialf)(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.power, 0.0f, 128.0f));
    // A vertex colour stands in for the material's diffuse colour.
    if (format == GfxVertexFormat::PositionColor) {
      GL_CALL(glColorMaterial)(GL_FRONT_AND_BACK, GL_DIFFUSE);
      GL_CALL(glEnable)(GL_COLOR_MATERIAL);
    }
  } else {
    GL_CALL(glDisable)(GL_LIGHTING);
    GL_CALL(glDisable)(GL_COLOR_MATERIAL);
  }

  // Points: sizes in pixels, or scaled with distance as a share of the viewport height.
  f32 size = GfxBitsFloat(Rs(rs, GfxRs::PointSize));
  f32 minSize = GfxBitsFloat(Rs(rs, GfxRs::PointSizeMin));
  if (Rs(rs, GfxRs::PointScaleEnable)) {
    f32 h = static_cast<f32>(viewport_.height);
    GLfloat att[3] = {GfxBitsFloat(Rs(rs, GfxRs::PointScaleA)), GfxBitsFloat(Rs(rs, GfxRs::PointScaleB)),
                      GfxBitsFloat(Rs(rs, GfxRs::PointScaleC))};
    if (att[0] == 0 && att[1] == 0 && att[2] == 0) att[0] = 1;
    GL_CALL(gl.PointParameterfv)(GL_POINT_DISTANCE_ATTENUATION, att);
    GL_CALL(glPointSize)(std::max(size * h, 1.0f));
    GL_CALL(gl.PointParameterf)(GL_POINT_SIZE_MIN, minSize * h);
  } else {
    GLfloat att[3] = {1, 0, 0};
    GL_CALL(gl.PointParameterfv)(GL_POINT_DISTANCE_ATTENUATION, att);
    GL_CALL(glPointSize)(std::max(size, 1.0f));
    GL_CALL(gl.PointParameterf)(GL_POINT_SIZE_MIN, minSize);
  }
  if (Rs(rs, GfxRs::PointSpriteEnable)) GL_CALL(glEnable)(GL_POINT_SPRITE);
  else GL_CALL(glDisable)(GL_POINT_SPRITE);

  for (u32 s = 0; s < kGfxStages; ++s) ApplyStage(s);
  GL_CALL(gl.ActiveTexture)(GL_TEXTURE0);
}

int GlDevice::OnDraw(const DrawCall &call) {
  ApplyStates(call.format);
  const u8 *v = call.vertices;
  GLsizei stride = static_cast<GLsizei>(GfxVertexSize(call.format));
  int colorOffset = -1, uvOffset = -1, normalOffset = -1;
  switch (call.format) {
    case GfxVertexFormat::TransformedColorTex: colorOffset = 16; uvOffset = 20; break;
    case GfxVertexFormat::PositionColor: colorOffset = 12; break;
    case GfxVertexFormat::PositionNormalTex: normalOffset = 12; uvOffset = 24; break;
  }
  GL_CALL(glEnableClientState)(GL_VERTEX_ARRAY);
  GL_CALL(glVertexPointer)(3, GL_FLOAT, stride, v);
  if (colorOffset >= 0) {
    // ARGB words to the R, G, B, A bytes OpenGL reads.
    colorScratch_.resize(static_cast<size_t>(call.vertexCount) * 4);
    for (u32 i = 0; i < call.vertexCount; ++i) {
      u32 argb;
      std::memcpy(&argb, v + static_cast<size_t>(i) * stride + colorOffset, 4);
      u8 *c = &colorScratch_[static_cast<size_t>(i) * 4];
      c[0] = static_cast<u8>(argb >> 16);
      c[1] = static_cast<u8>(argb >> 8);
      c[2] = static_cast<u8>(argb);
      c[3] = static_cast<u8>(argb >> 24);
    }
    GL_CALL(glEnableClientState)(GL_COLOR_ARRAY);
    GL_CALL(glColorPointer)(4, GL_UNSIGNED_BYTE, 0, colorScratch_.data());
  } else {
    GL_CALL(glDisableClientState)(GL_COLOR_ARRAY);
    GL_CALL(glColor4f)(1, 1, 1, 1);
  }
  if (normalOffset >= 0) {
    GL_CALL(glEnableClientState)(GL_NORMAL_ARRAY);
    GL_CALL(glNormalPointer)(GL_FLOAT, stride, v + normalOffset);
  } else {
    GL_CALL(glDisableClientState)(GL_NORMAL_ARRAY);
    GL_CALL(glNormal3f)(0, 0, 0);
  }
  for (u32 s = 0; s < kGfxStages; ++s) {
    GL_CALL(gl.ClientActiveTexture)(GL_TEXTURE0 + s);
    if (uvOffset >= 0) {
      GL_CALL(glEnableClientState)(GL_TEXTURE_COORD_ARRAY);
      GL_CALL(glTexCoordPointer)(2, GL_FLOAT, stride, v + uvOffset);
    } else {
      GL_CALL(glDisableClientState)(GL_TEXTURE_COORD_ARRAY);
    }
  }
  GL_CALL(gl.ClientActiveTexture)(GL_TEXTURE0);
  GLenum mode = PrimitiveMode(call.primitive);
  if (call.indices) {
    GL_CALL(glDrawElements)(mode, static_cast<GLsizei>(call.indexCount), GL_UNSIGNED_INT, call.indices);
  } else {
    GL_CALL(glDrawArrays)(mode, 0, static_cast<GLsizei>(call.vertexCount));
  }
  GL_CALL(glDisableClientState)(GL_VERTEX_ARRAY);
  GL_CALL(glDisableClientState)(GL_COLOR_ARRAY);
  GL_CALL(glDisableClientState)(GL_NORMAL_ARRAY);
  for (u32 s = 0; s < kGfxStages; ++s) {
    GL_CALL(gl.ClientActiveTexture)(GL_TEXTURE0 + s);
    GL_CALL(glDisableClientState)(GL_TEXTURE_COORD_ARRAY);
  }
  GL_CALL(gl.ClientActiveTexture)(GL_TEXTURE0);
  return GL_CALL(glGetError)() == GL_NO_ERROR ? 1 : 0;
}

int GlDevice::OnReadPixels(u32 x, u32 y, u32 width, u32 height, u32 *out) {
  std::vector<u32> rows(static_cast<size_t>(width) * height);
  GLint glY = Flipped() ? static_cast<GLint>(y) : static_cast<GLint>(TargetHeight() - y - height);
  GL_CALL(glReadPixels)(static_cast<GLint>(x), glY, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  if (GL_CALL(glGetError)() != GL_NO_ERROR) return 0;
  for (u32 r = 0; r < height; ++r) {
    // The back buffer's rows run bottom-up; a render target's are stored top row first.
    u32 src = Flipped() ? r : height - 1 - r;
    std::copy(rows.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(src) * width),
              rows.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(src + 1) * width),
              out + static_cast<size_t>(r) * width);
  }
  return 1;
}
