// Sudden death: when a timed round runs out, the arena's movable points slide
// towards the origin, so the lethal edges between them close in and burn the
// trail walls they pass over. After 1800 steps (30 seconds) every movable
// point stands at the origin and stays there.
//
// Nothing here keeps state: the positions follow from the initial points and
// the number of steps since the round time ran out, so a client whose tick
// jumps sees the edges where that tick puts them, and reloading the level puts
// every point back. Cworld::UpdateWalls drives this once per game step.
#pragma once
#include "Platform/math.h"
#include "Platform/types.h"

class Cgrid;
class CgridCell;
class CnodePools;

// Steps from the first move until the movable points reach the origin.
constexpr u32 kSuddenDeathSteps = 1800;

// Colour of the edges while they close in (R, G, B, A); outside sudden death
// they are not drawn.
constexpr f32 kSuddenDeathEdgeColour[4] = {0.7f, 0.8f, 0.9f, 0.75f};

// How far sudden death has run at `tick` for a round of `roundSeconds`: 0
// until the tick passes 60 x the round time (and always 0 for a round without
// a limit), then 1 at the first moving step, 2 at the next...
u32 SuddenDeathStep(u32 tick, i32 roundSeconds);

// Scale of the movable points `k` steps into sudden death: 1 - k/1800, held
// at 0 from step 1800 on (past it the points would cross the origin and open
// the arena up again on the other side).
f32 SuddenDeathFactor(u32 k);

// Moves every movable point to its place at step `k`, re-enters the edges in
// the cells along their new ground lines and sweeps: every live trail wall
// that an edge between two movable points now crosses dies.
void CloseArena(Cgrid &grid, CnodePools &pools, u32 k, bool clientWorld);

// The sweep's per-cell work, as a grid-walk callback; `argument` is a
// WallSweep.
struct WallSweep {
  Vec3 a, b;  // the moved edge's ground line
  Vec3 direction;  // towards the origin, across the edge: where shards fly
  u32 clientWorld;
  CnodePools *pools;
};
u32 WallHitsObjectsCallback(CgridCell *cell, void *argument);

// A float colour channel as a byte: >= 1 is 255, <= 0 is 0, else rounded.
u8 ColourChannelToByte(f32 v);
// Four channels (R, G, B, A) packed as ARGB.
u32 ColourToArgb(const f32 rgba[4]);
