#include "Game/hud/ChaseCamera.h"

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Camera.h"
#include "Engine/graphics/Graphics.h"
#include "Game/app/Game.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Platform/math.h"

namespace {

constexpr i32 kRaceCamera = 1;
constexpr f32 kChaseFov = 1.0471976f;   // 60 degrees
constexpr f32 kCockpitFov = 1.3659099f;
constexpr f32 kCockpitHeight = 0.3f;
// The look-at point lies this many camera distances ahead of the vehicle.
constexpr f32 kLookAhead = 2.0f;

struct ChaseView {
  f32 distance, height;
};
constexpr ChaseView kClose{3.0f, 0.8f};
constexpr ChaseView kMiddle{12.0f, 3.0f};
constexpr ChaseView kFar{25.0f, 10.0f};

ChaseView ViewFor(const Cvehicle &v) {
  if (v.HasHeld(Cvehicle::kHeldCamera0)) return kClose;
  if (v.HasHeld(Cvehicle::kHeldCamera1)) return kMiddle;
  return kFar;  // also the view before any is picked
}

}  // namespace

void UpdateChaseCamera() {
  Cgraphics *graphics = GetGame() ? GetGame()->GetGraphics() : nullptr;
  if (!graphics) return;
  Cworld &world = GetClientWorld();
  const i32 index = world.localPlayerIndex;
  if (world.GetPlayerCount() == 0 || index < 0 || static_cast<u32>(index) >= world.GetPlayerCount()) return;
  Cvehicle &v = *world.GetPlayer(static_cast<u32>(index));
  if (v.HasState(Cvehicle::kDead)) return;
  Ccamera *camera = graphics->GetCamera(kRaceCamera);

  const Vec3 heading = v.heading;
  if (v.HasState(Cvehicle::kView32)) {
    const ChaseView view = ViewFor(v);
    // Looking back: the camera goes ahead of the vehicle and faces it.
    const f32 along = v.HasHeld(Cvehicle::kHeldDown) ? -view.distance : view.distance;
    const Vec3 eye = v.position - heading * along + Vec3{0.0f, view.height, 0.0f};
    const Vec3 target = v.position + heading * (along * kLookAhead);
    camera->SetPosition(eye, 1);
    camera->SetDirection(target - eye, 1);
    camera->SetFov(kChaseFov);
    // While it boosts, its boost images are the vehicle on screen.
    if (v.model && !v.HasEvent(Cvehicle::kBoostOn)) v.model->SetVisible(1);
    return;
  }

  // The driver's right in a left-handed arena: +z ahead has +x on its right.
  const Vec3 right{heading.z, 0.0f, -heading.x};
  Vec3 look = heading;
  if (v.HasHeld(Cvehicle::kHeldDelete)) {
    look = -right;
  } else if (v.HasHeld(Cvehicle::kHeldPageDown)) {
    look = right;
  } else if (v.HasHeld(Cvehicle::kHeldDown)) {
    look = -heading;
  }
  camera->SetPosition(v.position + Vec3{0.0f, kCockpitHeight, 0.0f}, 1);
  camera->SetDirection(look, 1);
  camera->SetFov(kCockpitFov);
  if (v.model) v.model->SetVisible(0);
}
