#include "Game/world/SpawnLook.h"

#include <algorithm>
#include <cmath>

#include "Engine/util/Geometry.h"
#include "Engine/util/Timer.h"
#include "Game/world/AiDriver.h"
#include "Game/world/Grid.h"
#include "Game/world/NodePools.h"
#include "Game/world/Trail.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"

namespace {

// The longest hull reaches this far ahead of and behind its centre, the
// widest this far to each side (the shipped hulls: at most 2.3 and 1.05).
constexpr f32 kBodyReach = 2.4f;
constexpr f32 kSideReach = 1.2f;
// Two vehicles whose centres come this near touch: nose to nose, with room
// for the small turns a driver makes on its way.
constexpr f32 kVehicleMeet = 2.0f * kBodyReach + 2.0f;
// A computer driver goes for the rival whose attack point is nearest it, and
// the nearest changes as everyone moves on: a vehicle whose attack point lies
// within this many times the distance of the nearest other's may well be
// the one it goes for in a moment.
constexpr f32 kQuarryMargin = 1.25f;
// A computer driver that could be across the way sooner than this is too
// near it: whatever it goes for now, the newcomer is the next thing in front
// of it.
constexpr f32 kNearDriverSeconds = 1.0f;
// A rival's course is followed in pieces of this many seconds: its trail
// stands on a piece from the moment it starts to drive it.
constexpr f32 kCoursePiece = 0.25f;

f32 Seconds(f32 steps) { return steps / 60.0f; }

// The way ahead: a disc the vehicle's width sweeping from its tail at the
// spawn to its nose `horizon` seconds on.
struct Way {
  Vec3 tail;
  Vec3 heading;
  f32 length;  // of the sweep
  f32 speed;   // units a second
  f32 horizon;

  // When the body, moving on, first touches what the sweep first meets
  // `distance` along: at once while it is within the body's own length.
  f32 TimeAt(f32 distance) const {
    const f32 ahead = distance - 2.0f * kBodyReach;
    if (ahead <= 0.0f) return 0.0f;
    return speed > 0.0f ? ahead / speed : horizon;
  }
  // When the body's tail has passed what the sweep last touches `distance`
  // along.
  f32 TimeLeft(f32 distance) const { return speed > 0.0f ? distance / speed : horizon; }

  // The seconds during which the body touches the segment a-b, in *from and
  // *to; false when it never does on the way.
  bool Touches(const Vec3 &a, const Vec3 &b, f32 *from, f32 *to) const {
    const f32 in = GroundSweepToSegment(tail, heading, length, kSideReach, a, b);
    if (in < 0.0f) return false;
    const Vec3 end = tail + heading * length;
    const f32 out = GroundSweepToSegment(end, -heading, length, kSideReach, a, b);
    *from = TimeAt(in);
    *to = TimeLeft(out < 0.0f ? length : length - out);
    return true;
  }
};

Vec3 Ground(const Vec3 &v) {
  const Vec3 flat = Vec3Normalize(Vec3(v.x, 0.0f, v.z));
  return std::isfinite(flat.x) && std::isfinite(flat.z) ? flat : Vec3(0, 0, 0);
}

// The earliest time in [0, horizon] at which two points moving from `p` and
// `q` at velocities `vp` and `vq` come within `reach` of each other; negative
// when they do not.
f32 Meeting(const Vec3 &p, const Vec3 &vp, const Vec3 &q, const Vec3 &vq, f32 reach, f32 horizon) {
  const f32 dx = q.x - p.x, dz = q.z - p.z;
  const f32 wx = vq.x - vp.x, wz = vq.z - vp.z;
  const f32 c = dx * dx + dz * dz - reach * reach;
  if (c <= 0.0f) return 0.0f;
  const f32 a = wx * wx + wz * wz;
  const f32 b = dx * wx + dz * wz;
  if (a == 0.0f || b >= 0.0f) return -1.0f;  // not closing in
  const f32 disc = b * b - a * c;
  if (disc < 0.0f) return -1.0f;
  const f32 t = (-b - std::sqrt(disc)) / a;
  return t <= horizon ? t : -1.0f;
}

// Ground distance from p to the segment a-b.
f32 DistanceTo(const Vec3 &p, const Vec3 &a, const Vec3 &b) {
  Vec3 closest;
  return DistanceToSegment(p, a, b, &closest);
}

f32 Apart(const Vec3 &a, const Vec3 &b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Units a second the vehicle moves at now.
f32 SpeedNow(const Cvehicle &v) {
  const f32 u = (v.HasEvent(Cvehicle::kBoostOn) ? v.speedPerTick + v.boostPerTick : v.speedPerTick) * 60.0f;
  return std::isfinite(u) && u > 0.0f ? u : 0.0f;
}

// A computer driver goes for the rival whose attack point (where that rival
// will be some steps on) is nearest it, and boosts to get there.
struct Hunter {
  const CaiDriver *driver;
  Vec3 at;
  f32 speed;  // boosting, units a second

  // The attack point of a vehicle at `position` facing `heading` moving
  // `perStep` a step, as this driver aims at it.
  Vec3 AttackPoint(const Vec3 &position, const Vec3 &heading, f32 perStep) const {
    return position + heading * (perStep * driver->attackPointDistance);
  }
  // Whether this driver would go for the vehicle `target` with attack point
  // `point` (as good as) rather than for any other living vehicle of the
  // world, the one of player `newcomer` (about to be placed elsewhere) left
  // out.
  bool GoesFor(const Cworld &world, const Vec3 &point, u32 target, u32 newcomer) const {
    const f32 distance = Apart(point, at) / kQuarryMargin;
    for (const Cvehicle *w : world.players) {
      if (w == driver || w->playerId == target || w->playerId == newcomer || !w->HasState(Cvehicle::kAlive)) continue;
      if (Apart(AttackPoint(w->position, Ground(w->heading), w->speedPerTick), at) <= distance) return false;
    }
    return true;
  }
  // When it could be across the way from `from` to `to`, going for it.
  f32 Across(const Vec3 &from, const Vec3 &to) const {
    if (!(speed > 0.0f)) return -1.0f;
    return std::max(0.0f, DistanceTo(at, from, to) - kVehicleMeet) / speed;
  }
};

const CaiDriver *AsDriver(const Cvehicle &v) {
  return v.HasState(Cvehicle::kComputerDriver) ? dynamic_cast<const CaiDriver *>(&v) : nullptr;
}

Hunter HunterOf(const CaiDriver &d, const Vec3 &at) {
  const f32 u = (d.speedPerTick + d.boostPerTick) * 60.0f;
  return Hunter{&d, at, std::isfinite(u) && u > 0.0f ? u : 0.0f};
}

}  // namespace

f32 SpawnSpeed(const Cvehicle &v) {
  return v.HasState(Cvehicle::kComputerDriver) ? v.speed + v.boostSpeed : v.speed;
}

SpawnRoom RoomAhead(const Cworld &world, const Cvehicle &vehicle, const Vec3 &at, const Vec3 &heading, f32 horizon) {
  const u32 playerId = vehicle.playerId;
  const Vec3 h = Ground(heading);
  const f32 speed = SpawnSpeed(vehicle);
  const f32 v = std::isfinite(speed) && speed > 0.0f ? speed : 0.0f;
  const Way way{at - h * kBodyReach, h, 2.0f * kBodyReach + v * horizon, v, horizon};
  const Vec3 nose = at + h * (v * horizon);
  f32 clear = horizon, unhunted = horizon;
  const auto hit = [&clear](f32 t) { clear = std::min(clear, std::max(t, 0.0f)); };
  const auto hunted = [&unhunted](f32 t) { unhunted = std::min(unhunted, std::max(t, 0.0f)); };

  // Walls and edges in the cells along the way.
  const Vec3 end = way.tail + h * way.length;
  const f32 minX = std::min(way.tail.x, end.x) - kSideReach, maxX = std::max(way.tail.x, end.x) + kSideReach;
  const f32 minZ = std::min(way.tail.z, end.z) - kSideReach, maxZ = std::max(way.tail.z, end.z) + kSideReach;
  const u32 now = GetFrameCount();
  world.grid.VisitBox(minX, minZ, maxX, maxZ, [&](const CgridCell &cell) {
    u32 handle = 0;
    for (u32 it = 0; cell.NextObject(&handle, &it);) {
      const CtrailSegment *wall = world.pools.ResolveSegment(handle);
      f32 from, to;
      if (!wall || !wall->alive || !way.Touches(wall->corners[1], wall->corners[0], &from, &to)) continue;
      // A wall gone by the time the vehicle gets there is in nobody's way.
      const f32 age = Seconds(static_cast<f32>(now - wall->birthTick));
      if (from < static_cast<f32>(wall->lifetime) - age) hit(from);
    }
    u32 edgeIndex = 0;
    for (u32 it = 0; cell.NextEdge(&edgeIndex, &it);) {
      Vec3 quad[4];
      u32 lookup = edgeIndex;
      f32 from, to;
      if (world.grid.NextEdgeWithPoints(quad, &lookup) && lookup == edgeIndex + 1 &&
          way.Touches(quad[1], quad[0], &from, &to)) {
        hit(from);
      }
    }
  });

  // The newcomer, if a computer driver, goes for its nearest rival at once.
  const CaiDriver *self = AsDriver(vehicle);

  for (const Cvehicle *o : world.players) {
    if (o->playerId == playerId || o->HasState(Cvehicle::kDead)) continue;
    // The live chain, a wall from now on where it lies.
    const Ctrail &chain = o->trail;
    for (u32 i = 0; i + 1 < chain.GetPointCount(); ++i) {
      f32 from, to;
      if (way.Touches(chain.GetPoint(i).position, chain.GetPoint(i + 1).position, &from, &to)) hit(from);
    }
    if (!o->HasState(Cvehicle::kAlive)) continue;

    // The rival itself, moving on as it moves now.
    const Vec3 g = Ground(o->heading);
    const f32 rivalSpeed = SpeedNow(*o);
    const f32 meet = Meeting(at, h * v, o->position, g * rivalSpeed, kVehicleMeet, horizon);
    if (meet >= 0.0f) hit(meet);

    // Its trail along the course ahead of it, piece by piece: it stands on a
    // piece from when the rival starts it, and ends the vehicle if the
    // vehicle is still on it then.
    if (rivalSpeed > 0.0f && DistanceTo(o->position, way.tail, end) <= rivalSpeed * clear + kSideReach) {
      for (f32 start = 0.0f; start < clear; start += kCoursePiece) {
        const Vec3 a = o->position + g * (rivalSpeed * start);
        const Vec3 b = o->position + g * (rivalSpeed * (start + kCoursePiece));
        f32 from, to;
        if (way.Touches(a, b, &from, &to) && to >= start) hit(std::max(from, start));
      }
    }

    // A computer driver for which the newcomer would be the nearest rival
    // turns onto it at once, and one near the way runs into it whatever it
    // goes for: it is across the way as soon as it can get there.
    if (const CaiDriver *d = AsDriver(*o)) {
      const Hunter hunter = HunterOf(*d, o->position);
      const f32 t = hunter.Across(at, nose);
      if (t >= 0.0f && t < unhunted &&
          (t < kNearDriverSeconds ||
           hunter.GoesFor(world, hunter.AttackPoint(at, h, vehicle.speedPerTick), playerId, playerId))) {
        hunted(t);
      }
    }

    // A rival still in its own first moments is owed the same: the new
    // vehicle's trail must not stand on its way before it gets there, nor,
    // when the newcomer is a computer driver going for that rival, may it get
    // across that way in time.
    const f32 age = Seconds(static_cast<f32>(now - o->spawnedAt));
    if (!(age < horizon)) continue;
    const f32 left = horizon - age;
    const Way theirs{o->position - g * kBodyReach, g, 2.0f * kBodyReach + rivalSpeed * left, rivalSpeed, left};
    const Vec3 theirEnd = theirs.tail + g * theirs.length;
    if (DistanceTo(at, theirs.tail, theirEnd) <= v * clear + kSideReach) {
      for (f32 start = 0.0f; start < clear; start += kCoursePiece) {
        const Vec3 a = at + h * (v * start);
        const Vec3 b = at + h * (v * (start + kCoursePiece));
        f32 from, to;
        if (theirs.Touches(a, b, &from, &to) && to >= start && from < left) hit(std::max(from, start));
      }
    }
    if (self) {
      const Hunter hunter = HunterOf(*self, at);
      const f32 t = hunter.Across(o->position, o->position + g * (rivalSpeed * left));
      if (t >= 0.0f && t < left && t < unhunted &&
          hunter.GoesFor(world, hunter.AttackPoint(o->position, g, o->speedPerTick), o->playerId, playerId)) {
        hunted(t);
      }
    }
  }
  return SpawnRoom{clear, unhunted};
}
