#include "Game/world/World.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/sound/Sound.h"
#include "Engine/util/Timer.h"
#include "Game/world/Collisions.h"
#include "Game/world/SuddenDeath.h"
#include "Game/world/Vehicle.h"

namespace {

// The trail's anchor rides this high above the ground.
constexpr f32 kTrailAnchorHeight = 0.6f;

// Whole part of a catalogue value, kept inside i32; not a number gives 0.
i32 WholePart(f32 value) {
  if (!std::isfinite(value)) {
    if (std::isnan(value)) return 0;
    return value > 0 ? INT_MAX : INT_MIN;
  }
  const f64 whole = std::trunc(static_cast<f64>(value));
  if (whole >= static_cast<f64>(INT_MAX)) return INT_MAX;
  if (whole <= static_cast<f64>(INT_MIN)) return INT_MIN;
  return static_cast<i32>(whole);
}

// How fast the vehicle moves, for the Doppler shift of its engine.
void EngineVelocity(const Cvehicle &v, f32 out[3]) {
  const f32 perSecond = v.speedPerTick * 60.0f;
  out[0] = v.heading.x * perSecond;
  out[1] = v.heading.y * perSecond;
  out[2] = v.heading.z * perSecond;
}

// The listener rides with the vehicle driven on this machine.
void FollowWithListener(const Cvehicle &v) {
  Csound *sound = GetSound();
  if (!sound) return;
  ListenerAttributes listener = {{v.position.x, v.position.y, v.position.z}, {}, {v.heading.x, v.heading.y, v.heading.z}, {0, 1, 0}};
  EngineVelocity(v, listener.velocity);
  sound->SetListener(listener);
}

// Slot i's engine sound goes where that vehicle is.
void MoveEngineSound(const Cvehicle &v, u32 slot) {
  Csound *sound = GetSound();
  if (!sound) return;
  char name[32];
  std::snprintf(name, sizeof(name), "sounds\\engine%u.ogg", slot + 1);
  const f32 position[3] = {v.position.x, v.position.y, v.position.z};
  f32 velocity[3];
  EngineVelocity(v, velocity);
  sound->Set3DAttributes(name, position, velocity);
}

}  // namespace

Cworld::Cworld() { grid.BindPools(&pools); }

Cworld::~Cworld() { Empty(); }

bool Cworld::TakeFlags(u32 bits) {
  if (!HasFlags(bits)) return false;
  flags &= ~bits;
  return true;
}

bool Cworld::TakeFlags2(u32 bits) {
  if (!HasFlags2(bits)) return false;
  flags2 &= ~bits;
  return true;
}

i32 Cworld::AddPlayer(Cvehicle *vehicle) {
  if (!vehicle || players.size() >= kMaxPlayers) return -1;
  const u32 slot = static_cast<u32>(players.size());
  players.push_back(vehicle);
  scores[slot] = ScoreTriple{vehicle->playerId, 0, 0};
  return static_cast<i32>(slot);
}

void Cworld::Empty() {
  for (Cvehicle *v : players) {
    v->trail.Destroy();
    v->FreeTrail();
    delete v;
  }
  std::vector<Cvehicle *>().swap(players);
  localPlayerIndex = -1;
  // The grid kills the walls it lists through the pools, so it goes first.
  grid.Clear();
  pools.Clear();
  std::vector<SpawnPoint>().swap(spawnPoints);
  if (batches) {
    pools.ReleaseResource();
    if (quadGroup != -1) batches->DeleteQuadGroup(quadGroup);
    if (lineGroup != -1) batches->DeleteLineGroup(lineGroup);
  }
  quadGroup = -1;
  lineGroup = -1;
  // The batches go with the graphics system; a world emptied for the exit
  // must not reach for them again.
  batches = nullptr;
}

void Cworld::PlaceNewWall(const Cvehicle &vehicle, CtrailSegment *wall, u32 birth) {
  wall->SetLife(birth, WholePart(vehicle.neonDuration), static_cast<f32>(WholePart(vehicle.neonDamage)));
  u32 id = wall->id;
  // The ground line runs from the second corner to the first.
  grid.RasteriseSegment(wall->corners[1], wall->corners[0], GridAddObjectCallback, &id);
}

void Cworld::Update() {
  if (!batches) return;
  if (quadGroup == -1 && !batches->CreateQuadGroup(&quadGroup)) {
    quadGroup = -1;
    return;
  }
  if (lineGroup == -1 && !batches->CreateLineGroup(&lineGroup)) {
    lineGroup = -1;
    return;
  }

  const u32 birth = GetFrameCount();
  f32 damage[kMaxPlayers] = {};
  const bool client = IsClient();

  const u32 count = GetPlayerCount() < kMaxPlayers ? GetPlayerCount() : kMaxPlayers;
  for (u32 i = 0; i < count; ++i) {
    Cvehicle *v = players[i];
    if (v->HasState(Cvehicle::kAlive | Cvehicle::kControlledHere)) {
      v->Update();
      if (client) FollowWithListener(*v);
    }
    if (v->HasState(Cvehicle::kAlive | Cvehicle::kNetworkDriven)) {
      v->UpdateRemote();
      if (client) MoveEngineSound(*v, i);
    }

    const Vec3 anchor(v->position.x, kTrailAnchorHeight, v->position.z);
    const Vec3 flat(v->heading.x, 0.0f, v->heading.z);
    v->trail.Update(&pools, anchor, flat, client ? 1 : 0);
    if (client) v->trail.Render(batches);

    if (v->HasState(Cvehicle::kAlive)) CollideVehicle(*this, i, damage);
    // Walls the trail froze this step go into the arena even when the
    // vehicle is not alive: left on the trail they would sit in the pool
    // half made, with no life and in no cell.
    CtrailSegment *wall = nullptr;
    while (v->trail.PopSegment(&wall)) PlaceNewWall(*v, wall, birth);
    if (!v->HasState(Cvehicle::kAlive)) {
      // A dead driver's live chain goes down in pieces on screen.
      if (client) v->trail.ShatterChain(&pools, v->heading);
      v->trail.Deactivate();
    }
  }
  if (client && GetSound()) GetSound()->Update();
}

void Cworld::UpdateTrailSegments() {
  const u32 now = GetFrameCount();
  const bool draw = IsClient() && batches && quadGroup != -1 && lineGroup != -1;
  if (batches && lineGroup != -1) batches->ClearLineGroup(lineGroup);

  // Oldest first: the active list holds the newest at its front.
  CtrailSegment *wall = pools.FirstActiveSegment();
  while (wall && wall->NextActive()) wall = wall->NextActive();
  while (wall) {
    CtrailSegment *newer = static_cast<CtrailSegment *>(wall->prev);
    f32 fade = 0.0f;
    if (wall->Decay(now, &fade)) {
      if (draw) {
        const u32 colour = static_cast<u32>(ColourChannelToByte(wall->colour[0] * fade)) << 16 |
                           static_cast<u32>(ColourChannelToByte(wall->colour[1] * fade)) << 8 |
                           static_cast<u32>(ColourChannelToByte(wall->colour[2] * fade));
        batches->AddQuad(quadGroup, wall->corners[0], wall->corners[1], wall->corners[2], wall->corners[3], colour, 1);
        batches->AddLine(lineGroup, wall->corners[3], wall->corners[2], colour);
      }
    } else {
      const Vec3 a = wall->corners[1];
      const Vec3 b = wall->corners[0];
      u32 id = wall->id;
      pools.FreeSegment(wall);
      grid.RasteriseSegment(a, b, GridRemoveObjectCallback, &id);
    }
    wall = newer;
  }
  if (IsClient() && batches) pools.UpdateShards(batches);
}

void Cworld::TakeBackWalls(i32 owner, u32 since) {
  for (CtrailSegment *wall = pools.FirstActiveSegment(); wall; wall = wall->NextActive()) {
    if (wall->owner == owner && static_cast<i32>(wall->birthTick - since) > 0) wall->alive = 0;
  }
}

Cworld &GetClientWorld() {
  static Cworld world;
  return world;
}

Cworld &GetServerWorld() {
  static Cworld world;
  return world;
}
