/*
 * Handles collisions for one vehicle slot per call. The model's three spheres are tested against
 * live trail walls and arena edges in the grid cells around them. Other vehicles' trails are tried
 * only when no wall was hit, and then vehicles in later slots. Damage builds up in a per-slot
 * array shared by the calls of a step. On the server it is applied, and a death bumps the
 * registered round counter and may award circuit points through the registered adder.
 */
#include "Game/world/Collisions.h"

#include <algorithm>
#include <cmath>

#include "Engine/graphics/3dObject.h"
#include "Engine/util/Geometry.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"

namespace {

// Both are set by SetRoundDeathCounter. While roundDeaths is null, deaths are not counted.
u32 *roundDeaths = nullptr;
CircuitScoreAdder circuitScoreAdder = nullptr;

// An arena edge costs more than any vehicle can hold.
constexpr f32 kEdgeSurplus = 1024.0f;
// Vehicles farther apart than this many times their main spheres' radii
// cannot touch.
constexpr f32 kReachFactor = 3.0f;
// Live trails are tried with the middle sphere first.
constexpr u32 kTrailSphereOrder[3] = {2, 0, 1};

struct Spheres {
  // Per sphere: x, y, z and radius.
  f32 s[3][4];
};

bool Finite(const f32 *values, u32 count) {
  for (u32 k = 0; k < count; ++k) {
    if (!std::isfinite(values[k])) return false;
  }
  return true;
}

// The model's three collision spheres as they stand after this step's
// placement; false without a model.
bool ReadSpheres(const Cvehicle &v, Spheres *out) {
  if (!v.model) return false;
  for (u32 k = 0; k < 3; ++k) {
    CollisionSphere sphere;
    if (!v.model->GetBoundingSphere(k, &sphere)) return false;
    out->s[k][0] = sphere.x;
    out->s[k][1] = sphere.y;
    out->s[k][2] = sphere.z;
    out->s[k][3] = sphere.radius;
  }
  return true;
}

// Truncated towards zero; a speed that is not a number counts as 0.
f32 ImpactSpeed(const Cvehicle &v) { return std::isfinite(v.speed) ? std::trunc(v.speed) : 0.0f; }

// Walls and edges in the cells around one sphere; the first wall touched in
// the turn clears firstHit.
void HitWallsAndEdges(Cworld &world, Cvehicle &v, const f32 *sphere, f32 &damage, bool &firstHit) {
  // Not a number would make every bound and cell index meaningless.
  if (!Finite(sphere, 4)) return;
  const f32 r = sphere[3];
  world.grid.VisitBox(sphere[0] - r, sphere[2] - r, sphere[0] + r, sphere[2] + r, [&](const CgridCell &cell) {
    u32 id = 0;
    u32 it = 0;
    while (cell.NextObject(&id, &it)) {
      CtrailSegment *wall = world.pools.ResolveSegment(id);
      if (!wall || !wall->alive) continue;
      const Vec3 &a = wall->corners[1];
      const Vec3 &b = wall->corners[0];
      const f32 ground[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
      if (!SegmentHitsSphere(sphere, ground)) continue;
      // firstHit is shared across all three spheres, so only one wall per call adds its damage and
      // sets the killer. Every wall touched is still destroyed.
      if (firstHit) {
        firstHit = false;
        damage += wall->currentDamage;
        v.SetState(Cvehicle::kHit);
        v.killerId = static_cast<u8>(wall->owner);
      }
      // Only a client shows the shatter, but both sides kill the wall.
      if (world.IsClient()) wall->ShatterOnImpact(v.heading, ImpactSpeed(v));
      wall->alive = 0;
    }

    u32 edgeIndex = 0;
    it = 0;
    while (cell.NextEdge(&edgeIndex, &it)) {
      LevelEdge *edge = nullptr;
      u32 lookup = edgeIndex;
      if (!world.grid.NextEdge(&edge, &lookup)) continue;
      Vec3 quad[4];
      if (!world.grid.GetEdgeQuad(quad, edge->a, edge->b)) continue;
      const Vec3 &pa = quad[1];
      const Vec3 &pb = quad[0];
      // The edge line is set at the sphere's own height, so only the horizontal distance decides a
      // touch.
      const f32 line[6] = {pa.x, sphere[1], pa.z, pb.x, sphere[1], pb.z};
      if (!SegmentHitsSphere(sphere, line)) continue;
      // Not limited to a first hit: each edge touched adds its cost again.
      damage += v.shield + v.armour + kEdgeSurplus;
      v.SetState(Cvehicle::kHit);
      v.killerId = Cworld::kArenaKiller;
    }
  });
}

void HitLiveTrails(Cworld &world, u32 slot, const Spheres &spheres, f32 &damage) {
  Cvehicle &v = *world.GetPlayer(slot);
  const f32 speed = ImpactSpeed(v);
  const u8 shatter = world.IsClient() ? 1 : 0;
  for (u32 j = 0; j < world.GetPlayerCount(); ++j) {
    if (j == slot) continue;
    Cvehicle &other = *world.GetPlayer(j);
    if (other.HasState(Cvehicle::kDead)) continue;
    bool hit = false;
    // The first sphere to touch a trail ends the search for that trail. The return below ends the
    // search after the first trail that hits, so at most one trail's damage is added per call.
    for (u32 k : kTrailSphereOrder) {
      if (!Finite(spheres.s[k], 4)) continue;
      if (other.trail.HitTest(&world.pools, spheres.s[k], v.heading, speed, shatter)) {
        hit = true;
        break;
      }
    }
    if (!hit) continue;
    const f32 neon = std::isfinite(other.neonDamage) ? std::trunc(other.neonDamage) : 0.0f;
    damage += neon;
    v.SetState(Cvehicle::kHit);
    v.killerId = static_cast<u8>(other.trail.GetOwner());
    return;
  }
}

void HitVehicles(Cworld &world, u32 slot, const Spheres &mine, f32 damage[8]) {
  Cvehicle &v = *world.GetPlayer(slot);
  // Only later slots are tried, so across one step's calls each pair is tested once. damage[j] is
  // then applied when slot j's own call runs.
  for (u32 j = slot + 1; j < world.GetPlayerCount(); ++j) {
    Cvehicle &w = *world.GetPlayer(j);
    if (w.HasState(Cvehicle::kDead)) continue;
    Spheres theirs;
    if (!ReadSpheres(w, &theirs)) continue;
    // Radii 1 and 1.5 give a reach of 7.5.
    const f32 reach = kReachFactor * (mine.s[2][3] + theirs.s[2][3]);
    // Written so that a distance or reach that is not a number skips the pair.
    if (!(Vec3Length(v.position - w.position) <= reach)) continue;
    bool touch = false;
    for (u32 a = 0; a < 3 && !touch; ++a) {
      for (u32 b = 0; b < 3 && !touch; ++b) touch = SpheresOverlap(mine.s[a], theirs.s[b]);
    }
    if (!touch) continue;
    // Both take the smaller total: shield plus armour of 100 against 60 costs each 60.
    const f32 cost = std::min(v.shield + v.armour, w.shield + w.armour);
    damage[slot] += cost;
    damage[j] += cost;
    v.SetState(Cvehicle::kHit);
    w.SetState(Cvehicle::kHit);
    v.killerId = static_cast<u8>(w.playerId);
    w.killerId = static_cast<u8>(v.playerId);
  }
}

}  // namespace

void SetRoundDeathCounter(u32 *deathsThisRound, CircuitScoreAdder addCircuitScore) {
  roundDeaths = deathsThisRound;
  circuitScoreAdder = addCircuitScore;
}

// deathsBefore is the count before this death, so the 6th, 7th and 8th deaths of a round score
// 500, 1000 and 2000, and every other death scores 0.
u32 CircuitPointsForDeath(u32 deathsBefore) {
  switch (deathsBefore) {
    case 5: return 500;
    case 6: return 1000;
    case 7: return 2000;
    default: return 0;
  }
}

void CollideVehicle(Cworld &world, u32 slot, f32 damage[8]) {
  if (slot >= world.GetPlayerCount() || slot >= Cworld::kMaxPlayers) return;
  Cvehicle &v = *world.GetPlayer(slot);
  if (!v.HasState(Cvehicle::kAlive)) return;

  Spheres spheres;
  // Without a model nothing is tested, but on the server the slot's accumulated damage is still
  // applied.
  if (ReadSpheres(v, &spheres)) {
    bool firstHit = true;
    for (u32 k = 0; k < 3; ++k) HitWallsAndEdges(world, v, spheres.s[k], damage[slot], firstHit);
    if (firstHit) HitLiveTrails(world, slot, spheres, damage[slot]);
    HitVehicles(world, slot, spheres, damage);
  }

  // Clients only detect hits and shatter walls; damage and scoring happen on the server.
  if (!world.IsServer()) return;
  v.Damage(damage[slot], 2);
  if (!v.HasState(Cvehicle::kDead) || !roundDeaths) return;
  // Post-increment: the points use the count before this death.
  const u32 before = (*roundDeaths)++;
  const u32 points = CircuitPointsForDeath(before);
  if (points && circuitScoreAdder) circuitScoreAdder(static_cast<i32>(v.characterIndex), points);
}
