/*
 * Turns the character preview. The button callbacks only write spin speeds and zoom flags into the
 * shared menu data. AnimateCharacterModels, run once per step, turns those values into yaw, pitch,
 * model angles and the camera distance. Rotate clicks move a speed one unit at a time, within ±15
 * for yaw and ±7 for pitch. Zoom moves only while the held and hover flags of the same button are
 * both 1, so dragging off a pressed button halts it.
 */
#include "FrontEnd/CharacterPreview.h"

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Camera.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/HelpTexts.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"

namespace {

// Speeds are scaled by this each step: a yaw speed of 15 adds 0.15 to yaw, and a speed of 1 adds
// 0.01.
constexpr f32 kSpinScale = 0.01f;
// Zoom is negative and changes 0.01 per step, so crossing the whole range from -0.8 to -5.0 takes
// 420 steps with a button held.
constexpr f32 kZoomStep = 0.01f;
// The camera comes no closer than this, and goes no further than kZoomFar.
constexpr f32 kZoomNear = -0.8f;
constexpr f32 kZoomFar = -5.0f;
constexpr f32 kMaxYawSpeed = 15.0f;
constexpr f32 kMaxPitchSpeed = 7.0f;
constexpr f32 kEmblemSpin = 4.0f;

// Null model slots are skipped; yaw goes to angle B and pitch to angle C.
void Turn(C3dObject *model, f32 yaw, f32 pitch) {
  if (!model) return;
  model->SetAngleB(yaw);
  model->SetAngleC(pitch);
}

template <size_t N>
void TurnAll(C3dObject *const (&models)[N], f32 yaw, f32 pitch) {
  for (C3dObject *model : models) Turn(model, yaw, pitch);
}

// Adds `step` to `speed` while it stays on its side of `limit`; the sound
// tells the player the click did something.
int ChangeSpeed(f32 MainMenuData::*speed, f32 step, f32 limit) {
  MainMenuData *data = GetMainMenuData();
  if (!data) return 1;
  f32 &value = data->*speed;
  // The comparison faces the step: a positive step needs value < limit, a negative one value >
  // limit. From 14, a +1 step reaches 15; at 15 the test fails, nothing changes and no sound
  // plays.
  if (step > 0 ? value < limit : value > limit) {
    value += step;
    PlayButtonSound();
  }
  return 1;
}

int SetFlag(i32 MainMenuData::*flag, i32 value) {
  if (MainMenuData *data = GetMainMenuData()) data->*flag = value;
  return 1;
}

}  // namespace

void AnimateCharacterModels() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  data->yaw += data->yawSpeed * kSpinScale;
  data->pitch += data->pitchSpeed * kSpinScale;
  // Nearer means closer to zero, so zooming in adds and zooming out subtracts; each bound is
  // checked before the step is taken.
  if (data->zoom < kZoomNear && data->zoomInHeld && data->zoomInHover) data->zoom += kZoomStep;
  if (data->zoom > kZoomFar && data->zoomOutHeld && data->zoomOutHover) data->zoom -= kZoomStep;

  TurnAll(data->chassisModels, data->yaw, data->pitch);
  TurnAll(data->engineModels, data->yaw, data->pitch);
  TurnAll(data->neonModelsB, data->yaw, data->pitch);
  TurnAll(data->fluxModels, data->yaw, data->pitch);
  TurnAll(data->neonModelsA, data->yaw, data->pitch);
  for (C3dObject *emblem : {data->logoModel, data->youLoseModel, data->youWinModel})
    Turn(emblem, data->yaw * kEmblemSpin, data->pitch);

  // The camera sits at (0, -zoom, zoom): a zoom of -2 places it at (0, 2, -2), so both offsets
  // grow together.
  if (data->camera) data->camera->SetPosition(Vec3{0, -data->zoom, data->zoom}, 1);
}

int OnRotateLeft(CmenuObject *, MenuEventArg) { return ChangeSpeed(&MainMenuData::yawSpeed, 1.0f, kMaxYawSpeed); }
int OnRotateRight(CmenuObject *, MenuEventArg) { return ChangeSpeed(&MainMenuData::yawSpeed, -1.0f, -kMaxYawSpeed); }
int OnRotateUp(CmenuObject *, MenuEventArg) { return ChangeSpeed(&MainMenuData::pitchSpeed, 1.0f, kMaxPitchSpeed); }
int OnRotateDown(CmenuObject *, MenuEventArg) {
  return ChangeSpeed(&MainMenuData::pitchSpeed, -1.0f, -kMaxPitchSpeed);
}

int OnCenterClick(CmenuObject *, MenuEventArg) {
  if (MainMenuData *data = GetMainMenuData()) data->yawSpeed = data->pitchSpeed = 0.0f;
  PlayButtonSound();
  return 1;
}

int OnZoomInPress(CmenuObject *, MenuEventArg) { return SetFlag(&MainMenuData::zoomInHeld, 1); }
int OnZoomInRelease(CmenuObject *, MenuEventArg) { return SetFlag(&MainMenuData::zoomInHeld, 0); }
int OnZoomInMouseOver(CmenuObject *, MenuEventArg) { return SetFlag(&MainMenuData::zoomInHover, 1); }
int OnZoomInMouseOut(CmenuObject *, MenuEventArg) { return SetFlag(&MainMenuData::zoomInHover, 0); }
int OnZoomOutPress(CmenuObject *, MenuEventArg) { return SetFlag(&MainMenuData::zoomOutHeld, 1); }
int OnZoomOutRelease(CmenuObject *, MenuEventArg) { return SetFlag(&MainMenuData::zoomOutHeld, 0); }
int OnZoomOutMouseOver(CmenuObject *, MenuEventArg) { return SetFlag(&MainMenuData::zoomOutHover, 1); }
int OnZoomOutMouseOut(CmenuObject *, MenuEventArg) { return SetFlag(&MainMenuData::zoomOutHover, 0); }

void BindCharacterPreviewButtons() {
  // Zoom rows list the release handler first and the press handler last; rotate rows leave the
  // last handler empty, so they act only through the first.
  const MenuBinding chain2[] = {
      {"ZoomButtons", "ZoomIn", OnZoomInRelease, OnZoomInMouseOver, OnZoomInMouseOut, OnZoomInPress},
      {"ZoomButtons", "ZoomOut", OnZoomOutRelease, OnZoomOutMouseOver, OnZoomOutMouseOut, OnZoomOutPress},
      {"Character2", "RotateLeft", OnRotateLeft, OnNoAction, OnRotateMouseOut, nullptr},
      {"Character2", "RotateRight", OnRotateRight, OnNoAction, OnRotateMouseOut, nullptr},
      {"Character2", "RotateUp", OnRotateUp, OnNoAction, OnRotateMouseOut, nullptr},
      {"Character2", "RotateDown", OnRotateDown, OnNoAction, OnRotateMouseOut, nullptr},
      {"Character2", "CenterClick", OnCenterClick, OnNoAction, OnRotateMouseOut, nullptr},
  };
  BindMenuItems(2, chain2);
}
