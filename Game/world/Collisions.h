// The collision and damage rules: once per game step and per living vehicle,
// which trail walls, arena edges, live trails and other vehicles it touches,
// what that costs it, who is credited with the hit and, in the server world,
// whether it dies and what its death pays in the circuit.
//
// Only the first trail wall a vehicle touches in a step hurts it, though every
// wall it touches dies. Touching an arena edge costs more than any vehicle
// holds. A vehicle that touched no wall is tested against the live trails of
// the others. Two vehicles that meet both pay the weaker one's total, so the
// weaker dies and the stronger keeps the difference.
//
// Whoever is credited last in this order is the killer: earlier slots' vehicle
// collisions, then the vehicle's walls and edges cell by cell, its live-trail
// hit, its own vehicle collisions. Arena edges are killer 255.
#pragma once
#include "Platform/types.h"

class Cworld;

// The round's death count and where the circuit points of the sixth, seventh
// and eighth death are paid (by character index). Both belong to the circuit
// standings; with no counter set, deaths are neither counted nor paid.
using CircuitScoreAdder = void (*)(i32 characterIndex, u32 points);
void SetRoundDeathCounter(u32 *deathsThisRound, CircuitScoreAdder addCircuitScore);

// Points a death earns when `deathsBefore` deaths came before it this round.
u32 CircuitPointsForDeath(u32 deathsBefore);

// The rules for the vehicle in `slot`, if it is alive. Hits add to `damage`
// (one sum per slot, all 0 at the start of the step); in the server world the
// vehicle's own sum is then applied. A vehicle without a model has no spheres
// and touches nothing.
void CollideVehicle(Cworld &world, u32 slot, f32 damage[8]);
