// A game put together: the parts that find each other through the game's
// globals, connected in one place for the program and for the tests that
// run a game the way the program does.
//
// WireGame makes `game` the game object, has both worlds draw into the
// graphics system's batches and the players' models live in its first
// object list, takes the vehicles' controls from `input` (null: none) and
// installs the menus' hooks. UnwireGame takes it apart again in the order
// it must go: the network's threads stop before anything they touch, and
// the worlds give back their trails and models while the graphics system is
// still there.
#pragma once
#include "Game/app/MenuHooks.h"

class Cgame;
class Cgraphics;
class CvehicleInput;

void WireGame(Cgame &game, Cgraphics &graphics, CvehicleInput *input, const MenuHooks &hooks);
void UnwireGame();
