// Entry point of the game, above every subsystem: checks for the graphics
// driver, builds the long-lived objects in their order, loads, runs the main
// loop until the window is closed, and takes everything down again.
#include <ctime>
#include <memory>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/Game.h"
#include "Game/app/GameExit.h"
#include "Game/app/GameWiring.h"
#include "Game/app/VehicleInput.h"
#include "Game/app/LoadingScreen.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "Game/world/World.h"
#include "Network/Network.h"
#include "Platform/messagebox.h"
#include "Platform/random.h"
#include "Platform/window.h"

namespace {

// Where to read about getting an OpenGL driver.
constexpr const char *kDriverHelpPage = "https://www.khronos.org/opengl/wiki/Getting_Started#Downloading_OpenGL";

// Plays the window procedure's part for the main loop.
class MainWindowEvents : public WindowEventSink {
 public:
  MainWindowEvents(Cgame &game, Cinput &input) : game(game), input(input) {}
  void OnClose() override { game.SetQuit(1); }
  void OnChar(u32 c) override { input.OnChar(c); }

 private:
  Cgame &game;
  Cinput &input;
};

}  // namespace

int main() {
  GameSrand(static_cast<u32>(std::time(nullptr)));

  // Without a screen the game would run unseen; say so and stop.
  char noDisplay[256] = {};
  if (!HasDisplay(noDisplay, sizeof noDisplay)) {
    ShowMessageBox(noDisplay, "BRINDLEMOOR ERROR");
    return 1;
  }

  if (ProbeGraphicsRuntime() < kRequiredGraphicsRuntime) {
    MessageBoxAnswer answer =
        ShowMessageBox("An OpenGL 2.1 graphics driver was not detected. Do you want to download it?",
                       "BRINDLEMOOR ERROR", MessageBoxKind::YesNo);
    if (answer == MessageBoxAnswer::Yes) OpenWebPage(kDriverHelpPage);
    return 1;
  }

  // The long-lived game data, in the order they depend on each other: saved
  // custom characters join the characters list, so it must already be there.
  GetClientWorld();
  CpartsData partsData;
  CcharacterList characters;
  CsavedGames savedGames;
  ClevelList levels;
  GetServerWorld();

  Cinput input;
  SetInput(&input);

  // From here on a signal or the display going away ends the game cleanly,
  // the window destroyed while the graphics are set up included.
  WatchForGameExit();

  auto graphics = std::make_unique<Cgraphics>(GfxBackend::OpenGL);
  if (!graphics->Init(0)) {
    ShowMessageBox("Could Not initialize Graphics stuff", "ERROR");
    graphics.reset();
    SetInput(nullptr);
    return GameExitStatus();
  }

  Cgame game(graphics.get(), MenuFrame);
  CinputVehicleInput vehicleInput(&input);
  WireGame(game, *graphics, &vehicleInput, FrontEndHooks());

  Csound sound(44100);
  SetSound(&sound);

  // Loading, with a line of the loading screen for each step.
  Cgraphics *g = graphics.get();
  ShowLoadingScreen(g, 1, "Loading Interface Textures...");
  graphics->GetTextures().LoadTextureList("InterfaceTextures\\InterfaceTextureList.txt", 1);
  ShowLoadingScreen(g, 1, "Loading Interface Textures...DONE!");
  ShowLoadingScreen(g, 2, "Loading Menu Texture...");
  graphics->GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0);
  ShowLoadingScreen(g, 2, "Loading Menu Textures...DONE!");
  ShowLoadingScreen(g, 3, "Loading Sounds...");
  LoadSounds();
  ShowLoadingScreen(g, 3, "Loading Sounds...DONE!");
  char networkError[kNetErrorTextSize] = {};
  InitializeNetwork(networkError);  // a game start tries again and reports a failure
  ShowLoadingScreen(g, 4, "Loading Menus...");
  graphics->CreateCursor(0.05f, 0.05f, "cursor.png");
  // The rest of the game needs the menus, their data and their bindings.
  if (!InitMenus()) {
    ShowMessageBox("Could not build the menus", "ERROR");
    game.SetQuit(1);
  }
  game.ResyncTimers();

  MainWindowEvents events(game, input);
  while (!game.GetQuit()) {
    // Typed characters reach the input object only while a text box takes
    // them. Between passes with work the loop sleeps in the pump, which an
    // input or window event ends at once.
    graphics->GetWindow()->PumpEvents(events, input.GetTextEntry() != 0, game.GetIdleMs());
    game.Tick();
  }

  UnwireGame();
  SetSound(nullptr);
  // Remaining order of destruction (locals, last built first): sound, game,
  // graphics, input, then the catalogues.
  return GameExitStatus();
}
