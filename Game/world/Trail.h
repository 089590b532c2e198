// A vehicle's neon trail.
//
// The head is a short springy chain of points anchored behind the vehicle; it
// bends and lags as the vehicle turns. Every `interval` steps a new point is
// pushed in at the anchor; once the chain is full its oldest link is cut off
// and becomes a frozen wall (CtrailSegment) that the world enters into the
// arena grid, where it damages whoever drives into it, decays and expires.
// A vehicle that stands still keeps pushing points at one place, so it still
// cuts walls (of zero length).
//
// The trail runs in both worlds; only the presentation world emits its smog,
// draws the chain and breaks it into shards. The chain is drawn into three
// groups of the primitive batches (glowing quads, their top lines, the smog
// sprites), made in the batches given to the first Render; the trail deletes
// them there when it is destroyed, so those batches must outlive it.
#pragma once
#include <vector>

#include "Platform/math.h"
#include "Platform/types.h"

class CnodePools;
class CtrailSegment;
class CsmogParticle;
class CprimitiveBatches;

struct TrailPoint {
  Vec3 position;
  Vec3 velocity;
  f32 restPrev = 0;  // rest length to the previous point
  f32 restNext = 0;  // rest length to the next point

  TrailPoint() = default;
  // A point made from a position is at rest, with no rest lengths.
  explicit TrailPoint(const Vec3 &at) : position(at) {}
};

// What a trail is built from (every vehicle gives the same values, bar the
// start position and direction).
struct TrailDescriptor {
  Vec3 position;
  Vec3 direction;
  u32 maxPoints;
  u32 particleCount;
  u32 pointsPerSecond;
  f32 stiffness;
  f32 damping;
  f32 wallHeight;
  f32 anchorDistance;
  f32 particleRadiusLimit;
  f32 particleSpeed;
  f32 particleLifetime;
  const char *textureName;
};

// The descriptor of a vehicle's trail starting at `position`, heading along
// `direction`.
TrailDescriptor VehicleTrail(const Vec3 &position, const Vec3 &direction);

class Ctrail {
 public:
  Ctrail() = default;
  // Frees the trail's own memory; walls and particles belong to the pools.
  ~Ctrail();
  Ctrail(const Ctrail &) = delete;
  Ctrail &operator=(const Ctrail &) = delete;

  // Copies the values, allocates the chain and the particle slots and resets
  // the trail at the descriptor's position. Returns 0 when an allocation
  // fails or the descriptor asks for no points or no emission; the trail then
  // has no points and does nothing.
  int Init(const TrailDescriptor &descriptor);
  // Restarts an inactive trail: two coincident points at `position` less the
  // anchor distance along `direction`; walls cut but not yet taken go back to
  // their pool. An active trail is left as it is.
  int Reset(const Vec3 &position, const Vec3 &direction);
  // One simulation step: the head follows `anchor` (less the anchor distance
  // along `heading`), the springs pull the chain after it, and on emission
  // steps a point is pushed in and, when the chain is full, a wall cut off.
  // With `emit` set the head's smog is refilled. Returns 0 only when a wall
  // was due and pool A could not give a node; that wall is cut at the next
  // emission instead.
  int Update(CnodePools *pools, const Vec3 &anchor, const Vec3 &heading, u8 emit);
  // Draws the live chain: one additive quad and its top line per link in the
  // trail's colour, then ages, gives back and draws the smog particles. An
  // inactive trail draws nothing and keeps its particles as they are.
  // Returns 0, drawing nothing, when a group cannot be made.
  int Render(CprimitiveBatches *batches);
  // Whether the sphere {x, y, z, r} touches any link of the chain. With
  // `shatter` set every link hit bursts into shards thrown along `heading`
  // at `impactSpeed` (units per second).
  bool HitTest(CnodePools *pools, const f32 sphere[4], const Vec3 &heading, f32 impactSpeed, u8 shatter);
  // Bursts every link of an active chain into falling shards along
  // `direction` (its vehicle died). Returns 0 when no wall node could be lent
  // for it or pool C ran dry.
  int ShatterChain(CnodePools *pools, const Vec3 &direction);
  // Takes the oldest wall cut by Update and not yet taken; false when none.
  bool PopSegment(CtrailSegment **segment);
  // The last chain point and the middle one; 0 when there are no points.
  int GetChainEnds(Vec3 *last, Vec3 *middle) const;
  // Stops updates until the next Reset and empties the drawn groups.
  int Deactivate();
  // Gives back every wall not yet taken and every smog particle, deletes the
  // drawn groups and frees the chain. Safe to call again, and before Init.
  void Destroy();

  void SetColour(u8 r, u8 g, u8 b, u8 a);
  // R, G, B, A: the colour of the walls it lays from now on.
  const u8 *GetColour() const { return colour; }
  void SetOwner(i32 id) { owner = id; }
  i32 GetOwner() const { return owner; }
  bool IsActive() const { return (flags & kActive) != 0; }
  u32 GetPointCount() const { return pointCount; }
  u32 GetMaxPoints() const { return maxPoints; }
  // No bound check: i below GetPointCount().
  const TrailPoint &GetPoint(u32 i) const { return points[i]; }
  const Vec3 &GetDirection() const { return direction; }
  u32 GetParticleSlotCount() const { return static_cast<u32>(particles.size()); }
  CsmogParticle *GetParticle(u32 slot) const { return particles[slot]; }
  i32 GetQuadGroup() const { return quadGroup; }
  i32 GetLineGroup() const { return lineGroup; }
  i32 GetSpriteGroup() const { return spriteGroup; }

 private:
  static constexpr u32 kActive = 1;

  // Pulls the chain after the head, which moved `distance` this step.
  void Relax(f32 distance);
  void ApplySpring(Vec3 &velocity, const Vec3 &from, const Vec3 &to, f32 restLength) const;
  // Cuts the link between points max + 1 and max into a wall; 0 when pool A
  // is dry.
  int CutWall(CnodePools *pools);
  // Stands `wall` between two chain points (ground corners, then the same
  // raised by the wall height) in the trail's colour.
  void FillWall(CtrailSegment *wall, u32 firstIndex, u32 secondIndex) const;
  void SpawnSmog(CnodePools *pools);
  // Ages the particles, gives back the expired ones and draws the rest into
  // the sprite group.
  void UpdateSmog();
  // Makes (first time) and empties the three groups; 0 when one cannot be made.
  int PrepareGroups(CprimitiveBatches *batches);
  // Lends a wall node standing on link i for a shard burst.
  void FillTemporaryWall(CtrailSegment *wall, u32 i) const;
  void ClearGroups();
  void DeleteGroups();
  void ReleaseNewWalls();
  void FreeBuffers();

  TrailPoint *points = nullptr;  // maxPoints + 2 records
  std::vector<CtrailSegment *> newWalls;  // oldest first
  u8 colour[4] = {0, 0, 0, 0};  // R, G, B, A
  i32 owner = 0;
  u32 flags = 0;
  std::vector<CsmogParticle *> particles;  // one slot per particle, null = empty
  u32 maxPoints = 0;
  u32 pointCount = 0;
  i32 quadGroup = -1;
  i32 spriteGroup = -1;
  i32 lineGroup = -1;
  CprimitiveBatches *batches = nullptr;  // where the three groups live
  Vec3 direction;
  u32 lastEmissionTick = 0;
  u32 emissionInterval = 0;
  f32 anchorDistance = 0;
  f32 wallHeight = 0;
  f32 particleRadiusLimit = 0;
  f32 particleSpeed = 0;
  f32 particleLifetime = 0;
  f32 stiffness = 0;
  f32 damping = 0;
  char *textureName = nullptr;
};
