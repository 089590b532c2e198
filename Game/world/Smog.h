// A glowing particle of the cloud that trails every neon trail head.
//
// Particles are pure decoration of the presentation world: nothing collides
// with them and they are never networked. A trail keeps a fixed number of
// particle slots and refills the empty ones at its head on every emitting
// step; each particle drifts backwards along the trail, weaves around its
// drift line, fades, and goes back to pool B once it is older than its
// lifetime. Its age is in seconds of game steps, so the cloud stands still
// whenever the simulation does.
#pragma once
#include "Game/world/NodePools.h"
#include "Platform/math.h"
#include "Platform/types.h"

class CprimitiveBatches;

class CsmogParticle : public CpoolNode {
 public:
  using CpoolNode::CpoolNode;

  // Starts a particle at `position` drifting along `direction` at `speed`,
  // living `lifetime` seconds and drawn `radius` away from its path, with a
  // random weave. Returns 1.
  int Init(const Vec3 &position, const Vec3 &direction, f32 speed, f32 lifetime, f32 radius);

  // One step at frame `now`. Returns 0, changing nothing, once the particle
  // is older than its lifetime: the trail then gives it back to its pool. A
  // particle exactly as old as its lifetime is still drawn. Otherwise it
  // drifts (faster as it ages), is drawn as one sprite into `group` in the
  // trail's colour `rgb` (0xRRGGBB) fading with its age, weaves on and
  // returns 1.
  int Update(u32 now, u32 rgb, CprimitiveBatches *batches, i32 group);

  Vec3 position;  // centre of the particle's path
  Vec3 side;  // (-dz, 0, dx)
  Vec3 up;  // direction x side
  Vec3 direction;
  f32 weave = 0;  // in [-1, 1]: where around the path the sprite is drawn
  f32 weaveStep = 0;  // added once per step; turns round at -1 and 1
  f32 speed = 0;
  f32 lifetime = 0;  // seconds
  f32 radius = 0;  // distance of the drawn sprite from the path centre
  u32 birthTick = kNodeFree;  // kNodeFree while free, 0 from taking until Init
};
