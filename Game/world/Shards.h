// A flying piece of a broken neon wall.
//
// When a wall dies in the presentation world it does not just vanish: it is
// cut into flat quads that fly off, spin and disappear (see
// CtrailSegment::ShatterOnImpact and ShatterInBlast, made here in
// Shards.cpp). A shard keeps its colour for its whole life, moves with its
// own velocity and acceleration, turns about its spin axis as if it rolled
// (the faster it flies and the smaller it is, the quicker it spins), and goes
// back to pool C once its age reaches its lifetime. Shards are never
// networked: every machine breaks its own walls, and the server world never
// breaks any.
#pragma once
#include "Game/world/NodePools.h"
#include "Platform/math.h"
#include "Platform/types.h"

class CprimitiveBatches;

class Cshard : public CpoolNode {
 public:
  using CpoolNode::CpoolNode;

  // Sets the shard flying from `centre`: `corners` are offsets from it,
  // ordered as a wall's (two along one edge, then the two opposite them),
  // `axis` is normalised, the radius is the mean corner distance, velocity
  // in units per second, acceleration in units per second squared, lifetime
  // in seconds, colour R, G, B, A in 0..1. Born now. Returns 1.
  int Init(const Vec3 &centre, const Vec3 &axis, const Vec3 corners[4], const Vec3 &velocity,
           const Vec3 &acceleration, f32 lifetime, const f32 colour[4]);

  // One step at frame `now`. Returns 0, changing nothing, once the shard's
  // age has reached its lifetime: the pools then give it back. Otherwise it
  // turns, moves (with the velocity it had before this step's acceleration),
  // is drawn as one additive quad into `group` and 1 is returned.
  int Update(u32 now, CprimitiveBatches *batches, i32 group);

  Vec3 corners[4];  // offsets from the centre
  Vec3 centre;
  Vec3 spinAxis;  // unit length (zero for a shard that cannot turn)
  f32 colour[4] = {0, 0, 0, 0};
  Vec3 velocity;  // units per second
  Vec3 acceleration;  // units per second squared
  f32 radius = 0;  // mean length of the corner offsets
  f32 angle = 0;  // radians turned about the spin axis
  f32 lifetime = 0;  // seconds
  u32 birthTick = kNodeFree;  // kNodeFree while free, 0 from taking until Init
  u32 lastUpdateTick = 0;
};
