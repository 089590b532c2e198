// The game object: the pacing of the whole program and the current screen.
//
// One instance, built by main and reached everywhere through GetGame. Each
// call of Tick is one pass of the main loop; the tick decides itself
// whether a 60 Hz game step or a frame is due, and between passes the loop
// sleeps for GetIdleMs (waking early for input and window events):
//
//  - at most one game step per call. Steps that fell behind run back to back
//    in the following calls, with no frame between them and no limit on how
//    many, so the simulation never depends on the frame rate;
//  - a frame only in a call after which no step is due, at most 60 a second;
//    frames that were missed are dropped, never made up; before each frame
//    every 3D object is placed where the steps since the last one put it;
//  - once a second the step and frame counts become the fps values.
//
// Every screen and game phase installs its own state function, called once
// per game step; a server or client installs a network hook, called before
// it while the hook is enabled. Installing is a plain store and takes effect
// at the next step.
#pragma once
#include "Engine/ui/MenuChain.h"
#include "Engine/util/Timer.h"
#include "Platform/types.h"

class Cgraphics;
class C2dText;
class Cgarage;

// Both return 1; nobody reads the value.
using StateFunction = int (*)();
using NetworkHook = int (*)();
// How the front end takes down the garage it installed.
using GarageDestroyer = void (*)(Cgarage *);

class Cgame {
 public:
  // `firstState` must not be null: the game always has a current screen.
  Cgame(Cgraphics *graphics, StateFunction firstState);
  // The garage goes first, then chain 2, then chain 1.
  ~Cgame();

  int Tick();
  // How long the main loop may sleep before a call of Tick has work again:
  // until the first of the next game step, the next frame and the next fps
  // update is due, read on the live clock; 0 while steps are behind and
  // being caught up. Sleeping this long changes no step and no frame: Tick
  // would have found nothing due before then.
  u32 GetIdleMs() const;
  // Called once after loading, so the time spent loading is not replayed as
  // game steps or frames.
  int ResyncTimers();

  // Return the count since the last call and start it again from 0.
  u32 TakeGameFrames();
  u32 TakeRenderFrames();

  // F11 during a race: shows or hides the fps texts (steps and frames a
  // second, faces of the last frame), which are kept up to date either way.
  void ToggleFpsDisplay();
  u32 IsFpsShown() const { return fpsShown; }
  // Game steps and frames counted over the last whole second (60 at start).
  i32 GetGameFps() const { return gameFps; }
  i32 GetRenderFps() const { return renderFps; }

  Cgraphics *GetGraphics() const { return graphics; }

  StateFunction GetStateFunction() const { return stateFunction; }
  void SetStateFunction(StateFunction state) { stateFunction = state; }
  NetworkHook GetNetworkHook() const { return networkHook; }
  void SetNetworkHook(NetworkHook hook) { networkHook = hook; }
  u32 IsHookEnabled() const { return hookEnabled; }
  void SetHookEnabled(u32 enabled) { hookEnabled = enabled; }

  // The menus of "menu.txt" (chain 1) and "menu2.txt" (chain 2); empty until
  // the front end loads them. Without a graphics system they stay empty.
  CmenuChain &GetMenuChain1() { return menuChain1; }
  CmenuChain &GetMenuChain2() { return menuChain2; }

  // The garage screen is the front end's, which builds it and hands it over;
  // the game only keeps it alive as long as itself and destroys it with the
  // given function (a second install destroys the first garage). Null until
  // installed.
  void InstallGarage(Cgarage *newGarage, GarageDestroyer destroy);
  Cgarage *GetGarage() const { return garage; }

  // Non-zero once the window is closed or Exit is chosen; main stops then.
  u32 GetQuit() const { return quit; }
  void SetQuit(u32 value) { quit = value; }

 private:
  Ctimer gameTimer;
  Ctimer renderTimer;
  u32 gameFrames;
  u32 renderFrames;
  Ctimer oneSecondTimer;
  i32 gameFps;
  i32 renderFps;
  // In 2D layer 0, owned by it; null without a graphics system.
  C2dText *gameFpsText;
  C2dText *renderFpsText;
  C2dText *facesText;
  u32 fpsShown;
  Cgraphics *graphics;
  StateFunction stateFunction;
  NetworkHook networkHook;
  u32 hookEnabled;
  // Destroyed in reverse order: chain 2 before chain 1.
  CmenuChain menuChain1;
  CmenuChain menuChain2;
  Cgarage *garage;
  GarageDestroyer garageDestroyer;
  u32 quit;
};

Cgame *GetGame();
void SetGame(Cgame *game);

// Directions of MoveCursorByKeys' state array.
enum CursorDirection { kCursorLeft, kCursorRight, kCursorUp, kCursorDown };

// The keyboard's share of the menu cursor: for each direction whose combined
// arrow-key and joystick state is 1 (held), the cursor moves 5 pixels; a
// press that lasts a single poll (state 2) does not move it, so holding a key
// moves 300 pixels a second. The move is not clamped: the next mouse update
// keeps the cursor inside the window.
void MoveCursorByKeys(i32 *x, i32 *y, const i32 directionStates[4]);
