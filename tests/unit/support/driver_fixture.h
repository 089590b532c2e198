// A living driver for the HUD and scoreboard tests: full armour 100, shield
// 50 and flux 100, in its own colour. The caller puts it into a world.
#pragma once
#include <cstdio>

#include "Game/world/Vehicle.h"

namespace fixture {

inline Cvehicle *NewDriver(u8 id, const char *name, u8 r, u8 g, u8 b) {
  Cvehicle *v = new Cvehicle;
  v->playerId = id;
  v->entry.playerId = id;
  std::snprintf(v->entry.name, sizeof v->entry.name, "%s", name);
  v->colour[0] = r;
  v->colour[1] = g;
  v->colour[2] = b;
  v->state = Cvehicle::kAlive;
  v->armourMax = 100;
  v->armour = 100;
  v->shieldMax = 50;
  v->shield = 50;
  v->fluxMax = 100;
  v->flux = 100;
  return v;
}

}  // namespace fixture
