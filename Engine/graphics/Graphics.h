// Cgraphics: the one graphics system of the program.
//
// It owns the main window, the display adapter and the device, the display
// modes read from "graphicsdata/graphics.cfg", and every container of
// graphics resources: the texture lists, the models, the three 3D-object
// lists, the lights and the primitive batches, the four cameras and the
// camera scripts, plus the off-screen render targets and the level backdrop.
// One instance, built by main; the game object keeps a pointer to it.
//
// Life: constructed (nothing touches a device) -> Init (config, window,
// device, resources, default lights) -> a frame per main-loop pass ->
// ResetDevice after a lost device, any number of times -> Shutdown (by the
// destructor). A rebuild keeps every texture, model, 3D object, light,
// camera and script; only their device objects are made again. A rebuild that fails leaves the
// system without a device, and the next frame tries again.
//
// The back end (OpenGL or headless) is chosen by whoever builds the system.
//
// The cameras' roles in the frame: camera 0 draws list 2 into render target
// 0, camera 3 draws list 2 into render target 2, camera 1 is the main view
// (backdrop, lists 0 and 1, primitive batches); camera 2 is never drawn. A
// camera takes part only while it is active.
#pragma once
#include <memory>

#include "Engine/graphics/3dObjectLists.h"
#include "Engine/graphics/Camera.h"
#include "Engine/graphics/CameraScriptList.h"
#include "Engine/graphics/GraphicsConfig.h"
#include "Engine/graphics/Lights.h"
#include "Engine/graphics/ModelManager.h"
#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/graphics/TextureManager.h"
#include "Engine/ui/2dLayers.h"
#include "Platform/gfx/adapter.h"
#include "Platform/math.h"
#include "Platform/types.h"
#include "Platform/window.h"

class C2dGraphic;
class C2dText;
class Cfont;

class Cgraphics {
 public:
  static constexpr u32 kOptionAlphaTest = 1;  // the device compares alpha with greater-or-equal
  static constexpr u32 kRenderTargetSize = 256;

  explicit Cgraphics(GfxBackend backend);
  ~Cgraphics();
  Cgraphics(const Cgraphics &) = delete;
  Cgraphics &operator=(const Cgraphics &) = delete;

  // Start-up (reinit 0) or the second half of a device rebuild (reinit 1).
  u32 Init(u32 reinit);
  u32 ReadConfig(const char *path);
  u32 CreateMainWindow();
  // Computes the window rectangle: the client area of the windowed row.
  u32 SetWindowStyle();
  u32 ResizeWindow();
  u32 EnumDisplayModes();
  // Writes the graphics error log and checks that a real device can be made.
  u32 CheckHal();
  u32 GetDeviceCaps();
  u32 ChooseDepthFormat(GfxFormat adapterFormat, GfxFormat *depthFormat);
  u32 SetDefaultStates();
  u32 CreateCubeTexture();
  u32 ReleaseCubeTexture();
  u32 ResetDevice();
  u32 Shutdown();

  GameWindow *GetWindow() const { return window.get(); }
  // Null while there is no device (before Init, or after a failed rebuild).
  GfxDevice *GetDevice() const { return device.get(); }
  u32 GetFacesDrawn() const { return facesDrawn; }
  // The row in use: full screen the whole row, windowed with the desktop's format.
  void GetDisplayMode(DisplayModeRow *out) const;
  const GraphicsConfig &GetConfig() const { return config; }
  const ModeChoice &GetModeChoice() const { return modeChoice; }
  u32 GetOptionFlags() const { return optionFlags; }
  const char *GetAdapterDescription() const { return adapterDescription; }

  CtextureManager &GetTextures() { return textures; }
  CmodelManager &GetModels() { return models; }
  C3dObjectLists &GetObjects() { return objects; }
  Clights &GetLights() { return lights; }
  CprimitiveBatches &GetBatches() { return batches; }

  // ---- Frame ---------------------------------------------------------------
  // 1 when a frame was presented or the device was rebuilt; 0 when the device
  // is lost, a rebuild failed, or a scene call failed.
  u32 RenderFrame();
  // One 2D-only frame on black (the loading screen).
  void RenderLoadingFrame();

  void Begin2dStates();
  void End2dStates();
  void Begin3dStates();
  void End3dStates();
  void SpecularOn();
  void SpecularOff();

  // Runs the camera's per-frame update, sets its view and projection on the
  // device and returns view x projection in `out`.
  void ApplyCamera(i32 index, Mat4 *out);

  // The main camera's pass, seen with this view and projection: the backdrop
  // round the eye, then the world lists culled to the view, then the
  // primitive batches. The device's view and projection are left set (the
  // lights are placed through them), and neither buffer is cleared. Call it
  // inside a scene.
  void Render3dView(const Mat4 &view, const Mat4 &projection);

  static void ComputeFrustum(const Mat4 &viewProjection, Plane planes[6]);
  void Cull3dObjectList(i32 list, const Plane planes[6]);
  // The world lists seen by the main camera, with their pass flags.
  void Draw3dLists();
  // List 2 into render target 0 or 2 (with the camera's transforms already
  // set), lit by the menu lights; the scene's lights are back on afterwards.
  void RenderOffscreen0();
  void RenderOffscreen2();
  // The world lists 0 and 1 into render target 1 on a blue ground; no pass of
  // the frame uses it, it is there for a second view of the arena.
  void RenderOffscreen1();

  u32 CreateRenderTarget(u32 slot, u32 width, u32 height);
  void ReleaseRenderTarget(u32 slot);
  // None when the slot holds no target.
  GfxTexture GetRenderTargetTexture(u32 slot) const;

  // ---- 2D layer (Graphics2d.cpp) ---------------------------------------------
  // New elements go to the end of their layer (0 or 1); null for any other layer.
  C2dGraphic *Create2dGraphic(i32 layer, f32 w, f32 h, f32 x, f32 y);
  C2dText *Create2dText(i32 layer, const ScreenRect &rect, f32 textWidthToHeight, const char *text, u8 mode);
  // Either one removes any kind of 2D element; 0 when the layer does not hold it.
  u32 Remove2dGraphic(C2dObject *element, i32 layer);
  u32 Remove2dText(C2dObject *element, i32 layer);
  u32 Clear2dLayer(i32 layer);
  void Clear2dLayers();
  void SortLayer(i32 layer);
  void Draw2dLayer0();
  void Draw2dLayer1();
  // The one text font; 0 when it cannot be made (texts then draw nothing).
  u32 CreateFont(const char *faceName, u32 pointSize);
  Cfont *GetFont() const { return layers2d.GetFont(); }
  C2dLayers &Get2dLayers() { return layers2d; }

  // The software mouse cursor: a graphic over everything in layer 0.
  u32 CreateCursor(f32 width, f32 height, const char *textureName);
  // Pixels of the display mode.
  void SetCursorPosition(i32 x, i32 y);
  void ShowCursor(u8 flag);

  // ---- Cameras and scripts ---------------------------------------------------
  static constexpr i32 kCameraCount = 4;
  // Null for an index outside 0..3.
  Ccamera *GetCamera(i32 index) { return index >= 0 && index < kCameraCount ? &cameras[index] : nullptr; }
  // Every camera at the origin looking along +z, 4:3, 90 degrees, planes 0.1
  // and 2000, switched off.
  void InitCameras();
  u32 LoadScriptList(const char *folder, const char *file) { return scripts.LoadScriptList(folder, file); }
  u32 LoadScript(const char *folder, const char *file) { return scripts.LoadScript(folder, file); }
  CcameraScript *FindScript(const char *name) const { return scripts.FindScript(name); }
  const CcameraScriptList &GetScripts() const { return scripts; }

  u32 SetBackdrop(const char *modelA, const char *modelB, f32 speedB, const char *modelC, f32 speedC,
                  const char *modelD);
  void ClearBackdrop();
  // Draws the four backdrop objects around the eye of a camera with this view
  // and projection; 0 unless all four exist.
  u32 DrawBackdrop(const Mat4 &view, const Mat4 &projection);

 private:
  u32 RenderOffscreen(u32 slot, u32 clearColor);
  void ReleaseDeviceObjects();
  void RestoreDeviceObjects();
  void AddFaces(i64 faces);
  // Hands the 2D layer the new device, the display size and the texture look-ups.
  void Attach2dLayer();
  // Before the device goes: the font and every element's device objects.
  void Detach2dLayer();

  GfxBackend backend;
  std::unique_ptr<GfxAdapter> adapter;
  std::unique_ptr<GameWindow> window;
  std::unique_ptr<GfxDevice> device;

  GraphicsConfig config;
  ModeChoice modeChoice;
  GfxDisplayMode desktopMode;
  char adapterDescription[512] = {};
  u32 optionFlags = 0;
  GfxFormat depthFormat = GfxFormat::D24S8;
  u32 windowWidth = 0, windowHeight = 0;  // the window rectangle's size
  i32 maxActiveLights = 0;
  GfxCaps caps;

  GfxVertexBuffer fadeQuadBuffer;
  GfxTexture cubeTexture;
  GfxTexture renderTargets[3];
  u32 facesDrawn = 0;
  Plane frustumPlanes[6];

  C3dObject *backdrop[4] = {};
  f32 backdropAngleB = 0, backdropSpeedB = 0, backdropAngleC = 0, backdropSpeedC = 0;

  CtextureManager textures;
  CmodelManager models;
  C3dObjectLists objects;
  Clights lights;
  // The default lights again, kept apart from the arena's: the menu scene is
  // always drawn with these, whatever level was loaded last.
  Clights menuLights;
  CprimitiveBatches batches;
  CcameraScriptList scripts;
  Ccamera cameras[kCameraCount];
  C2dLayers layers2d;
  C2dGraphic *cursorGraphic = nullptr;
};
