// Cgraphics: the frame, the render-state presets, culling, render targets
// and the level backdrop.
#include <chrono>
#include <thread>

#include "Engine/graphics/Frustum.h"
#include "Engine/graphics/Graphics.h"

namespace {
constexpr u32 kOpaqueBlack = 0xFF000000u;
constexpr u32 kOffscreen1Clear = 0xFF0064FFu;
}  // namespace

// facesDrawn is reset at the start of RenderFrame, so it sums every pass of one frame, the
// off-screen ones included.
void Cgraphics::AddFaces(i64 faces) {
  // A failed draw may report a negative count; it adds nothing.
  if (faces > 0) facesDrawn += static_cast<u32>(faces);
}

u32 Cgraphics::RenderFrame() {
  facesDrawn = 0;
  // The status is tested again after the short sleep, because it may change in between; a device
  // that is still lost returns 0 without a rebuild.
  if (!device || device->TestCooperativeLevel() != GfxDeviceStatus::Ok) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // No device (a rebuild failed) or one that may now be rebuilt: rebuild,
    // and tell the caller whether that worked.
    if (!device || device->TestCooperativeLevel() == GfxDeviceStatus::NotReset) return ResetDevice();
    return 0;
  }

  Mat4 viewProjection;
  // The off-screen passes open and close their own scenes on their targets and point the device
  // back at its default target before the main scene begins.
  if (cameras[0].IsActive()) {
    ApplyCamera(0, &viewProjection);
    RenderOffscreen0();
  }
  if (cameras[3].IsActive()) {
    ApplyCamera(3, &viewProjection);
    RenderOffscreen2();
  }

  if (!device->BeginScene()) return 0;
  // Whatever the passes leave uncovered shows black, never an old frame.
  device->Clear(kGfxClearTarget | kGfxClearZBuffer | kGfxClearStencil, kOpaqueBlack, 1.0f, 0);
  if (cameras[1].IsActive()) {
    // The camera takes its step first, so the backdrop and the world are seen
    // from the same pose even while the camera moves.
    ApplyCamera(1, nullptr);
    // The pass reads the matrices the camera produced in the Update just run.
    Render3dView(cameras[1].GetViewMatrix(), cameras[1].GetProjectionMatrix());
  }
  // Layer 1 goes first so layer 0, which holds the cursor, lies on top; queued text is drawn over
  // both.
  Begin2dStates();
  Draw2dLayer1();
  Draw2dLayer0();
  layers2d.DrawQueuedText();
  End2dStates();
  if (!device->EndScene()) return 0;
  return device->Present();
}

// Unlike RenderFrame, this frame does not clear the stencil, draws no 3D and ignores every call's
// result.
void Cgraphics::RenderLoadingFrame() {
  // A device that cannot draw (its window gone) is left alone: loading goes on.
  if (!device || device->TestCooperativeLevel() != GfxDeviceStatus::Ok) return;
  device->BeginScene();
  device->Clear(kGfxClearTarget | kGfxClearZBuffer, kOpaqueBlack, 1.0f, 0);
  Begin2dStates();
  Draw2dLayer0();
  layers2d.DrawQueuedText();
  device->EndScene();
  device->Present();
}

// Texture colour and alpha are used directly, with no depth test and no lighting; End2dStates
// restores only those two states and leaves the texture stage to Begin3dStates.
void Cgraphics::Begin2dStates() {
  if (!device) return;
  device->SetRenderState(GfxRs::ZEnable, 0);
  device->SetRenderState(GfxRs::Lighting, 0);
  device->SetTextureStageState(0, GfxTss::ColorOp, static_cast<u32>(GfxTop::SelectArg1));
  device->SetTextureStageState(0, GfxTss::ColorArg1, static_cast<u32>(GfxTa::Texture));
  device->SetTextureStageState(0, GfxTss::ColorArg2, static_cast<u32>(GfxTa::Diffuse));
  device->SetTextureStageState(0, GfxTss::AlphaOp, static_cast<u32>(GfxTop::SelectArg1));
}

void Cgraphics::End2dStates() {
  if (!device) return;
  device->SetRenderState(GfxRs::ZEnable, 1);
  device->SetRenderState(GfxRs::Lighting, 1);
}

// Texture colour is multiplied by the diffuse colour and counter-clockwise faces are culled; the
// alpha test comes on only with kOptionAlphaTest.
void Cgraphics::Begin3dStates() {
  if (!device) return;
  device->SetRenderState(GfxRs::ZEnable, 1);
  device->SetRenderState(GfxRs::Lighting, 1);
  device->SetRenderState(GfxRs::CullMode, static_cast<u32>(GfxCull::CCW));
  device->SetTextureStageState(0, GfxTss::ColorOp, static_cast<u32>(GfxTop::Modulate));
  device->SetTextureStageState(0, GfxTss::ColorArg1, static_cast<u32>(GfxTa::Texture));
  device->SetTextureStageState(0, GfxTss::ColorArg2, static_cast<u32>(GfxTa::Diffuse));
  if (optionFlags & kOptionAlphaTest) device->SetRenderState(GfxRs::AlphaTestEnable, 1);
}

// Fill mode goes back to solid after whatever the draws set, and the alpha test is switched off
// again under the same flag.
void Cgraphics::End3dStates() {
  if (!device) return;
  device->SetRenderState(GfxRs::FillMode, static_cast<u32>(GfxFill::Solid));
  if (optionFlags & kOptionAlphaTest) device->SetRenderState(GfxRs::AlphaTestEnable, 0);
}

void Cgraphics::SpecularOn() {
  if (device) device->SetRenderState(GfxRs::SpecularEnable, 1);
}

void Cgraphics::SpecularOff() {
  if (device) device->SetRenderState(GfxRs::SpecularEnable, 0);
}

// An index outside 0..3 does nothing and leaves `out` unwritten; without a device the camera still
// updates and `out` is still filled.
void Cgraphics::ApplyCamera(i32 index, Mat4 *out) {
  Ccamera *camera = GetCamera(index);
  if (!camera) return;
  camera->Update();
  const Mat4 view = camera->GetViewMatrix();
  const Mat4 projection = camera->GetProjectionMatrix();
  if (device) {
    device->SetTransform(GfxTransform::View, view);
    device->SetTransform(GfxTransform::Projection, projection);
  }
  if (out) *out = view * projection;
}

void Cgraphics::InitCameras() {
  for (Ccamera &camera : cameras) {
    camera.SetPosition(Vec3(0, 0, 0), 1);
    camera.SetDirection(Vec3(0, 0, 1), 1);
    camera.SetAspect(4.0f / 3.0f);
    camera.SetFov(kPi / 2);
    camera.SetFar(2000.0f);
    camera.SetNear(0.1f);
    // Switched off, a camera takes no part in RenderFrame until it is enabled.
    camera.Enable(0);
  }
}

// The backdrop is drawn first with a depth test that always passes, so the world drawn afterwards
// covers it; the view is set again because DrawBackdrop leaves its translation-free view on the
// device.
void Cgraphics::Render3dView(const Mat4 &view, const Mat4 &projection) {
  if (!device) return;
  Begin3dStates();
  DrawBackdrop(view, projection);
  End3dStates();

  device->SetTransform(GfxTransform::View, view);
  device->SetTransform(GfxTransform::Projection, projection);
  // The frustum comes from the same matrices; only lists 0 and 1 are culled here, and list 2 is
  // left as it stands.
  ComputeFrustum(view * projection, frustumPlanes);
  Cull3dObjectList(0, frustumPlanes);
  Cull3dObjectList(1, frustumPlanes);

  Begin3dStates();
  Draw3dLists();
  End3dStates();
  AddFaces(batches.DrawPrimitives());
}

void Cgraphics::ComputeFrustum(const Mat4 &viewProjection, Plane planes[6]) {
  ComputeFrustumPlanes(viewProjection, planes);
}

void Cgraphics::Cull3dObjectList(i32 list, const Plane planes[6]) { objects.Cull3dObjectList(list, planes); }

// List 0 is drawn without specular, and list 1 twice with specular on, its third argument 0 and
// then 1.
void Cgraphics::Draw3dLists() {
  AddFaces(objects.Render3dObjectList(0, 1, 1));
  SpecularOn();
  AddFaces(objects.Render3dObjectList(1, 1, 0));
  AddFaces(objects.Render3dObjectList(1, 1, 1));
  SpecularOff();
}

u32 Cgraphics::RenderOffscreen(u32 slot, u32 clearColor) {
  // Slots above 2 and empty slots return 0 without touching the device.
  if (!device || slot > 2 || !renderTargets[slot]) return 0;  // a target that was never made is skipped
  if (!device->SetRenderTarget(renderTargets[slot])) return 0;
  if (!device->BeginScene()) {
    device->SetRenderTarget(GfxTexture{});
    return 0;
  }
  // When the clear fails, nothing is drawn, but the scene is still ended and the target released.
  u32 ok = device->Clear(kGfxClearTarget | kGfxClearZBuffer | kGfxClearStencil, clearColor, 1.0f, 0);
  if (ok) {
    if (slot == 1) {
      AddFaces(objects.Render3dObjectList(0, 1, 1));
      AddFaces(objects.Render3dObjectList(1, 1, 1));
    } else {
      // The menu scene has its own lights: an arena's coloured ones must not
      // tint the emblems and the garage's preview, in a race or after it.
      menuLights.ResetLights();
      AddFaces(objects.Render3dObjectList(2, 1, 1));
      // The arena's lights are put back on at once, so the main pass that follows is lit by them.
      lights.ResetLights();
    }
  }
  // EndScene stands first so it runs even when ok is already 0; the default target then comes back
  // on every path.
  ok = device->EndScene() && ok;
  device->SetRenderTarget(GfxTexture{});
  return ok;
}

void Cgraphics::RenderOffscreen0() {
  Begin3dStates();
  RenderOffscreen(0, kOpaqueBlack);
  End3dStates();
}

void Cgraphics::RenderOffscreen1() {
  Begin3dStates();
  RenderOffscreen(1, kOffscreen1Clear);
  End3dStates();
}

void Cgraphics::RenderOffscreen2() {
  // Lit and textured like the menu scene's other view, whatever the 2D pass
  // of the last frame left set.
  Begin3dStates();
  RenderOffscreen(2, kOpaqueBlack);
  End3dStates();
}

u32 Cgraphics::CreateRenderTarget(u32 slot, u32 width, u32 height) {
  if (!device || slot > 2) return 0;
  // The old target of the slot is released first, so making a slot again keeps no old texture; if
  // creation fails the slot is left empty.
  ReleaseRenderTarget(slot);
  renderTargets[slot] = device->CreateRenderTarget(width, height);
  return renderTargets[slot] ? 1 : 0;
}

void Cgraphics::ReleaseRenderTarget(u32 slot) {
  if (slot > 2) return;
  // Without a device the handle is only forgotten.
  if (device && renderTargets[slot]) device->ReleaseTexture(renderTargets[slot]);
  renderTargets[slot] = GfxTexture{};
}

GfxTexture Cgraphics::GetRenderTargetTexture(u32 slot) const {
  return slot <= 2 ? renderTargets[slot] : GfxTexture{};
}

u32 Cgraphics::SetBackdrop(const char *modelA, const char *modelB, f32 speedB, const char *modelC, f32 speedC,
                           const char *modelD) {
  // A null name leaves its slot empty, and every object is made in list -1 at scale 10.
  ClearBackdrop();
  const char *names[4] = {modelA, modelB, modelC, modelD};
  for (int i = 0; i < 4; ++i) {
    if (!names[i]) continue;
    backdrop[i] = objects.Create3dObject(-1, names[i], Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{10, 10, 10});
  }
  backdropSpeedB = speedB;
  backdropSpeedC = speedC;
  backdropAngleB = 0;
  backdropAngleC = 0;
  // A partial backdrop keeps the objects it made, but DrawBackdrop draws nothing until all four
  // exist.
  return backdrop[0] && backdrop[1] && backdrop[2] && backdrop[3] ? 1 : 0;
}

void Cgraphics::ClearBackdrop() {
  for (C3dObject *&o : backdrop) {
    if (o) objects.Destroy3dObject(o, -1);
    o = nullptr;
  }
}

u32 Cgraphics::DrawBackdrop(const Mat4 &view, const Mat4 &projection) {
  if (!device || !backdrop[0] || !backdrop[1] || !backdrop[2] || !backdrop[3]) return 0;
  // With the comparison set to always pass, the depth buffer never hides the backdrop; LessEqual
  // is restored after the four draws.
  device->SetRenderState(GfxRs::ZFunc, static_cast<u32>(GfxCmp::Always));
  // The backdrop stays centred on the eye: the view without its translation.
  Mat4 centred = view;
  // Row 3 holds the translation in this Mat4, so zeroing it keeps only the rotation of the view.
  centred.m[3][0] = centred.m[3][1] = centred.m[3][2] = 0.0f;
  device->SetTransform(GfxTransform::View, centred);
  device->SetTransform(GfxTransform::Projection, projection);
  AddFaces(backdrop[0]->Render(MatrixScaling(23, 23, 23), 1, 1));
  // Models B and C turn about the y axis by their own angles before scaling; A and D do not turn.
  AddFaces(backdrop[1]->Render(MatrixRotationY(backdropAngleB) * MatrixScaling(23, 23, 23), 1, 1));
  AddFaces(backdrop[2]->Render(MatrixRotationY(backdropAngleC) * MatrixScaling(22, 22, 22), 1, 1));
  AddFaces(backdrop[3]->Render(MatrixScaling(18, 12, 18), 1, 1));
  device->SetRenderState(GfxRs::ZFunc, static_cast<u32>(GfxCmp::LessEqual));
  // The angles advance once per drawn frame, not by elapsed time: a speed of 0.01 gives 0.6
  // radians after 60 frames.
  backdropAngleB += backdropSpeedB;
  backdropAngleC += backdropSpeedC;
  return 1;
}
