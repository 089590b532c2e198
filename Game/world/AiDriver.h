// CaiDriver: a vehicle the computer steers.
//
// It lives only in the server world; the clients see it as any other remote
// vehicle. Every step Think looks around in a box ahead of it: the arena
// edges and live trail walls near it and the other living vehicles each push
// a vector from the driver towards them, weighted by how close they are. The
// average decides the side it turns away to. When that push is too weak for
// where it comes from (a weaker one is needed ahead than behind) the driver
// goes after the nearest rival instead, steering for a point some steps ahead
// of it. It boosts whenever its flux is full or a rival is very close.
//
// Nineteen values of the character it drives shape all of this, so every
// character drives differently. Holds keep a turn or a boost going for a
// minimum number of steps, so the driver does not twitch.
#pragma once
#include "Engine/util/Geometry.h"
#include "Game/world/Vehicle.h"
#include "Platform/math.h"
#include "Platform/types.h"

class Cworld;
struct DriverValues;

class CaiDriver : public Cvehicle {
 public:
  // Wish bits, what Think returns.
  static constexpr u32 kWishBoostOn = 1;
  static constexpr u32 kWishBoostOff = 2;
  static constexpr u32 kWishStartLeft = 4;
  static constexpr u32 kWishStopLeft = 8;
  static constexpr u32 kWishStartRight = 16;
  static constexpr u32 kWishStopRight = 32;

  // A rival whose attack point is closer than this makes the driver boost.
  static constexpr f32 kBoostRange = 10.0f;

  CaiDriver();

  // Copies the driving values of the character at characterIndex. Returns 0,
  // changing nothing, when the list has no such character.
  int LoadPersonality();
  // The same from a record: the three holds from seconds to steps
  // (truncated), the rest as they are.
  void LoadPersonality(const DriverValues &values);

  // Think, then turns the wishes into boost and turn events, keeping to the
  // holds.
  void Control() override;

  // The look-around in the server world; returns wish bits. Also counts the
  // holds down.
  u32 Think();
  // The same in the given world.
  u32 Think(Cworld &world);

  i16 reserved = 0;
  i16 turnHold = 0;  // steps before a turn may end or another start
  i16 boostHold = 0;  // steps before a boost may end
  i32 turnMin = 0;  // steps
  i32 boostTurnMin = 0;
  i32 boostHoldMin = 0;
  f32 side = 0;  // the look-around box: half width, reach ahead and behind
  f32 forward = 0;
  f32 backward = 0;
  f32 maxDist = 0;  // range of every influence
  f32 edgeModifier = 0;  // divide the pull of edges, walls and vehicles
  f32 neonModifier = 0;
  f32 playerModifier = 0;
  f32 attackModifier = 0;
  f32 attackPointDistance = 0;  // steps ahead of a rival that it aims at
  f32 behindAngle = 0;  // cosine between a pull from ahead and one behind
  f32 ignoreAngle = 0;  // cosine below which an edge or wall is ignored
  f32 magnitude = 0;  // pull needed ahead before it swerves
  f32 behindMagnitude = 0;  // pull needed behind
  f32 boostMagnitude = 0;
  f32 boostBehindMagnitude = 0;
  f32 boostBehindAngle = 0;
};

// The smallest / largest x and z among four points.
void BoxMinXZ(const Vec3 points[4], f32 *minX, f32 *minZ);
void BoxMaxXZ(const Vec3 points[4], f32 *maxX, f32 *maxZ);
