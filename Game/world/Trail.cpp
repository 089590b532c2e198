#include "Game/world/Trail.h"

#include <cstring>
#include <new>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/util/Geometry.h"
#include "Engine/util/Timer.h"
#include "Game/world/NodePools.h"
#include "Game/world/Smog.h"
#include "Platform/random.h"

namespace {
// Sizes past these are a broken descriptor, not a trail.
constexpr u32 kMaxTrailPoints = 1u << 16;
constexpr u32 kMaxParticles = 1u << 16;
}  // namespace

Ctrail::~Ctrail() { FreeBuffers(); }

void Ctrail::FreeBuffers() {
  delete[] points;
  points = nullptr;
  delete[] textureName;
  textureName = nullptr;
  pointCount = 0;
}

void Ctrail::SetColour(u8 r, u8 g, u8 b, u8 a) {
  colour[0] = r;
  colour[1] = g;
  colour[2] = b;
  colour[3] = a;
}

TrailDescriptor VehicleTrail(const Vec3 &position, const Vec3 &direction) {
  return {position, direction, 6, 20, 7, 0.7f, 0.6f, 0.75f, 0.85f, 0.45f, 0.005f, 0.15f, "Smog.png"};
}

int Ctrail::Init(const TrailDescriptor &d) {
  // A trail set up again first lets go of everything the last set-up held.
  Destroy();
  if (d.maxPoints == 0 || d.maxPoints > kMaxTrailPoints || d.pointsPerSecond == 0 ||
      d.particleCount > kMaxParticles) {
    return 0;
  }
  maxPoints = d.maxPoints;
  emissionInterval = 60 / d.pointsPerSecond;
  stiffness = d.stiffness;
  damping = d.damping;
  wallHeight = d.wallHeight;
  anchorDistance = d.anchorDistance;
  particleRadiusLimit = d.particleRadiusLimit;
  particleSpeed = d.particleSpeed;
  particleLifetime = d.particleLifetime;

  if (d.textureName) {
    const std::size_t length = std::strlen(d.textureName);
    textureName = new (std::nothrow) char[length + 1];
    if (!textureName) return 0;
    std::memcpy(textureName, d.textureName, length + 1);
  }
  points = new (std::nothrow) TrailPoint[maxPoints + 2];
  if (!points) {
    FreeBuffers();
    return 0;
  }
  particles.assign(d.particleCount, nullptr);
  // Walls are taken by the world in the step they are cut; room for a few
  // keeps the step free of allocations.
  newWalls.reserve(4);
  return Reset(d.position, d.direction);
}

void Ctrail::ReleaseNewWalls() {
  for (CtrailSegment *wall : newWalls) wall->ownerPool->FreeSegment(wall);
  newWalls.clear();
}

int Ctrail::Reset(const Vec3 &position, const Vec3 &heading) {
  if (IsActive()) return 1;
  lastEmissionTick = GetFrameCount();
  ReleaseNewWalls();
  if (!points) return 1;
  pointCount = 0;
  points[0] = TrailPoint(position - heading * anchorDistance);
  points[1] = points[0];
  pointCount = 2;
  direction = heading;
  flags |= kActive;
  return 1;
}

void Ctrail::ApplySpring(Vec3 &velocity, const Vec3 &from, const Vec3 &to, f32 restLength) const {
  if (restLength < 0.00001f) return;
  const Vec3 d = to - from;
  const f32 n = Vec3Length(d);
  // A spring only pulls: a link shorter than its rest length exerts nothing.
  if (n >= restLength) {
    velocity.x += d.x * stiffness * (n - restLength) / n;
    velocity.y += d.y * stiffness * (n - restLength) / n;
    velocity.z += d.z * stiffness * (n - restLength) / n;
  }
}

void Ctrail::Relax(f32 distance) {
  points[0].restNext = distance;
  points[1].restPrev = distance;
  if (pointCount > maxPoints) {
    points[maxPoints - 1].restNext = Vec3Length(points[maxPoints].position - points[maxPoints - 1].position);
  }
  // The anchored head (0) and the link about to become a wall (max onward)
  // are never moved by the springs.
  for (u32 i = 1; i + 1 <= maxPoints; ++i) {
    ApplySpring(points[i].velocity, points[i].position, points[i - 1].position, points[i].restPrev);
    if (i == pointCount - 1) break;
    ApplySpring(points[i].velocity, points[i].position, points[i + 1].position, points[i].restNext);
  }
  for (u32 i = 1; i + 1 <= maxPoints && i < pointCount; ++i) {
    points[i].position += points[i].velocity;
    points[i].velocity *= damping;
  }
}

void Ctrail::FillWall(CtrailSegment *wall, u32 firstIndex, u32 secondIndex) const {
  const Vec3 &first = points[firstIndex].position;
  const Vec3 &second = points[secondIndex].position;
  wall->corners[0] = first;
  wall->corners[1] = second;
  wall->corners[2] = Vec3(first.x, first.y + wallHeight, first.z);
  wall->corners[3] = Vec3(second.x, second.y + wallHeight, second.z);
  for (int k = 0; k < 4; ++k) wall->colour[k] = static_cast<f32>(colour[k]) / 255.0f;
}

int Ctrail::CutWall(CnodePools *pools) {
  CtrailSegment *wall = nullptr;
  if (!pools || !pools->AllocSegment(&wall, owner)) return 0;
  // The oldest point stands first.
  FillWall(wall, maxPoints + 1, maxPoints);
  pointCount = maxPoints + 1;
  newWalls.push_back(wall);
  return 1;
}

int Ctrail::Update(CnodePools *pools, const Vec3 &anchor, const Vec3 &heading, u8 emit) {
  if (!points || pointCount == 0 || !IsActive()) return 1;
  direction = heading;
  const Vec3 head = anchor - heading * anchorDistance;
  Relax(Vec3Length(head - points[0].position));
  points[0].position = head;

  int result = 1;
  const u32 now = GetFrameCount();
  if (now - lastEmissionTick >= emissionInterval) {
    lastEmissionTick = now;
    // A wall that a dry pool could not give last time is cut before the chain
    // grows again: the chain never outgrows its array and no wall is lost.
    if (pointCount == maxPoints + 2 && !CutWall(pools)) {
      result = 0;
    } else {
      ++pointCount;
      for (u32 j = pointCount - 1; j >= 1; --j) points[j] = points[j - 1];
      points[0] = TrailPoint(points[1].position);
      if (pointCount == maxPoints + 2 && !CutWall(pools)) result = 0;
    }
  }
  if (emit && pools) SpawnSmog(pools);
  return result;
}

void Ctrail::SpawnSmog(CnodePools *pools) {
  for (CsmogParticle *&slot : particles) {
    if (slot) continue;
    CsmogParticle *particle = nullptr;
    if (!pools->AllocSmog(&particle)) return;
    const f32 lifeScale = GameRandRange(0.75f, 1.25f);
    const f32 speedScale = GameRandRange(0.75f, 1.25f);
    const f32 radiusScale = GameRandRange(0.0f, 1.0f);
    particle->Init(points[0].position, -direction, speedScale * particleSpeed, lifeScale * particleLifetime,
                   radiusScale * particleRadiusLimit);
    slot = particle;
  }
}

void Ctrail::FillTemporaryWall(CtrailSegment *wall, u32 i) const {
  FillWall(wall, i, i + 1);
  // Born now and never near its end: its shards get the trail's full colour.
  wall->birthTick = GetFrameCount();
  wall->lifetime = 1;
}

bool Ctrail::HitTest(CnodePools *pools, const f32 sphere[4], const Vec3 &heading, f32 impactSpeed, u8 shatter) {
  bool hit = false;
  if (!points || pointCount == 0) return hit;
  // The struck link is stood up as a temporary wall for the shard burst; with
  // no node to spare the test goes on without it.
  CtrailSegment *temporary = nullptr;
  if (shatter && pools) pools->AllocSegment(&temporary, owner);
  for (u32 i = 0; i + 1 < pointCount; ++i) {
    const Vec3 &a = points[i].position;
    const Vec3 &b = points[i + 1].position;
    const f32 segment[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    if (!SegmentHitsSphere(sphere, segment)) continue;
    hit = true;
    if (temporary) {
      FillTemporaryWall(temporary, i);
      temporary->ShatterOnImpact(heading, impactSpeed);
    }
  }
  if (temporary) pools->FreeSegment(temporary);
  return hit;
}

int Ctrail::ShatterChain(CnodePools *pools, const Vec3 &blastDirection) {
  if (!points || pointCount == 0 || !IsActive()) return 1;
  CtrailSegment *temporary = nullptr;
  if (!pools || !pools->AllocSegment(&temporary, owner)) return 0;
  int result = 1;
  for (u32 i = 0; i + 1 < pointCount; ++i) {
    FillTemporaryWall(temporary, i);
    if (!temporary->ShatterInBlast(blastDirection)) {
      result = 0;
      break;
    }
  }
  pools->FreeSegment(temporary);
  return result;
}

int Ctrail::PrepareGroups(CprimitiveBatches *target) {
  if (!target) return 0;
  // Groups made in other batches are given up there first.
  if (batches != target) DeleteGroups();
  batches = target;
  if (quadGroup == -1 && !batches->CreateQuadGroup(&quadGroup)) {
    quadGroup = -1;
    return 0;
  }
  if (lineGroup == -1 && !batches->CreateLineGroup(&lineGroup)) {
    lineGroup = -1;
    return 0;
  }
  if (spriteGroup == -1 && !batches->CreateSpriteGroup(textureName ? textureName : "", &spriteGroup)) {
    spriteGroup = -1;
    return 0;
  }
  ClearGroups();
  return 1;
}

int Ctrail::Render(CprimitiveBatches *target) {
  if (!points || pointCount == 0 || !IsActive()) return 1;
  // Every group is ready before anything is added, so a failure draws nothing.
  if (!PrepareGroups(target)) return 0;
  const u32 argb = static_cast<u32>(colour[3]) << 24 | static_cast<u32>(colour[0]) << 16 |
                   static_cast<u32>(colour[1]) << 8 | colour[2];
  const Vec3 raise(0.0f, wallHeight, 0.0f);
  for (u32 i = 0; i + 1 < pointCount; ++i) {
    const Vec3 &a = points[i].position;
    const Vec3 &b = points[i + 1].position;
    batches->AddQuad(quadGroup, a, b, a + raise, b + raise, argb, 1);
    batches->AddLine(lineGroup, a + raise, b + raise, argb);
  }
  UpdateSmog();
  return 1;
}

void Ctrail::UpdateSmog() {
  const u32 now = GetFrameCount();
  const u32 rgb = static_cast<u32>(colour[0]) << 16 | static_cast<u32>(colour[1]) << 8 | colour[2];
  for (CsmogParticle *&slot : particles) {
    if (!slot) continue;
    if (!slot->Update(now, rgb, batches, spriteGroup)) {
      slot->ownerPool->FreeSmog(slot);
      slot = nullptr;
    }
  }
}

void Ctrail::ClearGroups() {
  if (!batches) return;
  if (quadGroup != -1) batches->ClearQuadGroup(quadGroup);
  if (lineGroup != -1) batches->ClearLineGroup(lineGroup);
  if (spriteGroup != -1) batches->ClearSpriteGroup(spriteGroup);
}

void Ctrail::DeleteGroups() {
  if (batches) {
    if (quadGroup != -1) batches->DeleteQuadGroup(quadGroup);
    if (lineGroup != -1) batches->DeleteLineGroup(lineGroup);
    if (spriteGroup != -1) batches->DeleteSpriteGroup(spriteGroup);
  }
  quadGroup = lineGroup = spriteGroup = -1;
  batches = nullptr;
}

bool Ctrail::PopSegment(CtrailSegment **segment) {
  if (newWalls.empty()) return false;
  *segment = newWalls.front();
  newWalls.erase(newWalls.begin());
  return true;
}

int Ctrail::GetChainEnds(Vec3 *last, Vec3 *middle) const {
  if (!points || pointCount == 0) return 0;
  *last = points[pointCount - 1].position;
  *middle = points[pointCount / 2].position;
  return 1;
}

int Ctrail::Deactivate() {
  if (!IsActive()) return 1;
  // The dead chain leaves the picture at once; its groups are kept for the
  // next life.
  ClearGroups();
  flags &= ~kActive;
  return 1;
}

void Ctrail::Destroy() {
  ReleaseNewWalls();
  // The particles go back to their pool too; left in it they would stay
  // marked in use for the rest of the run.
  for (CsmogParticle *particle : particles) {
    if (particle) particle->ownerPool->FreeSmog(particle);
  }
  std::vector<CsmogParticle *>().swap(particles);
  DeleteGroups();
  FreeBuffers();
  flags &= ~kActive;
}
