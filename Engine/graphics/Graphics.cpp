/*
 * Brings up and tears down the graphics system around one adapter, window and device, and hands
 * that device to the texture, model, object, light, batch and 2D managers. Init(0) runs the full
 * start-up: configuration, adapter and hardware check, display-mode choice, window and input, and
 * then the device part. Init(1) reruns only the device part. ResetDevice rebuilds by releasing
 * device objects, resizing the window, running Init(1) and restoring the managers. Shutdown frees
 * everything, ending with device, adapter and window.
 */
#include "Engine/graphics/Graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Engine/input/Input.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {
constexpr const char *kConfigPath = "graphicsdata/graphics.cfg";
constexpr const char *kConfigFailed = "Could not load Config file, aborting...";
}  // namespace

// The managers are wired here: models get the texture manager, objects the model manager, and
// batches the texture manager.
Cgraphics::Cgraphics(GfxBackend backendKind)
    : backend(backendKind), models(&textures), objects(&models), batches(&textures) {}

Cgraphics::~Cgraphics() { Shutdown(); }

void Cgraphics::GetDisplayMode(DisplayModeRow *out) const {
  if (!out) return;
  // Mode indices are clamped to rows 0 to 3, so a bad configured index reads a real row and not
  // past the table.
  if (config.fullscreen) {
    *out = modeChoice.modes[std::clamp(config.currentFullscreenMode, 0, 3)];
  } else {
    *out = modeChoice.modes[std::clamp(config.currentWindowedMode, 0, 3)];
    // A windowed back buffer uses the desktop format (see Init), so the reported row takes that
    // format too.
    out->format = static_cast<u32>(desktopMode.format);
  }
}

u32 Cgraphics::ReadConfig(const char *path) { return ReadGraphicsConfig(path, &config); }

u32 Cgraphics::CheckHal() {
  FileHandle log = OpenFileHandle("GhaphicsErrorLog.txt", "w");
  if (!log) {
    ShowMessageBox("Could not open file GraphicsErrorLog.txt for writing", "ERROR");
    return 0;
  }
  GfxCaps adapterCaps;
  // Failing caps or an adapter without hardware support fails the check; otherwise the alpha test
  // option is set when the adapter offers a greater-or-equal alpha compare.
  if (!adapter->GetCaps(&adapterCaps) || !adapterCaps.hardware) {
    std::fprintf(log.get(), "Device does not support HAL /n");
    return 0;
  }
  std::fprintf(log.get(), "Adapter: %s\n", adapter->GetDescription());
  if (adapterCaps.alphaCmpGreaterEqual) optionFlags |= kOptionAlphaTest;
  return 1;
}

u32 Cgraphics::EnumDisplayModes() {
  u32 count = adapter->GetModeCount();
  if (count < 1) {
    ShowMessageBox("No display modes found", "ERROR");
    return 0;
  }
  std::vector<GfxDisplayMode> list(count);
  for (u32 i = 0; i < count; ++i) {
    if (!adapter->GetMode(i, &list[i])) return 0;
  }
  // Reached only when every mode was read; a failing GetMode leaves the previous choice in place.
  modeChoice = FilterDisplayModes(config.modes, list.data(), count, desktopMode);
  return 1;
}

u32 Cgraphics::SetWindowStyle() {
  // Both modes take the windowed row's size; the window has no frame of its
  // own to add (the window system draws it outside the client area).
  const DisplayModeRow &row = modeChoice.modes[std::clamp(config.currentWindowedMode, 0, 3)];
  windowWidth = row.width;
  windowHeight = row.height;
  // A zero width or height counts as failure, which CreateMainWindow reports.
  return windowWidth && windowHeight ? 1 : 0;
}

u32 Cgraphics::CreateMainWindow() {
  if (!SetWindowStyle()) {
    ShowMessageBox("Could not the window properties", "ERROR");
    return 0;
  }
  u32 w = windowWidth, h = windowHeight;
  // In full screen the window takes the full-screen row's size, not the windowed size set above.
  if (config.fullscreen) {
    const DisplayModeRow &row = modeChoice.modes[std::clamp(config.currentFullscreenMode, 0, 3)];
    w = row.width;
    h = row.height;
  }
  // Only the OpenGL backend opens a real window; other backends get a headless one of the same
  // size.
  window = backend == GfxBackend::OpenGL ? GameWindow::Create("Brindlemoor", w, h, config.fullscreen != 0)
                                         : GameWindow::CreateHeadless("Brindlemoor", w, h);
  if (!window) {
    ShowMessageBox("Could Not Create Window", "ERROR");
    return 0;
  }
  window->Raise();
  return 1;
}

u32 Cgraphics::ResizeWindow() {
  if (!window) return 0;
  SetWindowStyle();
  u32 w = windowWidth, h = windowHeight;
  if (config.fullscreen) {
    const DisplayModeRow &row = modeChoice.modes[std::clamp(config.currentFullscreenMode, 0, 3)];
    w = row.width;
    h = row.height;
  }
  if (!window->SetMode(w, h, config.fullscreen != 0)) {
    if (!config.fullscreen) ShowMessageBox("Could not resize our window", "ERROR");
    return 0;
  }
  return 1;
}

u32 Cgraphics::ChooseDepthFormat(GfxFormat adapterFormat, GfxFormat *out) {
  // D24S8 is tried first, then D24X4S4, each checked against the back buffer format the device
  // will use.
  if (adapter->CheckDepthStencilFormat(adapterFormat, GfxFormat::D24S8)) {
    *out = GfxFormat::D24S8;
  } else if (adapter->CheckDepthStencilFormat(adapterFormat, GfxFormat::D24X4S4)) {
    *out = GfxFormat::D24X4S4;
  } else {
    ShowMessageBox("Couldnt find appropiate depth buffer", "ERROR");
    return 0;
  }
  return 1;
}

u32 Cgraphics::GetDeviceCaps() {
  if (!device) return 0;
  caps = device->GetCaps();
  maxActiveLights = static_cast<i32>(caps.maxActiveLights);
  return 1;
}

u32 Cgraphics::SetDefaultStates() {
  if (!device) return 0;
  device->SetRenderState(GfxRs::Lighting, 1);
  device->SetRenderState(GfxRs::Clipping, 1);
  device->SetTextureStageState(0, GfxTss::MagFilter, static_cast<u32>(GfxFilter::Linear));
  device->SetTextureStageState(0, GfxTss::MinFilter, static_cast<u32>(GfxFilter::Linear));
  device->SetTextureStageState(0, GfxTss::MipFilter, static_cast<u32>(GfxFilter::Linear));
  device->SetRenderState(GfxRs::SrcBlend, static_cast<u32>(GfxBlend::SrcAlpha));
  device->SetRenderState(GfxRs::DestBlend, static_cast<u32>(GfxBlend::InvSrcAlpha));
  device->SetRenderState(GfxRs::AlphaBlendEnable, 1);
  // With the option set, pixels whose alpha falls below the reference are discarded rather than
  // blended.
  if (optionFlags & kOptionAlphaTest) {
    device->SetRenderState(GfxRs::AlphaRef, 16);
    device->SetRenderState(GfxRs::AlphaFunc, static_cast<u32>(GfxCmp::GreaterEqual));
  }
  device->SetRenderState(GfxRs::ZEnable, 1);
  return 1;
}

u32 Cgraphics::CreateCubeTexture() {
  if (!device) return 0;
  cubeTexture = device->CreateCubeTexture(256);
  return cubeTexture ? 1 : 0;
}

u32 Cgraphics::ReleaseCubeTexture() {
  if (device && cubeTexture) device->ReleaseTexture(cubeTexture);
  // The handle is reset even without a device, so a second release does nothing.
  cubeTexture = GfxTexture{};
  return 1;
}

u32 Cgraphics::Init(u32 reinit) {
  // A new device means new backdrop objects: the old ones belong to the old one.
  ClearBackdrop();
  // Cleared on every call, so the alpha test option is always derived again from the adapter's
  // caps below.
  optionFlags = 0;
  if (!reinit) {
    facesDrawn = 0;
    if (!ReadConfig(kConfigPath)) {
      ShowMessageBox(kConfigFailed, "ERROR");
      return 0;
    }
    adapter = CreateGfxAdapter(backend);
    if (!adapter) {
      ShowMessageBox("Could not create A direct3d Object", "ERROR");
      return 0;
    }
    if (!CheckHal()) {
      ShowMessageBox("Hardware not good enough : Plz see graphicserrorlog.txt for more details", "ERROR");
      return 0;
    }
    adapter->GetDesktopMode(&desktopMode);
    std::snprintf(adapterDescription, sizeof adapterDescription, "%s", adapter->GetDescription());
    EnumDisplayModes();
    // An unusable full-screen choice falls back silently to the first usable row, and a windowed
    // one does the same after a message; with no usable row the configured index stays.
    if (!modeChoice.fullscreenUsable[std::clamp(config.currentFullscreenMode, 0, 3)]) {
      for (i32 i = 0; i < 4; ++i) {
        if (modeChoice.fullscreenUsable[i]) {
          config.currentFullscreenMode = i;
          break;
        }
      }
    }
    if (!modeChoice.windowedUsable[std::clamp(config.currentWindowedMode, 0, 3)]) {
      ShowMessageBox("Invalid Windowed Display mode selected", "ERROR");
      for (i32 i = 0; i < 4; ++i) {
        if (modeChoice.windowedUsable[i]) {
          config.currentWindowedMode = i;
          break;
        }
      }
    }
    if (!CreateMainWindow()) return 0;
    // Input is bound only at start-up; a rebuild keeps the same window.
    if (Cinput *input = GetInput()) input->Init(window.get());
  } else {
    // The alpha-compare check is made at start-up; a rebuilt device of the
    // same adapter can do what the first one could, so the 3D passes keep
    // their alpha test after a rebuild.
    GfxCaps adapterCaps;
    if (adapter->GetCaps(&adapterCaps) && adapterCaps.alphaCmpGreaterEqual) optionFlags |= kOptionAlphaTest;
  }

  GfxPresentParams pp;
  pp.window = window.get();
  pp.backBufferCount = config.numBackBuffers;
  if (config.fullscreen) {
    const DisplayModeRow &row = modeChoice.modes[std::clamp(config.currentFullscreenMode, 0, 3)];
    pp.width = row.width;
    pp.height = row.height;
    pp.backBufferFormat = static_cast<GfxFormat>(row.format);
    pp.windowed = false;
    pp.vsync = true;
  } else {
    pp.width = 0;  // the client area
    pp.height = 0;
    pp.backBufferFormat = desktopMode.format;
    pp.windowed = true;
    pp.vsync = false;
  }
  // Width 0 asks the backend for the client area; a headless window is given its size explicitly
  // instead.
  if (!pp.width && window->IsHeadless()) {
    pp.width = window->GetClientWidth();
    pp.height = window->GetClientHeight();
  }
  if (!ChooseDepthFormat(pp.backBufferFormat, &depthFormat)) return 0;
  pp.depthStencilFormat = depthFormat;
  device = adapter->CreateDevice(pp);
  if (!device) return 0;

  GetDeviceCaps();
  // Render targets 0 and 2 are the slots that ReleaseDeviceObjects and Shutdown release again.
  CreateRenderTarget(0, kRenderTargetSize, kRenderTargetSize);
  CreateRenderTarget(2, kRenderTargetSize, kRenderTargetSize);
  fadeQuadBuffer = device->CreateVertexBuffer(GfxVertexFormat::TransformedColorTex, 4);
  if (!fadeQuadBuffer) return 0;
  if (!batches.CreateDeviceObjects(device.get())) return 0;
  CreateCubeTexture();
  SetDefaultStates();
  // The managers get the new device only once it exists, and ReleaseDeviceObjects takes it away
  // again before the device is destroyed.
  textures.SetDevice(device.get());
  models.SetDevice(device.get());
  objects.SetDevice(device.get());
  lights.SetDevice(device.get());
  menuLights.SetDevice(device.get());
  Attach2dLayer();
  CreateFont("arial", 30);

  if (!reinit) {
    // Cameras, light slots, scripts and default lights are made once; a rebuild keeps them.
    InitCameras();
    // There is one light slot per light the device can enable at once; a negative count gives
    // none.
    lights.AllocateLights(static_cast<u32>(std::max(maxActiveLights, 0)));
    menuLights.AllocateLights(static_cast<u32>(std::max(maxActiveLights, 0)));
    // A missing script has been shown; the game runs on without it.
    LoadScriptList("scripts", "gamescripts.txt");
    // The menu's copy first: the scene's own load leaves its lights switched on.
    if (!menuLights.LoadLights("GraphicsData", "DefaultLights.txt") ||
        !lights.LoadLights("GraphicsData", "DefaultLights.txt")) {
      ShowMessageBox("Could not initialize default lights", "ERROR");
      return 0;
    }
  }
  return 1;
}

void Cgraphics::ReleaseDeviceObjects() {
  ReleaseRenderTarget(0);
  ReleaseRenderTarget(2);
  textures.InvalidateTextures();
  models.ReleaseModelMeshes();
  objects.Invalidate3dObjects();
  lights.DisableLights();
  batches.ReleaseDeviceObjects();
  if (device && fadeQuadBuffer) device->ReleaseVertexBuffer(fadeQuadBuffer);
  fadeQuadBuffer = GfxVertexBuffer{};
  ReleaseCubeTexture();
  ClearBackdrop();
  Detach2dLayer();
  textures.SetDevice(nullptr);
  models.SetDevice(nullptr);
  objects.SetDevice(nullptr);
  lights.SetDevice(nullptr);
  menuLights.SetDevice(nullptr);
  // Every manager has dropped its device handle by now, so none keeps pointing at the destroyed
  // device.
  device.reset();
}

void Cgraphics::RestoreDeviceObjects() {
  // Runs after Init(1) has handed the new device to the managers, so they reload into it.
  textures.ReloadTextures();
  layers2d.RestoreAll();
  models.RestoreModels();
  objects.Restore3dObjects();
  lights.EnableLights();
}

u32 Cgraphics::ResetDevice() {
  // The configuration comes first: without it there is nothing to rebuild
  // to, and the device in hand is left alone for the next attempt.
  if (!ReadConfig(kConfigPath)) {
    ShowMessageBox(kConfigFailed, "ERROR");
    return 0;
  }
  // Device objects go before the window is resized and the device is recreated with the newly read
  // mode.
  ReleaseDeviceObjects();
  ResizeWindow();
  if (!Init(1)) {
    // No half-made device stays in use: the next frame tries again.
    ReleaseDeviceObjects();
    return 0;
  }
  RestoreDeviceObjects();
  return 1;
}

u32 Cgraphics::Shutdown() {
  ClearBackdrop();
  ReleaseCubeTexture();
  layers2d.DeleteFont();
  Clear2dLayers();
  layers2d.SetDevice(nullptr, 0, 0);
  textures.ReleaseAllTextures();
  objects.ClearAll3dObjects();
  models.UnloadModels(0);
  ReleaseRenderTarget(0);
  ReleaseRenderTarget(2);
  batches.ReleaseDeviceObjects();
  if (device && fadeQuadBuffer) device->ReleaseVertexBuffer(fadeQuadBuffer);
  fadeQuadBuffer = GfxVertexBuffer{};
  lights.FreeLights();
  menuLights.FreeLights();
  textures.SetDevice(nullptr);
  models.SetDevice(nullptr);
  objects.SetDevice(nullptr);
  lights.SetDevice(nullptr);
  menuLights.SetDevice(nullptr);
  device.reset();
  // The device goes before the adapter that created it and the window it presents to.
  adapter.reset();
  window.reset();
  return 1;
}
