// The look along a spawn's way: how long a vehicle put down at a spawn point
// and driving straight on would last before it met something that ends it.
//
// A player who has just spawned needs a moment to see where it is and
// steer. The DeathMatch spawn choice (Players.cpp) asks this of every spawn
// point and prefers the ones with room for that moment.
//
// What it looks at, in the world as it stands when the vehicle is placed:
// - the trail walls in the arena grid (the vehicle's own from before its
//   death among them), each only while it still stands when the vehicle
//   would get there;
// - the live chain of every vehicle that is not dead: the part of a trail
//   that is not yet a wall becomes one where it lies;
// - the arena edges;
// - every other living vehicle, moved on along its heading at its own speed
//   (boost included while it boosts): the two must not come near each other,
//   and where its course crosses the way ahead before the vehicle gets there,
//   its trail stands there when it does;
// - every computer driver that would have the newcomer as its nearest rival,
//   or that is near enough to be across the way within a second whatever it
//   goes for: a driver goes for its nearest rival at once, boosting, and is
//   across the newcomer's way as soon as it can get there;
// - the way ahead of every vehicle put down less than `horizon` ago, which
//   is owed its own first moments: the new vehicle's trail must not stand on
//   it before that vehicle gets there, nor may a computer driver newcomer
//   that would go for it be able to get across that way in time.
// Beyond that, drivers steer as they will: a spawn can only be judged by what
// is known of them when it is made.
//
// It reads the world and changes nothing; the cost is a look over the grid
// cells along the way, paid once per spawn point and heading, at a spawn only.
#pragma once
#include "Platform/math.h"
#include "Platform/types.h"

class Cvehicle;
class Cworld;

// The speed in units a second at which `vehicle` leaves a spawn point. A
// computer driver's flux is full there, and a full flux makes it boost at
// once; a player's boost starts only at a press after the spawn.
f32 SpawnSpeed(const Cvehicle &vehicle);

// The room a spawn leaves, in seconds up to the horizon asked for.
struct SpawnRoom {
  // Before the vehicle, driving straight on, touches a wall, a chain or an
  // edge, meets a vehicle or a rival's trail on their courses as they are,
  // or lays its trail on the way of a vehicle still in its first moments.
  f32 clear;
  // Before a computer driver going for it (or, for a computer driver
  // newcomer, it going for a vehicle still in its first moments) could be
  // across the way.
  f32 unhunted;
};

// The room of `vehicle` placed at `at` facing `heading` (in the ground
// plane) and moving straight on at its SpawnSpeed, up to `horizon` seconds.
// The vehicle's own place, chain and course in the world are left out.
SpawnRoom RoomAhead(const Cworld &world, const Cvehicle &vehicle, const Vec3 &at, const Vec3 &heading, f32 horizon);
