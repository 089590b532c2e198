// Entry point of the game: checks for the graphics driver, builds the
// long-lived objects in their order, loads, runs the busy main loop until the
// window is closed, and takes everything down again.
#include <ctime>
#include <memory>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "Game/app/Game.h"
#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "Network/Network.h"
#include "Platform/messagebox.h"
#include "Platform/random.h"
#include "Platform/window.h"

namespace {

// Where to read about getting an OpenGL driver.
constexpr const char *kDriverHelpPage = "https://www.khronos.org/opengl/wiki/Getting_Started#Downloading_OpenGL";

// The game's first screen until the menus install theirs.
int NoScreen() { return 1; }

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

  if (ProbeGraphicsRuntime() < kRequiredGraphicsRuntime) {
    MessageBoxAnswer answer =
        ShowMessageBox("An OpenGL 2.1 graphics driver was not detected. Do you want to download it?",
                       "BRINDLEMOOR ERROR", MessageBoxKind::YesNo);
    if (answer == MessageBoxAnswer::Yes) OpenWebPage(kDriverHelpPage);
    return 1;
  }

  // The catalogues, in the order they depend on each other: saved custom
  // characters join the characters list, so it must already be there.
  CpartsData partsData;
  CcharacterList characters;
  CsavedGames savedGames;

  Cinput input;
  SetInput(&input);

  auto graphics = std::make_unique<Cgraphics>(GfxBackend::OpenGL);
  if (!graphics->Init(0)) {
    ShowMessageBox("Could Not initialize Graphics stuff", "ERROR");
    graphics.reset();
    SetInput(nullptr);
    return 0;
  }

  Cgame game(graphics.get(), NoScreen);
  SetGame(&game);

  Csound sound(44100);
  SetSound(&sound);

  // Loading; each step shows a loading frame.
  graphics->RenderLoadingFrame();
  graphics->GetTextures().LoadTextureList("InterfaceTextures\\InterfaceTextureList.txt", 1);
  graphics->RenderLoadingFrame();
  graphics->GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0);
  graphics->RenderLoadingFrame();
  LoadSounds();
  graphics->RenderLoadingFrame();
  char networkError[kNetErrorTextSize] = {};
  InitializeNetwork(networkError);  // a game start tries again and reports a failure
  graphics->RenderLoadingFrame();
  game.ResyncTimers();

  MainWindowEvents events(game, input);
  while (!game.GetQuit()) {
    // Typed characters reach the input object only while a text box takes them.
    graphics->GetWindow()->PumpEvents(events, input.GetTextEntry() != 0);
    game.Tick();
  }

  // The network's threads stop before anything they might touch goes away.
  ShutdownNetwork();
  SetSound(nullptr);
  // Remaining order of destruction (locals, last built first): sound, game,
  // graphics, input, then the catalogues.
  SetGame(nullptr);
  return 0;
}
