// GlState: the OpenGL back end's shadow of the context's state.
//
// Before each draw the back end asks for every state the draw needs; the
// shadow sends a call only when the value differs from the one it sent last,
// so a draw that changes nothing costs the draw alone. Every call into OpenGL
// the back end makes goes through the shadow or is counted by it (Count),
// which gives the device's count of calls.
//
// A new context is unknown: every state is sent the first time it is asked
// for. Invalidate forgets everything again, for code that touched the context
// behind the shadow's back. Objects that OpenGL unbinds when they are deleted
// (textures, buffers, framebuffers) are forgotten with the Forget calls.
//
// Light positions and spot directions are placed through the model-view
// matrix current when they are set, so the shadow remembers that matrix with
// them and sends them again whenever it differs.
#pragma once
#include <SDL_opengl.h>

#include <array>

#include "Platform/math.h"
#include "Platform/types.h"

class GlState {
 public:
  static constexpr u32 kUnits = 2;
  // Lights beyond these are sent every time (OpenGL guarantees eight).
  static constexpr u32 kShadowedLights = 8;

  enum Cap { kDepthTest, kCullFace, kBlend, kAlphaTest, kLighting, kColorMaterial, kPointSprite, kScissorTest, kCapCount };
  enum Array { kVertexArray, kColorArray, kNormalArray, kTexCoord0, kTexCoord1, kArrayCount };

  GlState() = default;
  void Invalidate() { s_ = Shadow{}; }
  // Calls since the last TakeCalls.
  u32 TakeCalls() {
    const u32 n = calls_;
    calls_ = 0;
    return n;
  }
  // Calls the back end makes itself (creation, uploads, draws, read-backs).
  void Count(u32 n = 1) { calls_ += n; }

  void Enable(Cap cap, bool on);
  void DepthFunc(GLenum func);
  void DepthMask(bool on);
  void ColorMask(bool on);
  void BlendFunc(GLenum src, GLenum dst);
  void AlphaFunc(GLenum func, GLfloat ref);
  void CullFace(GLenum face);
  void FrontFace(GLenum winding);
  void PolygonMode(GLenum mode);
  void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
  void DepthRange(GLfloat nearZ, GLfloat farZ);
  void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
  void ClearColor(const GLfloat color[4]);
  void ClearDepth(GLfloat depth);
  void ClearStencil(GLint stencil);

  void LoadProjection(const Mat4 &m);
  void LoadModelView(const Mat4 &m);

  void LightModelAmbient(const GLfloat color[4]);
  // GL_DIFFUSE, GL_AMBIENT, GL_SPECULAR, GL_EMISSION (four values) or
  // GL_SHININESS (one), for front and back.
  void Material(GLenum pname, const GLfloat *values);
  void ColorMaterial(GLenum mode);
  void EnableLight(u32 light, bool on);
  // GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT, GL_POSITION (four values) or
  // GL_SPOT_DIRECTION (three).
  void Lightv(u32 light, GLenum pname, const GLfloat *values);
  // GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION,
  // GL_SPOT_CUTOFF or GL_SPOT_EXPONENT.
  void Light(u32 light, GLenum pname, GLfloat value);

  void PointSize(GLfloat size);
  void PointSizeMin(GLfloat size);
  void PointAttenuation(const GLfloat abc[3]);

  void ActiveTexture(u32 unit);
  void EnableTexture2D(u32 unit, bool on);
  // Binds to GL_TEXTURE_2D of the unit (which becomes the active one when
  // the binding changes).
  void BindTexture(u32 unit, GLuint name);
  // Makes the texture the bound one of the active unit 0, for calls that
  // work on the bound texture (uploads, parameters, read-back).
  void BindForEdit(GLuint name) {
    ActiveTexture(0);
    BindTexture(0, name);
  }
  // The unit's texture environment (GL_COORD_REPLACE: the point-sprite one).
  void TexEnv(u32 unit, GLenum pname, GLint value);
  void TexEnvScale(u32 unit, GLenum pname, GLfloat value);
  void ForgetTexture(GLuint name);

  void EnableArray(Array array, bool on);
  void BindArrayBuffer(GLuint name);
  void BindElementBuffer(GLuint name);
  // The array's pointer into the array buffer bound now (or client memory
  // when none is bound).
  void ArrayPointer(Array array, GLint size, GLenum type, GLsizei stride, const void *pointer);
  void Color(const GLfloat color[4]);
  void Normal(const GLfloat normal[3]);
  void ForgetBuffer(GLuint name);

  void BindFramebuffer(GLuint name);
  // Draw and read buffer together.
  void DrawAndReadBuffer(GLenum buffer);
  void ForgetFramebuffer(GLuint name);

 private:
  template <typename T>
  struct Known {
    T value{};
    bool known = false;
    // Records the value; true when it must be sent.
    bool Set(const T &v) {
      if (known && value == v) return false;
      value = v;
      known = true;
      return true;
    }
  };
  using F4 = std::array<GLfloat, 4>;
  struct Pointer {
    GLuint buffer;
    GLint size;
    GLenum type;
    GLsizei stride;
    const void *pointer;
    bool operator==(const Pointer &o) const {
      return buffer == o.buffer && size == o.size && type == o.type && stride == o.stride && pointer == o.pointer;
    }
  };
  struct Placed {
    std::array<GLfloat, 16> modelView;
    F4 value;
    bool operator==(const Placed &o) const { return modelView == o.modelView && value == o.value; }
  };
  struct LightShadow {
    Known<bool> enabled;
    Known<F4> diffuse, specular, ambient;
    Known<Placed> position, spotDirection;
    Known<GLfloat> constant, linear, quadratic, cutoff, exponent;
  };
  // Texture environment entries, in this order.
  static constexpr u32 kEnvInts = 12;
  static constexpr u32 kEnvFloats = 2;
  struct UnitShadow {
    Known<bool> texture2d;
    Known<GLuint> binding;
    Known<GLint> env[kEnvInts];
    Known<GLfloat> envScale[kEnvFloats];
  };
  struct Shadow {
    Known<bool> caps[kCapCount];
    Known<GLenum> depthFunc, cullFace, frontFace, polygonMode, colorMaterial;
    Known<bool> depthMask, colorMask;
    Known<std::array<GLenum, 2>> blendFunc;
    Known<std::pair<GLenum, GLfloat>> alphaFunc;
    Known<std::array<GLint, 4>> viewport, scissor;
    Known<std::array<GLfloat, 2>> depthRange;
    Known<F4> clearColor;
    Known<GLfloat> clearDepth;
    Known<GLint> clearStencil;
    Known<GLenum> matrixMode;
    Known<std::array<GLfloat, 16>> projection, modelView;
    Known<F4> ambient;
    Known<F4> material[4];  // diffuse, ambient, specular, emission
    Known<GLfloat> shininess;
    LightShadow lights[kShadowedLights];
    Known<GLfloat> pointSize, pointSizeMin;
    Known<std::array<GLfloat, 3>> pointAttenuation;
    Known<u32> activeUnit, clientUnit;
    UnitShadow units[kUnits];
    Known<bool> arrays[kArrayCount];
    Known<Pointer> pointers[kArrayCount];
    Known<GLuint> arrayBuffer, elementBuffer;
    Known<F4> color;
    Known<std::array<GLfloat, 3>> normal;
    Known<GLuint> framebuffer;
    Known<GLenum> drawBuffer;
  };

  void MatrixMode(GLenum mode);
  void ClientActiveTexture(u32 unit);
  bool Placing(Known<Placed> &slot, const GLfloat *values, u32 count);

  Shadow s_;
  u32 calls_ = 0;
};
