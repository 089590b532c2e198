#include "Game/world/SuddenDeath.h"

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/sound/Sound.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/util/Geometry.h"
#include "Engine/util/Timer.h"
#include "Game/app/GameSetup.h"
#include "Game/world/Grid.h"
#include "Game/world/NodePools.h"
#include "Game/world/World.h"

namespace {

// The level music stops for this long when the warning sounds.
constexpr f64 kMusicPauseSeconds = 2.5;
constexpr f32 kSuddenDeathMusicSpeed = 1.25f;
// Edges with this flag are drawn while they close in, into this quad list.
constexpr u32 kEdgeDrawnFlag = 1;
constexpr u32 kEdgeQuadList = 1;

}  // namespace

u32 SuddenDeathStep(u32 tick, i32 roundSeconds) {
  if (roundSeconds <= 0) return 0;
  // 60 x the round time in 64 bits: a long round limit must not wrap into an
  // early sudden death.
  const u64 limit = static_cast<u64>(roundSeconds) * 60u;
  return tick > limit ? static_cast<u32>(tick - limit) : 0;
}

f32 SuddenDeathFactor(u32 k) {
  if (k >= kSuddenDeathSteps) return 0.0f;
  return 1.0f - static_cast<f32>(k) / static_cast<f32>(kSuddenDeathSteps);
}

u32 WallHitsObjectsCallback(CgridCell *cell, void *argument) {
  const WallSweep *sweep = static_cast<const WallSweep *>(argument);
  const f32 edge[6] = {sweep->a.x, sweep->a.y, sweep->a.z, sweep->b.x, sweep->b.y, sweep->b.z};
  u32 handle = 0;
  for (u32 it = 0; cell->NextObject(&handle, &it);) {
    CtrailSegment *wall = sweep->pools->ResolveSegment(handle);
    if (!wall || !wall->alive) continue;
    const Vec3 &p0 = wall->corners[0], &p1 = wall->corners[1];
    const f32 ground[6] = {p0.x, p0.y, p0.z, p1.x, p1.y, p1.z};
    if (!SegmentsIntersect2D(ground, edge, nullptr, nullptr)) continue;
    // The wall pass frees it and takes it out of the grid; on screen it
    // bursts along the edge's way in.
    if (sweep->clientWorld) wall->ShatterInBlast(sweep->direction);
    wall->alive = 0;
  }
  return 1;
}

void CloseArena(Cgrid &grid, CnodePools &pools, u32 k, bool clientWorld) {
  const f32 factor = SuddenDeathFactor(k);
  grid.RemoveAllEdges();
  for (u32 index = 0; index < grid.GetPointCount(); ++index) {
    LevelPoint point;
    u32 it = index;
    if (!grid.NextPoint(&point, &it) || !point.movable) continue;
    point.x = point.initialX * factor;
    point.y = point.initialY * factor;
    point.z = point.initialZ * factor;
    grid.SetPoint(index, point);
  }
  grid.AddAllEdges();

  LevelEdge *edge = nullptr;
  for (u32 it = 0; grid.NextEdge(&edge, &it);) {
    LevelPoint a, b;
    u32 ia = edge->a, ib = edge->b;
    if (!grid.NextPoint(&a, &ia) || !grid.NextPoint(&b, &ib)) continue;
    if (!a.movable || !b.movable) continue;
    WallSweep sweep;
    sweep.a = Vec3(a.x, a.y, a.z);
    sweep.b = Vec3(b.x, b.y, b.z);
    const Vec3 d = sweep.b - sweep.a;
    // A collapsed edge crosses nothing (and has no side to throw shards to).
    if (d.x == 0.0f && d.z == 0.0f) continue;
    const Vec3 toOrigin = -sweep.a;
    sweep.direction = Vec3Normalize(toOrigin - d * Vec3Dot(toOrigin, d));
    sweep.clientWorld = clientWorld ? 1 : 0;
    sweep.pools = &pools;
    grid.RasteriseSegment(sweep.a, sweep.b, WallHitsObjectsCallback, &sweep);
  }
}

u8 ColourChannelToByte(f32 v) {
  if (v >= 1.0f) return 255;
  if (v <= 0.0f) return 0;
  // Worked in double on the float's exact value: 0.7f is a hair below 0.7, so
  // it gives 178, where rounding the product to float first would give 179.
  return static_cast<u8>(static_cast<f64>(v) * 255.0 + 0.5);
}

u32 ColourToArgb(const f32 rgba[4]) {
  return static_cast<u32>(ColourChannelToByte(rgba[3])) << 24 | static_cast<u32>(ColourChannelToByte(rgba[0])) << 16 |
         static_cast<u32>(ColourChannelToByte(rgba[1])) << 8 | ColourChannelToByte(rgba[2]);
}

void Cworld::UpdateWalls() {
  const i32 roundSeconds = GetGameSetup()->roundTime;
  const u32 now = tick;
  const bool client = IsClient();
  // Shared by both worlds; only the client world uses it.
  static Ctimer musicPause;

  if (client && roundSeconds > 0 && static_cast<u64>(now) == static_cast<u64>(roundSeconds) * 60u) {
    PlayWarning();
    Csound *sound = GetSound();
    if (sound) sound->SetMusicSpeed(GetLevelMusic(), kSuddenDeathMusicSpeed);
    musicPause.Start(kMusicPauseSeconds, 0);
    if (sound) sound->Pause(GetLevelMusic());
  }

  f32 colour[4] = {0, 0, 0, 0};
  const u32 k = SuddenDeathStep(now, roundSeconds);
  if (k > 0) {
    if (client && musicPause.IsDue(0, 0) && GetSound()) GetSound()->Resume(GetLevelMusic());
    CloseArena(grid, pools, k, client);
    for (u32 i = 0; i < 4; ++i) colour[i] = kSuddenDeathEdgeColour[i];
  }

  if (!client || !batches || quadGroup == -1) return;
  batches->ClearQuadGroup(quadGroup);
  if (colour[3] == 0.0f) return;
  const u32 argb = ColourToArgb(colour);
  LevelEdge *edge = nullptr;
  for (u32 it = 0; grid.NextEdge(&edge, &it);) {
    Vec3 quad[4];
    if (!(edge->flags & kEdgeDrawnFlag) || !grid.GetEdgeQuad(quad, edge->a, edge->b)) continue;
    batches->AddQuad(quadGroup, quad[0], quad[1], quad[2], quad[3], argb, kEdgeQuadList);
  }
}
