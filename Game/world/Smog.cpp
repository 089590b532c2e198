#include "Game/world/Smog.h"

#include <cmath>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/util/Timer.h"
#include "Platform/random.h"

int CsmogParticle::Init(const Vec3 &at, const Vec3 &drift, f32 speed_, f32 lifetime_, f32 radius_) {
  position = at;
  direction = drift;
  speed = speed_;
  lifetime = lifetime_;
  radius = radius_;
  side = Vec3(-drift.z, 0.0f, drift.x);
  up = Vec3Cross(drift, side);
  weave = GameRandRange(-0.9f, 0.9f);
  weaveStep = GameRandRange(-0.2f, 0.2f);
  birthTick = GetFrameCount();
  return 1;
}

int CsmogParticle::Update(u32 now, u32 rgb, CprimitiveBatches *batches, i32 group) {
  // Unsigned, so a wrapped frame counter still gives the true age.
  const f32 age = static_cast<f32>(now - birthTick) / 60.0f;
  // Written so that a lifetime that is not a number ends the particle too.
  if (!(age <= lifetime)) return 0;

  position += direction * (speed * age);

  // The sprite circles the path: the weave slides it between the side and
  // the up direction, and the sign of its step says which way round it goes.
  const f32 w = std::fabs(weave);
  const f32 sideTerm = weave >= 0.0f ? 1.0f - w : -(1.0f - w);
  const bool sameSign = (weave >= 0.0f) == (weaveStep >= 0.0f);
  const f32 upTerm = sameSign ? -w : w;
  const Vec3 offset = Vec3Normalize(side * sideTerm + up * upTerm) * radius;

  // Fades by one full step of alpha per second of age. Past a second it
  // would wrap round to bright again, so it stops at transparent.
  const f32 fade = (1.0f - age) * 255.0f;
  const u32 alpha = fade > 0.0f ? static_cast<u32>(fade) & 0xFFu : 0u;
  if (batches) batches->AddSprite(group, position + offset, alpha << 24 | (rgb & 0xFFFFFFu));

  weave += weaveStep;
  if (weave < -1.0f) {
    weave = -2.0f - weave;
    weaveStep = -weaveStep;
  }
  if (weave > 1.0f) {
    weave = 2.0f - weave;
    weaveStep = -weaveStep;
  }
  return 1;
}
