// GfxDevice: the one drawing device of the game, a fixed-function pipeline
// with the conventions of the engine (see Platform/gfx/types.h).
//
// The device keeps every state the engine sets (transforms, render states,
// texture-stage states, material, lights, bound textures, viewport, render
// target) and every resource it creates (textures, vertex and index buffers
// with a CPU copy of their contents). A back end only turns that into
// pixels: the OpenGL back end at draw time (buffers go to the driver once
// when they are written, and then stay there; texels go to the driver and
// are read back from it when asked for, rather than kept twice), the
// headless one not at all. So
// everything the engine can ask back (a state, a texture's texels, a buffer's
// contents, how many draws a frame made) answers the same on both, and the
// engine's logic can be tested without a display.
//
// Every operation returns 1 on success and 0 on failure, or a handle that is
// 0 on failure. Nothing throws. Draws check their ranges and indices against
// the data they are given and refuse (0) instead of reading past it.
//
// Use from the main thread only.
#pragma once
#include <memory>
#include <vector>

#include "Platform/gfx/types.h"

class GameWindow;

// How a device is created (in place of the present parameters).
struct GfxPresentParams {
  GameWindow *window = nullptr;  // required by the OpenGL back end
  u32 width = 0, height = 0;     // back buffer; 0 = the window's client size
  GfxFormat backBufferFormat = GfxFormat::X8R8G8B8;
  u32 backBufferCount = 1;
  bool windowed = true;
  u32 refresh = 0;     // 0 = the display's own
  bool vsync = false;  // wait for the vertical blank at Present
  GfxFormat depthStencilFormat = GfxFormat::D24S8;
};

// One draw as the draw log records it (see SetDrawLogging).
struct GfxDrawRecord {
  GfxPrimitive primitive = GfxPrimitive::TriangleList;
  GfxVertexFormat format = GfxVertexFormat::PositionColor;
  u32 primitiveCount = 0;
  GfxTexture texture[kGfxStages];
  GfxTexture renderTarget;  // none = back buffer
  u32 states[static_cast<u32>(GfxRs::Count)] = {};
  u32 stageStates[kGfxStages][static_cast<u32>(GfxTss::Count)] = {};
  Mat4 transforms[static_cast<u32>(GfxTransform::Count)];
  // The vertices in the order the primitive reads them (indices resolved),
  // as raw bytes of the vertex format.
  std::vector<u8> vertices;
  u32 VertexCount() const { return static_cast<u32>(vertices.size() / GfxVertexSize(format)); }
};

class GfxDevice {
 public:
  virtual ~GfxDevice();
  GfxDevice(const GfxDevice &) = delete;
  GfxDevice &operator=(const GfxDevice &) = delete;

  // ---- Frame -------------------------------------------------------------
  // Asked at the top of every frame.
  virtual GfxDeviceStatus TestCooperativeLevel() = 0;
  int BeginScene();
  int EndScene();
  // Clears the current target's viewport. Colour, depth and stencil are
  // cleared whatever the depth-write state says.
  int Clear(u32 flags, u32 argb, f32 z, u32 stencil);
  int Present();
  u32 GetBackBufferWidth() const { return backWidth_; }
  u32 GetBackBufferHeight() const { return backHeight_; }
  const GfxCaps &GetCaps() const { return caps_; }

  // ---- State -------------------------------------------------------------
  int SetTransform(GfxTransform which, const Mat4 &m);
  const Mat4 &GetTransform(GfxTransform which) const;
  int SetRenderState(GfxRs state, u32 value);
  int SetRenderStateF(GfxRs state, f32 value) { return SetRenderState(state, GfxFloatBits(value)); }
  u32 GetRenderState(GfxRs state) const;
  int SetTextureStageState(u32 stage, GfxTss state, u32 value);
  u32 GetTextureStageState(u32 stage, GfxTss state) const;
  // A texture of none unbinds the stage; a stage without a texture passes the
  // diffuse colour through.
  int SetTexture(u32 stage, GfxTexture texture);
  GfxTexture GetTexture(u32 stage) const;
  int SetMaterial(const GfxMaterial &m);
  const GfxMaterial &GetMaterial() const { return material_; }
  // Light slots 0 .. caps.maxActiveLights - 1.
  int SetLight(u32 index, const GfxLight &light);
  int GetLight(u32 index, GfxLight *out) const;
  int LightEnable(u32 index, bool on);
  bool IsLightEnabled(u32 index) const;
  int SetViewport(const GfxViewport &vp);
  const GfxViewport &GetViewport() const { return viewport_; }

  // ---- Textures ----------------------------------------------------------
  // A texture of w x h texels in A8R8G8B8 or A4R4G4B4 with `levels` mip levels
  // (0 = the full chain down to 1 x 1). Texels start transparent black.
  GfxTexture CreateTexture(u32 width, u32 height, u32 levels, GfxFormat format);
  // An A8R8G8B8 one-level texture that can also be drawn into (with its own
  // depth-stencil buffer). Shown by binding it like any texture.
  GfxTexture CreateRenderTarget(u32 width, u32 height);
  // A cube texture (six faces of edge x edge, full chain, A8R8G8B8).
  GfxTexture CreateCubeTexture(u32 edge);
  int ReleaseTexture(GfxTexture texture);
  bool IsTexture(GfxTexture texture) const;
  GfxFormat GetTextureFormat(GfxTexture texture) const;
  u32 GetTextureLevels(GfxTexture texture) const;
  int GetTextureSize(GfxTexture texture, u32 level, u32 *width, u32 *height) const;
  // Fills one level from texels in the texture's format, top row first, rows
  // `pitch` bytes apart (0 = tightly packed).
  int WriteTexture(GfxTexture texture, u32 level, const void *texels, u32 pitch);
  // Rebuilds every level below 0 from level 0 (2 x 2 box filter).
  int GenerateMipLevels(GfxTexture texture);
  // Copies one level out, top row first, tightly packed. For a render target
  // this is what was drawn into it (on the headless back end: its clears).
  int ReadTexture(GfxTexture texture, u32 level, void *out) const;
  // True when every texel of every level has alpha 0 (a picture that shows
  // nothing when blended by its alpha). Never for a render target.
  bool IsTextureClear(GfxTexture texture) const;

  // Draws go to `target` until set again; none = the back buffer. The viewport
  // becomes the whole of the new target.
  int SetRenderTarget(GfxTexture target);
  GfxTexture GetRenderTarget() const { return renderTarget_; }

  // ---- Vertex data -------------------------------------------------------
  // A buffer of `vertexCount` vertices of one format. Its memory is written
  // between Lock and Unlock; `discard` tells that the old contents may go.
  GfxVertexBuffer CreateVertexBuffer(GfxVertexFormat format, u32 vertexCount);
  int ReleaseVertexBuffer(GfxVertexBuffer buffer);
  void *LockVertexBuffer(GfxVertexBuffer buffer, bool discard);
  int UnlockVertexBuffer(GfxVertexBuffer buffer);
  u32 GetVertexBufferCapacity(GfxVertexBuffer buffer) const;
  // A buffer of `indexCount` 32-bit vertex indices (the faces of a mesh),
  // written between Lock and Unlock like a vertex buffer.
  GfxIndexBuffer CreateIndexBuffer(u32 indexCount);
  int ReleaseIndexBuffer(GfxIndexBuffer buffer);
  u32 *LockIndexBuffer(GfxIndexBuffer buffer);
  int UnlockIndexBuffer(GfxIndexBuffer buffer);

  // ---- Drawing -----------------------------------------------------------
  // `primitiveCount` primitives from the buffer's vertices, beginning at `start`.
  int DrawPrimitive(GfxPrimitive type, GfxVertexBuffer buffer, u32 start, u32 primitiveCount);
  // The same from vertices in the caller's memory.
  int DrawPrimitiveUP(GfxPrimitive type, GfxVertexFormat format, const void *vertices,
                      u32 primitiveCount);
  // Indexed draw from the caller's memory (model subsets): every index must be
  // below `vertexCount`.
  int DrawIndexedPrimitiveUP(GfxPrimitive type, GfxVertexFormat format, const void *vertices,
                             u32 vertexCount, const u32 *indices, u32 primitiveCount);
  // Indexed draw from buffers: the indices from `firstIndex` on pick vertices
  // of `vertices`; every index of the whole index buffer must be below the
  // vertex buffer's capacity (checked once per write of the index buffer).
  int DrawIndexedPrimitive(GfxPrimitive type, GfxVertexBuffer vertices, GfxIndexBuffer indices, u32 firstIndex,
                           u32 primitiveCount);

  // ---- Read-back and statistics --------------------------------------------
  // Pixels of the current target (the back buffer: call before Present), as
  // ARGB, top row first. Rows of the back buffer that the headless back end
  // cannot know (it does not rasterise) hold only what Clear put there.
  int ReadPixels(u32 x, u32 y, u32 width, u32 height, u32 *out);
  const GfxStats &GetStats() const {
    stats_.apiCalls += TakeApiCalls();
    return stats_;
  }
  void ResetStats() {
    TakeApiCalls();
    stats_ = GfxStats{};
  }
  // When on, every draw is recorded with its states and vertices.
  void SetDrawLogging(bool on) { logging_ = on; }
  const std::vector<GfxDrawRecord> &GetDrawLog() const { return drawLog_; }
  void ClearDrawLog() { drawLog_.clear(); }

 protected:
  struct TextureLevel {
    u32 width = 0, height = 0;
    // For a cube: six faces one after another. Empty once handed to a back
    // end that holds them itself (see keepTexels_).
    std::vector<u8> texels;
  };
  struct TextureObject {
    u32 id = 0;
    GfxFormat format = GfxFormat::A8R8G8B8;
    bool renderTarget = false;
    bool cube = false;
    std::vector<TextureLevel> levels;
    u32 levelsWithAlpha = 0;  // bit i: level i holds a texel whose alpha is not 0
    u32 native = 0;        // back-end object (GL texture name)
    u32 nativeExtra = 0;   // back-end object (GL framebuffer of a render target)
    u32 nativeDepth = 0;   // back-end object (GL depth-stencil renderbuffer)
    u32 nativeFilter = 0;  // back-end state of the object (GL filters set last)
  };
  // A vertex or index buffer. `written` counts the writes (unlocks), so a
  // back end that keeps its own copy knows when to take the contents again.
  struct BufferObject {
    u32 id = 0;
    bool index = false;  // an index buffer (u32 entries) rather than vertices
    GfxVertexFormat format = GfxVertexFormat::PositionColor;
    u32 capacity = 0;  // vertices or indices
    u32 stride = 0;    // bytes of one entry
    bool locked = false;
    u32 written = 0;
    u32 maxIndex = 0;  // index buffers: the largest index written
    std::vector<u8> data;
    u32 native = 0;          // back-end object (GL buffer name)
    u32 nativeWritten = 0;   // the write the back end took last
    u32 nativeEntries = 0;   // how many entries of that write it holds
    u32 nativeStore = 0;     // how many entries its store has room for
  };
  // What a back end draws: the vertices of the call and, for indexed draws,
  // the indices (already checked against the vertex count). A draw from
  // buffers also names them, with the first vertex or index drawn, so a back
  // end can draw from its own copy of them.
  struct DrawCall {
    GfxPrimitive primitive;
    GfxVertexFormat format;
    const u8 *vertices;
    u32 vertexCount;
    const u32 *indices;  // null for non-indexed
    u32 indexCount;
    u32 primitiveCount;
    BufferObject *vertexBuffer = nullptr;  // null: vertices in the caller's memory
    u32 firstVertex = 0;
    BufferObject *indexBuffer = nullptr;
    u32 firstIndex = 0;
  };

  GfxDevice(u32 backWidth, u32 backHeight, const GfxCaps &caps);

  // Back-end hooks. State is read from the members below when drawing.
  virtual int OnBeginScene() { return 1; }
  virtual int OnEndScene() { return 1; }
  virtual int OnPresent() { return 1; }
  virtual int OnClear(u32 flags, u32 argb, f32 z, u32 stencil) = 0;
  virtual int OnCreateTexture(TextureObject &t) = 0;
  virtual int OnWriteTexture(TextureObject &t, u32 level) = 0;
  virtual void OnReleaseTexture(TextureObject &t) = 0;
  // Copies a render target's drawn texels into its level 0.
  virtual int OnReadRenderTarget(const TextureObject &t, std::vector<u8> &out) const = 0;
  virtual int OnSetRenderTarget(const TextureObject *target) = 0;
  virtual int OnDraw(const DrawCall &call) = 0;
  // The buffer goes; the back end drops its copy.
  virtual void OnReleaseBuffer(BufferObject &) {}
  virtual int OnReadPixels(u32 x, u32 y, u32 width, u32 height, u32 *out) = 0;
  // Calls into the graphics API since the last call (for the statistics).
  virtual u32 TakeApiCalls() const { return 0; }
  // The texels of a level the device did not keep (see keepTexels_), as
  // the back end holds them.
  virtual int OnReadTexture(const TextureObject &t, u32 level, std::vector<u8> &out) const {
    out = t.levels[level].texels;
    return 1;
  }

  const TextureObject *FindTexture(GfxTexture t) const;
  TextureObject *FindTexture(GfxTexture t);

  u32 backWidth_ = 0, backHeight_ = 0;
  GfxCaps caps_;
  Mat4 transforms_[static_cast<u32>(GfxTransform::Count)];
  u32 renderStates_[static_cast<u32>(GfxRs::Count)] = {};
  u32 stageStates_[kGfxStages][static_cast<u32>(GfxTss::Count)] = {};
  GfxTexture textures_[kGfxStages];
  GfxMaterial material_;
  std::vector<GfxLight> lights_;
  std::vector<u8> lightEnabled_;
  GfxViewport viewport_;
  GfxTexture renderTarget_;
  bool inScene_ = false;
  // True: every texture keeps a CPU copy of its texels (all the headless back
  // end has). False: a level's texels are let go once the back end has them,
  // and read back from it when needed.
  bool keepTexels_ = true;
  // Bumped whenever the state a back end reads changes, so it can re-apply
  // lazily: the transforms, the lights (and the view they are placed
  // through), and everything else.
  u32 stateSerial_ = 1;
  u32 transformSerial_ = 1;
  u32 lightSerial_ = 1;

 private:
  int Draw(const DrawCall &call);

  BufferObject *FindBuffer(u32 id, bool index) const;
  void NoteLevelAlpha(TextureObject &t, u32 level);
  // A level's texels, from the copy or from the back end.
  int LevelTexels(const TextureObject &t, u32 level, std::vector<u8> *out) const;
  void DropTexels(TextureObject &t);
  GfxVertexBuffer NewBuffer(bool index, GfxVertexFormat format, u32 count, u32 stride);
  int ReleaseBuffer(u32 id, bool index);

  // Both kept in creation order, so by ascending id.
  std::vector<std::unique_ptr<TextureObject>> textureObjects_;
  std::vector<std::unique_ptr<BufferObject>> bufferObjects_;
  u32 nextId_ = 1;
  mutable GfxStats stats_;
  bool logging_ = false;
  std::vector<GfxDrawRecord> drawLog_;
};
