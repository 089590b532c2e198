/*
 * Connects and disconnects the game's globals: WireGame stores each shared pointer, and UnwireGame
 * clears them again with the network first and the game object last.
 */
#include "Game/app/GameWiring.h"

#include "Engine/graphics/Graphics.h"
#include "Game/app/Game.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/Network.h"

void WireGame(Cgame &game, Cgraphics &graphics, CvehicleInput *input, const MenuHooks &hooks) {
  SetGame(&game);
  // Only the client world puts anything in the batches, but both draw there.
  GetClientWorld().SetBatches(&graphics.GetBatches());
  GetServerWorld().SetBatches(&graphics.GetBatches());
  SetPlayerObjectLists(&graphics.GetObjects());
  SetVehicleInput(input);
  SetMenuHooks(hooks);
}

void UnwireGame() {
  // This goes first, so no network thread is still running while the worlds are emptied.
  ShutdownNetwork();
  GetClientWorld().Empty();
  GetServerWorld().Empty();
  SetMenuHooks(MenuHooks{});
  SetPlayerObjectLists(nullptr);
  SetVehicleInput(nullptr);
  SetGame(nullptr);
}
