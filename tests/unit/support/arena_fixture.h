// A headless arena for the world and collision tests: a 25 x 25 grid over
// -150..150, primitive batches without a display, a vehicle model loaded on
// the headless device, and vehicles fitted by hand.
#pragma once
#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/ModelManager.h"
#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/graphics/TextureManager.h"
#include "Engine/util/Timer.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Platform/gfx/headless_adapter.h"
#include "unit/support/content_fixture.h"

namespace fixture {

class Arena {
 public:
  // The vehicle model: 1 wide, 1 high, 3 deep, so its collision spheres sit
  // at z = +1, -1 and 0 of its origin with radius 0.5.
  static constexpr const char *kModel = "hover.x";
  // 1 wide and 10 deep: spheres at z = +4.5, -4.5 and 0, radius 0.5.
  static constexpr const char *kLongModel = "long.x";

  Arena() {
    dir.Write(std::string("Models/") + kModel, BoxModel(1, 1, 3));
    dir.Write(std::string("Models/") + kLongModel, BoxModel(1, 1, 10));
    GfxPresentParams pp;
    pp.width = 64;
    pp.height = 64;
    device = adapter.CreateDevice(pp);
    textures.SetDevice(device.get());
    models.LoadModel(dir.Path("Models").c_str(), kModel);
    models.LoadModel(dir.Path("Models").c_str(), kLongModel);
    ResetFrameCount();
  }

  // A world of the given kind on a fresh grid, drawing into the test's batches.
  void Prepare(Cworld &world, u32 kind) {
    world.SetFlags(kind);
    world.SetBatches(&batches);
    world.grid.Init(25, 300.0f);
  }

  // A vehicle fitted with plain values, placed alive at `at` facing `heading`,
  // with its model and trail set up as a spawn would.
  Cvehicle *Fit(Cvehicle *v, u32 id, const Vec3 &at, const Vec3 &heading, f32 shield = 50, f32 armour = 100,
                const char *modelName = kModel) {
    v->playerId = id;
    v->entry.playerId = static_cast<u8>(id);
    v->SetTurnAngle(90);
    v->SetEngineSpeed(108);  // half a unit per step
    v->SetBoostSpeed(54);
    v->shieldMax = static_cast<u32>(shield);
    v->shield = shield;
    v->armourMax = static_cast<u32>(armour);
    v->armour = armour;
    v->neonDamage = 40;
    v->neonDuration = 10;
    v->position = at;
    v->heading = heading;
    v->state = Cvehicle::kAlive;
    v->SetEvent(Cvehicle::kBoostOff);
    objects.emplace_back();
    C3dObject &model = objects.back();
    model.Init(&models, device.get(), -1, modelName, at, heading, Vec3(1, 1, 1));
    v->model = &model;
    v->PlaceModels();
    const TrailDescriptor trail = {at, heading, 6, 20, 7, 0.7f, 0.6f, 0.75f, 0.85f, 0.45f, 0.005f, 0.15f, "Smog.png"};
    v->trail.Init(trail);
    v->trail.SetColour(200, 40, 40, 255);
    v->trail.SetOwner(static_cast<i32>(id));
    return v;
  }

  // A wall of `owner` standing on the ground line from `a` to `b`, entered in
  // the grid as the world enters a new wall.
  CtrailSegment *Wall(Cworld &world, i32 owner, const Vec3 &a, const Vec3 &b, f32 damage, i32 lifetime = 10) {
    CtrailSegment *wall = nullptr;
    world.pools.AllocSegment(&wall, owner);
    wall->corners[0] = b;
    wall->corners[1] = a;
    wall->corners[2] = b + Vec3(0, 0.75f, 0);
    wall->corners[3] = a + Vec3(0, 0.75f, 0);
    wall->colour[0] = wall->colour[1] = wall->colour[2] = wall->colour[3] = 1.0f;
    wall->SetLife(GetFrameCount(), lifetime, damage);
    u32 id = wall->id;
    world.grid.RasteriseSegment(a, b, GridAddObjectCallback, &id);
    return wall;
  }

  // An arena edge from `a` to `b` on the ground.
  static void Edge(Cworld &world, const Vec3 &a, const Vec3 &b) {
    const LevelPoint pa = {a.x, a.y, a.z, a.x, a.y, a.z, 4.0f, 0};
    const LevelPoint pb = {b.x, b.y, b.z, b.x, b.y, b.z, 4.0f, 0};
    const u32 ia = world.grid.AddPoint(pa);
    const u32 ib = world.grid.AddPoint(pb);
    world.grid.AddEdge(LevelEdge{ia, ib, 1, 0xFFFFFFFFu});
  }

  ScratchDir dir{"brind_arena_test"};
  BoxRecorder boxes;
  HeadlessAdapter adapter;
  std::unique_ptr<GfxDevice> device;
  CtextureManager textures;
  CmodelManager models{&textures};
  CprimitiveBatches batches{&textures};
  std::list<C3dObject> objects;  // the vehicles' models; they outlive the worlds' use of them
};

}  // namespace fixture
