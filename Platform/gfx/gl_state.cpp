/*
 * Implements the shadow. Each setter records the value in its Known slot, and only when Set
 * reports a change does it increment calls_ and issue the OpenGL call. Setters that act on a
 * texture unit, a matrix or a client array first select it through ActiveTexture, MatrixMode or
 * ClientActiveTexture; these are shadowed too, so selecting costs a call only when the selection
 * moves. Some changes make other entries stale: enabling colour material forgets the material,
 * binding a framebuffer forgets its draw buffer, and the Forget calls reset bindings to deleted
 * objects.
 */
#include "Platform/gfx/gl_state.h"

#include <algorithm>
#include <cstring>

#include "Platform/gfx/gl_procs.h"

namespace {

// Indexed by GlState::Cap, so the order must match that enum; for example kCapNames[kBlend] is
// GL_BLEND.
constexpr GLenum kCapNames[GlState::kCapCount] = {GL_DEPTH_TEST, GL_CULL_FACE,     GL_BLEND,        GL_ALPHA_TEST,
                                                  GL_LIGHTING,   GL_COLOR_MATERIAL, GL_POINT_SPRITE, GL_SCISSOR_TEST};

// The texture environment entries the back end sets, in the shadow's order.
constexpr GLenum kEnvNames[] = {GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB,      GL_COMBINE_ALPHA,    GL_SRC0_RGB,
                                GL_SRC1_RGB,         GL_SRC0_ALPHA,       GL_SRC1_ALPHA,       GL_OPERAND0_RGB,
                                GL_OPERAND1_RGB,     GL_OPERAND0_ALPHA,   GL_OPERAND1_ALPHA,   GL_COORD_REPLACE};
// Indices 0 and 1 line up with UnitShadow::envScale, just as the twelve kEnvNames line up with
// kEnvInts.
constexpr GLenum kEnvScaleNames[] = {GL_RGB_SCALE, GL_ALPHA_SCALE};

template <size_t N>
int IndexOf(const GLenum (&names)[N], GLenum name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// Copies the sixteen floats that glLoadMatrixf is given, so the shadow compares exactly what was
// sent.
std::array<GLfloat, 16> MatrixWords(const Mat4 &m) {
  std::array<GLfloat, 16> out;
  std::memcpy(out.data(), m.Data(), sizeof(out));
  return out;
}

}  // namespace

void GlState::Enable(Cap cap, bool on) {
  // Set records the new value before any call is made; this return is the only path that skips
  // OpenGL.
  if (!s_.caps[cap].Set(on)) return;
  // While a colour is tracked the material takes it: what was sent is gone.
  if (cap == kColorMaterial && on)
    for (Known<F4> &m : s_.material) m.known = false;
  ++calls_;
  if (on) glEnable(kCapNames[cap]);
  else glDisable(kCapNames[cap]);
}

void GlState::DepthFunc(GLenum func) {
  if (!s_.depthFunc.Set(func)) return;
  ++calls_;
  glDepthFunc(func);
}

void GlState::DepthMask(bool on) {
  if (!s_.depthMask.Set(on)) return;
  ++calls_;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlState::ColorMask(bool on) {
  if (!s_.colorMask.Set(on)) return;
  ++calls_;
  const GLboolean b = on ? GL_TRUE : GL_FALSE;
  glColorMask(b, b, b, b);
}

void GlState::BlendFunc(GLenum src, GLenum dst) {
  if (!s_.blendFunc.Set({src, dst})) return;
  ++calls_;
  glBlendFunc(src, dst);
}

void GlState::AlphaFunc(GLenum func, GLfloat ref) {
  if (!s_.alphaFunc.Set({func, ref})) return;
  ++calls_;
  glAlphaFunc(func, ref);
}

void GlState::CullFace(GLenum face) {
  if (!s_.cullFace.Set(face)) return;
  ++calls_;
  glCullFace(face);
}

void GlState::FrontFace(GLenum winding) {
  if (!s_.frontFace.Set(winding)) return;
  ++calls_;
  glFrontFace(winding);
}

void GlState::PolygonMode(GLenum mode) {
  if (!s_.polygonMode.Set(mode)) return;
  ++calls_;
  glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void GlState::Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (!s_.viewport.Set({x, y, width, height})) return;
  ++calls_;
  glViewport(x, y, width, height);
}

void GlState::DepthRange(GLfloat nearZ, GLfloat farZ) {
  if (!s_.depthRange.Set({nearZ, farZ})) return;
  ++calls_;
  glDepthRange(nearZ, farZ);
}

void GlState::Scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (!s_.scissor.Set({x, y, width, height})) return;
  ++calls_;
  glScissor(x, y, width, height);
}

void GlState::ClearColor(const GLfloat color[4]) {
  if (!s_.clearColor.Set({color[0], color[1], color[2], color[3]})) return;
  ++calls_;
  glClearColor(color[0], color[1], color[2], color[3]);
}

void GlState::ClearDepth(GLfloat depth) {
  if (!s_.clearDepth.Set(depth)) return;
  ++calls_;
  glClearDepth(depth);
}

void GlState::ClearStencil(GLint stencil) {
  if (!s_.clearStencil.Set(stencil)) return;
  ++calls_;
  glClearStencil(stencil);
}

void GlState::MatrixMode(GLenum mode) {
  if (!s_.matrixMode.Set(mode)) return;
  ++calls_;
  glMatrixMode(mode);
}

void GlState::LoadProjection(const Mat4 &m) {
  if (!s_.projection.Set(MatrixWords(m))) return;
  // MatrixMode comes after the shadow check, so an unchanged matrix costs nothing, not even a mode
  // switch. The mode is left at GL_PROJECTION and the shadow records it.
  MatrixMode(GL_PROJECTION);
  ++calls_;
  glLoadMatrixf(m.Data());
}

void GlState::LoadModelView(const Mat4 &m) {
  if (!s_.modelView.Set(MatrixWords(m))) return;
  MatrixMode(GL_MODELVIEW);
  ++calls_;
  glLoadMatrixf(m.Data());
}

void GlState::LightModelAmbient(const GLfloat color[4]) {
  if (!s_.ambient.Set({color[0], color[1], color[2], color[3]})) return;
  ++calls_;
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
}

void GlState::Material(GLenum pname, const GLfloat *values) {
  if (pname == GL_SHININESS) {
    if (!s_.shininess.Set(values[0])) return;
  } else {
    // Any name other than diffuse, ambient or specular lands in slot 3, the emission slot, so this
    // mapping must match the order of Shadow::material; for example GL_AMBIENT maps to 1.
    const int slot = pname == GL_DIFFUSE ? 0 : pname == GL_AMBIENT ? 1 : pname == GL_SPECULAR ? 2 : 3;
    if (!s_.material[slot].Set({values[0], values[1], values[2], values[3]})) return;
  }
  ++calls_;
  glMaterialfv(GL_FRONT_AND_BACK, pname, values);
}

void GlState::ColorMaterial(GLenum mode) {
  if (!s_.colorMaterial.Set(mode)) return;
  ++calls_;
  glColorMaterial(GL_FRONT_AND_BACK, mode);
}

void GlState::EnableLight(u32 light, bool on) {
  // Lights at or above kShadowedLights skip the shadow and are sent on every call; for example
  // light 9 is enabled again each time.
  if (light < kShadowedLights && !s_.lights[light].enabled.Set(on)) return;
  ++calls_;
  if (on) glEnable(GL_LIGHT0 + light);
  else glDisable(GL_LIGHT0 + light);
}

// Returns true when the value must be sent. The slot stores the model-view together with the
// value, so the same position (0, 0, 0, 1) set under a different view matrix compares unequal and
// is sent again.
bool GlState::Placing(Known<Placed> &slot, const GLfloat *values, u32 count) {
  // Placed through a model-view the shadow does not know: always sent.
  if (!s_.modelView.known) {
    // The slot is forgotten as well, so the first call after the model-view becomes known sends
    // the value instead of matching one placed under an unknown matrix.
    slot.known = false;
    return true;
  }
  // Unused components stay zero, so a three-value spot direction is compared on its first three
  // floats only.
  Placed p{s_.modelView.value, {0, 0, 0, 0}};
  std::copy(values, values + count, p.value.begin());
  return slot.Set(p);
}

void GlState::Lightv(u32 light, GLenum pname, const GLfloat *values) {
  if (light < kShadowedLights) {
    LightShadow &l = s_.lights[light];
    bool send = true;
    switch (pname) {
      case GL_DIFFUSE: send = l.diffuse.Set({values[0], values[1], values[2], values[3]}); break;
      case GL_SPECULAR: send = l.specular.Set({values[0], values[1], values[2], values[3]}); break;
      case GL_AMBIENT: send = l.ambient.Set({values[0], values[1], values[2], values[3]}); break;
      case GL_POSITION: send = Placing(l.position, values, 4); break;
      case GL_SPOT_DIRECTION: send = Placing(l.spotDirection, values, 3); break;
      // Names outside these five are not shadowed and reach OpenGL every time.
      default: break;
    }
    if (!send) return;
  }
  ++calls_;
  glLightfv(GL_LIGHT0 + light, pname, values);
}

void GlState::Light(u32 light, GLenum pname, GLfloat value) {
  if (light < kShadowedLights) {
    LightShadow &l = s_.lights[light];
    Known<GLfloat> *slot = nullptr;
    switch (pname) {
      case GL_CONSTANT_ATTENUATION: slot = &l.constant; break;
      case GL_LINEAR_ATTENUATION: slot = &l.linear; break;
      case GL_QUADRATIC_ATTENUATION: slot = &l.quadratic; break;
      case GL_SPOT_CUTOFF: slot = &l.cutoff; break;
      case GL_SPOT_EXPONENT: slot = &l.exponent; break;
      default: break;
    }
    // slot stays null for unshadowed names, so those fall through and are sent.
    if (slot && !slot->Set(value)) return;
  }
  ++calls_;
  glLightf(GL_LIGHT0 + light, pname, value);
}

void GlState::PointSize(GLfloat size) {
  if (!s_.pointSize.Set(size)) return;
  ++calls_;
  glPointSize(size);
}

void GlState::PointSizeMin(GLfloat size) {
  if (!s_.pointSizeMin.Set(size)) return;
  ++calls_;
  // Goes through the loaded table, which LoadGlProcs must have filled.
  gl.PointParameterf(GL_POINT_SIZE_MIN, size);
}

void GlState::PointAttenuation(const GLfloat abc[3]) {
  if (!s_.pointAttenuation.Set({abc[0], abc[1], abc[2]})) return;
  ++calls_;
  gl.PointParameterfv(GL_POINT_DISTANCE_ATTENUATION, abc);
}

void GlState::ActiveTexture(u32 unit) {
  if (!s_.activeUnit.Set(unit)) return;
  ++calls_;
  gl.ActiveTexture(GL_TEXTURE0 + unit);
}

void GlState::ClientActiveTexture(u32 unit) {
  if (!s_.clientUnit.Set(unit)) return;
  ++calls_;
  gl.ClientActiveTexture(GL_TEXTURE0 + unit);
}

void GlState::EnableTexture2D(u32 unit, bool on) {
  // The shadow is updated before ActiveTexture, which may itself cost one more call when the unit
  // differs from the active one.
  if (!s_.units[unit].texture2d.Set(on)) return;
  ActiveTexture(unit);
  ++calls_;
  if (on) glEnable(GL_TEXTURE_2D);
  else glDisable(GL_TEXTURE_2D);
}

void GlState::BindTexture(u32 unit, GLuint name) {
  if (!s_.units[unit].binding.Set(name)) return;
  ActiveTexture(unit);
  ++calls_;
  glBindTexture(GL_TEXTURE_2D, name);
}

void GlState::TexEnv(u32 unit, GLenum pname, GLint value) {
  const int slot = IndexOf(kEnvNames, pname);
  // An unshadowed name (slot -1) always reaches OpenGL.
  if (slot >= 0 && !s_.units[unit].env[slot].Set(value)) return;
  ActiveTexture(unit);
  ++calls_;
  // GL_COORD_REPLACE belongs to the point-sprite environment; every other name goes to
  // GL_TEXTURE_ENV.
  glTexEnvi(pname == GL_COORD_REPLACE ? GL_POINT_SPRITE : GL_TEXTURE_ENV, pname, value);
}

void GlState::TexEnvScale(u32 unit, GLenum pname, GLfloat value) {
  const int slot = IndexOf(kEnvScaleNames, pname);
  if (slot >= 0 && !s_.units[unit].envScale[slot].Set(value)) return;
  ActiveTexture(unit);
  ++calls_;
  glTexEnvf(GL_TEXTURE_ENV, pname, value);
}

// The binding stays known, at 0, as OpenGL leaves it once a bound texture is deleted; binding the
// same name again is therefore sent.
void GlState::ForgetTexture(GLuint name) {
  // A deleted texture leaves its units bound to none.
  for (UnitShadow &u : s_.units)
    if (u.binding.known && u.binding.value == name) u.binding.value = 0;
}

void GlState::EnableArray(Array array, bool on) {
  if (!s_.arrays[array].Set(on)) return;
  static constexpr GLenum kNames[kArrayCount] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY,
                                                 GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY};
  // Both texture-coordinate arrays share GL_TEXTURE_COORD_ARRAY and differ only by client unit, so
  // the unit is selected first; kTexCoord1 selects unit 1.
  if (array == kTexCoord0 || array == kTexCoord1) ClientActiveTexture(array == kTexCoord0 ? 0 : 1);
  ++calls_;
  if (on) glEnableClientState(kNames[array]);
  else glDisableClientState(kNames[array]);
}

void GlState::BindArrayBuffer(GLuint name) {
  if (!s_.arrayBuffer.Set(name)) return;
  ++calls_;
  gl.BindBuffer(GL_ARRAY_BUFFER, name);
}

void GlState::BindElementBuffer(GLuint name) {
  if (!s_.elementBuffer.Set(name)) return;
  ++calls_;
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

void GlState::ArrayPointer(Array array, GLint size, GLenum type, GLsizei stride, const void *pointer) {
  // The pointer latches the array buffer bound now.
  const GLuint buffer = s_.arrayBuffer.known ? s_.arrayBuffer.value : 0;
  // With the binding unknown, 0 is recorded as the buffer and the slot is forgotten, so the
  // pointer is always sent in that case.
  if (!s_.arrayBuffer.known) s_.pointers[array].known = false;
  // The buffer is part of the comparison, so the same offset into a different buffer object is
  // sent again.
  if (!s_.pointers[array].Set(Pointer{buffer, size, type, stride, pointer})) return;
  ++calls_;
  switch (array) {
    case kVertexArray: glVertexPointer(size, type, stride, pointer); break;
    case kColorArray: glColorPointer(size, type, stride, pointer); break;
    case kNormalArray: glNormalPointer(type, stride, pointer); break;
    case kTexCoord0:
    case kTexCoord1:
      // glTexCoordPointer applies to the client-active unit, which is why the unit is selected
      // right before it.
      ClientActiveTexture(array == kTexCoord0 ? 0 : 1);
      glTexCoordPointer(size, type, stride, pointer);
      break;
    default: break;
  }
}

void GlState::Color(const GLfloat color[4]) {
  if (!s_.color.Set({color[0], color[1], color[2], color[3]})) return;
  ++calls_;
  glColor4fv(color);
}

void GlState::Normal(const GLfloat normal[3]) {
  if (!s_.normal.Set({normal[0], normal[1], normal[2]})) return;
  ++calls_;
  glNormal3fv(normal);
}

void GlState::ForgetBuffer(GLuint name) {
  // A deleted buffer leaves its bindings at none; arrays that pointed into it
  // must be pointed again.
  if (s_.arrayBuffer.known && s_.arrayBuffer.value == name) s_.arrayBuffer.value = 0;
  if (s_.elementBuffer.known && s_.elementBuffer.value == name) s_.elementBuffer.value = 0;
  // Pointers that named the buffer are dropped, so the next ArrayPointer for them is sent even
  // when its offset is unchanged.
  for (Known<Pointer> &p : s_.pointers)
    if (p.known && p.value.buffer == name) p.known = false;
}

void GlState::BindFramebuffer(GLuint name) {
  if (!s_.framebuffer.Set(name)) return;
  // The draw and read buffers belong to each framebuffer.
  s_.drawBuffer.known = false;
  ++calls_;
  gl.BindFramebuffer(GL_FRAMEBUFFER, name);
}

void GlState::DrawAndReadBuffer(GLenum buffer) {
  if (!s_.drawBuffer.Set(buffer)) return;
  // Two OpenGL calls are made here, so two are counted.
  calls_ += 2;
  glDrawBuffer(buffer);
  glReadBuffer(buffer);
}

void GlState::ForgetFramebuffer(GLuint name) {
  // The binding stays known, at 0 (the default framebuffer), so binding any other name is sent.
  if (s_.framebuffer.known && s_.framebuffer.value == name) s_.framebuffer.value = 0;
}
