/*
 * Steers a computer vehicle from its character's driving values. LoadPersonality copies those
 * values, turning the three holds from seconds into steps. Think builds a ground box around the
 * vehicle from its heading and a perpendicular, visits the grid cells under it, and adds a pull
 * towards every near edge, live trail wall and rival, while tracking the nearest rival's attack
 * point. From the averaged pull it returns wish bits. Control, which calls Think first, turns
 * those bits into boost and turn events under the holds. Think also counts the holds down, so they
 * shrink by one each step before Control reads them.
 */
#include "Game/world/AiDriver.h"

#include <cmath>

#include "Engine/util/Geometry.h"
#include "Game/data/CharacterList.h"
#include "Game/world/Grid.h"
#include "Game/world/World.h"

namespace {

// Where the nearest rival search starts.
constexpr f32 kNoTarget = 5000.0f;

// No zero check: every caller divides only by a length it has already found to be above 0.
Vec3 Divide(const Vec3 &v, f32 s) { return Vec3(v.x / s, v.y / s, v.z / s); }

// Uses only x and z, so height plays no part in any angle test.
f32 GroundDot(const Vec3 &a, const Vec3 &b) { return a.x * b.x + a.z * b.z; }

// A modifier divides a pull; zero (or no number) would blow the field up, so
// it counts as 1.
f32 Divisor(f32 modifier) { return (modifier != 0.0f && std::isfinite(modifier)) ? modifier : 1.0f; }

// Uses 60 steps a second and truncates: 0.51 s gives 30.6, which becomes 30. A value that is not a
// number gives 0, and 1000 s (60000 steps) is cut to 32767.
i32 SecondsToSteps(f32 seconds) {
  const f32 steps = seconds * 60.0f;
  if (!std::isfinite(steps)) return 0;
  if (steps >= 32767.0f) return 32767;  // the holds are 16-bit counters
  if (steps <= -32768.0f) return -32768;
  return static_cast<i32>(steps);
}

// Clamps to the i16 range before narrowing, so a large minimum cannot wrap into a negative hold.
i16 HoldSteps(i32 steps) { return static_cast<i16>(steps < -32768 ? -32768 : (steps > 32767 ? 32767 : steps)); }

}  // namespace

// Starts from the first point and lowers each bound independently, so the result may mix
// coordinates from different points.
void BoxMinXZ(const Vec3 points[4], f32 *minX, f32 *minZ) {
  *minX = points[0].x;
  *minZ = points[0].z;
  for (u32 i = 1; i < 4; ++i) {
    if (points[i].x < *minX) *minX = points[i].x;
    if (points[i].z < *minZ) *minZ = points[i].z;
  }
}

void BoxMaxXZ(const Vec3 points[4], f32 *maxX, f32 *maxZ) {
  *maxX = points[0].x;
  *maxZ = points[0].z;
  for (u32 i = 1; i < 4; ++i) {
    if (points[i].x > *maxX) *maxX = points[i].x;
    if (points[i].z > *maxZ) *maxZ = points[i].z;
  }
}

CaiDriver::CaiDriver() = default;

// Returns 0 when there is no character list or characterIndex is past its end.
int CaiDriver::LoadPersonality() {
  const CcharacterList *list = GetCharacters();
  if (!list || characterIndex >= list->characters.size()) return 0;
  LoadPersonality(list->characters[characterIndex].driver);
  return 1;
}

void CaiDriver::LoadPersonality(const DriverValues &v) {
  turnMin = SecondsToSteps(v.turnMin);
  boostTurnMin = SecondsToSteps(v.boostTurnMin);
  boostHoldMin = SecondsToSteps(v.boostHoldMin);
  side = v.side;
  forward = v.forward;
  backward = v.backward;
  maxDist = v.maxDist;
  edgeModifier = v.edgeModifier;
  neonModifier = v.neonModifier;
  playerModifier = v.playerModifier;
  attackModifier = v.attackModifier;
  attackPointDistance = v.attackPointDistance;
  behindAngle = v.behindAngle;
  ignoreAngle = v.ignoreAngle;
  magnitude = v.magnitude;
  behindMagnitude = v.behindMagnitude;
  boostMagnitude = v.boostMagnitude;
  boostBehindMagnitude = v.boostBehindMagnitude;
  boostBehindAngle = v.boostBehindAngle;
}

u32 CaiDriver::Think() { return Think(GetServerWorld()); }

u32 CaiDriver::Think(Cworld &world) {
  const Vec3 p = position;
  const Vec3 h = heading;
  // A ground vector perpendicular to the heading. With heading (0,0,1) it is (1,0,0), and the sign
  // of GroundDot with it picks the turn side.
  const Vec3 r(h.z, 0.0f, -h.x);
  // Strength is measured against shield + 1, so a driver with an empty
  // shield still weighs what it sees.
  const f32 strength = shield + 1.0f > 0.0f ? shield + 1.0f : 1.0f;
  // Each edge and wall is marked with this stamp, so one that spans several cells counts once per
  // Think. The stamp stays distinct per driver and step while playerId is below 32.
  const u32 stamp = playerId + 32u * world.tick;

  Vec3 field;
  u32 count = 0;

  // With p at the origin, h (0,0,1), forward 10, backward 2 and side 3, the corners give x from -3
  // to 3 and z from -2 to 10.
  const Vec3 corners[4] = {p + h * forward + r * side, p - h * backward + r * side, p + h * forward - r * side,
                           p - h * backward - r * side};
  f32 minX, minZ, maxX, maxZ;
  BoxMinXZ(corners, &minX, &minZ);
  BoxMaxXZ(corners, &maxX, &maxZ);
  const f32 edgeDivisor = Divisor(edgeModifier);
  const f32 neonDivisor = Divisor(neonModifier);
  world.grid.VisitBox(minX, minZ, maxX, maxZ, [&](const CgridCell &cell) {
    u32 edgeIndex = 0;
    for (u32 it = 0; cell.NextEdge(&edgeIndex, &it);) {
      LevelEdge *edge = nullptr;
      u32 at = edgeIndex;
      if (!world.grid.NextEdge(&edge, &at) || edge->visitStamp == stamp) continue;
      edge->visitStamp = stamp;
      LevelPoint a, b;
      u32 ia = edge->a, ib = edge->b;
      if (!world.grid.NextPoint(&a, &ia) || !world.grid.NextPoint(&b, &ib)) continue;
      Vec3 closest;
      const f32 d = DistanceToSegment(p, Vec3(a.x, a.y, a.z), Vec3(b.x, b.y, b.z), &closest);
      // Standing right on it gives no direction to push.
      if (!(d > 0.0f) || d > maxDist) continue;
      const Vec3 u = Divide(closest - p, d);
      // Edges whose direction makes a cosine with the heading below ignoreAngle, such as ones well
      // behind, add nothing.
      if (GroundDot(u, h) < ignoreAngle) continue;
      // Closer edges pull harder. With maxDist 20, d 5 and edgeModifier 2, the pull is 7.5.
      field += u * ((maxDist - d) / edgeDivisor);
      ++count;
    }

    u32 handle = 0;
    for (u32 it = 0; cell.NextObject(&handle, &it);) {
      CtrailSegment *wall = world.pools.ResolveSegment(handle);
      if (!wall || !wall->alive || wall->passStamp == stamp) continue;
      wall->passStamp = stamp;
      // Damage is capped at strength, so damage / strength below stays at most 1.
      const f32 damage = wall->currentDamage < strength ? wall->currentDamage : strength;
      Vec3 closest;
      const f32 d = DistanceToSegment(p, wall->corners[1], wall->corners[0], &closest);
      // Walls count only within half of maxDist.
      if (!(d > 0.0f) || 2.0f * d > maxDist) continue;
      const Vec3 u = Divide(closest - p, d);
      if (GroundDot(u, h) < ignoreAngle) continue;
      // With maxDist 20, d 4, damage 50 and strength 101, the pull is about 7.92.
      field += u * ((maxDist - d) / neonDivisor * damage / strength);
      ++count;
    }
  });

  // target stays the zero vector when no rival's attack point is nearer than kNoTarget.
  f32 best = kNoTarget;
  Vec3 target;
  const f32 playerDivisor = Divisor(playerModifier);
  for (Cvehicle *other : world.players) {
    if (other == this || !other->HasState(kAlive)) continue;
    const Vec3 toOther = other->position - p;
    const f32 d = Vec3Length(toOther);
    // The pull counts only within two thirds of maxDist. It scales down by otherStrength /
    // strength for a weaker rival, and is full for an equal or stronger one.
    if (d > 0.0f && 1.5f * d < maxDist) {
      const f32 otherStrength = other->shield + other->armour;
      const f32 f = otherStrength > strength ? 1.0f : otherStrength / strength;
      field += Divide(toOther, d) * ((2.0f / playerDivisor) * (maxDist - d) * f);
      ++count;
    }
    // The point the rival reaches after attackPointDistance steps at its current speed. It is
    // searched for every living rival, whatever its range.
    const Vec3 attack = other->position + other->heading * (other->speedPerTick * attackPointDistance);
    const Vec3 toAttack = attack - p;
    const f32 distance = Vec3Length(toAttack);
    if (distance < best) {
      best = distance;
      // Negated, so turning away from it, as from any pull, turns the driver towards the rival.
      target = distance > 0.0f ? -Divide(toAttack, distance) : Vec3();
    }
  }

  // The sum is averaged over the count, so many weak pulls do not outweigh one strong one.
  Vec3 steer = count > 0 ? Divide(field, static_cast<f32>(count)) : target;
  steer.y = 0.0f;
  const f32 m = Vec3Length(steer);
  if (!(m > 0.0f) || !std::isfinite(m)) {
    steer = target;
  } else {
    steer = Divide(steer, m);
    const f32 c = GroundDot(steer, h);
    // m is the averaged pull before normalising. Ahead of behindAngle it must exceed magnitude,
    // behind it behindMagnitude, or the rival is chased. An exact tie also chases.
    if (c > behindAngle) {
      if (!(m > magnitude)) steer = target;
    } else if (c < behindAngle) {
      if (!(m > behindMagnitude)) steer = target;
    } else {
      steer = target;
    }
  }

  // Exactly one start bit is set each step. A zero steer, with no pull and no rival, wishes right.
  u32 wishes = GroundDot(steer, r) > 0.0f ? kWishStartLeft : kWishStartRight;
  // Boosting is wished only when flux equals fluxMax exactly, or the nearest attack point is
  // within kBoostRange.
  if (flux == static_cast<f32>(fluxMax) || best < kBoostRange) wishes |= kWishBoostOn;
  if (HasEvent(kTurnRight) && !(wishes & kWishStartRight)) wishes |= kWishStopRight;
  if (HasEvent(kTurnLeft) && !(wishes & kWishStartLeft)) wishes |= kWishStopLeft;
  if (HasEvent(kBoostOn) && !(wishes & kWishBoostOn)) wishes |= kWishBoostOff;

  if (turnHold > 0) --turnHold;
  if (boostHold > 0) --boostHold;
  return wishes;
}

void CaiDriver::Control() {
  const u32 wishes = Think();
  const bool boosting = HasEvent(kBoostOn);
  // A boost starts only if flux stays strictly above usageCost: flux 30 with cost 30 does not
  // boost.
  if ((wishes & kWishBoostOn) && !boosting) {
    if (flux - static_cast<f32>(usageCost) > 0.0f) {
      flux -= static_cast<f32>(usageCost);
      boostHold = HoldSteps(boostHoldMin);
      SetEvent(kBoostOn);
      ClearEvent(kBoostOff);
      SetState(kSendState);
    }
  }
  // A boost ends only once boostHold has run out.
  if ((wishes & kWishBoostOff) && boosting && boostHold == 0) {
    ClearEvent(kBoostOn);
    SetEvent(kBoostOff);
    SetState(kSendState);
  }
  // Read after the boost steps, so a boost started this step already uses boostTurnMin.
  const i16 hold = HoldSteps(HasEvent(kBoostOn) ? boostTurnMin : turnMin);
  if ((wishes & kWishStartLeft) && !HasEvent(kTurnLeft) && turnHold == 0) {
    ClearEvent(kTurnRight);
    SetEvent(kTurnLeft);
    SetState(kSendState);
    turnHold = hold;
  }
  // A turn may be stopped once fewer than 5 hold steps remain, before a new one may start at 0.
  if ((wishes & kWishStopLeft) && HasEvent(kTurnLeft) && turnHold < 5) {
    ClearEvent(kTurnLeft);
    SetState(kSendState);
  }
  if ((wishes & kWishStartRight) && !HasEvent(kTurnRight) && turnHold == 0) {
    ClearEvent(kTurnLeft);
    SetEvent(kTurnRight);
    SetState(kSendState);
    turnHold = hold;
  }
  if ((wishes & kWishStopRight) && HasEvent(kTurnRight) && turnHold < 5) {
    ClearEvent(kTurnRight);
    SetState(kSendState);
  }
}
